// platform/trash.h: deleting into the user's Trash (the freedesktop.org
// Trash layout, through GIO) and taking an item back out of it. Where a file
// system has no Trash (GIO answers "not supported", as on system mounts such
// as /dev/shm), the item is deleted for good; the caller asks CanTrash first
// so the user is told before.
//
// Both directions work inside a folder the caller names (the projects
// folder): every step is taken relative to a folder descriptor held from
// there down, one name at a time and never through a link, so a folder on
// the way swapped for a link after the caller's check (or during the move)
// makes the operation fail instead of reaching outside. The last name itself
// is moved, never followed: a link put there goes to the Trash as a link.
#pragma once

#include <string>

#include "base/result.h"

namespace korvel::platform {

enum class Removal { kTrashed, kDeleted };

// Whether `path` (absolute) would go to a Trash; false means deleting it is final.
bool CanTrash(const std::string& path);

// Moves `path` (absolute, links resolved, inside `within`) to the Trash, or
// deletes it where there is none. A path that does not exist is kDeleted
// without an error; one outside `within`, or reached through a link, is refused.
base::Result<Removal> TrashOrDelete(const std::string& path, const std::string& within);

// Moves the item trashed last from `originalPath` (absolute, inside `within`)
// back there, and forgets its Trash entry. Errors: nothing from that path in
// the Trash, something already stands at that path (nothing is overwritten),
// or a folder on the way is a link.
base::Error RestoreFromTrash(const std::string& originalPath, const std::string& within);

}  // namespace korvel::platform
