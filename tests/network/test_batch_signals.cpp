// calvetra in batch mode under SIGINT and SIGTERM: the running script stops between two
// statements and the program exits 130 or 143 with a message, whether or not the shell
// started it ignoring SIGINT (as a background job does).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// runs calvetra on script in dir, signals it once the script has started, returns the wait status
int RunAndSignal(const fs::path& dir, int sig, bool ignore_sigint, std::string& out) {
  const fs::path log = dir / "out.txt";
  fs::remove(log);   // the wait below must not see the last run's lines
  pid_t pid = fork();
  if (pid == 0) {
    if (ignore_sigint) signal(SIGINT, SIG_IGN);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("HOME", dir.c_str(), 1);
    const std::string exe = (BinDir() / "calvetra").string(), script = (dir / "loop.zsc").string();
    execl(exe.c_str(), exe.c_str(), "-nogui", "-s", script.c_str(), (char*)nullptr);
    _exit(127);
  }
  // the script says when it runs
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("looping") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, sig);
  int st = 0;
  waitpid(pid, &st, 0);
  std::ifstream in(log);
  out.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return st;
}

}  // namespace

TEST(BatchSignals, InterruptOrTerminateStopsTheScriptAndExitsWithTheShellsCode) {
  fs::path dir = fs::path(::testing::TempDir()) / ("calvetra_signals_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "loop.zsc") << "int i = 0;\ntaMisc::Info(\"looping\");\nwhile (true) i++;\n";
  struct Case {
    int sig;
    bool ignored;
    int code;
  } cases[] = {{SIGINT, false, 130}, {SIGTERM, false, 143}, {SIGINT, true, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sig) + (c.ignored ? " started ignoring SIGINT" : ""));
    std::string out;
    int st = RunAndSignal(dir, c.sig, c.ignored, out);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st) << "\n" << out;
    EXPECT_EQ(WEXITSTATUS(st), c.code) << out;
    EXPECT_NE(out.find("stopping after the current statement"), std::string::npos) << out;
  }
  fs::remove_all(dir);
}
