// User preferences: the file's place, round trip, bad lines.

#include <gtest/gtest.h>

#include "taPreferences.h"
#include "taFiler.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Points the preferences at an empty temporary directory for the life of one test. The destructor
// puts back the environment, the key and the thread count, also when a failed ASSERT leaves the
// test early. Build it before calling taPreferences, or the user's own file is used.
struct PrefsEnv {
  std::string dir;
  taString prev_key;
  std::string prev_xdg;
  bool had_xdg;
  int prev_threads;
  PrefsEnv() {
    // mkdtemp writes the directory's name over the X's, so the template must be a writable array.
    char tmpl[] = "/tmp/io_prefs_XXXXXX";
    dir = mkdtemp(tmpl);
    const char* x = std::getenv("XDG_CONFIG_HOME");
    // Kept apart from prev_xdg, since an empty string could not tell a variable that was unset
    // from one set to nothing. The value is copied before setenv replaces it.
    had_xdg = x != nullptr;
    if (x) prev_xdg = x;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    prev_key = taMisc::app_prefs_key;
    taMisc::app_prefs_key = "iotest";
    prev_threads = taMisc::thread_defaults_n_threads;
  }
  ~PrefsEnv() {
    if (had_xdg) setenv("XDG_CONFIG_HOME", prev_xdg.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    taMisc::app_prefs_key = prev_key;
    taMisc::thread_defaults_n_threads = prev_threads;
    std::system(("rm -rf '" + dir + "'").c_str());
  }
};
}  // namespace

TEST(IoPrefs, SaveAndLoadThreadSettings) {
  PrefsEnv env;
  EXPECT_EQ(taPreferences::PrefsFile(), taString(env.dir + "/iotest/prefs"));
  EXPECT_TRUE(taPreferences::Load());   // no file yet: defaults stand
  taMisc::thread_defaults_n_threads = 3;
  // The directory is new and holds no "iotest" yet, so Save has to create that folder too.
  ASSERT_TRUE(taPreferences::Save());
  struct stat st;
  ASSERT_EQ(stat(taPreferences::PrefsFile().chars(), &st), 0);
  // Clears the setting, so the 3 below can come from nowhere but the file.
  taMisc::thread_defaults_n_threads = 0;
  ASSERT_TRUE(taPreferences::Load());
  EXPECT_EQ(taMisc::thread_defaults_n_threads, 3);

  // Without the variable the path falls back to .config under HOME. Nothing is saved from here on,
  // so the real home directory stays untouched, and env's destructor still restores the variable.
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  EXPECT_EQ(taPreferences::PrefsFile(), taString(home ? home : ".") + "/.config/iotest/prefs");
}

TEST(IoPrefs, BadLinesAreWarnedAndUnknownKeysKept) {
  PrefsEnv env;
  taString fn = taPreferences::PrefsFile();
  // An ofstream does not create missing directories, so the folder is made by hand.
  mkdir((env.dir + "/iotest").c_str(), 0755);
  {
    // The inner block closes the stream, so the text is written out before Load opens the file.
    std::ofstream f(fn.chars());
    f << "# comment\n\nn_threads = -2\nundo = maybe\nno equals sign\nfuture_key = 12 a\nn_threads=5x\n";
  }
  taMisc::thread_defaults_n_threads = 4;
  taMsgCapture cap;
  EXPECT_FALSE(taPreferences::Load());
  EXPECT_EQ(taMisc::thread_defaults_n_threads, 4);
  EXPECT_EQ(cap.warnings(), 4);
  EXPECT_TRUE(cap.Contains("line 3:"));
  EXPECT_TRUE(cap.Contains("line 5:"));
  EXPECT_EQ(taPreferences::UnknownValue("future_key"), "12 a");
  // Saving after a failed Load writes back the unknown key with its value, and the 4 that the bad
  // lines did not change.
  ASSERT_TRUE(taPreferences::Save());
  std::string text;
  ASSERT_TRUE(taFiler::ReadFile(fn, text, nullptr));
  EXPECT_NE(text.find("future_key = 12 a\n"), std::string::npos);
  EXPECT_NE(text.find("n_threads = 4\n"), std::string::npos);
}

// A file that is not one of preferences (3 MB of random bytes gave 5797 warnings, 1.1 MB, with
// its control bytes raw on the terminal): the first ten bad lines are warned about, escaped, and
// one more warning counts the rest
TEST(IoPrefs, AFileOfJunkGivesTenWarningsAndTheCountOfTheRest) {
  PrefsEnv env;
  taString fn = taPreferences::PrefsFile();
  mkdir((env.dir + "/iotest").c_str(), 0755);
  struct Case {
    int bad;
    int warnings;
    const char* last;
  } cases[] = {
      {10, 10, "line 10:"},
      {11, 11, "1 more bad line (of 11) is not shown"},
      {3000, 11, "2990 more bad lines (of 3000) are not shown -- is this a preferences file?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    {
      std::ofstream f(fn.chars());
      // Bad values and lines without '=' alternate, so both kinds of message fall within the ten
      // that are shown. Opening the stream again empties the file for the next case.
      for (int i = 0; i < c.bad; ++i) f << (i % 2 ? "junk \x1b]0;x\x07 line\n" : "n_threads = \x1b[2J\n");
    }
    taMsgCapture cap;
    EXPECT_FALSE(taPreferences::Load());
    EXPECT_EQ(cap.warnings(), c.warnings);
    EXPECT_TRUE(cap.Last().contains(c.last)) << cap.Last();
    for (const taMessage& m : cap.msgs) EXPECT_FALSE(m.text.contains('\x1b') || m.text.contains('\x07')) << m.text;
    // The doubled backslashes look for the visible text \x1b and \x07, not for the control bytes
    // themselves.
    EXPECT_TRUE(cap.Contains("got: junk \\x1b]0;x\\x07 line")) << cap.Last();
    EXPECT_TRUE(cap.Contains("bad value \"\\x1b[2J\" for n_threads")) << cap.Last();
  }
}
