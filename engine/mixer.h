// The sound engine on SDL_mixer: the map's music and the songs take turns on the mixer's
// one music stream, samples play on their own channels; files are read whole through vopen.
#pragma once

#include <string>

#include "engine/sound.h"

namespace h3 {

// The output: 44.1 kHz, signed 16-bit, stereo, mixed in blocks of 1024 frames (23 ms).
constexpr int kMixerRate = 44100;
constexpr int kMixerBlock = 1024;
// Samples play on this many channels at once; channel numbers for scripts run 1..kMixerChannels.
constexpr int kMixerChannels = 16;

// Opens the audio device and returns the engine, or null with the reason in `why`.
// Deleting the engine closes the device again.
SoundEngine* mixer_Open(std::string* why);

}  // namespace h3
