/*
 * Draws a 64 by 64 picture in memory and wraps it as a complete PNG. LogoPng builds the raw rows,
 * zlibStored turns them into a zlib stream, and chunk frames each part with its length and
 * checksum. Only the constant checksum table outlives a call, so the bytes come out the same each
 * time.
 */
#include "logo.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace korvel::clouddev {

namespace {

uint32_t crc32(const std::string& data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void putBE(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  putBE(png, static_cast<uint32_t>(data.size()));
  // The checksum covers the four type letters and the data but not the length, so the two are
  // joined first.
  std::string body = std::string(type, 4) + data;
  png += body;
  putBE(png, crc32(body));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed.
std::string zlibStored(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  // Runs at least once, so empty input still yields a final block. The logo's 16448 bytes, 64 rows
  // of 257, fit in one.
  do {
    size_t len = std::min<size_t>(65535, raw.size() - at);
    bool last = at + len >= raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<char>(len & 0xff));
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(~len & 0xff));
    out.push_back(static_cast<char>((~len >> 8) & 0xff));
    out.append(raw, at, len);
    at += len;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  putBE(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string LogoPng() {
  constexpr int kSize = 64;
  std::string raw;
  for (int y = 0; y < kSize; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kSize; ++x) {
      // The "K": a vertical bar and two diagonals meeting at its middle.
      bool bar = x >= 16 && x < 24 && y >= 12 && y < 52;
      int dy = std::abs(y - 32);
      // At y = 12, dy is 20 and x from 40 to 48 is lit; at y = 32 it is 22 to 28.
      bool arm = y >= 12 && y < 52 && std::abs((x - 24) - dy) < 5 && x >= 22;
      bool white = bar || arm;
      raw.push_back(static_cast<char>(white ? 255 : 124));
      raw.push_back(static_cast<char>(white ? 255 : 58));
      raw.push_back(static_cast<char>(white ? 255 : 237));
      raw.push_back(static_cast<char>(255));
    }
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  putBE(header, kSize);
  putBE(header, kSize);
  // The explicit length keeps the zero bytes; a plain literal would end at the first one.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace korvel::clouddev
