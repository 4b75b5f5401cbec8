// Sound fixtures and the listener over the disk driver's output.
#include "engine/sound_support.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/fixtures.h"

namespace h3test {

namespace {
// Appends the low `bytes` bytes of v, least significant first, the order RIFF files use: Put(s,
// 0x1234, 2) adds 0x34 and then 0x12.
void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) s += (char)(v >> (8 * i));
}
constexpr int kOutRate = 44100;
}  // namespace

std::string WavFile(const std::vector<TonePart>& parts, double amplitude, int rate) {
  std::string data;
  // The phase runs on from part to part, so two tones side by side join without a jump in the
  // wave. A silent part adds nothing to it.
  double phase = 0;
  for (const TonePart& p : parts) {
    int n = (int)std::lround(p.seconds * rate);
    for (int i = 0; i < n; i++) {
      Put(data, (uint16_t)(int16_t)std::lround(p.hz > 0 ? amplitude * 32767 * std::sin(phase) : 0), 2);
      phase += 2 * M_PI * p.hz / rate;
    }
  }
  std::string w = "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8
  // of the data chunk's header make 36, then the samples.
  Put(w, (uint32_t)(36 + data.size()), 4);
  w += "WAVEfmt ";
  Put(w, 16, 4);
  Put(w, 1, 2);  // PCM
  Put(w, 1, 2);  // mono
  Put(w, rate, 4);
  // Bytes per second: one mono 16-bit frame takes 2 bytes, which is also the block size written
  // next.
  Put(w, rate * 2, 4);
  Put(w, 2, 2);
  Put(w, 16, 2);
  w += "data";
  Put(w, (uint32_t)data.size(), 4);
  return w + data;
}

std::string ModFile() {
  std::string m(20, '\0');
  for (int s = 0; s < 31; s++) {
    std::string header(30, '\0');
    if (s == 0) {
      header.replace(0, 4, "sine");
      header[23] = 16;  // length in words: 32 bytes
      header[25] = 64;  // volume
      // The loop start in bytes 26 and 27 stays zero, so 16 words of loop cover all 32 bytes.
      header[29] = 16;  // loop the whole sample
    } else {
      header[29] = 1;  // an unused sample's loop length is one word
    }
    m += header;
  }
  m += (char)1;    // one position
  m += (char)127;
  m += std::string(128, '\0');  // it plays pattern 0
  // The signature must land at offset 1080, where module players look for it: 20 + 31 * 30 + 2 +
  // 128.
  m += "M.K.";
  // 64 rows of 4 channels with 4 bytes each. Only the first cell holds a note; the looped sample
  // keeps it sounding through the empty rows.
  std::string pattern(64 * 4 * 4, '\0');
  const int period = 428;  // C-2
  // 428 is 0x1AC: the upper bits, 1, go in the cell's first byte and 0xAC in the second.
  pattern[0] = (char)(period >> 8);
  pattern[1] = (char)(period & 0xFF);
  pattern[2] = (char)(1 << 4);  // sample 1
  m += pattern;
  // One full cycle in 32 signed bytes, so the pitch heard is the playback rate divided by 32.
  for (int i = 0; i < 32; i++) m += (char)(int8_t)std::lround(100 * std::sin(2 * M_PI * i / 32));
  return m;
}

std::string OggFile(const std::string& wav) {
  if (system("command -v oggenc >/dev/null 2>&1") != 0) return "";
  WriteFile(".fixture.wav", wav);
  int r = system("oggenc -Q -o .fixture.ogg .fixture.wav");
  std::string ogg = r == 0 ? ReadFile(".fixture.ogg") : "";
  remove(".fixture.wav");
  remove(".fixture.ogg");
  return ogg;
}

void UseDiskAudio(const std::string& path) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "20", 1);  // a little under a 1024-frame block
}

namespace {
std::vector<int16_t> LeftChannel(const std::string& path) {
  std::string raw = ReadFile(path);
  // A frame is two interleaved 16-bit samples, left first, so 4 bytes. An incomplete frame at the
  // end is dropped.
  std::vector<int16_t> left(raw.size() / 4);
  for (size_t i = 0; i < left.size(); i++) memcpy(&left[i], raw.data() + i * 4, 2);
  return left;
}

// Estimates the pitch in hertz of samples from..to-1, counting two sign changes per cycle. Zero
// samples keep the last sign, so 5, 0, -5 counts once. An empty range gives 0; `to` must not
// exceed the size of s.
double Crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  int crossings = 0, sign = 0;
  for (size_t i = from; i < to; i++) {
    int now = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
    if (now && sign && now != sign) crossings++;
    if (now) sign = now;
  }
  return to > from ? crossings / 2.0 / ((double)(to - from) / kOutRate) : 0;
}
}  // namespace

std::vector<Stretch> Listen(const std::string& path, int threshold) {
  std::vector<int16_t> s = LeftChannel(path);
  // 441 samples, 10 ms. A wave dips below the threshold around each zero crossing, and those short
  // dips must not split a stretch.
  const size_t gap = kOutRate / 100;
  std::vector<Stretch> out;
  size_t i = 0;
  while (i < s.size()) {
    if (std::abs(s[i]) <= threshold) {
      i++;
      continue;
    }
    size_t start = i, last = i;
    int peak = 0;
    // `last` follows the latest loud sample, and the stretch ends once i is a full gap past it.
    // The quiet tail is scanned but left out of the length and the pitch.
    for (; i < s.size() && i - last < gap; i++) {
      if (std::abs(s[i]) > threshold) last = i;
      peak = std::max(peak, std::abs((int)s[i]));
    }
    out.push_back(
        {(double)start / kOutRate, (double)(last + 1 - start) / kOutRate, peak, Crossings(s, start, last + 1)});
  }
  return out;
}

double PitchBetween(const std::string& path, double from, double to) {
  std::vector<int16_t> s = LeftChannel(path);
  // Both ends are clamped to the recording, so a range wholly past its end is empty and gives 0.
  size_t a = std::min(s.size(), (size_t)(from * kOutRate)), b = std::min(s.size(), (size_t)(to * kOutRate));
  return Crossings(s, a, b);
}

}  // namespace h3test
