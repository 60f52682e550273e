/*
 * Builds the lists of cameras, microphones and system-sound sources from text printed by FFmpeg
 * and from sysfs. Parsing is kept apart from running: the Parse functions and LinuxDevices work on
 * what they are given, while ListPulseSources and ListMediaDevices fetch the input. The lists hold
 * the names shown to the user, each once, and the Resolve functions turn a picked name back into
 * what capture needs, so both sides must agree on which entry wins when names repeat.
 */
#include "recorder/devices.h"

#include <re2/re2.h>

#include <algorithm>
#include <chrono>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"

namespace korvel::recorder {
namespace {

constexpr auto kListingLimit = std::chrono::seconds(5);

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

void addCamera(MediaDevices& d, const std::string& name) {
  if (!contains(d.cameras, name)) d.cameras.push_back(name);
}

// The check is made here because classifyAudioDevice appends without looking for duplicates.
// all_audios is enough to search, since every audio device goes into it.
void addAudio(MediaDevices& d, const std::string& name) {
  if (!contains(d.all_audios, name)) classifyAudioDevice(name, d);
}

// Matches a marker anywhere in the name, so "CABLE Output (Virtual Cable)" counts. New markers
// must be in lower case, because the name is lowered before the search.
bool isLoopbackName(const std::string& name) {
  static const char* const kMarkers[] = {"stereo mix",    "mezcla estéreo", "mezcla estereo", "what u hear", "loopback",
                                         "virtual-audio", "cable output",   "voicemeeter",    "wave out"};
  const std::string lower = base::ToLower(name);
  for (const char* m : kMarkers) {
    if (lower.find(m) != std::string::npos) return true;
  }
  return false;
}

std::string trimmed(const std::string& s) { return base::TrimSpace(s); }

}  // namespace

void classifyAudioDevice(const std::string& name, MediaDevices& lists) {
  lists.all_audios.push_back(name);
  if (isLoopbackName(name)) {
    lists.system_audios.push_back(name);
  } else {
    lists.microphones.push_back(name);
  }
}

MediaDevices ParseDShowDevices(std::string_view text) {
  // The layout that tags each device: "HD Webcam" (video). The tag alone decides the kind,
  // whatever section came before.
  static const RE2 entry(R"re("([^"]+)"\s*\((video|audio)\))re");
  // The layout without tags: a quoted name after the log prefix's closing bracket, with nothing
  // behind it. Its kind comes from the last section heading seen.
  static const RE2 sectionEntry(R"re(\]\s+"([^"]+)"\s*$)re");
  enum class Section { None, Video, Audio } section = Section::None;
  MediaDevices d;
  const std::string normalized = base::ReplaceAll(text, "\r\n", "\n");
  // A view into normalized, which must therefore outlive the loop.
  std::string_view rest = normalized;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string line = trimmed(std::string(rest.substr(0, nl)));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (line.empty()) continue;
    const std::string lower = base::ToLower(line);
    if (lower.find("alternative name") != std::string::npos) continue;
    if (lower.find("directshow video devices") != std::string::npos) {
      section = Section::Video;
      continue;
    }
    if (lower.find("directshow audio devices") != std::string::npos) {
      section = Section::Audio;
      continue;
    }
    std::string name, kind;
    if (RE2::PartialMatch(line, entry, &name, &kind)) {
      name = trimmed(name);
      if (name.empty()) continue;
      if (kind == "video")
        addCamera(d, name);
      else
        addAudio(d, name);
      continue;
    }
    // Before the first heading the kind is unknown, so a bare quoted name is ignored there.
    if (section != Section::None && RE2::PartialMatch(line, sectionEntry, &name)) {
      name = trimmed(name);
      if (name.empty()) continue;
      if (section == Section::Video)
        addCamera(d, name);
      else
        addAudio(d, name);
    }
  }
  return d;
}

// Lines that lack a name followed by a bracketed description, such as headings, are skipped. The
// bracket match is greedy and runs to the last "]" of the line, so "mic0 [Headset [USB]] (none)"
// gives the description "Headset [USB]".
std::vector<PulseSource> ParsePulseSources(std::string_view text) {
  // "* auto_null.monitor [Monitor of Dummy Output] (none)"; "*" marks the default.
  static const RE2 line(R"(^\s*\*?\s*(\S+)\s+\[(.*)\])");
  std::vector<PulseSource> out;
  std::string_view rest = text;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string_view l = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    PulseSource s;
    if (RE2::PartialMatch(l, line, &s.name, &s.description)) {
      s.description = trimmed(s.description);
      // The description is what the user picks from, so it must not be blank.
      if (s.description.empty()) s.description = s.name;
      out.push_back(std::move(s));
    }
  }
  return out;
}

std::vector<V4L2Camera> ListV4L2Cameras(const std::string& sysfsRoot) {
  std::vector<std::string> nodes = base::ListDir(sysfsRoot);
  // Numeric order of the nodes: video2 before video10.
  std::stable_sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    // Shorter names go first, then alphabetical order. This equals numeric order as long as the
    // nodes share one prefix and have no leading zeros.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  std::vector<V4L2Camera> out;
  for (const auto& node : nodes) {
    auto name = base::ReadFile(base::JoinPath(sysfsRoot, node, "name"));
    if (!name.ok()) continue;
    std::string shown = trimmed(*name);
    // The fallback comes before the duplicate check, so two nodes with blank names stay separate
    // entries.
    if (shown.empty()) shown = node;
    // A camera often has a second node for metadata under the same name; the
    // first (lowest-numbered) node is the picture.
    bool seen = std::any_of(out.begin(), out.end(), [&](const V4L2Camera& c) { return c.name == shown; });
    if (!seen) out.push_back({shown, "/dev/" + node});
  }
  return out;
}

MediaDevices LinuxDevices(const std::vector<PulseSource>& sources, const std::vector<V4L2Camera>& cameras) {
  MediaDevices d;
  for (const auto& c : cameras) addCamera(d, c.name);
  for (const auto& s : sources) {
    // Of several sources with one description only the first is listed, the same one
    // ResolvePulseSource returns for it.
    if (contains(d.all_audios, s.description)) continue;
    if (base::EndsWith(s.name, ".monitor")) {
      // The source name settles it here, so classifyAudioDevice is bypassed: "Monitor of Dummy
      // Output" holds no loopback marker and would land among the microphones.
      d.all_audios.push_back(s.description);
      d.system_audios.push_back(s.description);
    } else {
      classifyAudioDevice(s.description, d);
    }
  }
  return d;
}

// The first match wins. An unmatched name passes through unchanged, so a raw PulseAudio source
// name also works.
std::string ResolvePulseSource(const std::vector<PulseSource>& sources, const std::string& picked) {
  for (const auto& s : sources) {
    if (s.description == picked) return s.name;
  }
  return picked;
}

std::string ResolveCamera(const std::vector<V4L2Camera>& cameras, const std::string& picked) {
  for (const auto& c : cameras) {
    if (c.name == picked) return c.device;
  }
  return picked;
}

std::vector<PulseSource> ListPulseSources(const base::Context& ctx, const std::string& program) {
  auto [limited, cancel] = base::Context::WithTimeout(ctx, kListingLimit);
  // Listing ends with an error status even when it printed the sources.
  auto out = base::RunCombined(limited, program, {"-hide_banner", "-sources", "pulse"});
  cancel();
  // Whatever text was collected is parsed regardless of the status; text without source lines
  // gives an empty list.
  return ParsePulseSources(out.value());
}

MediaDevices ListMediaDevices(const base::Context& ctx) {
  return LinuxDevices(ListPulseSources(ctx), ListV4L2Cameras("/sys/class/video4linux"));
}

}  // namespace korvel::recorder
