// The GUI tests' own main: one Qt application for every test, with calvetra's GUI installed
// as the launcher installs it. Reports go to stderr unless a test installs a sink of its own,
// so that a failing test never waits on a message box.
#include <gtest/gtest.h>

#include <QApplication>

#include "CalvetraGui.h"
#include "gui_fixture.h"
#include "taMisc.h"
#include "taiMisc.h"

#include <dlfcn.h>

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
  return RUN_ALL_TESTS();
}
