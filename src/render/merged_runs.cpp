/*
 * Joins several FFmpeg command lines into one by copying their arguments in order and rewriting
 * the values of "-filter_complex" and "-map" in the later runs. Input numbers shift by the inputs
 * of the runs before, and labels get a suffix per run, so graphs that use the same names do not
 * collide. A graph and its maps must get the same offset and suffix, or a map would name a label
 * that no graph makes.
 */
#include "render/merged_runs.h"

#include <algorithm>
#include <regex>

namespace korvel::render {

namespace {

// "[3:a]" -> "[3+offset:a]"; "[name]" -> "[name_k]".
std::string renumberGraph(const std::string& graph, int offset, const std::string& suffix) {
  static const std::regex ref(R"(\[(\d+)(:[av])\]|\[([A-Za-z_][A-Za-z0-9_]*)\])");
  std::string out;
  auto last = graph.cbegin();
  for (std::sregex_iterator it(graph.begin(), graph.end(), ref), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(last, m[0].first);
    if (m[1].matched) {
      // With offset 2 and suffix "_1", "[0:a][1:a]amix[out]" becomes "[2:a][3:a]amix[out_1]".
      out += "[" + std::to_string(std::stoi(m[1].str()) + offset) + m[2].str() + "]";
    } else {
      out += "[" + m[3].str() + suffix + "]";
    }
    last = m[0].second;
  }
  out.append(last, graph.cend());
  return out;
}

// "-map" values: "2:a:0" -> "2+offset:a:0"; "[name]" -> "[name_k]".
std::string renumberMap(const std::string& map, int offset, const std::string& suffix) {
  if (!map.empty() && map.front() == '[') return renumberGraph(map, offset, suffix);
  const size_t colon = map.find(':');
  if (colon == std::string::npos || colon == 0 ||
      !std::all_of(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(colon), ::isdigit)) {
    return map;
  }
  return std::to_string(std::stoi(map.substr(0, colon)) + offset) + map.substr(colon);
}

}  // namespace

std::vector<std::string> MergeFFmpegRuns(const std::vector<std::vector<std::string>>& runs) {
  std::vector<std::string> out;
  int inputs = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto& run = runs[k];
    const std::string suffix = k == 0 ? "" : "_" + std::to_string(k);
    int own = 0;
    for (size_t i = 0; i < run.size(); ++i) {
      const std::string& a = run[i];
      if (a == "-y" && k > 0) continue;
      out.push_back(a);
      if (i + 1 >= run.size()) continue;
      if (a == "-i") {
        ++own;
      } else if (a == "-filter_complex") {
        out.push_back(k == 0 ? run[++i] : renumberGraph(run[++i], inputs, suffix));
      } else if (a == "-map") {
        out.push_back(k == 0 ? run[++i] : renumberMap(run[++i], inputs, suffix));
      }
    }
    // Added only after the run is copied, since its own numbers start at 0: runs with 2, 1 and 3
    // inputs get offsets 0, 2 and 3.
    inputs += own;
  }
  return out;
}

std::vector<std::pair<size_t, size_t>> EvenGroups(size_t count, int groups) {
  std::vector<std::pair<size_t, size_t>> out;
  const size_t n = std::min(count, static_cast<size_t>(std::max(groups, 1)));
  size_t first = 0;
  for (size_t g = 0; g < n; ++g) {
    // The first count % n groups take one item more: 10 items in 4 groups give 3, 3, 2, 2.
    const size_t size = count / n + (g < count % n ? 1 : 0);
    out.emplace_back(first, size);
    first += size;
  }
  return out;
}

}  // namespace korvel::render
