// Input recording and replay: HALDA3_RECORD writes every page flip's ticks and the input read
// before it to a text file, HALDA3_REPLAY feeds such a file back in place of the devices and
// the clock, HALDA3_SEED fixes the random seed. The file's one reader and writer are here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace h3 {

// One event of a frame as a recording keeps it.
struct InputEvent {
  enum Kind : unsigned char {
    kKeyDown,    // a: scan code, 0-127
    kKeyUp,
    kMouseDown,  // a: button in SDL's numbering, 1-3, and 4 and 5 for a wheel notch
    kMouseUp,
    kMouseAt,    // a, b: the pointer's position in game pixels
    kJoyDown,    // a: joystick 0's button, 0-16
    kJoyUp,
    kReload,     // the reload key
    kQuit,       // the window's close button
    kSleep,      // a: the ticks a Sleep handed over
  };
  Kind kind;
  int a = 0, b = 0;
  // The input read (HandleMessages call) of its frame that took it, from 1; for a sleep,
  // the Sleep call of the frame.
  int at = 1;
};

struct RecordedFrame {
  int ticks = 0;                   // handed over at the page flip that ends the frame
  std::vector<InputEvent> events;  // in the order they happened
  int line = 0;                    // the file's line, for messages
};

struct Recording {
  uint32_t seed = 0;     // the random generator's seed at start
  int64_t calendar = 0;  // the wall clock at start, seconds since the epoch
  int utc_offset = 0;    // the local zone then, seconds east of UTC
  std::vector<RecordedFrame> frames;
};

// The file: a header, one line per frame, an end line that counts the frames.
std::string RecordingHeader(const Recording& recording);
std::string EventText(const InputEvent& event);
std::string FrameLine(const RecordedFrame& frame);  // with its newline
std::string RecordingEnd(int frames);
std::string FormatRecording(const Recording& recording);

// Reads a recording's text a frame at a time (a replay keeps only the text, not the frames).
// On damage: false or -1, with "line N: what is wrong" in error.
class RecordingReader {
 public:
  explicit RecordingReader(std::string text);
  // The first lines: the seed and the calendar (no frames).
  bool Header(Recording& out, std::string& error);
  // The next frame: 1, or 0 after the end line (and nothing but comments after it), or -1.
  int Next(RecordedFrame& frame, std::string& error);

 private:
  bool NextLine(std::vector<std::string>& words);  // skips blank lines and comments
  bool Fail(std::string& error, const std::string& why);   // false
  int Damaged(std::string& error, const std::string& why);  // -1
  std::string text_;
  size_t pos_ = 0;
  int line_ = 0;
  int frames_ = 0;
  bool ended_ = false;
};

// Reads a whole recording; on damage, false with "line N: what is wrong" in error.
bool ParseRecording(const std::string& text, Recording& out, std::string& error);

// Start-up, before the first random number and before timer_Init: reads HALDA3_SEED,
// HALDA3_REPLAY and HALDA3_RECORD. A replay file that cannot be read or is damaged is a
// fatal error naming its line; a recording that cannot be created is one too.
void replay_Init();
// Writes the frame the run ended in and the end line (run at exit).
void replay_Finish();

// Whether input and the clock go through here: while recording, or while a replay feeds
// the input.
bool replay_Active();
// Whether a replay still feeds the input (the real devices are not read meanwhile).
bool replay_Replaying();

// The input layer's side. HandleMessages brackets each read of the devices with these
// while replay_Active, and hands every device event to input_Event.
void replay_BeginRead();
void replay_EndRead();
// An event from the devices: applied (and recorded), or dropped while a replay feeds the
// input (all but the window's close button).
void input_Event(const InputEvent& event);
// The pointer and joystick state that mouse_Update and joy_Update read while replay_Active.
void replay_MousePosition(int& x, int& y);
void replay_SetMousePosition(int x, int y);
void replay_JoyButtons(bool* pressed);

// The page show's side: called after every flip while replay_Active, in place of
// timer_AdvanceFrame.
void replay_PageShown();

}  // namespace h3
