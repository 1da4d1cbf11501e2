// The GUI tests' own main: one Qt application for every test, with calvetra's GUI installed
// as the launcher installs it. Reports go to stderr unless a test installs a sink of its own,
// so that a failing test never waits on a message box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "CalvetraGui.h"
#include "gui_fixture.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiMiscCore.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace guitest {
std::string shot_dir = ".";
}

namespace {
// Under the leak checker: the OpenGL driver libraries stay loaded to the end, so the caches
// they keep for the life of the process are reported under their names (and suppressed,
// tests/sanitize/lsan.supp) instead of as leaks of an unknown, already unloaded module.
void KeepGlDriversLoaded() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "/usr/lib/x86_64-linux-gnu/qt5/plugins/xcbglintegrations/libqxcb-glx-integration.so"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
#endif
#endif
}
// One process runs every test, so what a test leaves behind -- a quit asked for, a modal
// window, a busy count -- makes later tests fail far from it. Each is named with the test that
// left it, cleared, and fails the run.
struct LeftBehind : ::testing::EmptyTestEventListener {
  bool any = false;
  void OnTestEnd(const ::testing::TestInfo& ti) override {
    std::string what;
    if (taiMiscCore::quitting()) what += " a quit request;";
    if (QWidget* w = QApplication::activeModalWidget()) what += " the modal window \"" + w->windowTitle().toStdString() + "\";";
    if (taMisc::busy_count() > 0) what += " a busy count of " + std::to_string(taMisc::busy_count()) + ";";
    if (what.empty()) return;
    fprintf(stderr, "gui_tests: %s.%s left behind:%s\n", ti.test_suite_name(), ti.name(), what.c_str());
    any = true;
    taiMiscCore::ResetQuit();
    while (taMisc::busy_count() > 0) taMisc::Busy(false);
  }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  KeepGlDriversLoaded();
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
  auto* left = new LeftBehind;   // (the listener list owns it)
  ::testing::UnitTest::GetInstance()->listeners().Append(left);
  const int rc = RUN_ALL_TESTS();
  return rc != 0 ? rc : left->any ? 1 : 0;
}
