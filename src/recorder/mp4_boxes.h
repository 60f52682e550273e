// recorder/mp4_boxes.h: reading the box structure of the MP4 files the
// captures write, for what FFmpeg's description does not tell: whether a
// segment holds any sample, and how far a fragmented sound segment's time
// stamps run ahead of its samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace korvel::recorder {

uint64_t ReadBE(const unsigned char* p, int n);

// One box of an MP4 file: its type and where its payload lies.
struct Box {
  std::string type;
  int64_t payload = 0, end = 0;
};

// Reads the boxes one after another from `from` to `end`; false when one
// runs past `end` or cannot be read (a file cut short).
bool ReadBoxes(std::FILE* f, int64_t from, int64_t end, std::vector<Box>& out);
std::vector<Box> ChildrenOf(std::FILE* f, const Box& parent);
const Box* FindBox(const std::vector<Box>& boxes, const char* type);
// The answer points into `boxes`: a temporary list would leave it dangling.
const Box* FindBox(std::vector<Box>&& boxes, const char* type) = delete;

// A fragmented track's two lengths, in its time scale: what its samples'
// time stamps span, and how many samples it holds (`samplesPerPacket` for
// each packet: 1024 for AAC).
struct FragmentTiming {
  uint32_t timescale = 0;
  uint64_t stampedTicks = 0;
  uint64_t packets = 0;
};
// The first track's timing over every fragment of a complete or cut-short
// file; none when the file has no fragment or cannot be read.
std::optional<FragmentTiming> ReadFragmentTiming(const std::string& path);

}  // namespace korvel::recorder
