// The SDL_mixer sound engine. Loading and every change happen on the calling thread; the
// audio thread mixes, counts the frames the song on the stream has played, and notes its end.
#include "engine/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "core/log.h"
#include "engine/soundfile.h"

namespace h3 {

namespace {

// What the audio thread shares: it adds the frames it mixes to `played` while `counting`
// is set, and clears `counting` when the music on the stream ends by itself.
std::atomic<bool> counting{false};
std::atomic<long long> played{0};
int frame_bytes = 4;

void SDLCALL CountFrames(void*, Uint8*, int len) {
  if (counting.load(std::memory_order_relaxed)) played.fetch_add(len / frame_bytes, std::memory_order_relaxed);
}
void SDLCALL MusicEnded() { counting.store(false); }

// Keeps the audio thread out while the stream and the counters change together, so no
// block is mixed with one half changed. SDL's audio lock may be taken again inside.
struct AudioLock {
  AudioLock() { SDL_LockAudio(); }
  ~AudioLock() { SDL_UnlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

int MixVolume(int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; }

std::string MixerReason() {
  const char* e = Mix_GetError();
  return e && *e ? e : "not a format it plays";
}

// Formats the mixer can start and move to a time in.
bool MixerSeeks(Mix_MusicType type) {
  return type == MUS_OGG || type == MUS_FLAC || type == MUS_MP3 || type == MUS_MP3_MAD || type == MUS_MODPLUG;
}

bool SameFile(const std::string& a, const std::string& b) {
  auto fold = [](char c) { return c == '\\' ? '/' : (char)tolower((unsigned char)c); };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// One music decoder over bytes that stay in memory while it plays from them.
struct Decoder {
  SDL_RWops* rw = nullptr;
  Mix_Music* music = nullptr;
  ~Decoder() {
    if (music) Mix_FreeMusic(music);
    if (rw) SDL_RWclose(rw);
  }
};

// Takes rw; null with the reason when its bytes are nothing the mixer plays.
std::unique_ptr<Decoder> OpenDecoder(SDL_RWops* rw, std::string* why) {
  if (!rw) {
    *why = "out of memory";
    return nullptr;
  }
  auto d = std::make_unique<Decoder>();
  d->rw = rw;
  SDL_ClearError();
  d->music = Mix_LoadMUSType_RW(rw, MUS_NONE, 0);
  if (!d->music) {
    *why = MixerReason();
    return nullptr;
  }
  return d;
}

// A music file read whole, and the decoder that plays it.
struct Track {
  std::string name;
  std::vector<uint8_t> bytes;
  std::unique_ptr<Decoder> decoder;
  Mix_MusicType type = MUS_NONE;
  bool pcm_wav = false;  // plain PCM WAV, which is reopened at a frame to move in it
  WavLayout wav;

  bool CanMove() const { return pcm_wav || MixerSeeks(type); }

  // Readies the decoder to start `ms` into the track and returns where it will start (-1 when
  // it cannot): a PCM WAV is reopened at that frame, formats the mixer seeks in start there,
  // the others (trackers, MIDI) from the beginning. The track must be off the stream.
  int Prepare(const char* fn, int ms) {
    if (pcm_wav) {
      std::string why;
      decoder = OpenDecoder(wav_OpenFrom(bytes.data(), wav, ms), &why);
      if (!decoder) {
        log("%s: cannot play %s (%s)", fn, name.c_str(), why.c_str());
        return -1;
      }
      return ms;
    }
    return MixerSeeks(type) ? ms : 0;
  }

  // Starts the prepared decoder on the music stream; loops -1 repeats for ever.
  bool Play(const char* fn, int loops, int ms) {
    int r = ms > 0 && !pcm_wav ? Mix_FadeInMusicPos(decoder->music, loops, 0, ms / 1000.0)
                               : Mix_PlayMusic(decoder->music, loops);
    if (r < 0) log("%s: cannot play %s (%s)", fn, name.c_str(), MixerReason().c_str());
    return r >= 0;
  }
};

// Null, with a log line naming the builtin, when the file is missing or is not music.
std::unique_ptr<Track> LoadTrack(const char* fn, const char* file) {
  auto t = std::make_unique<Track>();
  t->name = file;
  if (!snd_ReadFile(file, &t->bytes)) {
    log("%s: %s not found", fn, file);
    return nullptr;
  }
  std::string why = "the file is empty";
  if (!t->bytes.empty()) t->decoder = OpenDecoder(SDL_RWFromConstMem(t->bytes.data(), (int)t->bytes.size()), &why);
  if (!t->decoder) {
    log("%s: cannot play %s (%s)", fn, file, why.c_str());
    return nullptr;
  }
  t->type = Mix_GetMusicType(t->decoder->music);
  t->pcm_wav = t->type == MUS_WAV && wav_Parse(t->bytes.data(), t->bytes.size(), &t->wav);
  return t;
}

class MixerEngine : public SoundEngine {
 public:
  MixerEngine(int rate, bool own_subsystem) : rate_(rate), own_subsystem_(own_subsystem) {}

  ~MixerEngine() override {
    Mix_HookMusicFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    music_.reset();
    songs_.clear();
    for (auto& [handle, chunk] : samples_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    if (own_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    counting = false;
  }

  // The map's music repeats for ever; asking again for the file that plays keeps it playing.
  void PlayMusic(const char* file) override {
    Settle();
    if (!file || !*file) {
      StopMusic();
      return;
    }
    if (stream_ == Stream::kMusic && SameFile(music_->name, file)) return;
    std::unique_ptr<Track> track =
        music_ && SameFile(music_->name, file) ? std::move(music_) : LoadTrack("PlayMusic", file);
    if (!track) {
      StopMusic();
      return;
    }
    Halt();
    music_ = std::move(track);
    if (music_->Prepare("PlayMusic", 0) < 0) return;
    AudioLock lock;
    Mix_VolumeMusic(MixVolume(music_volume_));
    if (music_->Play("PlayMusic", -1, 0)) stream_ = Stream::kMusic;
  }

  void StopMusic() override {
    Settle();
    if (stream_ == Stream::kMusic) Halt();
    music_.reset();
  }

  void SetMusicVolume(int volume) override {
    Settle();
    music_volume_ = std::clamp(volume, 0, 100);
    if (stream_ == Stream::kMusic) Mix_VolumeMusic(MixVolume(music_volume_));
  }

  int LoadSample(const char* file) override {
    std::vector<uint8_t> bytes;
    if (!snd_ReadFile(file, &bytes)) {
      log("LoadSound: %s not found", file);
      return 0;
    }
    SDL_ClearError();
    Mix_Chunk* chunk = bytes.empty() ? nullptr : Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), (int)bytes.size()), 1);
    if (!chunk) {
      log("LoadSound: cannot play %s (%s)", file, bytes.empty() ? "the file is empty" : MixerReason().c_str());
      return 0;
    }
    samples_[next_sample_] = chunk;
    return next_sample_++;
  }

  int PlaySample(int sample, int volume) override {
    Mix_Chunk* chunk = SampleFor(sample);
    if (!chunk) return 0;
    AudioLock lock;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) return 0;  // every channel is busy: the sound is dropped
    Mix_Volume(channel, std::clamp(volume, 0, 255) * MIX_MAX_VOLUME / 255);
    return channel + 1;
  }

  void StopSound(int channel) override {
    if (channel >= 1 && channel <= kMixerChannels) Mix_HaltChannel(channel - 1);
  }

  void FreeSample(int sample) override {
    Mix_Chunk* chunk = SampleFor(sample);
    if (!chunk) return;
    Mix_FreeChunk(chunk);  // stops the channels that play it first
    samples_.erase(sample);
  }

  int LoadSong(const char* file) override {
    std::unique_ptr<Track> track = LoadTrack("LoadSong", file);
    if (!track) return -1;
    songs_[next_song_].track = std::move(track);
    return next_song_++;
  }

  void PlaySong(int song) override {
    Settle();
    Song* s = SongFor(song);
    if (!s) return;
    if (OnStream(song)) {
      if (s->paused) Pause(*s, false);
      return;
    }
    Halt();
    Start(song, *s, s->position);
  }

  void StopSong(int song) override {
    Settle();
    Song* s = SongFor(song);
    if (!s) return;
    if (OnStream(song)) Halt();
    s->position = 0;
  }

  void SetPaused(int song, int paused) override {
    Settle();
    Song* s = SongFor(song);
    if (s && OnStream(song)) Pause(*s, paused != 0);
  }

  int GetSongPos(int song) override {
    Settle();
    Song* s = SongFor(song);
    return s ? Position(song, *s) : -1;
  }

  void SetSongPos(int song, int position) override {
    Settle();
    Song* s = SongFor(song);
    if (!s) return;
    int ms = std::max(position, 0);
    if (ms != 0 && !s->track->CanMove()) {
      if (!s->warned) log("SetSongPos: %s can only go back to the start", s->track->name.c_str());
      s->warned = true;
      return;
    }
    if (!OnStream(song)) {
      s->position = ms;
      return;
    }
    if (MixerSeeks(s->track->type)) {
      AudioLock lock;
      if (Mix_SetMusicPosition(ms / 1000.0) < 0) return;
      s->position = ms;
      played = 0;
      return;
    }
    // The others start again at the new position, paused if they were.
    bool paused = s->paused;
    Halt();
    Start(song, *s, ms);
    if (paused && OnStream(song)) Pause(*s, true);
  }

  void SetSongVol(int song, int volume) override {
    Settle();
    Song* s = SongFor(song);
    if (!s) return;
    s->volume = std::clamp(volume, 0, 100);
    if (OnStream(song)) Mix_VolumeMusic(MixVolume(s->volume));
  }

  int GetSongVol(int song) override {
    Song* s = SongFor(song);
    return s ? s->volume : -1;
  }

  void FreeSong(int song) override {
    Settle();
    if (!SongFor(song)) return;
    if (OnStream(song)) Halt();
    songs_.erase(song);
  }

 private:
  enum class Stream { kNone, kMusic, kSong };

  struct Song {
    std::unique_ptr<Track> track;
    int volume = 100;   // percent
    int position = 0;   // milliseconds; on the stream, where the frames counted since began
    bool paused = false;
    bool warned = false;  // the log has said this song cannot be moved
  };

  bool OnStream(int song) const { return stream_ == Stream::kSong && stream_song_ == song; }

  int Position(int song, const Song& s) const {
    if (!OnStream(song)) return s.position;
    long long ms = s.position + played.load() * 1000 / rate_;
    return (int)std::min<long long>(ms, INT32_MAX);
  }

  // Notices music that ended by itself: a song goes back to its start.
  void Settle() {
    if (stream_ == Stream::kNone || Mix_PlayingMusic()) return;
    if (stream_ == Stream::kSong) {
      Song& s = songs_.at(stream_song_);
      s.position = 0;
      s.paused = false;
    }
    counting = false;
    stream_ = Stream::kNone;
  }

  // Takes the stream from whatever plays on it; a song keeps its position.
  void Halt() {
    if (stream_ == Stream::kNone) return;
    AudioLock lock;
    if (stream_ == Stream::kSong) {
      Song& s = songs_.at(stream_song_);
      s.position = Position(stream_song_, s);
      s.paused = false;
    }
    counting = false;
    Mix_HaltMusic();
    stream_ = Stream::kNone;
  }

  // Puts a song on the free stream, `ms` into it where its format allows.
  void Start(int song, Song& s, int ms) {
    int at = s.track->Prepare("PlaySong", ms);
    s.position = std::max(at, 0);
    if (at < 0) return;
    AudioLock lock;
    Mix_VolumeMusic(MixVolume(s.volume));
    if (!s.track->Play("PlaySong", 0, at)) return;
    played = 0;
    counting = true;
    s.paused = false;
    stream_ = Stream::kSong;
    stream_song_ = song;
  }

  void Pause(Song& s, bool pause) {
    if (s.paused == pause) return;
    AudioLock lock;
    if (pause)
      Mix_PauseMusic();
    else
      Mix_ResumeMusic();
    counting = !pause;
    s.paused = pause;
  }

  // -1 is what LoadSong gives for a file it could not load: calls with it do nothing.
  Song* SongFor(int song) {
    if (song == -1) return nullptr;
    auto it = songs_.find(song);
    if (it != songs_.end()) return &it->second;
    BadHandle("SongForHandle", "song", "Song", song, song > 0 && song < next_song_);
  }

  // 0 is what LoadSound gives for a file it could not load: calls with it do nothing.
  Mix_Chunk* SampleFor(int sample) {
    if (sample == 0) return nullptr;
    auto it = samples_.find(sample);
    if (it != samples_.end()) return it->second;
    BadHandle("SoundForHandle", "sound", "Sound", sample, sample > 0 && sample < next_sample_);
  }

  [[noreturn]] static void BadHandle(const char* fn, const char* noun, const char* Noun, int handle, bool freed) {
    if (freed)
      script_err(
          "%s() - %s reference is valid but no %s is allocated for this handle. You may have "
          "mistakenly freed it and continued to use it.",
          fn, Noun, noun);
    script_err("%s() - %s reference is bogus! (%d)", fn, Noun, handle);
  }

  int rate_;
  bool own_subsystem_;
  std::unique_ptr<Track> music_;  // the map's music, also while a song has the stream
  int music_volume_ = 100;        // percent
  std::map<int, Song> songs_;
  int next_song_ = 1;
  std::map<int, Mix_Chunk*> samples_;
  int next_sample_ = 1;
  Stream stream_ = Stream::kNone;
  int stream_song_ = 0;
};

}  // namespace

// While SDL probes the audio drivers, the system's sound libraries (ALSA above all) print
// their own complaints about missing cards straight to standard error, where the program's
// fatal messages go. The probe's outcome is logged instead, so their output is held back.
class QuietStderr {
 public:
  QuietStderr() {
    fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_;
};

SoundEngine* mixer_Open(std::string* why) {
  QuietStderr quiet;
  bool own_subsystem = !SDL_WasInit(SDL_INIT_AUDIO);
  if (own_subsystem && SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
    *why = std::string("the audio system did not start (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (Mix_OpenAudio(kMixerRate, AUDIO_S16SYS, 2, kMixerBlock) < 0) {
    *why = std::string("the audio device did not open (") + Mix_GetError() + ")";
    if (own_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MOD | MIX_INIT_FLAC);
  Mix_AllocateChannels(kMixerChannels);
  int rate = kMixerRate, channels = 2;
  Uint16 format = AUDIO_S16SYS;
  Mix_QuerySpec(&rate, &format, &channels);
  frame_bytes = std::max(1, channels * (format & 0xFF) / 8);
  counting = false;
  played = 0;
  Mix_SetPostMix(CountFrames, nullptr);
  Mix_HookMusicFinished(MusicEnded);
  return new MixerEngine(rate > 0 ? rate : kMixerRate, own_subsystem);
}

}  // namespace h3
