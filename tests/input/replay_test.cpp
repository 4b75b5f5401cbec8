// Input recordings: the file read back as written, damaged files refused with their line,
// and the program replaying them headless (input at the recorded reads, the recorded clock,
// seed and calendar, the end of a replay) and recording runs that replay to the same log.
#include "input/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"

using namespace h3test;
using h3::InputEvent;

namespace {

TEST(RecordingFile, EveryEventReadsBackAsWritten) {
  h3::Recording r;
  r.seed = 4294967295u;
  r.calendar = 1700000000;
  r.utc_offset = -18000;
  h3::RecordedFrame a, b, c;
  a.ticks = 3;
  a.events = {{InputEvent::kKeyDown, 28}, {InputEvent::kKeyUp, 127, 0, 2}, {InputEvent::kMouseAt, 319, 0, 2},
              {InputEvent::kMouseDown, 1, 0, 2},  {InputEvent::kMouseUp, 5, 0, 4},   {InputEvent::kSleep, 7, 0, 1},
              {InputEvent::kSleep, 2, 0, 3}};
  b.ticks = 0;
  c.ticks = 2147483647;
  c.events = {{InputEvent::kJoyDown, 16}, {InputEvent::kJoyUp, 0}, {InputEvent::kReload}, {InputEvent::kQuit, 0, 0, 9}};
  r.frames = {a, b, c};
  std::string text = h3::FormatRecording(r);
  EXPECT_EQ(text,
            "halda3 input 1\nseed 4294967295\ncalendar 1700000000 -18000\n"
            "3 +k28 -k127@2 m319,0@2 +m1@2 -m5@4 s7 s2@3\n0\n2147483647 +j16 -j0 reload quit@9\nend 3\n");
  h3::Recording back;
  std::string error;
  ASSERT_TRUE(h3::ParseRecording(text, back, error)) << error;
  EXPECT_EQ(h3::FormatRecording(back), text);
  EXPECT_EQ(back.frames[2].line, 6);
}

TEST(RecordingFile, CommentsBlankLinesAndWindowsLineEndsAreAllowed) {
  h3::Recording r;
  std::string error;
  ASSERT_TRUE(h3::ParseRecording("halda3 input 1\r\n# a hand-made one\n\nseed 1\ncalendar 0 0\n  2   +k1 \n# done\nend 1", r,
                                 error))
      << error;
  ASSERT_EQ(r.frames.size(), 1u);
  EXPECT_EQ(r.frames[0].ticks, 2);
  EXPECT_EQ(r.frames[0].line, 6);
}

TEST(RecordingFile, DamageIsRefusedNamingTheLine) {
  const std::string head = "halda3 input 1\nseed 5\ncalendar 0 0\n";
  struct Case {
    std::string text, error;
  } cases[] = {
      {"", "line 1: the file is empty"},
      {"halda3 input 1\nseed 1\n", "line 3: the file ends before its seed and calendar lines"},
      {"HALDA3 INPUT 1\n", "line 1: not a halda3 input recording (the first line is not \"halda3 input 1\")"},
      {"halda3 input 2\n", "line 1: a recording of version 2; this program reads version 1"},
      {"halda3 input 1\n1\nend 1\n", "line 2: a frame before the seed and calendar lines"},
      {"halda3 input 1\nseed -1\n", "line 2: the seed must be one number from 0 to 4294967295"},
      {"halda3 input 1\nseed 4294967296\n", "line 2: the seed must be one number from 0 to 4294967295"},
      {"halda3 input 1\nseed 1\nseed 2\n", "line 3: a second seed line"},
      {"halda3 input 1\nseed 1\ncalendar 12\n",
       "line 3: the calendar line must be the start time in seconds and the zone's offset from UTC in seconds"},
      {head + "1\nx\nend 2\n", "line 5: \"x\" is not a tick count (a number from 0 up)"},
      {head + "-1\n", "line 4: \"-1\" is not a tick count (a number from 0 up)"},
      {head + "2147483648\n", "line 4: \"2147483648\" is not a tick count (a number from 0 up)"},
      {head + "1 +k128\n", "line 4: \"+k128\": the scan code must be from 0 to 127"},
      {head + "1 +k\n", "line 4: \"+k\": the scan code must be from 0 to 127"},
      {head + "1 -m0\n", "line 4: \"-m0\": the mouse button must be from 1 to 5"},
      {head + "1 +j17\n", "line 4: \"+j17\": the joystick button must be from 0 to 16"},
      {head + "1 m5\n", "line 4: \"m5\" is not an input event"},
      {head + "1 m5,-1\n", "line 4: \"m5,-1\": the pointer's position must be two numbers from 0 to 65535"},
      {head + "1 +k28@0\n", "line 4: \"+k28@0\": the number after @ must be from 1 to 1000000"},
      {head + "1 +k28@2 -k28\n", "line 4: \"-k28\": it comes after an event of read 2"},
      {head + "1 s3@2 s1@2\n", "line 4: \"s1@2\": the frame has a sleep numbered 2 before it"},
      {head + "1 s\n", "line 4: \"s\": a sleep's ticks must be a number from 0 up"},
      {head + "1 jump\n", "line 4: \"jump\" is not an input event"},
      {head + "1\n2\nend 3\n", "line 6: the end line counts 3 frames, but the file has 2"},
      {head + "1\nend 1\n2\n", "line 6: text after the end line"},
      // A file cut short, at a line's end or inside one, has no end line.
      {head + "1\n2 +k2",
       "line 6: the recording stops without its end line: the file was cut short, or the run that recorded it did "
       "not finish"},
  };
  for (const Case& c : cases) {
    h3::Recording r;
    std::string error;
    EXPECT_FALSE(h3::ParseRecording(c.text, r, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The program replaying hand-made recordings of small script-only games.
class Replaying : public testing::Test {
 protected:
  void Game(const std::string& source, const std::string& cfg = "") {
    WriteFile("system.hc", source);
    WriteFile("halda.cfg", cfg);
  }
  // Replays the frames (a header is added) and returns the log after the compile lines.
  RunResult Replay(const std::string& frames, const std::string& env = "", const std::string& header = "seed 7\ncalendar 0 0\n") {
    WriteFile("in.rec", "halda3 input 1\n" + header + frames);
    RunResult r = RunGame(dir.path(), "", "HALDA3_REPLAY=in.rec " + env);
    size_t start = r.log.find("\n\n");
    if (start != std::string::npos) r.log.erase(0, start + 2);
    return r;
  }
  ScratchDir dir;
};

// Logs what the scripts see after each page: the clock, keys, the last key, the mouse, the
// joystick and the controls. (Page 1 is the compile picture.)
const char* kWatcher = R"(
void autoexec()
{
  int page;
  page = 1;
  while (1)
  {
    ShowPage();
    page++;
    Log(str(page) + ": t" + str(timer) + " right " + str(key[SCAN_RIGHT]) + " last " + str(lastpressed)
      + " mouse " + str(mouse.x) + "," + str(mouse.y) + "," + str(mouse.l) + "," + str(mouse.w)
      + " joy " + str(joy.right) + "," + str(joy.button[8]) + " b1 " + str(b1));
  }
}
)";

TEST_F(Replaying, TheScriptsSeeTheRecordedInputAndClockAndTheEndReleasesIt) {
  Game(kWatcher);
  RunResult r = Replay(
      "1\n"
      "2 +k77 m10,20\n"
      "3 +m1 +j6 +j8 +m4 -m4\n"
      "0 -k77 +k28\n"
      "1 -m1 m400,300\n"
      "end 5\n",
      "HALDA3_FIXED_TICKS=10 HALDA3_MAX_FRAMES=8");
  EXPECT_EQ(r.status, 0) << r.error;
  // Input read before a page is seen after it; the page's ticks are handed over at it.
  EXPECT_EQ(r.log,
            "2: t3 right 128 last 77 mouse 10,20,0,0 joy 0,0 b1 0\n"
            "3: t6 right 128 last 77 mouse 10,20,1,240 joy 1,1 b1 0\n"
            "4: t6 right 0 last 28 mouse 10,20,1,240 joy 1,1 b1 1\n"
            "5: t7 right 0 last 28 mouse 400,300,0,240 joy 1,1 b1 1\n"
            // Played out: what was held is released, HALDA3_FIXED_TICKS runs the clock and
            // the devices are read again (headless, the pointer is at 0,0).
            "6: t17 right 0 last 28 mouse 0,0,0,240 joy 0,0 b1 0\n"
            "7: t27 right 0 last 28 mouse 0,0,0,240 joy 0,0 b1 0\n");
  EXPECT_NE(r.error.find("all 5 frames are played"), std::string::npos) << r.error;
}

TEST_F(Replaying, EventsComeAtTheReadTheyWereRecordedAtAndSleepsTakeTheirTicks) {
  // Each UpdateControls reads twice, so reads 1-2, 3-4 and 5-6 (the page's own) of a frame.
  Game(R"(
void autoexec()
{
  ShowPage();
  UpdateControls();
  Log("first " + str(key[SCAN_A]) + " at " + str(timer));
  Sleep(1000);
  UpdateControls();
  Log("second " + str(key[SCAN_A]) + " at " + str(timer));
  Sleep(1000);
  Sleep(1000);
  Log("slept to " + str(timer));
  ShowPage();
  Log("page at " + str(timer));
  Exit("");
}
)");
  // Page 1 is the compile picture, page 2 the script's first.
  RunResult r = Replay("0\n0\n5 +k30@3 s2 s40@3\nend 3\n");
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.log, "first 0 at 0\nsecond 128 at 2\nslept to 42\npage at 47\n");
  EXPECT_EQ(r.error, "");
}

TEST_F(Replaying, InputARunDoesNotReadInItsFrameComesAtTheNextReadAndIsNotLost) {
  Game(R"(
void autoexec()
{
  ShowPage();
  Log("a " + str(key[SCAN_A]) + " t" + str(timer));
  ShowPage();
  Log("a " + str(key[SCAN_A]) + " t" + str(timer));
  Exit("");
}
)");
  // The second frame's event was recorded at its 9th read, a sleep at its 2nd Sleep: the
  // run makes neither.
  RunResult r = Replay("0\n1 +k30@9 s4@2\n1\nend 3\n");
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.log, "a 0 t5\na 128 t6\n");
  EXPECT_NE(r.error.find("in.rec, line 5: the run read input or slept fewer times"), std::string::npos) << r.error;
}

// The run ends in a frame that never reaches its page flip: its input is in the recording
// all the same, and replaying it ends the run at the same read.
TEST_F(Replaying, TheInputOfTheFrameARunEndsInIsRecorded) {
  Game(R"(
void autoexec()
{
  while (1)
  {
    UpdateControls();
    if (key[SCAN_A]) { Log("a at " + str(timer)); Exit(""); }
    ShowPage();
  }
}
)");
  std::string frames = "0\n1\n2 +k31@3\n0 +k30@2\nend 4\n";
  RunResult r = Replay(frames, "HALDA3_RECORD=again.rec");
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.log, "a at 3\n");
  EXPECT_EQ(ReadFile("again.rec"), "halda3 input 1\nseed 7\ncalendar 0 0\n" + frames);
}

TEST_F(Replaying, TheSeedAndTheCalendarComeFromTheRecording) {
  const char* game = R"(
void autoexec()
{
  Log(str(Random(0, 1000000)) + " " + str(Random(0, 1000000)) + " " + str(sysdate.year) + "-" + str(sysdate.day) + " "
    + str(systime.hour) + ":" + str(systime.minute) + ":" + str(systime.second));
  Sleep(1000);
  Log(str(systime.second));
  SetRandSeed(0);
  Log(str(Random(0, 1000000)));
  Exit("");
}
)";
  Game(game);
  // 2023-11-14 22:13:20 UTC, recorded in a zone 2 hours east of UTC: that is the date the
  // scripts see, whatever the zone of the replay, and the clock moves it on.
  std::string header = "seed 42\ncalendar 1700000000 7200\n";
  RunResult a = Replay("0\nend 1\n", "TZ=UTC HALDA3_FIXED_TICKS=1 HALDA3_SEED=5", header);
  RunResult b = Replay("0\nend 1\n", "TZ=Pacific/Auckland HALDA3_FIXED_TICKS=1", header);
  EXPECT_EQ(a.status, 0) << a.error;
  EXPECT_EQ(a.log, b.log);
  EXPECT_NE(a.log.find(" 2023-318 0:13:20\n21\n"), std::string::npos) << a.log;
  // HALDA3_SEED gives a run that is no replay the same seed.
  auto draws = [](const std::string& log) {
    std::string text = log.substr(log.find("\n\n") + 2);
    return text.substr(0, text.find(' ', text.find(' ') + 1));
  };
  EXPECT_EQ(draws(RunGame(dir.path(), "", "HALDA3_SEED=42 HALDA3_FIXED_TICKS=1").log), draws("\n\n" + a.log));
  EXPECT_NE(draws(RunGame(dir.path(), "", "HALDA3_SEED=44 HALDA3_FIXED_TICKS=1").log), draws("\n\n" + a.log));
  RunResult bad = RunGame(dir.path(), "", "HALDA3_SEED=4x");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.error, "HALDA3_SEED=4x is not a number from 0 to 4294967295\n");
}

TEST_F(Replaying, ADamagedOrMissingFileIsAFatalErrorNamingTheLine) {
  Game(kWatcher);
  RunResult r = Replay("1\n2 +k77\n1 +q1\nend 3\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "HALDA3_REPLAY file in.rec, line 6: \"+q1\" is not an input event\n");
  EXPECT_EQ(r.log, "Exiting: " + r.error);  // nothing ran
  RunResult missing = RunGame(dir.path(), "", "HALDA3_REPLAY=none.rec");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.error, "HALDA3_REPLAY file none.rec cannot be read: No such file or directory\n");
}

// Headless runs record only the clock and the seed, but that is what they must replay by:
// real ticks at a frame cap, sleeps, random numbers, the calendar, and the page the run
// ended at. Played again while recording, a recording writes itself anew.
TEST_F(Replaying, ARecordedRunReplaysToTheSameLogAndRecording) {
  Game(R"(
void autoexec()
{
  int i;
  for (i = 0; i < 30; i++)
  {
    ShowPage();
    if (i % 7 == 3) { Sleep(25); }
    Log(str(i) + " t" + str(timer) + " r" + str(Random(0, 999)) + " s" + str(systime.second));
  }
  Exit("done");
}
)",
       "maxfps 200\n");
  RunResult live = RunGame(dir.path(), "", "HALDA3_RECORD=run.rec");
  EXPECT_EQ(live.status, 1);
  EXPECT_EQ(live.error, "done\n");
  std::string recording = ReadFile("run.rec");
  ASSERT_NE(recording.find("\nend 31\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" s"), std::string::npos) << "no sleep was recorded:\n" << recording;
  RunResult replay = RunGame(dir.path(), "", "HALDA3_REPLAY=run.rec HALDA3_RECORD=again.rec");
  EXPECT_EQ(replay.status, 1);
  EXPECT_EQ(replay.log, live.log);
  EXPECT_EQ(ReadFile("again.rec"), recording);
  EXPECT_EQ(replay.error, "done\n");  // it ended with the recording: no word of its end
}

}  // namespace
