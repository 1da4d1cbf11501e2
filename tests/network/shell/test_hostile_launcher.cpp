// Crafted projects, scripts and settings run through the launcher as a user runs them. Each
// ended the process by a signal, took far more memory than its text, or ran on a value other
// than the one given; each row now expects its message and exit code, stays under its memory
// bound, and leaves the files of its folder as they were.
#include <gtest/gtest.h>

#include "ProgVar.h"
#include "Program.h"
#include "ProgramCall.h"
#include "ProjectBase.h"
#include "ProgramPrjnSpec.h"
#include "Projection.h"
#include "ScriptPrjnSpec.h"
#include "Layer.h"
#include "Network.h"
#include "UserScript.h"
#include "launcher_fixture.h"

#include <zlib.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAsan = true;
#else
constexpr bool kAsan = false;
#endif
#else
constexpr bool kAsan = false;
#endif

struct Measured {
  int code = -1;       // exit code; -1 when ended by a signal
  int signal = 0;
  long max_rss_mb = 0;
  std::string out;
};

// runs calvetra in dir (HOME=home) as the shell would, under a virtual memory limit when
// vmem_kb > 0, and measures the peak memory of the process itself
// (wrap: a command the program runs under, as the virtual display's)
Measured RunMeasured(const fs::path& dir, const fs::path& home, const std::string& args, long vmem_kb = 0,
                     const std::string& wrap = "") {
  std::string cmd = (vmem_kb > 0 ? "ulimit -v " + std::to_string(vmem_kb) + " && " : std::string()) + "exec " + wrap +
                    " '" + (BinDir() / "calvetra").string() + "' " + args;
  int fds[2];
  Measured m;
  if (pipe(fds) != 0) return m;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) m.out.append(buf, (size_t)n);
  close(fds[0]);
  int st = 0;
  struct rusage ru {};
  wait4(pid, &st, 0, &ru);
  if (WIFEXITED(st)) m.code = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) m.signal = WTERMSIG(st);
  m.max_rss_mb = ru.ru_maxrss / 1024;
  return m;
}

// name -> (size, time of the last write) of every file below dir
std::map<std::string, std::pair<std::uintmax_t, long long>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<std::uintmax_t, long long>> files;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    files[fs::relative(e.path(), dir).string()] = {e.file_size(), (long long)e.last_write_time().time_since_epoch().count()};
  }
  return files;
}

// the text of a small project with n spaces after its first line, gzipped as it is written
void WriteInflatingProject(const fs::path& p, const std::string& text, size_t n_spaces) {
  gzFile gz = gzopen(p.c_str(), "wb9");
  ASSERT_NE(gz, nullptr);
  const size_t nl = text.find('\n') + 1;
  gzwrite(gz, text.data(), (unsigned)nl);
  const std::string blanks(1 << 20, ' ');
  for (size_t left = n_spaces; left > 0;) {
    const size_t k = std::min(left, blanks.size());
    ASSERT_EQ(gzwrite(gz, blanks.data(), (unsigned)k), (int)k);
    left -= k;
  }
  gzwrite(gz, text.data() + nl, (unsigned)(text.size() - nl));
  gzclose(gz);
}

struct HostileLauncher : LauncherFixture {
  fs::path in;   // the inputs, run in place
  void SetUp() override {
    LauncherFixture::SetUp();
    in = work / "in";
    fs::create_directories(in);
  }
  void SetPrefs(int max_alloc_mb) {
    fs::create_directories(home / ".config" / "calvetra7");
    std::ofstream(home / ".config" / "calvetra7" / "prefs") << "max_alloc_mb = " << max_alloc_mb << "\n";
  }
  // a project of n programs, each calling the next (by_script: through a variable that names
  // the next one, so that each is initialised as it is called and only the runs nest); the
  // first runs at start-up
  void WriteChain(const std::string& file, int n, bool by_script) {
    ProjectBase prj;
    prj.name = "Chain";
    std::vector<Program*> progs;
    for (int i = 0; i < n; ++i) {
      Program* p = prj.GetNewProgram("p" + taString(i));
      if (by_script) p->vars.New(1, nullptr, "next")->SetObjectType(Program::StatTypeDef());
      progs.push_back(p);
    }
    progs[0]->SetProgFlag(Program::STARTUP_RUN);
    for (int i = 0; i + 1 < n; ++i) {
      if (by_script) {
        progs[i]->FindVarName("next")->SetObject(progs[i + 1]);
        static_cast<UserScript*>(progs[i]->prog_code.New(1, UserScript::StatTypeDef()))->script = "next.Call(this);";
      } else {
        static_cast<ProgramCall*>(progs[i]->prog_code.New(1, ProgramCall::StatTypeDef()))->target = progs[i + 1];
      }
    }
    static_cast<UserScript*>(progs[n - 1]->prog_code.New(1, UserScript::StatTypeDef()))->script =
        "taMisc::Info(\"the last one ran\");";
    ASSERT_TRUE(prj.SaveAs((in / file).string()));
  }
  std::string ProjectText(int int_val = 12, const char* real_val = "0.25") {
    ProjectBase prj;
    prj.name = "Job";
    Program* p = prj.GetNewProgram("Main");
    p->SetProgFlag(Program::STARTUP_RUN);
    p->vars.New(1, nullptr, "n_hidden")->SetInt(int_val);
    p->vars.New(1, nullptr, "rate")->SetReal(0.25);
    static_cast<UserScript*>(p->prog_code.New(1, UserScript::StatTypeDef()))->script =
        "taMisc::Info(\"start-up ran\", n_hidden, rate);";
    std::ostringstream os;
    EXPECT_TRUE(prj.Save_strm(os));
    std::string t = os.str();
    if (std::string(real_val) != "0.25") {
      const size_t at = t.find("real_val = 0.25;");
      EXPECT_NE(at, std::string::npos);
      t.replace(at, 16, std::string("real_val = ") + real_val + ";");
    }
    return t;
  }
};

struct Row {
  const char* what;
  std::string args;
  int max_alloc_mb;   // the preference (0: the machine's memory)
  int code;
  const char* says;    // the message the output holds ("" for none)
  long max_rss_mb;    // the memory bound (a sanitizer build takes some times more)
  long vmem_kb = 0;   // a virtual memory limit to run under (0: none)
};

}  // namespace

TEST_F(HostileLauncher, CraftedInputsEndWithTheirMessageWithinTheirMemory) {
  // process ended by a signal: call chains, list sizes
  WriteChain("chain3000.proj", 3000, false);
  WriteChain("chain100.proj", 100, false);
  WriteChain("runs3000.proj", 3000, true);
  Write(in / "objs.zsc", ".projects.SetSize(1);\nProgram* p = .projects[0].programs.NewEl(1, \"Program\");\n"
                         "p.objs.SetSize(2000000000);\ntaMisc::Info(\"went on\");\n");
  Write(in / "newel.zsc", ".projects.SetSize(1);\nProgram* p = .projects[0].programs.NewEl(1, \"Program\");\n"
                          "p.objs.NewEl(2000000000);\n");
  Write(in / "vars.zsc", ".projects.SetSize(1);\nProgram* p = .projects[0].programs.NewEl(1, \"Program\");\n"
                         "p.vars.SetSize(2000000000);\n");
  Write(in / "data.zsc", ".projects.SetSize(1);\n.projects[0].data.NewEl(2000000000);\n");
  // large text: a script past the most a text holds (sparse: it takes no disk), a project that
  // inflates past the memory limit, and one that fits once but not three times
  { std::ofstream(in / "huge.zsc") << "taMisc::Info(\"ran\");\n"; }
  fs::resize_file(in / "huge.zsc", (std::uintmax_t(1) << 31) + 10);
  const std::string job = ProjectText();
  WriteInflatingProject(in / "bomb.proj.gz", job, size_t(300) << 20);
  WriteInflatingProject(in / "wide.proj.gz", job, size_t(120) << 20);
  WriteInflatingProject(in / "big.proj.gz", job, size_t(500) << 20);
  // settings and values that do not fit their type
  Write(in / "sweep.zsc", "int n_hidden = 8;\nfloat rate = 0.5;\ntaMisc::Info(\"run\", n_hidden, rate);\n");
  Write(in / "job.proj", job);
  Write(in / "int_past.proj", ProjectText(12).replace(job.find("int_val = 12;"), 13, "int_val = 4294967297;"));
  Write(in / "real_nan.proj", ProjectText(12, "NaN"));
  Write(in / "real_inf.proj", ProjectText(12, "1e999"));
  Write(in / "real_saved_nan.proj", ProjectText(12, "-nan"));
  Write(in / "int_low.proj", ProjectText(12).replace(job.find("int_val = 12;"), 13, "int_val = -2147483648;"));
  ASSERT_NE(job.find("int_val = 12;"), std::string::npos);

  const Row rows[] = {
      {"3000 programs, each calling the next", "-nogui chain3000.proj", 0, 2,
       "program p100 was not initialised -- programs calling each other nest more than 100 deep", 400},
      {"100 programs: the deepest chain there may be", "-nogui chain100.proj", 0, 0, "the last one ran", 400},
      {"3000 programs, each run from the one before", "-nogui runs3000.proj", 0, 2,
       "program p100 was not run -- programs calling each other nest more than 100 deep here (the chain starts at p0; "
       "p99 calls p100)", 400},
      {"a program's objects grown to 2e9", "-nogui -s objs.zsc", 256, 2,
       "objs.zsc:3: SetSize not enough memory for 2000000000 elements of taNBase", 300},
      {"the same without a memory preference", "-nogui -s objs.zsc", 0, 2, "SetSize not enough memory", 300},
      {"new objects", "-nogui -s newel.zsc", 256, 2, "newel.zsc:3: NewEl not enough memory for 2000000000 elements", 300},
      {"a program's variables", "-nogui -s vars.zsc", 256, 2, "vars.zsc:3: SetSize not enough memory for 2000000000 elements of ProgVar", 300},
      {"a data group", "-nogui -s data.zsc", 256, 2, "data.zsc:2: NewEl not enough memory for 2000000000 elements of DataTable", 300},
      {"a script past 2^31 - 1 characters", "-nogui -s huge.zsc", 0, 2,
       "the script file huge.zsc was not run: cannot read file: huge.zsc -- it holds more than 2147483647 characters", 200},
      {"a project inflating past the memory preference", "-nogui bomb.proj.gz", 64, 2,
       "not enough memory to load bomb.proj.gz: its text takes", 250},
      // the allocation that fails under a limit of the process's memory is a refusal too
      {"a project past a virtual memory limit", "-nogui big.proj.gz", 0, 2,
       "not enough memory to load big.proj.gz: its text takes", 400, 400000},
      // its text is read once: the three copies it took were over 360 MB
      {"a project of 120 MB of text", "-nogui wide.proj.gz", 256, 0, "start-up ran 12 0.25", 330},
      {"an int setting past the range", "-nogui -s sweep.zsc n_hidden=4294967297", 0, 2,
       "sweep.zsc:1: cannot convert String \"4294967297\" to int (it is past the range of int, -2147483648 to 2147483647) in the declaration of 'n_hidden'", 300},
      {"a larger one", "-nogui -s sweep.zsc n_hidden=99999999999", 0, 2, "cannot convert String \"99999999999\" to int", 300},
      {"a fraction for an int", "-nogui -s sweep.zsc n_hidden=2.5", 0, 2,
       "sweep.zsc:1: cannot convert String \"2.5\" to int (it is no whole number) in the declaration of 'n_hidden'", 300},
      {"a word for an int", "-nogui -s sweep.zsc n_hidden=abc", 0, 2, "sweep.zsc:1: cannot convert String \"abc\" to int", 300},
      {"the least int", "-nogui -s sweep.zsc n_hidden=-2147483648 rate=1e-3", 0, 0, "run -2147483648 0.001", 300},
      {"a fraction for a project's int", "-nogui job.proj n_hidden=2.5", 0, 2,
       "value \"2.5\" for variable: n_hidden in program: Main does not fit its type: int", 300},
      {"a project's int past the range", "-nogui job.proj n_hidden=4294967297", 0, 2,
       "value \"4294967297\" for variable: n_hidden in program: Main does not fit its type: int", 300},
      {"a project's int member past the range", "-nogui int_past.proj", 0, 2,
       "bad value \"4294967297\" for member int_val of ProgVar n_hidden: expected a value of type int, from -2147483648 to "
       "2147483647", 300},
      {"NaN in a project's float member", "-nogui real_nan.proj", 0, 2,
       "bad value \"NaN\" for member real_val of ProgVar rate: expected a value of type double within its range", 300},
      {"a number past a double there", "-nogui real_inf.proj", 0, 2, "bad value \"1e999\" for member real_val", 300},
      {"a nan there as the saver writes it", "-nogui real_saved_nan.proj", 0, 0, "start-up ran 12 -nan", 300},
      {"the least int there", "-nogui int_low.proj", 0, 0, "start-up ran -2147483648 0.25", 300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.vmem_kb > 0 && kAsan) continue;   // the sanitizer's shadow memory takes far more
    fs::remove_all(home / ".config");
    if (r.max_alloc_mb > 0) SetPrefs(r.max_alloc_mb);
    const auto before = Snapshot(in);
    const Measured m = RunMeasured(in, home, r.args, r.vmem_kb);
    EXPECT_EQ(m.signal, 0) << m.out.substr(0, 2000);
    EXPECT_EQ(m.code, r.code) << m.out.substr(0, 2000);
    EXPECT_NE(m.out.find(r.says), std::string::npos) << m.out.substr(0, 2000);
    if (r.code != 0) {
      EXPECT_EQ(m.out.find("went on"), std::string::npos);
    }
    EXPECT_LE(m.max_rss_mb, r.max_rss_mb * (kAsan ? 4 : 1));
    EXPECT_EQ(Snapshot(in), before);
  }
}


namespace {
// a project whose network builds as it opens, connected by a projection script (or, with
// prog, a projection program), and a start-up program
void WriteCodeProject(const fs::path& file, const std::string& script, bool prog = false,
                      Network::AutoBuildMode mode = Network::AUTO_BUILD) {
  ProjectBase prj;
  prj.name = "Stranger";
  Network* net = prj.GetNewNetwork();
  net->SetName("Net");
  net->auto_build = mode;
  net->layers.SetSize(2);
  net->layers.Leaf(0)->SetLayerUnitGeom(2, 1);
  net->layers.Leaf(1)->SetLayerUnitGeom(2, 1);
  net->layers.Leaf(0)->SetName("In");
  net->layers.Leaf(1)->SetName("Out");
  net->layers.Leaf(1)->ConnectFrom(net->layers.Leaf(0));
  Projection* p = net->layers.Leaf(1)->projections.Leaf(0);
  p->SetName("Fm_In");
  if (prog) {
    Program* pg = prj.GetNewProgram("Wire");
    pg->args.New(1, nullptr, "prjn")->SetObjectType(Projection::StatTypeDef());
    static_cast<UserScript*>(pg->prog_code.New(1, UserScript::StatTypeDef()))->script = script.c_str();
    p->spec.type = ProgramPrjnSpec::StatTypeDef();
    p->spec.GetSpecOfType(false);
    static_cast<ProgramPrjnSpec*>(p->spec.SPtr())->prog = pg;
  } else {
    p->spec.type = ScriptPrjnSpec::StatTypeDef();
    p->spec.GetSpecOfType(false);
    static_cast<ScriptPrjnSpec*>(p->spec.SPtr())->script_string = script.c_str();
  }
  Program* start = prj.GetNewProgram("AtStart");
  start->SetProgFlag(Program::STARTUP_RUN);
  start->vars.New(1, nullptr, "n")->SetInt(1);
  static_cast<UserScript*>(start->prog_code.New(1, UserScript::StatTypeDef()))->script =
      "taMisc::Info(\"start-up ran\", n);";
  ASSERT_TRUE(prj.SaveAs(file.string()));
}
}  // namespace

// A project file holds its author's code. A batch run of it runs that code (the user asked
// for the run); a projection script that builds its own network recursed to SIGSEGV, while the
// project opened. In the window, the start-up programs ran on open as well.
TEST_F(HostileLauncher, AProjectsOwnCodeRunsInABatchRunOnlyAndNestsWithinItsBound) {
  const fs::path outside = work / "outside";   // a folder no argument names
  fs::create_directories(outside);
  WriteCodeProject(in / "writes.proj", "taMisc::Info(\"the projection script ran\");\n"
                                       ".projects[0].SaveAs(\"" + (outside / "planted").string() + "\");\n");
  WriteCodeProject(in / "rec.proj", "prjn->layer->own_net->Build();\n");
  WriteCodeProject(in / "rec_connect.proj", "prjn->layer->own_net->Connect();\n");
  WriteCodeProject(in / "rec_prog.proj", "prjn->layer->own_net->Build();\n", true);
  // a chain of networks, each one's script building the next
  {
    ProjectBase prj;
    prj.name = "Chain";
    const int n = 130;
    for (int i = 0; i < n; ++i) {
      Network* net = prj.GetNewNetwork();
      net->SetName("n" + taString(i));
      net->auto_build = i == 0 ? Network::AUTO_BUILD : Network::NO_BUILD;
      net->layers.SetSize(2);
      net->layers.Leaf(0)->SetLayerUnitGeom(1, 1);
      net->layers.Leaf(1)->SetLayerUnitGeom(1, 1);
      net->layers.Leaf(1)->ConnectFrom(net->layers.Leaf(0));
      Projection* p = net->layers.Leaf(1)->projections.Leaf(0);
      p->spec.type = ScriptPrjnSpec::StatTypeDef();
      p->spec.GetSpecOfType(false);
      static_cast<ScriptPrjnSpec*>(p->spec.SPtr())->script_string =
          i + 1 < n ? ".projects[0].networks[" + taString(i + 1) + "].Build();" : taString("taMisc::Info(\"the last ran\");");
    }
    ASSERT_TRUE(prj.SaveAs((in / "chain.proj").string()));
  }
  Write(in / "look.zsc", "taMisc::Info(\"window:\", taMisc::gui_active, taMisc::interactive, \"projects:\", .projects.size,"
                         " \"n_hidden:\", .projects[0].programs.FindLeafName(\"Main\").GetVar(\"n_hidden\"));\n"
                         "if (taMisc::gui_active) taiMiscCore::Quit();\ntaMisc::ProcessEvents();\n");
  const std::string xvfb = "env QT_QPA_PLATFORM=xcb bash '" + std::string(CALVETRA_SOURCE_DIR) + "/scripts/xvfb-run.sh'";
  const bool have_xvfb = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
  struct Case {
    const char* what;
    std::string args;
    bool window;
    int code;
    std::vector<std::string> says, not_says;
    bool planted;   // the file outside was written
  } cases[] = {
      {"a batch run runs the projection script and the start-up program", "-nogui writes.proj", false, 0,
       {"the projection script ran", "start-up ran 1"}, {}, true},
      {"so does a run without windows", "-nowin writes.proj n=3", true, 0, {"the projection script ran", "start-up ran 3"}, {}, true},
      {"the window runs no start-up program (its settings apply)", "job.proj n_hidden=7 -s look.zsc", true, 0,
       {"window: true true projects: 1 n_hidden: 7"}, {"start-up ran"}, false},
      {"a projection script that builds its network", "-nogui rec.proj", false, 2,
       {"Build: projection Fm_In (layer Out, network Net): its script builds the network it is building"}, {}, false},
      {"... that connects it", "-nogui rec_connect.proj", false, 2, {"its script builds the network it is building"}, {}, false},
      {"a projection program that builds its network", "-nogui rec_prog.proj", false, 2,
       {"its program builds the network it is building"}, {}, false},
      {"scripts building each other's networks, past the bound", "-nogui chain.proj", false, 2,
       {"was not run -- scripts run from each other's calls nest more than 100 deep here"}, {"the last ran"}, false},
  };
  Write(in / "job.proj", ProjectText());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.window && !have_xvfb) continue;
    fs::remove(outside / "planted");
    const Measured m = RunMeasured(in, home, c.args, 0, c.window ? xvfb : std::string());
    EXPECT_EQ(m.signal, 0) << m.out.substr(0, 3000);
    EXPECT_EQ(m.code, c.code) << m.out.substr(0, 3000);
    for (const std::string& s : c.says) EXPECT_NE(m.out.find(s), std::string::npos) << s << "\n" << m.out.substr(0, 3000);
    for (const std::string& s : c.not_says) EXPECT_EQ(m.out.find(s), std::string::npos) << s << "\n" << m.out.substr(0, 3000);
    EXPECT_EQ(fs::exists(outside / "planted"), c.planted);
  }

  // opened in the window, the project waits for the user's answer before any of its code
  // runs (the question itself is answered in the window's tests): a few seconds on, nothing
  // has run and the file outside is not there
  if (!have_xvfb) return;
  fs::remove(outside / "planted");
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    if (chdir(in.c_str()) != 0) _exit(127);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    const std::string cmd = "exec " + xvfb + " '" + (BinDir() / "calvetra").string() + "' writes.proj";
    execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  setpgid(pid, pid);
  int st = 0;
  pid_t done = 0;
  for (int i = 0; i < 40 && done == 0; ++i) {
    usleep(100000);
    done = waitpid(pid, &st, WNOHANG);
  }
  EXPECT_EQ(done, 0) << "the window's run ended without waiting for the answer";
  EXPECT_FALSE(fs::exists(outside / "planted"));
  if (done == 0) {
    kill(-pid, SIGTERM);
    waitpid(pid, &st, 0);
  }
}

namespace {

// a PNG of w x h pixels, 16 bits a sample, RGBA, all black: small on disk, 8 bytes a pixel
// when decoded
void WritePng16(const fs::path& p, int w, int h) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [](std::string& s, uint32_t v) {
    for (int sh = 24; sh >= 0; sh -= 8) s += char((v >> sh) & 0xff);
  };
  auto chunk = [&](const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  std::string ihdr;
  be32(ihdr, uint32_t(w));
  be32(ihdr, uint32_t(h));
  ihdr += std::string("\x10\x06\x00\x00\x00", 5);   // 16 bits, RGBA, deflate, no filter, no interlace
  chunk("IHDR", ihdr);
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, 6), Z_OK);
  const std::string row(size_t(1) + size_t(w) * 8, '\0');
  std::string idat;
  std::vector<char> buf(1 << 16);
  for (int y = 0; y <= h; ++y) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    zs.avail_in = y < h ? uInt(row.size()) : 0;
    const int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf.data());
      zs.avail_out = uInt(buf.size());
      deflate(&zs, flush);
      idat.append(buf.data(), buf.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  chunk("IDAT", idat);
  chunk("IEND", "");
  std::ofstream(p, std::ios::binary) << out;
}

std::string WithLineEnds(const std::string& text, const char* eol) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string(eol) : std::string(1, c);
  return out;
}

struct FileRow {
  const char* what;
  std::string args;
  const char* prefs;   // the preferences file's text (null: none)
  int code;
  const char* says;
  long max_rss_mb;
  long vmem_kb = 0;
};

}  // namespace

// Data files as other tools write them, or damaged: line ends of a CR alone read as line
// ends, a number past its column's range or a line past the memory limit is an error of its
// cell or line, and a 16-bit image counts the memory its decoder takes.
TEST_F(HostileLauncher, DataFilesReadAsWrittenOrRefusedWithTheirReason) {
  Write(in / "imp.zsc", "String file = \"\";\nString col = \"b\";\nbool in_use = false;\n"
                        "ProjectBase* prj = .projects.NewEl(1, \"ProjectBase\");\n"
                        "DataTable* t = prj.data.NewEl(1, \"DataTable\");\n"
                        "if (in_use) {\n  t.NewCol(DataTable::VT_FLOAT, \"x\");\n"
                        "  ProgVar* v = prj.programs.NewEl(1, \"Program\").vars.NewEl(1, \"ProgVar\");\n"
                        "  v.var_type = ProgVar::T_Object;\n  v.object_type = \"DataTable\";\n  v.object_val = t;\n}\n"
                        "bool ok = t.ImportData(file, true, DataTable::COMMA);\n"
                        "taMisc::Info(\"import\", ok, t.rows, t.cols(), t.GetValAsString(col, -1));\n");
  Write(in / "load.zsc", "String file = \"\";\nDataTable* t = .projects.NewEl(1, \"ProjectBase\").data.NewEl(1, \"DataTable\");\n"
                         "bool ok = t.LoadData(file);\ntaMisc::Info(\"load\", ok, t.rows, t.cols(), t.GetValAsString(\"b\", -1));\n");
  Write(in / "img.zsc", "taImage* img = .projects.NewEl(1, \"ProjectBase\").programs.NewEl(1, \"Program\").objs.NewEl(1, \"taImage\");\n"
                        "taMisc::Info(\"image\", img.LoadImage(\"wide16.png\"));\n");
  const std::string csv = "a,b\n1,2\n3,4\n";
  Write(in / "cr.csv", WithLineEnds(csv, "\r"));
  Write(in / "crlf.csv", WithLineEnds(csv, "\r\n"));
  Write(in / "quoted_cr.csv", "a,b\r1,\"two\rlines\"\r3,4\r");
  const std::string dat = "_H:\t%a\t%b\n_D:\t1\t2\n_D:\t3\t4\n";
  Write(in / "cr.dat", WithLineEnds(dat, "\r"));
  Write(in / "over.csv", "x\n1e39\n");
  Write(in / "under.csv", "x\n-1e999\n");
  Write(in / "inf.csv", "x\ninf\nnan\n-inf\n");
  // a project whose line ends another tool made a CR alone, a comment line in it
  std::string job = ProjectText();
  job.insert(job.find('\n') + 1, "// a note the user added\n");
  Write(in / "cr.proj", WithLineEnds(job, "\r"));
  // a data line of 100 MB (sparse: no disk), and one of 1.5 GB
  Write(in / "long.dat", "_H:\t%a\t%b\n_D:\t");
  fs::resize_file(in / "long.dat", std::uintmax_t(100) << 20);
  Write(in / "huge_line.dat", "_H:\t%a\t%b\n_D:\t");
  fs::resize_file(in / "huge_line.dat", std::uintmax_t(1536) << 20);
  WritePng16(in / "wide16.png", 3000, 3000);

  const FileRow rows[] = {
      {"a CSV whose lines end in a CR alone", "-nogui -s imp.zsc file=cr.csv", nullptr, 0, "import true 2 2 4", 300},
      {"the same with CR LF", "-nogui -s imp.zsc file=crlf.csv", nullptr, 0, "import true 2 2 4", 300},
      {"a quoted field keeps its CR", "-nogui -s imp.zsc file=quoted_cr.csv", nullptr, 0, "import true 2 2 4", 300},
      {"a typed table file whose lines end in a CR alone", "-nogui -s load.zsc file=cr.dat", nullptr, 0, "load true 2 2 4", 300},
      {"a project whose lines end in a CR alone", "-nogui cr.proj", nullptr, 0, "start-up ran 12 0.25", 300},
      {"preferences whose lines end in a CR alone", "-nogui -s load.zsc file=long.dat",
       "# the user's settings\rmax_alloc_mb = 64\r", 2,
       "long.dat:2: not enough memory for the line: it goes on past 64 MB, more than the memory limit (max_alloc_mb) allows", 250},
      {"a line past the memory limit", "-nogui -s load.zsc file=long.dat", "max_alloc_mb = 32\n", 2,
       "long.dat:2: not enough memory for the line: it goes on past 32 MB", 250},
      {"a line past what the process can take", "-nogui -s load.zsc file=huge_line.dat", nullptr, 2,
       "huge_line.dat:2: not enough memory for the line: it goes on past", 1100, 1000000},
      {"a number past a float, into a float column in use", "-nogui -s imp.zsc file=over.csv col=x in_use=true", nullptr, 2,
       "line 2, field x: \"1e39\" is not a float value for column x (the number lies beyond its range)", 300},
      {"the same below", "-nogui -s imp.zsc file=under.csv col=x in_use=true", nullptr, 2,
       "\"-1e999\" is not a float value for column x (the number lies beyond its range)", 300},
      {"infinities and nan written as such", "-nogui -s imp.zsc file=inf.csv col=x in_use=true", nullptr, 0,
       "import true 3 1 -inf", 300},
      {"a number past a double, into a new table", "-nogui -s imp.zsc file=under.csv col=x", nullptr, 2,
       "under.csv:2: field x: \"-1e999\" lies beyond the range of a number", 300},
      {"a 16-bit PNG counted at 8 bytes a pixel", "-nogui -s img.zsc", "max_alloc_mb = 64\n", 2,
       "declares 3000 x 3000 pixels -- more than the memory limit allows", 250},
  };
  for (const FileRow& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.vmem_kb > 0 && kAsan) continue;   // the sanitizer's shadow memory takes far more
    fs::remove_all(home / ".config");
    if (r.prefs) {
      fs::create_directories(home / ".config" / "calvetra7");
      std::ofstream(home / ".config" / "calvetra7" / "prefs", std::ios::binary) << r.prefs;
    }
    const auto before = Snapshot(in);
    const Measured m = RunMeasured(in, home, r.args, r.vmem_kb);
    EXPECT_EQ(m.signal, 0) << m.out.substr(0, 2000);
    EXPECT_EQ(m.code, r.code) << m.out.substr(0, 2000);
    EXPECT_NE(m.out.find(r.says), std::string::npos) << m.out.substr(0, 2000);
    EXPECT_LE(m.max_rss_mb, r.max_rss_mb * (kAsan ? 4 : 1));
    EXPECT_EQ(Snapshot(in), before);
  }
}

// One edited number in a saved Leabra project's connection groups: the index of the group at
// the other end (other_idx) set past the groups there, on a receiving group or on a sending
// group, ended the process on open (SIGSEGV) as the groups were first walked. Each is now the
// error of its block, whose group is left without connections, and exit 2.
TEST_F(HostileLauncher, AConnectionGroupsOtherIndexPastTheGroupsIsRefused) {
  Write(in / "make.zsc",
        "LeabraProject* prj = .projects.NewEl(1, \"LeabraProject\");\n"
        "LeabraWizard* wiz = prj.wizards[0];\n"
        "wiz.StdNetwork();\n"
        "LeabraNetwork* net = prj.networks[0];\n"
        "net.layers.Leaf(1).SetLayerUnitGeom(4, 2);\n"
        "net.Build();\n"
        "net.Init_Weights();\n"
        "net.flags = Network::SAVE_UNITS;\n"
        "prj.SaveAs(\"saved.proj\");\n");
  const Measured made = RunMeasured(in, home, "-nogui -s make.zsc");
  ASSERT_EQ(made.code, 0) << made.out;
  std::string text;
  {
    gzFile gz = gzopen((in / "saved.proj").c_str(), "rb");
    ASSERT_NE(gz, nullptr);
    char buf[65536];
    int n;
    while ((n = gzread(gz, buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
    gzclose(gz);
  }
  // the first receiving group of the hidden layer, and the first sending group of the input layer
  const size_t recv = text.find("other_idx = 0;", text.find("LeabraRecvCons {"));
  const size_t send = text.find("other_idx = 0;", text.find("LeabraSendCons {"));
  ASSERT_NE(recv, std::string::npos);
  ASSERT_NE(send, std::string::npos);
  struct Case {
    const char* what;
    size_t at;
    const char* value;
    int code;
    const char* says;
  } cases[] = {
      {"as saved", recv, "0", 0, ""},
      {"a receiving group's, 1", recv, "1", 2, "bad sending group index (other_idx) 1: unit 0 of layer Input has 1 sending groups"},
      {"2", recv, "2", 2, "bad sending group index (other_idx) 2:"},
      {"25", recv, "25", 2, "bad sending group index (other_idx) 25:"},
      {"the largest int", recv, "2147483647", 2, "bad sending group index (other_idx) 2147483647:"},
      {"a sending group's, 1", send, "1", 2,
       "bad receiving group index (other_idx) 1 of the sending group of unit 0 of layer Input: it must lead back to this group"},
      {"2", send, "2", 2, "bad receiving group index (other_idx) 2 of"},
      {"25", send, "25", 2, "bad receiving group index (other_idx) 25 of"},
      {"the largest int", send, "2147483647", 2, "bad receiving group index (other_idx) 2147483647 of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string t = text;
    t.replace(c.at, 14, std::string("other_idx = ") + c.value + ";");
    Write(in / "edited.proj", t);
    const Measured m = RunMeasured(in, home, "-nogui edited.proj");
    EXPECT_EQ(m.signal, 0) << m.out.substr(0, 2000);
    EXPECT_EQ(m.code, c.code) << m.out.substr(0, 2000);
    EXPECT_NE(m.out.find(c.says), std::string::npos) << m.out.substr(0, 2000);
    if (c.code != 0) {
      EXPECT_NE(m.out.find("-- the group is left without connections"), std::string::npos);
    }
  }
}
