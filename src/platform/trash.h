// platform/trash.h: deleting into the user's Trash (the freedesktop.org
// Trash layout, through GIO) and taking an item back out of it. Where a file
// system has no Trash (GIO answers "not supported", as on system mounts such
// as /dev/shm), the item is deleted for good; the caller asks CanTrash first
// so the user is told before.
#pragma once

#include <string>

#include "base/result.h"

namespace korvel::platform {

enum class Removal { kTrashed, kDeleted };

// Whether `path` (absolute) would go to a Trash; false means deleting it is final.
bool CanTrash(const std::string& path);

// Moves `path` (absolute) to the Trash, or deletes it where there is none.
// A path that does not exist is kDeleted without an error.
base::Result<Removal> TrashOrDelete(const std::string& path);

// Moves the item trashed last from `originalPath` (absolute) back there, and
// forgets its Trash entry. Errors: nothing from that path in the Trash, or
// something already stands at that path (nothing is overwritten).
base::Error RestoreFromTrash(const std::string& originalPath);

}  // namespace korvel::platform
