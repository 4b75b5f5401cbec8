// The log file, va, and the fatal-error path as tests observe it through the throwing handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/log.h"
#include "support/fixtures.h"

using h3test::FileExists;
using h3test::ReadFile;
using h3test::ScratchDir;
using h3test::WriteFile;

TEST(Log, InitDeletesTheOldLogAndLinesAppend) {
  ScratchDir dir;
  WriteFile("h3.txt", "old run\n");
  // The old file has to be there first, or the check below would pass without any deletion. It
  // also shows that log_Init creates no file itself: h3.txt comes into being with the first logged
  // line.
  h3::log_Init(true);
  EXPECT_FALSE(FileExists("h3.txt"));
  h3::log("first %d", 1);
  h3::log("%s", "second");
  EXPECT_EQ(ReadFile("h3.txt"), "first 1\nsecond\n");
}

TEST(Log, OffWritesNothing) {
  ScratchDir dir;
  h3::log_Init(false);
  h3::log("nothing");
  EXPECT_FALSE(FileExists("h3.txt"));
  // The switch is process-wide and outlasts this test, so logging is turned on again before the
  // end.
  h3::log_Init(true);
}

TEST(Log, ConsoleEchoesEachLine) {
  ScratchDir dir;
  h3::log_Init(true);
  h3::logconsole = true;
  testing::internal::CaptureStdout();
  h3::log("echo %s", "me");
  h3::log("%s", std::string(5000, 'x').c_str());  // cut to the buffer, still one line
  h3::log("next");
  std::string out = testing::internal::GetCapturedStdout();
  h3::logconsole = false;
  // Of the 5000 characters 4095 remain, which with a terminator fill 4096 bytes. The newline must
  // survive the cut, or "next" would run on in the same line. Console and file get the same text.
  std::string lines = "echo me\n" + std::string(4095, 'x') + "\nnext\n";
  EXPECT_EQ(out, lines);
  EXPECT_EQ(ReadFile("h3.txt"), lines);
}

TEST(Log, VaSharesOneBufferAndLongMessagesAreCut) {
  // Both calls return the same pointer, so the second overwrites the first and a reads "2". A
  // caller must use or copy a va result before anything else calls va.
  char* a = h3::va("%d", 1);
  char* b = h3::va("%d", 2);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, "2");
  ScratchDir dir;
  h3::log_Init(true);
  h3::log("%s", std::string(10000, 'x').c_str());
  EXPECT_EQ(ReadFile("h3.txt"), std::string(4095, 'x') + "\n");
}

TEST(Err, FatalMessageIsLoggedThenHandled) {
  ScratchDir dir;
  h3::log_Init(true);
  // The test handler throws instead of ending the process, so FAIL is reached only if err comes
  // back to its caller. The log line is written although the handler throws.
  try {
    h3::err("Kill key %s", "quit.");
    FAIL() << "err returned";
  } catch (const h3::FatalError& e) {
    EXPECT_STREQ(e.what(), "Kill key quit.");
  }
  EXPECT_EQ(ReadFile("h3.txt"), "Exiting: Kill key quit.\n");
}

TEST(Err, EmptyMessageLogsNothing) {
  ScratchDir dir;
  h3::log_Init(true);
  // An empty message still goes to the handler, but no "Exiting: " line is logged, so the file
  // that log_Init deleted stays absent.
  EXPECT_THROW(h3::err(""), h3::FatalError);
  EXPECT_FALSE(FileExists("h3.txt"));
}

TEST(Err, LongMessagesKeepTheirEndAndTextIsNotAFormat) {
  ScratchDir dir;
  h3::log_Init(true);
  // err_text takes its argument literally. Were it used as a format, %s and %d would read
  // arguments that were never passed.
  EXPECT_EQ(h3test::FatalMessage([] { h3::err_text("100%s sure %d"); }), "100%s sure %d");
  // A script error ends with its location; a message past 255 characters must keep it.
  std::string located = std::string(300, 'y') + ": \n\n\tautoexec - system.hc(3)\n";
  EXPECT_EQ(h3test::FatalMessage([&] { h3::err("%s", located.c_str()); }), located);
  EXPECT_EQ(h3test::FatalMessage([&] { h3::err_text(located.c_str()); }), located);
  EXPECT_EQ(ReadFile("h3.txt"), "Exiting: 100%s sure %d\nExiting: " + located + "\nExiting: " + located + "\n");
  // err_text of a va result: the log's own use of va must not overwrite the message.
  h3::logconsole = true;
  testing::internal::CaptureStdout();
  // The message still lies in va's buffer while it is logged. The echo is on so that the console
  // path runs over it too.
  std::string shown = h3test::FatalMessage([] { h3::err_text(h3::va("bad %s", "thing")); });
  testing::internal::GetCapturedStdout();
  h3::logconsole = false;
  EXPECT_EQ(shown, "bad thing");
}

TEST(Err, ScriptErrorsGoThroughTheInstalledHook) {
  // Static, so that the lambda can write to it without a capture; a capturing lambda could not
  // convert to a plain function pointer.
  static std::string seen;
  auto saved = h3::script_error_hook;
  h3::script_error_hook = [](const char* m) {
    seen = m;
    throw h3::FatalError("hooked");
  };
  EXPECT_THROW(h3::script_err("bad handle %d", 7), h3::FatalError);
  EXPECT_EQ(seen, "bad handle 7");
  // The hook is global, so it is put back for the tests that follow.
  h3::script_error_hook = saved;
}
