#pragma once
// Runs the built calvetra program as a user runs it: in a scratch folder of its own, with a
// home folder of its own (so no user's start-up script or preferences take part), stdout and
// stderr together, and the exit code.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string out;
};

fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// runs calvetra in dir with HOME=home; stdout and stderr together
RunResult RunCalvetra(const fs::path& dir, const fs::path& home, const std::string& args) {
  std::string cmd = "cd '" + dir.string() + "' && HOME='" + home.string() + "' XDG_CONFIG_HOME='" +
                    home.string() + "/.config' '" + (BinDir() / "calvetra").string() + "' " +
                    args + " 2>&1 </dev/null";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

struct LauncherFixture : ::testing::Test {
  fs::path work, home;
  void SetUp() override {
    ASSERT_TRUE(fs::exists(BinDir() / "calvetra")) << "build the calvetra target first";
    work = fs::path(::testing::TempDir()) / ("calvetra_launch_" + std::to_string(getpid()));
    home = work / "home";
    fs::create_directories(home);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(work, ec);
  }
  void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p);
    out << text;
  }
  RunResult Run(const std::string& args) { return RunCalvetra(work, home, args); }
};

}  // namespace
