// The GUI tests' own main: one Qt application for every test, with calvetra's GUI installed
// as the launcher installs it. Reports go to stderr unless a test installs a sink of its own,
// so that a failing test never waits on a message box.
#include <gtest/gtest.h>

#include <QApplication>

#include "CalvetraGui.h"
#include "gui_fixture.h"
#include "taMisc.h"
#include "taiMisc.h"

namespace guitest {
std::string shot_dir = ".";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--shot-dir=", 0) == 0) guitest::shot_dir = a.substr(11);
  }
  taMisc::app_name = "calvetra7";
  taMisc::version = "8.2.0";
  CalvetraGui::Install();
  QApplication app(argc, argv);
  taString why;
  if (!taiMisc::StartGui(why)) {
    fprintf(stderr, "gui_tests: %s\n", why.chars());
    return 1;
  }
  taMisc::SetMsgSink(nullptr);
  return RUN_ALL_TESTS();
}
