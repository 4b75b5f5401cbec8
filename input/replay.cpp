// The recorder and the replayer: device events, Sleep and page flips pass through here while
// either runs, so both runs see the same input at the same reads and the same clock.
#include "input/replay.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/log.h"
#include "core/text.h"
#include "core/timer.h"
#include "input/events.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "input/mouse.h"

namespace h3 {

// ---- The file ----------------------------------------------------------------------------

namespace {

// Keeps a run's input as text and feeds it back at the same points. A recording is a header, one
// line per frame and an end line; a frame line holds its ticks and then its events, with @n giving
// the read or sleep they belong to. The pump calls replay_BeginRead and replay_EndRead around its
// work, events go through Deliver to Apply, sleeps go through ReplaySleep, and replay_PageShown
// closes the frame. They share the state R, in which recording and replaying may both be on, so a
// replay can itself be recorded.
const char kMagic[] = "halda3 input 1";

// Event kinds with a sign and a letter: "+k28" presses scan code 28, "-k28" releases it.
struct SignedKind {
  char letter;
  InputEvent::Kind down, up;
  // Both bounds are accepted: with 17 joystick buttons, "+j16" is read and "+j17" is refused.
  int lo, hi;
  const char* what;
} const kSigned[] = {
    {'k', InputEvent::kKeyDown, InputEvent::kKeyUp, 0, 127, "scan code"},
    {'m', InputEvent::kMouseDown, InputEvent::kMouseUp, 1, 5, "mouse button"},
    {'j', InputEvent::kJoyDown, InputEvent::kJoyUp, 0, kJoyButtons - 1, "joystick button"},
};

const int kMaxPointer = 65535;
const int kMaxAt = 1000000;  // far more reads or sleeps than a frame makes

// A whole decimal number from lo to hi, nothing else.
bool ReadNumber(const std::string& text, long long lo, long long hi, long long& out) {
  // Twelve digits at most keep strtoll far from overflow, so the range test below sees the real
  // value.
  if (text.empty() || text.size() > 12) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = strtoll(text.c_str(), nullptr, 10);
  return out >= lo && out <= hi;
}

bool ReadSigned(const std::string& text, long long lo, long long hi, long long& out) {
  // The sign is cut off and put back after parsing: "-3600" is read as 3600 and then negated. A
  // lone "-" leaves an empty text, which ReadNumber refuses.
  bool negative = !text.empty() && text[0] == '-';
  if (!ReadNumber(negative ? text.substr(1) : text, 0, 999999999999LL, out)) return false;
  if (negative) out = -out;
  return out >= lo && out <= hi;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') i++;
    // Runs of blanks give no empty words, so callers may look at the first character of any word
    // returned.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

// One event word of a frame line; false with the reason in error.
bool ReadEvent(std::string word, InputEvent& e, std::string& error) {
  // The suffix is erased from word below, so error messages quote this copy.
  const std::string whole = word;
  e = InputEvent{};
  // "+k28@3" becomes at = 3 and the word "+k28". EventText leaves the suffix out for number 1.
  size_t at = word.find('@');
  if (at != std::string::npos) {
    long long n;
    if (!ReadNumber(word.substr(at + 1), 1, kMaxAt, n)) {
      error = Quoted(whole) + ": the number after @ must be from 1 to " + std::to_string(kMaxAt);
      return false;
    }
    e.at = (int)n;
    word.erase(at);
  }
  long long n;
  if (word == "reload" || word == "quit") {
    e.kind = word == "reload" ? InputEvent::kReload : InputEvent::kQuit;
    return true;
  }
  // A word such as "@3" is empty by now; indexing an empty string at 0 gives a null character, so
  // it matches no form and ends at the last error.
  if ((word[0] == '+' || word[0] == '-') && word.size() >= 2) {
    for (const SignedKind& k : kSigned) {
      if (word[1] != k.letter) continue;
      if (!ReadNumber(word.substr(2), k.lo, k.hi, n)) {
        error = Quoted(whole) + ": the " + k.what + " must be from " + std::to_string(k.lo) + " to " + std::to_string(k.hi);
        return false;
      }
      e.kind = word[0] == '+' ? k.down : k.up;
      e.a = (int)n;
      return true;
    }
  }
  if (word[0] == 's') {
    if (!ReadNumber(word.substr(1), 0, INT32_MAX, n)) {
      error = Quoted(whole) + ": a sleep's ticks must be a number from 0 up";
      return false;
    }
    e.kind = InputEvent::kSleep;
    e.a = (int)n;
    return true;
  }
  // Only the unsigned form with a comma is a position: "m10,20" is x 10, y 20, while "+m1" was
  // taken as a button above.
  if (word[0] == 'm' && word.find(',') != std::string::npos) {
    size_t comma = word.find(',');
    long long x, y;
    if (!ReadNumber(word.substr(1, comma - 1), 0, kMaxPointer, x) || !ReadNumber(word.substr(comma + 1), 0, kMaxPointer, y)) {
      error = Quoted(whole) + ": the pointer's position must be two numbers from 0 to " + std::to_string(kMaxPointer);
      return false;
    }
    e.kind = InputEvent::kMouseAt;
    e.a = (int)x;
    e.b = (int)y;
    return true;
  }
  error = Quoted(whole) + " is not an input event";
  return false;
}

bool ReadFrame(const std::vector<std::string>& words, RecordedFrame& frame, std::string& error) {
  long long ticks;
  if (!ReadNumber(words[0], 0, INT32_MAX, ticks)) {
    error = Quoted(words[0]) + " is not a tick count (a number from 0 up)";
    return false;
  }
  frame.ticks = (int)ticks;
  // Inputs and sleeps are numbered separately and may be mixed on a line. Several inputs can share
  // a read, so their numbers may repeat but not fall; a sleep number stands for one sleep and must
  // rise. "16 +k28 s5 -k28@2 s3@2" passes. The replayer relies on this order, as it only walks
  // forward.
  int last_read = 1, last_sleep = 0;
  for (size_t i = 1; i < words.size(); i++) {
    InputEvent e;
    if (!ReadEvent(words[i], e, error)) return false;
    if (e.kind == InputEvent::kSleep) {
      if (e.at <= last_sleep) {
        error = Quoted(words[i]) + ": the frame has a sleep numbered " + std::to_string(last_sleep) + " before it";
        return false;
      }
      last_sleep = e.at;
    } else {
      if (e.at < last_read) {
        error = Quoted(words[i]) + ": it comes after an event of read " + std::to_string(last_read);
        return false;
      }
      last_read = e.at;
    }
    frame.events.push_back(e);
  }
  return true;
}

}  // namespace

std::string RecordingHeader(const Recording& r) {
  // RecordingReader::Header must accept exactly this text, so a change of layout has to be made in
  // both.
  return std::string(kMagic) + "\nseed " + std::to_string(r.seed) + "\ncalendar " + std::to_string(r.calendar) + " " +
         std::to_string(r.utc_offset) + "\n";
}

std::string EventText(const InputEvent& e) {
  std::string text;
  switch (e.kind) {
    case InputEvent::kKeyDown: text = "+k" + std::to_string(e.a); break;
    case InputEvent::kKeyUp: text = "-k" + std::to_string(e.a); break;
    case InputEvent::kMouseDown: text = "+m" + std::to_string(e.a); break;
    case InputEvent::kMouseUp: text = "-m" + std::to_string(e.a); break;
    case InputEvent::kMouseAt: text = "m" + std::to_string(e.a) + "," + std::to_string(e.b); break;
    case InputEvent::kJoyDown: text = "+j" + std::to_string(e.a); break;
    case InputEvent::kJoyUp: text = "-j" + std::to_string(e.a); break;
    case InputEvent::kReload: text = "reload"; break;
    case InputEvent::kQuit: text = "quit"; break;
    case InputEvent::kSleep: text = "s" + std::to_string(e.a); break;
  }
  if (e.at != 1) text += "@" + std::to_string(e.at);
  return text;
}

// Ticks 16 with a press of scan code 28 in the first read give "16 +k28" and a newline.
std::string FrameLine(const RecordedFrame& frame) {
  std::string line = std::to_string(frame.ticks);
  for (const InputEvent& e : frame.events) line += " " + EventText(e);
  return line + "\n";
}

std::string RecordingEnd(int frames) { return "end " + std::to_string(frames) + "\n"; }

std::string FormatRecording(const Recording& r) {
  std::string text = RecordingHeader(r);
  for (const RecordedFrame& f : r.frames) text += FrameLine(f);
  return text + RecordingEnd((int)r.frames.size());
}

RecordingReader::RecordingReader(std::string text) : text_(std::move(text)) {}

bool RecordingReader::NextLine(std::vector<std::string>& words) {
  while (pos_ < text_.size()) {
    size_t stop = text_.find('\n', pos_);
    if (stop == std::string::npos) stop = text_.size();
    std::string line = text_.substr(pos_, stop - pos_);
    pos_ = stop + 1;
    // Skipped lines are counted too, so error messages give the line number an editor shows.
    line_++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line is handed over whole, even when blank or starting with #, because the magic
    // text contains spaces and is compared as one string.
    if (line_ == 1) {
      words = {line};
      return true;
    }
    words = Words(line);
    if (!words.empty() && words[0][0] != '#') return true;
  }
  return false;
}

// The result is fixed at false so that a caller can set the message and return in one statement;
// Damaged does the same with the -1 of Next.
bool RecordingReader::Fail(std::string& error, const std::string& why) {
  error = "line " + std::to_string(line_) + ": " + why;
  return false;
}

int RecordingReader::Damaged(std::string& error, const std::string& why) {
  Fail(error, why);
  return -1;
}

bool RecordingReader::Header(Recording& out, std::string& error) {
  out = Recording{};
  std::vector<std::string> words;
  if (!NextLine(words)) {
    line_ = 1;
    return Fail(error, "the file is empty");
  }
  // Tested before the general mismatch so that another version gets its own message: "halda3 input
  // 2" shares the 13 leading characters, and "2" is what remains.
  if (words[0].compare(0, 13, "halda3 input ") == 0 && words[0] != kMagic)
    return Fail(error, "a recording of version " + words[0].substr(13) + "; this program reads version 1");
  if (words[0] != kMagic)
    return Fail(error, "not a halda3 input recording (the first line is not \"" + std::string(kMagic) + "\")");
  bool have_seed = false, have_calendar = false;
  // The two lines may come in either order, but each exactly once and before any frame.
  while (!have_seed || !have_calendar) {
    if (!NextLine(words)) {
      line_++;
      return Fail(error, "the file ends before its seed and calendar lines");
    }
    long long a, b;
    if (words[0] == "seed") {
      if (have_seed) return Fail(error, "a second seed line");
      if (words.size() != 2 || !ReadNumber(words[1], 0, UINT32_MAX, a))
        return Fail(error, "the seed must be one number from 0 to 4294967295");
      out.seed = (uint32_t)a;
      have_seed = true;
    } else if (words[0] == "calendar") {
      if (have_calendar) return Fail(error, "a second calendar line");
      if (words.size() != 3 || !ReadSigned(words[1], -(1LL << 40), 1LL << 40, a) || !ReadSigned(words[2], -86400, 86400, b))
        return Fail(error, "the calendar line must be the start time in seconds and the zone's offset from UTC in seconds");
      out.calendar = a;
      out.utc_offset = (int)b;
      have_calendar = true;
    } else {
      return Fail(error, "a frame before the seed and calendar lines");
    }
  }
  return true;
}

// Returns 1 with a frame, 0 at a proper end and -1 with the reason in error. The frame is cleared
// first, so it is empty in the last two cases apart from what was parsed before damage was found.
int RecordingReader::Next(RecordedFrame& frame, std::string& error) {
  frame = RecordedFrame{};
  std::vector<std::string> words;
  if (ended_) {
    if (NextLine(words)) return Damaged(error, "text after the end line");
    return 0;
  }
  if (!NextLine(words)) {
    // Points the message at the line after the last one, where the end line should have been.
    line_++;
    return Damaged(error, "the recording stops without its end line: the file was cut short, or the run that recorded "
                          "it did not finish");
  }
  long long n;
  if (words[0] == "end") {
    if (words.size() != 2 || !ReadNumber(words[1], 0, INT32_MAX, n)) return Damaged(error, "the end line must count the frames");
    // The count exposes frame lines lost from or added to the middle of a file that still has its
    // end line.
    if (n != frames_)
      return Damaged(error, "the end line counts " + std::to_string(n) + " frames, but the file has " + std::to_string(frames_));
    ended_ = true;
    // With ended_ set, this second call only checks that nothing but blank lines and comments
    // follows, so it goes no deeper.
    return Next(frame, error);
  }
  if (words[0] == "seed" || words[0] == "calendar") return Damaged(error, "a second " + words[0] + " line");
  frame.line = line_;
  std::string why;
  if (!ReadFrame(words, frame, why)) return Damaged(error, why);
  frames_++;
  return 1;
}

// On failure out keeps the header and the frames read before the damage, so the result must be
// checked before out is used.
bool ParseRecording(const std::string& text, Recording& out, std::string& error) {
  RecordingReader reader(text);
  if (!reader.Header(out, error)) return false;
  RecordedFrame frame;
  int got;
  while ((got = reader.Next(frame, error)) == 1) out.frames.push_back(std::move(frame));
  return got == 0;
}

// ---- Recording and replaying -------------------------------------------------------------

namespace {

// The single instance R lasts for the whole run. The held arrays follow what was delivered rather
// than the script-visible key array, which scripts may write and the opposite-arrow rule changes.
struct State {
  bool recording = false;
  bool replaying = false;
  bool releasing = false;  // the replay ended at the last flip: release its input at the next read

  // Recording.
  FILE* out = nullptr;
  std::string out_path;
  std::string line;  // the events of the frame so far, each with its leading space
  int frames_written = 0;
  bool write_failed = false;

  // Replaying.
  std::string in_path;
  std::unique_ptr<RecordingReader> player;  // the file's frames, read as they are played
  int frames = 0;                           // how many the file has
  RecordedFrame current;                    // the frame being played
  int frame = 0;                            // its number, from 0
  // This index and next_sleep walk the same event list, each stepping over the other's kind.
  size_t next_input = 0;                    // its next input event
  size_t next_sleep = 0;                    // its next sleep
  std::vector<InputEvent> carried;          // input a frame's reads did not take, for the next read
  bool warned = false;
  bool announced = false;

  // Both: the reads and sleeps of this frame so far, and the state of the polled devices.
  int reads = 0, sleeps = 0;
  int mouse_x = 0, mouse_y = 0;
  bool joy[kJoyButtons] = {};
  bool key_held[128] = {};
  // Indexed by SDL's button number, 1 to 3; wheel notches are not tracked, as they have nothing to
  // release.
  bool button_held[4] = {};
} R;

void Write(const std::string& text) {
  if (!R.out) return;
  // Each piece is flushed at once, so a run that dies later has already handed its earlier frames
  // to the system. Only the first failure is reported.
  if ((fputs(text.c_str(), R.out) < 0 || fflush(R.out) != 0) && !R.write_failed) {
    R.write_failed = true;
    fprintf(stderr, "HALDA3_RECORD file %s: writing failed (%s); the recording is incomplete\n", R.out_path.c_str(),
            strerror(errno));
  }
}

void Apply(const InputEvent& e) {
  bool down = e.kind == InputEvent::kKeyDown || e.kind == InputEvent::kMouseDown || e.kind == InputEvent::kJoyDown;
  switch (e.kind) {
    case InputEvent::kKeyDown:
    case InputEvent::kKeyUp:
      if (e.a >= 0 && e.a < 128) R.key_held[e.a] = down;
      ParseKey(e.a, down);
      break;
    case InputEvent::kMouseDown:
    case InputEvent::kMouseUp:
      if (e.a >= 1 && e.a <= 3) R.button_held[e.a] = down;
      mouse_Button(e.a, down);
      break;
    case InputEvent::kMouseAt:
      // The position is only stored here; mouse_Update fetches it through replay_MousePosition.
      // Joystick buttons below reach joy_Update in the same way.
      R.mouse_x = e.a;
      R.mouse_y = e.b;
      break;
    case InputEvent::kJoyDown:
    case InputEvent::kJoyUp:
      if (e.a >= 0 && e.a < kJoyButtons) R.joy[e.a] = down;
      break;
    case InputEvent::kReload:
      if (input_ReloadKey) input_ReloadKey();
      break;
    case InputEvent::kQuit:
      err("");
    case InputEvent::kSleep:
      break;
  }
}

// Records the event (at this frame's current read) and applies it; recorded first, so an
// event that ends the run is in the file.
void Deliver(InputEvent e) {
  if (R.recording) {
    // A page flip made by a key's hook sets reads back to 0 in the middle of a read. What that
    // read still delivers is then written as read 1 of the new frame, since the file numbers reads
    // from 1.
    e.at = R.reads > 0 ? R.reads : 1;
    R.line += " " + EventText(e);
  }
  Apply(e);
}

// The input a replay left held is released when it ends.
void ReleaseAll() {
  // Releases go through Deliver so that a recording made over the replay contains them as well.
  // Apply clears the held flags on the way.
  for (int scan = 0; scan < 128; scan++)
    if (R.key_held[scan]) Deliver({InputEvent::kKeyUp, scan});
  for (int button = 1; button <= 3; button++)
    if (R.button_held[button]) Deliver({InputEvent::kMouseUp, button});
  for (int n = 0; n < kJoyButtons; n++)
    if (R.joy[n]) Deliver({InputEvent::kJoyUp, n});
}

void EndReplay() {
  R.replaying = false;
  // Keeps replay_Active true until the next read, where replay_BeginRead does the release.
  // Releasing here would change the input at a page flip instead of at a read.
  R.releasing = true;
  // A recording still running needs the hook, because ReplaySleep also writes the sleeps.
  if (!R.recording) timer_SleepHook = nullptr;
  timer_SetClock(R.recording ? Clock::kHandOver : Clock::kTimer);
}

// Said once the game goes on past the recording's end (not when it ends with it).
void AnnounceEnd() {
  if (R.announced) return;
  R.announced = true;
  fprintf(stderr, "HALDA3_REPLAY file %s: all %d frames are played; the input is released and the clock runs %s\n",
          R.in_path.c_str(), R.frames, timer_fixed_ticks ? "at HALDA3_FIXED_TICKS" : "in real time");
}

// Replaying does not wait: the sleep takes the ticks recorded under its number, or 0 if there are
// none. Otherwise the ticks come from the clock, with a negative time treated as 0.
void ReplaySleep(int ms) {
  int ticks = 0;
  R.sleeps++;
  if (R.replaying) {
    const std::vector<InputEvent>& events = R.current.events;
    while (R.next_sleep < events.size() && events[R.next_sleep].kind != InputEvent::kSleep) R.next_sleep++;
    // If the next entry is "s5@3", the first and second sleeps of the frame get 0 ticks and the
    // third gets 5.
    if (R.next_sleep < events.size() && events[R.next_sleep].at == R.sleeps) ticks = events[R.next_sleep++].a;
  } else {
    if (!timer_fixed_ticks) SDL_Delay(ms < 0 ? 0 : ms);
    ticks = timer_TakeTicks(ms < 0 ? 0 : ms);
  }
  timer_Advance(ticks);
  // Sleeps of 0 ticks are left out of the file, which is why those written carry their number.
  if (R.recording && ticks > 0) {
    InputEvent e{InputEvent::kSleep, ticks};
    e.at = R.sleeps;
    R.line += " " + EventText(e);
  }
}

void Warn(const RecordedFrame& frame) {
  if (R.warned) return;
  R.warned = true;
  fprintf(stderr,
          "HALDA3_REPLAY file %s, line %d: the run read input or slept fewer times in this frame than the recording "
          "did; what is left comes at the next read or page flip (the game may have changed since it was recorded)\n",
          R.in_path.c_str(), frame.line);
}

bool ReadWholeFile(const char* path, std::string& text) {
  FILE* f = fopen(path, "rb");
  // Binary mode keeps the bytes as they are; NextLine removes a carriage return at a line's end.
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // fread returns 0 both at the end and on an error, so the error flag decides.
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

}  // namespace

void replay_Init() {
  const char* seed = getenv("HALDA3_SEED");
  const char* replay = getenv("HALDA3_REPLAY");
  const char* record = getenv("HALDA3_RECORD");
  Recording start;
  start.seed = a_rand_state::currSeed;
  start.calendar = (int64_t)time(nullptr);
  start.utc_offset = timer_LocalUtcOffset();

  // The seed variable is ignored during a replay, whose header supplies the seed.
  if (seed && seed[0] && !(replay && replay[0])) {
    long long n;
    if (!ReadNumber(seed, 0, UINT32_MAX, n)) err("HALDA3_SEED=%s is not a number from 0 to 4294967295", seed);
    start.seed = (uint32_t)n;
    a_rand_Start(start.seed);
  }

  if (replay && replay[0]) {
    R.in_path = replay;
    std::string text, error;
    if (!ReadWholeFile(replay, text)) err("HALDA3_REPLAY file %s cannot be read: %s", replay, strerror(errno));
    // The whole file is checked before the game starts; then its frames are read as played.
    RecordingReader check(text);
    RecordedFrame frame;
    // Header replaces start with the recording's seed and calendar, which a recording made over
    // this replay then writes as its own. The loop counts the frames for the end test in
    // replay_PageShown.
    int got = check.Header(start, error) ? 1 : -1;
    while (got == 1 && (got = check.Next(frame, error)) == 1) R.frames++;
    if (got < 0) err("HALDA3_REPLAY file %s, %s", replay, error.c_str());
    // A second reader starts again from the top, since the first has used up its text. Errors are
    // not looked at this time because the same text has just passed.
    R.player.reset(new RecordingReader(std::move(text)));
    R.player->Header(start, error);
    a_rand_Start(start.seed);
    timer_SetCalendar(start.calendar, start.utc_offset);
    // A recording without frames still sets the seed and calendar, but there is no first frame to
    // load and replaying stays off.
    if (R.frames > 0) {
      R.player->Next(R.current, error);
      R.replaying = true;
      timer_SetClock(Clock::kDriven);
      timer_SleepHook = ReplaySleep;
    }
  }

  if (record && record[0]) {
    R.out_path = record;
    // Opening for writing empties the file, so it comes after the replay text is wholly in memory.
    R.out = fopen(record, "w");
    if (!R.out) err("HALDA3_RECORD file %s cannot be created: %s", record, strerror(errno));
    R.recording = true;
    Write(RecordingHeader(start));
    if (!R.in_path.size()) timer_SetCalendar(start.calendar, start.utc_offset);
    if (!R.replaying) timer_SetClock(Clock::kHandOver);
    timer_SleepHook = ReplaySleep;
    // Lets an ordinary exit from anywhere write the unfinished frame and the end line.
    atexit(replay_Finish);
  }
}

void replay_Finish() {
  // Covers runs that do not record, and a second call, since out is cleared at the end.
  if (!R.out) return;
  // The frame the run ended in never reached its page flip: no ticks were handed over.
  if (!R.line.empty()) {
    Write("0" + R.line + "\n");
    R.frames_written++;
    R.line.clear();
  }
  Write(RecordingEnd(R.frames_written));
  fclose(R.out);
  R.out = nullptr;
}

bool replay_Active() { return R.recording || R.replaying || R.releasing; }

bool replay_Replaying() { return R.replaying; }

void replay_BeginRead() {
  // Kept in a local because a hook run during delivery may start another read and raise the
  // counter.
  int now = ++R.reads;
  if (!R.replaying && !R.releasing) return;
  std::vector<InputEvent> carried;
  // Emptied before delivery: a nested read then finds nothing to deliver twice, and a page flip
  // that adds carried input does not alter the list being walked.
  carried.swap(R.carried);
  for (const InputEvent& e : carried) Deliver(e);
  // A hook run by a key may read input or show a page itself: this read stops where that
  // one went on.
  int frame = R.frame;
  while (R.replaying && R.frame == frame) {
    const std::vector<InputEvent>& events = R.current.events;
    while (R.next_input < events.size() && events[R.next_input].kind == InputEvent::kSleep) R.next_input++;
    // Stops at the first event of a later read: in read 2, an event marked @3 waits, while one
    // left from read 1 is still delivered.
    if (R.next_input >= events.size() || events[R.next_input].at > now) break;
    // The index moves on before the event is applied, so a nested read continues with the next
    // one. Deliver takes a copy, which outlives the frame if a hook flips the page.
    Deliver(events[R.next_input++]);
  }
  // Comes after the carried input, so keys pressed by that input are released too. It also catches
  // a replay that ended during the loop above.
  if (R.releasing) {
    R.releasing = false;
    AnnounceEnd();
    ReleaseAll();
  }
}

void replay_EndRead() {
  // Devices are polled only when live input is being recorded; while a replay runs, the state in R
  // must come from its file alone.
  if (!R.recording || R.replaying || R.releasing) return;
  int x, y;
  mouse_ReadPointer(x, y);
  // Deliver stores the new position in R, so a pointer at rest adds nothing to later reads. The
  // joystick loop below compares with R in the same way.
  if (x != R.mouse_x || y != R.mouse_y) Deliver({InputEvent::kMouseAt, x, y});
  bool pressed[kJoyButtons];
  joy_ReadButtons(pressed);
  for (int n = 0; n < kJoyButtons; n++)
    if (pressed[n] != R.joy[n]) Deliver({pressed[n] ? InputEvent::kJoyDown : InputEvent::kJoyUp, n});
}

void input_Event(const InputEvent& e) {
  if (!replay_Active()) {
    Apply(e);
    return;
  }
  // While a replay feeds the input, a person at the window may still close it.
  if (R.replaying && e.kind != InputEvent::kQuit) return;
  Deliver(e);
}

void replay_MousePosition(int& x, int& y) {
  x = R.mouse_x;
  y = R.mouse_y;
}

void replay_SetMousePosition(int x, int y) {
  // Set without an event: the script's own call sets it again in a replay, and replay_EndRead
  // writes a position only if the pointer lands elsewhere.
  R.mouse_x = x;
  R.mouse_y = y;
}

void replay_JoyButtons(bool* pressed) {
  for (int n = 0; n < kJoyButtons; n++) pressed[n] = R.joy[n];
}

void replay_PageShown() {
  int ticks;
  if (R.replaying) {
    const RecordedFrame& frame = R.current;
    ticks = frame.ticks;
    // What this frame's sleeps and reads did not take: sleeps hand their ticks over now,
    // input waits for the next read.
    for (size_t i = 0; i < frame.events.size(); i++) {
      const InputEvent& e = frame.events[i];
      // With ticks 16 and sleeps "s5 s7@2", a run that slept once has passed the first entry; the
      // second is numbered above 1, so its 7 is added and the frame hands over 23.
      if (e.kind == InputEvent::kSleep && i >= R.next_sleep && e.at > R.sleeps) {
        ticks += e.a;
        Warn(frame);
      } else if (e.kind != InputEvent::kSleep && i >= R.next_input) {
        R.carried.push_back(e);
        Warn(frame);
      }
    }
    R.frame++;
    R.next_input = R.next_sleep = 0;
    std::string error;
    // Checked before loading, since the file has no further frame to fetch; R.frame was raised
    // above, so after the last frame it equals the count.
    if (R.frame == R.frames)
      EndReplay();
    else
      R.player->Next(R.current, error);  // checked at start
  } else if (R.recording) {
    if (!R.in_path.empty()) AnnounceEnd();
    ticks = timer_TakeTicks(-1);
  } else {
    AnnounceEnd();
    timer_AdvanceFrame();  // the replay has ended; its release waits for the next read
    R.reads = R.sleeps = 0;
    return;
  }
  timer_Advance(ticks);
  if (R.recording) {
    // The ticks are known only now, so the line starts with them and the collected events follow,
    // each bringing its own space.
    Write(std::to_string(ticks) + R.line + "\n");
    R.frames_written++;
    R.line.clear();
  }
  R.reads = R.sleeps = 0;
}

}  // namespace h3
