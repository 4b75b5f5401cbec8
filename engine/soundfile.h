// Sound files as bytes: a whole file read through the virtual files, the layout of a PCM
// WAV, and a WAV stream that starts part-way through the samples (how WAV songs seek).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace h3 {

// Reads the whole file (a packfile member or a plain file; backslashes count as slashes).
// False when there is no such file.
bool snd_ReadFile(const char* file, std::vector<uint8_t>* bytes);

// Where the samples of a PCM WAV file are and how they are laid out.
struct WavLayout {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int block_align = 0;  // bytes per frame
  size_t data_offset = 0;
  size_t data_size = 0;  // cut to the bytes present and to whole frames
};

// True for a RIFF WAVE file of uncompressed PCM whose fmt chunk is sound; the data chunk
// may be shorter than it claims (a truncated file plays what it has).
bool wav_Parse(const uint8_t* bytes, size_t size, WavLayout* layout);

// A read-only stream that reads as a WAV file of the frames from `ms` milliseconds on: a
// fresh header, then the original bytes, which must outlive the stream. Close it with
// SDL_RWclose.
SDL_RWops* wav_OpenFrom(const uint8_t* bytes, const WavLayout& layout, int ms);

}  // namespace h3
