// h3soak: runs a game for many frames of seeded random input (a recording made up here and
// replayed) and checks that it neither crashes nor leaks and that its resident memory stays flat.
//
//   h3soak [--frames N] [--seed S] [--keys 72,80,...] [--joy 0,2,...] [--no-mouse]
//          [--slack-kb K] [--warmup F] [--program PATH] GAME_FOLDER
//
// The game folder is copied to a scratch folder first, so the run writes nothing into it.
// The game runs twice on the same input: once for only its first fraction F of the frames
// (0.2 by default: start-up and the warm-up), once whole. Under a sanitizer build the leak
// check runs as each ends, and the whole run may leave no more unreachable than the short
// one. The whole run's resident memory is taken frame by frame; after the warm-up it may
// rise at most K kilobytes (1024) above the most it took in the warm-up's second half.
// Exit status 0 when all holds.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "input/joystick.h"
#include "input/replay.h"

namespace fs = std::filesystem;
using h3::InputEvent;

namespace {

struct Options {
  int frames = 50000;
  unsigned seed = 1;
  // The arrows, Space, Alt and a few letters: neither Escape nor Enter, with which the demo's
  // title screen quits.
  std::vector<int> keys = {72, 80, 75, 77, 57, 56, 30, 31, 32, 17};
  std::vector<int> joy = {0, 1, 2, 3, 4, 5, 6, 7};  // the stick's directions
  bool mouse = true;
  long slack_kb = 1024;
  double warmup = 0.2;
  std::string program = H3_BINARY;
  std::string game;
};

[[noreturn]] void Usage(const char* why) {
  fprintf(stderr, "h3soak: %s\nusage: h3soak [--frames N] [--seed S] [--keys a,b,...] [--joy a,b,...] [--no-mouse] "
          "[--slack-kb K] [--warmup F] [--program PATH] GAME_FOLDER\n", why);
  exit(2);
}

std::vector<int> NumberList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) Usage("a list must be numbers");
    out.push_back(atoi(word.c_str()));
  }
  return out;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(("no value after " + a).c_str());
      return argv[++i];
    };
    if (a == "--frames") o.frames = atoi(value().c_str());
    else if (a == "--seed") o.seed = (unsigned)strtoul(value().c_str(), nullptr, 10);
    else if (a == "--keys") o.keys = NumberList(value());
    else if (a == "--joy") o.joy = NumberList(value());
    else if (a == "--no-mouse") o.mouse = false;
    else if (a == "--slack-kb") o.slack_kb = atol(value().c_str());
    else if (a == "--warmup") o.warmup = atof(value().c_str());
    else if (a == "--program") o.program = value();
    else if (!a.empty() && a[0] == '-') Usage(("unknown option " + a).c_str());
    else o.game = a;
  }
  if (o.game.empty()) Usage("no game folder");
  if (o.frames < 10) Usage("--frames must be 10 or more");
  for (int k : o.keys)
    if (k > 127) Usage("scan codes go up to 127");
  for (int j : o.joy)
    if (j >= h3::kJoyButtons) Usage("joystick buttons go up to 16");
  return o;
}

// Keys, buttons and the stick pressed and released at random, held for random spans; the
// pointer wanders; a frame takes 0 to 3 ticks.
h3::Recording RandomInput(const Options& o) {
  std::mt19937 rng(o.seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](const std::vector<int>& from) { return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)]; };
  h3::Recording r;
  r.seed = o.seed;
  r.calendar = 1700000000;
  bool key_down[128] = {}, joy_down[h3::kJoyButtons] = {}, button_down[4] = {};
  static const int kTicks[10] = {0, 1, 1, 1, 1, 1, 1, 2, 2, 3};
  r.frames.resize(o.frames);
  // Frame 0 is the compile picture's: no script reads input before it.
  for (int f = 1; f < o.frames; f++) {
    h3::RecordedFrame& frame = r.frames[f];
    frame.ticks = kTicks[std::uniform_int_distribution<int>(0, 9)(rng)];
    if (!o.keys.empty() && chance(0.15)) {
      int k = pick(o.keys);
      frame.events.push_back({key_down[k] ? InputEvent::kKeyUp : InputEvent::kKeyDown, k});
      key_down[k] = !key_down[k];
    }
    if (!o.joy.empty() && chance(0.05)) {
      int j = pick(o.joy);
      frame.events.push_back({joy_down[j] ? InputEvent::kJoyUp : InputEvent::kJoyDown, j});
      joy_down[j] = !joy_down[j];
    }
    if (o.mouse) {
      if (chance(0.05))
        frame.events.push_back({InputEvent::kMouseAt, std::uniform_int_distribution<int>(0, 319)(rng),
                                std::uniform_int_distribution<int>(0, 239)(rng)});
      if (chance(0.03)) {
        int b = std::uniform_int_distribution<int>(1, 3)(rng);
        frame.events.push_back({button_down[b] ? InputEvent::kMouseUp : InputEvent::kMouseDown, b});
        button_down[b] = !button_down[b];
      }
      if (chance(0.01)) {
        int notch = chance(0.5) ? 4 : 5;
        frame.events.push_back({InputEvent::kMouseDown, notch});
        frame.events.push_back({InputEvent::kMouseUp, notch});
      }
    }
  }
  return r;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Sample {
  int frame;  // pages shown when it was taken
  long kb;    // resident memory
};

struct Run {
  int frames = 0;
  int status = 0;
  long leaked = 0;  // bytes the leak check found unreachable at the end
  double seconds = 0;
  std::vector<Sample> samples;  // while the frames ran (not while the program ended)
  std::string err, log;
};

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return atol(line.c_str() + 6);
  return -1;
}

// Follows the recording the program writes as it goes: one line per page shown, and the
// end line once it is ending.
struct FrameCounter {
  explicit FrameCounter(fs::path file) : path(std::move(file)) {}
  fs::path path;
  std::ifstream in;
  std::string partial;
  int lines = 0;
  bool ended = false;
  int Frames() {
    if (!in.is_open()) in.open(path, std::ios::binary);
    if (!in.is_open()) return 0;
    in.clear();
    char buf[65536];
    while (in.read(buf, sizeof buf), in.gcount() > 0) {
      for (std::streamsize i = 0; i < in.gcount(); i++) {
        if (buf[i] != '\n') {
          partial += buf[i];
          continue;
        }
        if (partial.compare(0, 4, "end ") == 0) ended = true;
        lines++;
        partial.clear();
      }
    }
    return lines > 3 ? lines - 3 : 0;  // after the header's three lines
  }
};

// Runs the program in the folder for the first `frames` frames of its input (soak.rec);
// with `sample`, takes its resident memory every few milliseconds, frame by frame.
Run RunOnce(const Options& o, const fs::path& game, int frames, bool sample) {
  Run run;
  run.frames = frames;
  std::string program = fs::absolute(o.program).string();
  fs::remove(game / "soak.out");
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(game.c_str()) != 0) _exit(127);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HALDA3_REPLAY", "soak.rec", 1);
    setenv("HALDA3_MAX_FRAMES", std::to_string(frames).c_str(), 1);
    // Recorded again as it plays, the run tells which frame it is at.
    if (sample)
      setenv("HALDA3_RECORD", "soak.out", 1);
    else
      unsetenv("HALDA3_RECORD");
    unsetenv("HALDA3_FIXED_TICKS");
    // A small quarantine: freed memory that the sanitizer holds back to catch uses after
    // free would otherwise look like growth.
    setenv("ASAN_OPTIONS", "detect_leaks=1:quarantine_size_mb=1:thread_local_quarantine_size_kb=64", 0);
    // The leak check's findings are compared between the runs instead of ending them: what
    // static tables held until their destructors ran shows up in both.
    setenv("LSAN_OPTIONS", "exitcode=0", 0);
    if (!freopen("soak.stdout", "w", stdout) || !freopen("soak.stderr", "w", stderr)) _exit(127);
    execl(program.c_str(), program.c_str(), (char*)nullptr);
    _exit(127);
  }
  FrameCounter counter(game / "soak.out");
  for (;;) {
    if (waitpid(pid, &run.status, WNOHANG) == pid) break;
    if (sample && !counter.ended) {
      int frame = counter.Frames();
      long kb = ResidentKb(pid);
      if (kb > 0 && !counter.ended) run.samples.push_back({frame, kb});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = Now() - start;
  run.err = ReadText(game / "soak.stderr");
  run.log = ReadText(game / "h3.txt");
  size_t summary = run.err.find("SUMMARY: AddressSanitizer: ");
  if (summary != std::string::npos && run.err.find("leaked in", summary) != std::string::npos)
    run.leaked = atol(run.err.c_str() + summary + 27);
  return run;
}

void Check(const Run& run, std::vector<std::string>& faults) {
  std::string which = "the run of " + std::to_string(run.frames) + " frames: ";
  if (run.status == -1)
    faults.push_back(which + "the program could not be waited for");
  else if (!WIFEXITED(run.status))
    faults.push_back(which + "the program was ended by signal " + std::to_string(WTERMSIG(run.status)));
  else if (WEXITSTATUS(run.status) != 0)
    faults.push_back(which + "the program ended with status " + std::to_string(WEXITSTATUS(run.status)));
  for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:"})
    if (run.err.find(mark) != std::string::npos) faults.push_back(which + "the sanitizer reported: " + mark);
  size_t fatal = run.log.find("Exiting: ");
  if (fatal != std::string::npos) faults.push_back(which + "a fatal error: " + run.log.substr(fatal));
}

}  // namespace

int main(int argc, char** argv) {
  Options o = Parse(argc, argv);
  char scratch_name[] = "/tmp/h3soak-XXXXXX";
  if (!mkdtemp(scratch_name)) {
    perror("h3soak: mkdtemp");
    return 2;
  }
  fs::path scratch = scratch_name, game = scratch / "game";
  std::error_code ec;
  fs::copy(o.game, game, fs::copy_options::recursive, ec);
  if (ec) {
    fprintf(stderr, "h3soak: cannot copy %s: %s\n", o.game.c_str(), ec.message().c_str());
    return 2;
  }
  std::ofstream(game / "soak.rec") << h3::FormatRecording(RandomInput(o));
  int warm = std::max(2, (int)(o.frames * o.warmup));
  Run short_run = RunOnce(o, game, warm, false);
  Run long_run = RunOnce(o, game, o.frames, true);
  std::vector<std::string> faults;
  Check(short_run, faults);
  Check(long_run, faults);
  // The baseline is the most the settled second half of the warm-up took; after it, the
  // memory may not rise by more than the slack.
  long base = 0, peak = 0;
  int peak_frame = 0, sampled = 0;
  for (const Sample& s : long_run.samples) {
    if (s.frame >= warm / 2 && s.frame <= warm) base = std::max(base, s.kb);
    if (s.frame > warm && s.kb > peak) {
      peak = s.kb;
      peak_frame = s.frame;
    }
    if (s.frame > warm) sampled++;
  }
  printf("h3soak: %d frames of random input (seed %u) in %.1f s, %.0f us a frame\n", o.frames, o.seed,
         long_run.seconds, long_run.seconds * 1e6 / o.frames);
  if (base == 0 || sampled < 10) {
    faults.push_back("too few memory samples after the warm-up (" + std::to_string(sampled) + ")");
  } else {
    printf("h3soak: resident memory at frames %d-%d at most %ld KB; after them at most %ld KB (frame %d): growth %ld KB "
           "(at most %ld KB)\n", warm / 2, warm, base, peak, peak_frame, peak - base, o.slack_kb);
    if (peak - base > o.slack_kb)
      faults.push_back("resident memory grew by " + std::to_string(peak - base) + " KB after the warm-up");
  }
  if (long_run.leaked || short_run.leaked)
    printf("h3soak: unreachable at the end (with what static tables held, destroyed before the leak check): %ld bytes "
           "after %d frames, %ld after %d\n", short_run.leaked, warm, long_run.leaked, o.frames);
  if (long_run.leaked > short_run.leaked)
    faults.push_back("the frames after the warm-up leaked " + std::to_string(long_run.leaked - short_run.leaked) + " bytes");

  if (faults.empty()) {
    fs::remove_all(scratch, ec);
    printf("h3soak: passed\n");
    return 0;
  }
  for (const std::string& f : faults) printf("h3soak: FAILED: %s\n", f.c_str());
  printf("h3soak: the last run is kept in %s (soak.rec, soak.stderr, h3.txt)\n", game.c_str());
  const std::string& err = long_run.err.empty() ? short_run.err : long_run.err;
  if (!err.empty()) printf("--- its standard error (the end):\n%s\n", err.substr(err.size() > 4000 ? err.size() - 4000 : 0).c_str());
  return 1;
}
