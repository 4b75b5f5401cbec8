// Sound fixtures made on the spot (WAV, a one-note tracker module, OGG through oggenc) and a
// listener for what SDL's disk audio driver wrote: the stretches of sound, their loudness
// and their pitch.
#pragma once

#include <string>
#include <vector>

namespace h3test {

// A mono 16-bit WAV: each part is a sine of `hz` (0 for silence) lasting `seconds`.
struct TonePart {
  double hz;
  double seconds;
};
std::string WavFile(const std::vector<TonePart>& parts, double amplitude = 0.5, int rate = 22050);

// A four-channel module that plays one looped sine sample at C-2 for the whole pattern:
// 8363 / 32 Hz, about 261 Hz.
std::string ModFile();
constexpr double kModHz = 8363.0 / 32;

// The WAV encoded as OGG Vorbis by oggenc; empty when oggenc is missing.
std::string OggFile(const std::string& wav);

// Points SDL's audio at the disk driver, writing to `path` as it mixes (near real time).
void UseDiskAudio(const std::string& path);

// A stretch of sound in the mixer's output (44.1 kHz), between silences of at least 10 ms.
struct Stretch {
  double start, seconds;
  int peak;   // largest sample, left channel
  double hz;  // from the zero crossings
};
// The left channel of the output file, split into stretches louder than `threshold`.
std::vector<Stretch> Listen(const std::string& path, int threshold = 300);
// The pitch of the output between `from` and `to` seconds.
double PitchBetween(const std::string& path, double from, double to);

}  // namespace h3test
