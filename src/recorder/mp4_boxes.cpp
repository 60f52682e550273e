#include "recorder/mp4_boxes.h"

#include <algorithm>

#include "base/files.h"

namespace korvel::recorder {

uint64_t ReadBE(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

bool ReadBoxes(std::FILE* f, int64_t from, int64_t end, std::vector<Box>& out) {
  int64_t off = from;
  while (off + 8 <= end) {
    unsigned char head[16];
    if (std::fseek(f, static_cast<long>(off), SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8) return false;
    uint64_t size = ReadBE(head, 4);
    int headerLen = 8;
    if (size == 1) {
      if (std::fread(head + 8, 1, 8, f) != 8) return false;
      size = ReadBE(head + 8, 8);
      headerLen = 16;
    } else if (size == 0) {
      size = static_cast<uint64_t>(end - off);
    }
    if (size < static_cast<uint64_t>(headerLen) || size > static_cast<uint64_t>(end - off)) return false;
    out.push_back(
        {std::string(reinterpret_cast<char*>(head + 4), 4), off + headerLen, off + static_cast<int64_t>(size)});
    off += static_cast<int64_t>(size);
  }
  return off == end;
}

std::vector<Box> ChildrenOf(std::FILE* f, const Box& parent) {
  std::vector<Box> out;
  ReadBoxes(f, parent.payload, parent.end, out);  // what could be read
  return out;
}

const Box* FindBox(const std::vector<Box>& boxes, const char* type) {
  for (const auto& b : boxes) {
    if (b.type == type) return &b;
  }
  return nullptr;
}

namespace {

bool readAt(std::FILE* f, int64_t off, unsigned char* buf, size_t n) {
  return std::fseek(f, static_cast<long>(off), SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

// moov/trak/mdia/mdhd: the time scale (after version, flags and two dates of
// 4 bytes, or of 8 in version 1).
uint32_t trackTimescale(std::FILE* f, const Box& moov) {
  const auto inMoov = ChildrenOf(f, moov);  // held: FindBox answers into it
  const Box* trak = FindBox(inMoov, "trak");
  if (!trak) return 0;
  const auto mdia = ChildrenOf(f, *trak);
  const Box* m = FindBox(mdia, "mdia");
  if (!m) return 0;
  const auto inMdia = ChildrenOf(f, *m);
  const Box* mdhd = FindBox(inMdia, "mdhd");
  unsigned char head[24];
  if (!mdhd || !readAt(f, mdhd->payload, head, 24)) return 0;
  return static_cast<uint32_t>(head[0] == 1 ? ReadBE(head + 20, 4) : ReadBE(head + 12, 4));
}

// moov/mvex/trex: the default sample duration (after version and flags,
// track, description index).
uint32_t trexDefaultDuration(std::FILE* f, const Box& moov) {
  const auto inMoov = ChildrenOf(f, moov);  // held: FindBox answers into it
  const Box* mvex = FindBox(inMoov, "mvex");
  if (!mvex) return 0;
  const auto inMvex = ChildrenOf(f, *mvex);
  const Box* trex = FindBox(inMvex, "trex");
  unsigned char b[16];
  if (!trex || !readAt(f, trex->payload, b, 16)) return 0;
  return static_cast<uint32_t>(ReadBE(b + 12, 4));
}

// One traf: its packets and their durations (per sample in trun, else the
// tfhd default, else the trex one).
bool addTraf(std::FILE* f, const Box& traf, uint32_t trexDuration, FragmentTiming& t) {
  const auto boxes = ChildrenOf(f, traf);
  uint32_t defaultDuration = trexDuration;
  if (const Box* tfhd = FindBox(boxes, "tfhd")) {
    unsigned char b[32] = {};
    const size_t n = static_cast<size_t>(std::min<int64_t>(32, tfhd->end - tfhd->payload));
    if (n < 8 || !readAt(f, tfhd->payload, b, n)) return false;
    const uint32_t flags = static_cast<uint32_t>(ReadBE(b + 1, 3));
    size_t at = 8;
    if (flags & 0x01) at += 8;
    if (flags & 0x02) at += 4;
    if ((flags & 0x08) && at + 4 <= n) defaultDuration = static_cast<uint32_t>(ReadBE(b + at, 4));
  }
  for (const auto& trun : boxes) {
    if (trun.type != "trun") continue;
    unsigned char head[8];
    if (!readAt(f, trun.payload, head, 8)) return false;
    const uint32_t flags = static_cast<uint32_t>(ReadBE(head + 1, 3));
    const uint64_t count = ReadBE(head + 4, 4);
    int64_t at = trun.payload + 8 + ((flags & 0x01) ? 4 : 0) + ((flags & 0x04) ? 4 : 0);
    const int fieldBytes = 4 * (((flags & 0x100) ? 1 : 0) + ((flags & 0x200) ? 1 : 0) + ((flags & 0x400) ? 1 : 0) +
                                ((flags & 0x800) ? 1 : 0));
    if (at + static_cast<int64_t>(count) * fieldBytes > trun.end) return false;
    for (uint64_t i = 0; i < count; ++i, at += fieldBytes) {
      uint32_t d = defaultDuration;
      if (flags & 0x100) {
        unsigned char b[4];
        if (!readAt(f, at, b, 4)) return false;
        d = static_cast<uint32_t>(ReadBE(b, 4));
      }
      t.stampedTicks += d;
    }
    t.packets += count;
  }
  return true;
}

}  // namespace

std::optional<FragmentTiming> ReadFragmentTiming(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<Box> top;
  ReadBoxes(f, 0, base::FileSize(path), top);  // a file cut short: its whole boxes
  FragmentTiming t;
  const Box* moov = FindBox(top, "moov");
  const uint32_t trexDuration = moov ? trexDefaultDuration(f, *moov) : 0;
  if (moov) t.timescale = trackTimescale(f, *moov);
  bool ok = moov && t.timescale > 0;
  for (const auto& b : top) {
    if (!ok || b.type != "moof") continue;
    const auto inMoof = ChildrenOf(f, b);
    if (const Box* traf = FindBox(inMoof, "traf")) ok = addTraf(f, *traf, trexDuration, t);  // the first track only
  }
  std::fclose(f);
  if (!ok || t.packets == 0) return std::nullopt;
  return t;
}

}  // namespace korvel::recorder
