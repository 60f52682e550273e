/*
 * Turns a text into a complete WAV file held in memory. Synthesize takes samples from one of three
 * sources: silence for a blank text, the espeak-ng program run through a temporary file, or a
 * generated tone. Whatever the source, the samples are mono, 16-bit and at kSpeechRate before
 * EncodeWav wraps them, so the duration follows from their count alone.
 */
#include "speech.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"

namespace korvel::clouddev {

namespace {

void putLE(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Does no bounds check: the caller makes sure at + bytes stays within s. Without the unsigned char
// cast a byte such as 0x80 could sign-extend and set the higher bits of v.
uint32_t getLE(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

// The samples and rate of a 16-bit mono PCM WAV; empty when it is not one.
std::vector<int16_t> readPcm(const std::string& wav, int& rate) {
  std::vector<int16_t> out;
  if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) return out;
  size_t at = 12;
  int channels = 0, bits = 0;
  while (at + 8 <= wav.size()) {
    std::string id = wav.substr(at, 4);
    uint32_t len = getLE(wav, at + 4, 4);
    size_t body = at + 8;
    if (id == "fmt " && body + 16 <= wav.size()) {
      channels = static_cast<int>(getLE(wav, body + 2, 2));
      rate = static_cast<int>(getLE(wav, body + 4, 4));
      bits = static_cast<int>(getLE(wav, body + 14, 2));
    } else if (id == "data") {
      // channels and bits stay 0 until a fmt chunk has been read, so data that comes before it is
      // refused just like stereo or 8-bit audio.
      if (channels != 1 || bits != 16) return out;
      size_t end = std::min(wav.size(), body + static_cast<size_t>(len));
      for (size_t i = body; i + 1 < end; i += 2) out.push_back(static_cast<int16_t>(getLE(wav, i, 2)));
      return out;
    }
    // RIFF chunks are padded to an even size: a 5-byte body moves on by 6.
    at = body + len + (len & 1);
  }
  return out;
}

// Linear interpolation. From 22050 to 24000, output sample 1 sits at input position 0.91875, so it
// mixes samples 0 and 1 with weight 0.91875 on the latter. Near the end both indexes are held at
// the last sample.
std::vector<int16_t> resample(const std::vector<int16_t>& in, int from, int to) {
  if (from == to || in.empty() || from <= 0) return in;
  size_t n = static_cast<size_t>(std::llround(static_cast<double>(in.size()) * to / from));
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    double pos = static_cast<double>(i) * from / to;
    size_t a = static_cast<size_t>(pos);
    double f = pos - static_cast<double>(a);
    double s0 = in[std::min(a, in.size() - 1)];
    double s1 = in[std::min(a + 1, in.size() - 1)];
    out[i] = static_cast<int16_t>(std::lround(s0 + (s1 - s0) * f));
  }
  return out;
}

// Voices of the account: two female, two male.
std::string espeakVariant(const std::string& voice_id) {
  if (voice_id == "Puck") return "+m3";
  if (voice_id == "Charon") return "+m1";
  if (voice_id == "Aoede") return "+f3";
  return "+f2";
}

// English or Spanish, judged by a few common words (the request names no language).
std::string guessLanguage(const std::string& text) {
  static const char* english[] = {"the", "and", "click", "to", "step", "open", "your", "then", "you", "on"};
  int hits = 0;
  for (const auto& w : base::Fields(base::ToLowerAscii(text))) {
    for (const char* e : english) hits += w == e;
  }
  // One hit is not enough, because a Spanish sentence may well contain "click". A word that occurs
  // twice counts twice.
  return hits >= 2 ? "en" : "es";
}

}  // namespace

std::string EncodeWav(const std::vector<int16_t>& samples, int rate) {
  std::string out;
  uint32_t data_len = static_cast<uint32_t>(samples.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36. For 12000 samples
  // data_len is 24000 and this field 24036.
  putLE(out, 36 + data_len, 4);
  out += "WAVEfmt ";
  putLE(out, 16, 4);
  putLE(out, 1, 2);  // PCM
  putLE(out, 1, 2);  // mono
  putLE(out, static_cast<uint32_t>(rate), 4);
  putLE(out, static_cast<uint32_t>(rate * 2), 4);
  putLE(out, 2, 2);
  putLE(out, 16, 2);
  out += "data";
  putLE(out, data_len, 4);
  for (int16_t s : samples) putLE(out, static_cast<uint16_t>(s), 2);
  return out;
}

std::vector<int16_t> ToneSamples(double seconds, int rate) {
  size_t n = static_cast<size_t>(std::llround(std::max(0.0, seconds) * rate));
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    out[i] = static_cast<int16_t>(std::lround(6000.0 * std::sin(2 * M_PI * 440.0 * t)));
  }
  return out;
}

base::Result<SpeechClip> Synthesize(const std::string& work_dir, const std::string& voice_id, const std::string& text) {
  static std::atomic<int> counter{0};
  std::vector<int16_t> samples;
  std::string spoken = base::TrimSpace(text);
  if (spoken.empty()) {
    samples.assign(kSpeechRate / 2, 0);  // half a second of silence
  } else if (std::string espeak = base::LookPath("espeak-ng"); !espeak.empty()) {
    std::string out = base::JoinPath(work_dir, fmt::format("speech_{}.wav", counter.fetch_add(1)));
    auto [ctx, cancel] = base::Context::WithTimeout(base::Context::Background(), std::chrono::seconds(30));
    // The "--" ends the options, so a text that begins with a dash is spoken, not parsed.
    auto run = base::RunCombined(ctx, espeak,
                                 {"-v", guessLanguage(spoken) + espeakVariant(voice_id), "-w", out, "--", spoken});
    cancel();
    if (!run.ok()) return base::Errorf("espeak-ng: %w (%s)", run.error(), run.value());
    auto wav = base::ReadFile(out);
    (void)base::RemoveFile(out);  // read already: a leftover in the scratch folder harms nothing
    if (!wav.ok()) return wav.error();
    int rate = 0;
    samples = resample(readPcm(*wav, rate), rate, kSpeechRate);
    // Also reached when readPcm rejects the file. A failing espeak-ng yields an error; the tone is
    // used only when the program is not found.
    if (samples.empty()) return base::Error("espeak-ng no produjo audio");
  } else {
    // About 0.4 s per word, at least one second.
    double seconds = std::max(1.0, 0.4 * static_cast<double>(base::Fields(spoken).size()));
    samples = ToneSamples(seconds, kSpeechRate);
  }
  SpeechClip clip;
  clip.duration_sec = static_cast<double>(samples.size()) / kSpeechRate;
  clip.wav = EncodeWav(samples, kSpeechRate);
  return clip;
}

}  // namespace korvel::clouddev
