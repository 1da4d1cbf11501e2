#include "taRootBase.h"
#include "InitProcRegistrar.h"
#include "ViewColor_List.h"
#include "taPreferences.h"
#include "taiMiscCore.h"
#include "taFiler.h"
#include "DumpFile.h"
#include "DumpLoadFaults.h"
#include "taMisc.h"
#include "taOutOfMemory.h"
#include "zscMisc.h"
#include "ZscBuiltins.h"

#include <cctype>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string_view>

#include <sys/stat.h>

namespace {
struct StartupOpts {
  bool nogui = false;
  bool nowin = false;   // the GUI without windows: views built offscreen, nothing shown
  bool help = false;
  bool version = false;
  taString proj_file;
  taString script_file;
  std::vector<std::pair<taString, taString>> settings;
  std::vector<bool> settings_used;   // taken by a program of the project or by the script
  bool script_failed = false;        // the script given did not compile
  bool script_reads_args = false;    // ... or reads the command line itself
  std::vector<taString> args;
};

StartupOpts& opts() {
  static StartupOpts o;
  return o;
}

bool is_proj_name(const taString& f) { return f.endsWith(".proj") || f.endsWith(".proj.gz"); }

// value of an option given as "--opt=VAL" or "--opt VAL"; false (reported) when missing
bool take_value(const taString& a, const char* long_nm, int& i, int argc, const char** argv,
                taString& out) {
  taString pre = taString(long_nm) + "=";
  if (a.startsWith(pre)) {
    out = a.after(pre.length() - 1);
  } else {
    if (i + 1 >= argc) {
      taMisc::Error("Startup:", "the option", a.excerpt(), "needs a file name after it");
      return false;
    }
    out = argv[++i];
  }
  if (out.empty()) {
    taMisc::Error("Startup:", "the option", a.excerpt(), "was given an empty file name");
    return false;
  }
  return true;
}

bool set_file(taString& slot, const taString& val, const char* what) {
  if (!slot.empty()) {
    // a word that is no file is most often a setting typed with spaces or a bad name
    std::error_code ec;
    const bool is_file = std::filesystem::exists(val.str(), ec);
    taMisc::Error("Startup: more than one", what, "given:", slot.excerpt(), "and", val.excerpt(),
                  is_file ? taString() : taString("-- a setting is written name=value, without spaces, the name that of a variable"));
    return false;
  }
  slot = val;
  return true;
}

bool parse_args(int argc, const char** argv) {
  StartupOpts& o = opts();
  for (int i = 1; i < argc; ++i) {
    taString a = argv[i] ? argv[i] : "";
    if (a.empty()) continue;
    if (a == "-nogui" || a == "--nogui" || a == "-batch" || a == "--batch") {
      o.nogui = true;
    } else if (a == "-nowin" || a == "--nowin") {
      o.nowin = true;
    } else if (a == "-h" || a == "-help" || a == "--help") {
      o.help = true;
    } else if (a == "-v" || a == "-version" || a == "--version") {
      o.version = true;
    } else if (a == "-p" || a == "-proj" || a == "--proj" || a.startsWith("--proj=")) {
      taString f;
      if (!take_value(a, "--proj", i, argc, argv, f) || !set_file(o.proj_file, f, "project file"))
        return false;
    } else if (a == "-s" || a == "-script" || a == "--script" || a.startsWith("--script=")) {
      taString f;
      if (!take_value(a, "--script", i, argc, argv, f) || !set_file(o.script_file, f, "script file"))
        return false;
    } else if (a[0] == '-') {
      taMisc::Error("Startup:", "unknown option", a.excerpt(), "(--help lists the options)");
      return false;
    } else if (a.contains('=') && a.index('=') > 0 && taMisc::IsValidIdent(a.before('='))) {
      o.settings.emplace_back(a.before('='), a.after('='));
      o.settings_used.push_back(false);
    } else if (is_proj_name(a)) {
      if (!set_file(o.proj_file, a, "project file")) return false;
    } else {
      if (!set_file(o.script_file, a, "script file")) return false;
    }
  }
  return true;
}

// why a script file given on the command line cannot be read as one: missing, or no regular
// file (a folder, a device, a pipe: reading one would fail or never end)
taString ScriptFileProblem(const taString& path) {
  struct stat st;
  if (::stat(path.chars(), &st) != 0) return "cannot find the script file " + path.excerpt();
  const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                     : S_ISFIFO(st.st_mode) ? "a pipe"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "no file";
  return "the script file " + path.excerpt() + " is not a regular file (it is " + kind + ")";
}

// the type name that starts the first record of a dump text ("" when none)
taString first_record_type(const std::string& text) {
  // scanned in place: a project's text may be most of the memory there is
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && std::isspace((unsigned char)text[i])) ++i;
    if (i + 1 < n && text[i] == '/' && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    size_t e = i;
    while (e < n && (std::isalnum((unsigned char)text[e]) || text[e] == '_')) ++e;
    return taString(std::string_view(text).substr(i, e - i));
  }
  return taString();
}
// the variables of every program of prj (none without a project): names a setting may mean
void AddProgVarNames(taProject* prj, std::vector<taString>& names) {
  if (!prj) return;
  FOREACH_LEAF(Program, p, prj->programs) {
    for (int i = 0; i < p->args.size; ++i) names.push_back(p->args.FastEl(i)->name);
    for (int i = 0; i < p->vars.size; ++i) names.push_back(p->vars.FastEl(i)->name);
  }
}
}  // namespace

taRootBase::ObjChooserFun taRootBase::obj_chooser = nullptr;
taRootBase::GuiHooks taRootBase::gui_hooks;

void taRootBase::Initialize() {
  version = taMisc::version;
  projects.SetBaseType(taProject::StatTypeDef());
  colorspecs.MakeStandardColorScales();
}

void taRootBase::About() {
  taString info = taMisc::app_name + " version " + version;
  if (taMisc::interactive) taMisc::Choice(info, "Ok");
  else taMisc::Info(info);
}

bool taRootBase::startup_nogui() { return opts().nogui; }
bool taRootBase::startup_help() { return opts().help; }
bool taRootBase::startup_version() { return opts().version; }
taString taRootBase::startup_proj_file() { return opts().proj_file; }
taString taRootBase::startup_script_file() { return opts().script_file; }
const std::vector<std::pair<taString, taString>>& taRootBase::startup_settings() { return opts().settings; }
int taRootBase::StartupArgCount() { return (int)opts().args.size(); }
taString taRootBase::StartupArg(int i) {
  return (i >= 0 && i < (int)opts().args.size()) ? opts().args[i] : taString();
}

taString taRootBase::UsageText() {
  taString n = taMisc::app_name;
  return "usage: " + n + " [options] [project.proj] [script.zsc] [name=value ...]\n"
         "  -nogui, --nogui, -batch, --batch   run without a graphical interface\n"
         "  -nowin, --nowin                    run with the graphical interface but without any\n"
         "                                     window: views are built and render offscreen (the\n"
         "                                     world's camera images), reports go to the terminal;\n"
         "                                     a display is needed (xvfb-run -a on a server)\n"
         "  -p, -proj, --proj FILE             open a project file (.proj, .proj.gz)\n"
         "  -s, -script, --script FILE         run a script file\n"
         "  name=value                         set the variable `name` of the project's programs\n"
         "                                     and the top-level variable `name` of the script\n"
         "                                     (a name that neither has stops the run)\n"
         "  -h, -help, --help                  print this text\n"
         "  -v, -version, --version            print the version\n"
         "A file given without an option opens as a project when it ends in .proj or .proj.gz\n"
         "and runs as a script otherwise. In a run without a window the project's programs\n"
         "flagged to run at start-up run after the settings are applied (the window runs none\n"
         "of them); then the script runs. The start-up script\n"
         "~/.calvetrarc runs before both.\n"
         "Without -nogui the main window opens when the run's work is done (a display is\n"
         "needed); with -nogui the run ends there.\n"
         "Exit codes: 0 the run went well; 1 the start-up failed (a bad command line, a project\n"
         "or script file that is not there, nothing to run); 2 the run failed (a project that\n"
         "does not load, a script error, any error reported while the run went on).";
}

taString taRootBase::VersionText() {
  return taMisc::app_name + " " + taMisc::version + " (" + taMisc::version_bin.toString() + ")";
}

void taRootBase::Startup_InitViewColors() {
  if (taMisc::view_colors) return;
  taMisc::view_colors = new ViewColor_List;
  taBase::Ref(taMisc::view_colors);
  taMisc::view_colors->name = "view_colors";
  ViewColor_List* vc = taMisc::view_colors;
  vc->FindMakeViewColor("taProject", "Project", true, "DarkGoldenrod");
  vc->FindMakeViewColor("DataTable", "Data Table", true, "DarkGreen");
  vc->FindMakeViewColor("Program", "Control Program", true, "coral");
  vc->FindMakeViewColor("ProgEl", "Program Element", true, "DarkSlateBlue");
}

bool taRootBase::Startup_Main(int& argc, const char** argv, TypeDef* root_typ) {
  if (tabMisc::root) {
    taMisc::Error("Startup:", "the application has already started");
    return false;
  }
  StartupOpts& o = opts();
  o = StartupOpts();
  for (int i = 0; i < argc; ++i) o.args.push_back(argv && argv[i] ? taString(argv[i]) : taString());
  if (!parse_args(argc, argv)) return false;
  if (!root_typ || !root_typ->InheritsFrom(taRootBase::StatTypeDef())) {
    taMisc::Error("Startup:", "the root type", root_typ ? root_typ->name : taString("(none)"),
                  "is not a taRootBase");
    return false;
  }
  // a batch run never prompts
  taMisc::gui_active = false;
  taMisc::gui_no_win = false;
  taMisc::interactive = false;
  taiMiscCore::ResetQuit();

  if (o.help) std::cout << UsageText() << std::endl;
  if (o.version) std::cout << VersionText() << std::endl;

  if (!o.nogui && !o.help && !o.version && gui_hooks.start) {
    taString why;
    taMisc::gui_no_win = o.nowin;   // (the start installs no dialogs then)
    if (!gui_hooks.start(why)) {
      taMisc::gui_no_win = false;
      std::cerr << taMisc::app_name << ": " << why
                << " -- run with -nogui for a batch run without windows" << std::endl;
      return false;
    }
    taMisc::gui_active = true;
    taMisc::interactive = !o.nowin;
  }

  // a write past the file-size limit (ulimit -f, as batch queues set it) fails with EFBIG and
  // is reported as a failed save, instead of the signal ending the run
  std::signal(SIGXFSZ, SIG_IGN);
  // an allocation that fails where nothing refused its size first ends the run as a failed
  // one, "not enough memory", where the runtime aborted
  taOutOfMemory::InstallHandler();
  // the temporary files that saves killed part way left beside the files of this run
  taFiler::RemoveStaleTemps(taPreferences::PrefsFile());
  if (!o.proj_file.empty()) taFiler::RemoveStaleTemps(o.proj_file);

  // a bad preferences file is reported by Load and leaves the defaults: no reason to stop
  taPreferences::Load();

  taBase* r = root_typ->MakeToken();
  if (!r) {
    taMisc::Error("Startup:", "cannot make a root of type", root_typ->name);
    return false;
  }
  taBase::Ref(r);
  r->SetName("root");
  tabMisc::root = r;

  Startup_InitViewColors();
  InitProcRegistrar::CallAll();
  return true;
}

bool taRootBase::Startup_CheckWork() {
  StartupOpts& o = opts();
  if (o.help || o.version) return true;
  // with a GUI, nothing to run opens the main window on an empty root
  if (o.proj_file.empty() && o.script_file.empty() && !taMisc::gui_active) {
    std::cerr << UsageText() << std::endl;
    taMisc::Error("Startup:", "nothing to run: name a project file or a script file (-s file.zsc)");
    return false;
  }
  std::error_code ec;
  if (!o.proj_file.empty() && !std::filesystem::is_regular_file(o.proj_file.str(), ec)) {
    taMisc::Error("Startup:", "cannot find the project file", o.proj_file);
    return false;
  }
  if (!o.script_file.empty() && !std::filesystem::is_regular_file(o.script_file.str(), ec)) {
    taMisc::Error("Startup:", ScriptFileProblem(o.script_file));
    return false;
  }
  return true;
}

bool taRootBase::Startup_Run() {
  StartupOpts& o = opts();
  auto* root = dynamic_cast<taRootBase*>(tabMisc::root);
  if (!root) {
    taMisc::Error("Startup_Run:", "Startup_Main has not made the root");
    return false;
  }
  if (o.help || o.version) return true;   // asked for information only
  bool ok = true;
  // the script is compiled before the project loads: the project's start-up programs run as
  // it loads, and whether every setting has a taker must be known before they do
  zscProgSpace* ps = zscMisc::GetTopShell()->Prog();
  ZscScript& scr = ps->script;
  std::error_code ec;
  const bool have_script = !o.script_file.empty();
  const bool script_there = have_script && std::filesystem::is_regular_file(o.script_file.str(), ec);
  bool compiled = false;
  if (script_there) {
    scr.top_settings = o.settings;
    compiled = ps->CompileFile(o.script_file);
    for (size_t i = 0; i < o.settings.size() && i < scr.top_settings_used.size(); ++i)
      if (scr.top_settings_used[i]) o.settings_used[i] = true;
    scr.top_settings.clear();
  }
  o.script_failed = have_script && !compiled;
  o.script_reads_args = compiled && scr.CallsStatic("StartupArg");
  bool proj_loaded = true;
  bool proj_faulty = false;
  if (!o.proj_file.empty()) {
    taProject* prj = root->LoadProject(o.proj_file);
    if (!prj) {
      ok = false;
      proj_loaded = false;
    } else if (prj->load_faults() > 0 && !taMisc::interactive) {
      // its values are not the file's author's: a batch run would look like the one asked
      // for (in the window the user has the errors and the project to mend)
      taMisc::Error("Startup: nothing was run because the project file", o.proj_file, "has",
                    taString(prj->load_faults()), prj->load_faults() == 1 ? "bad value" : "bad values",
                    "(see above) -- correct the file and run again");
      ok = false;
      proj_faulty = true;
    } else if (taMisc::interactive) {
      // a project file holds its author's programs: in the window they run when the user runs
      // them, not because the file was named (its settings are values and still apply)
      if (!ApplyStartupSettings(prj)) ok = false;
    } else if (!prj->startup_progs_run()) {
      if (!prj->RunStartupProgs()) ok = false;
    } else if (!prj->startup_progs_ok()) {
      ok = false;   // run while loading; their failure still sets the exit code
    }
  }
  if (proj_faulty) {
    // said above: nothing runs
  } else if (have_script && !proj_loaded) {
    // the script was written for that project: run without it, it would only add errors
    taMisc::Error("Startup: the script", o.script_file.excerpt(), "was not run because the project", o.proj_file,
                  "did not load (see above)");
  } else if (have_script && !script_there) {
    taMisc::Error("Startup:", ScriptFileProblem(o.script_file));
    ok = false;
  } else if (compiled) {
    // a setting nothing takes is most often a misspelt name: the run would go on the
    // defaults and look like the one asked for, so it is refused before it starts (with a
    // project, ApplyStartupSettings has named it)
    bool unused = false;
    // (a script that reads the command line itself takes what it likes)
    for (size_t i = 0; i < o.settings.size() && !o.script_reads_args; ++i) {
      if (o.settings_used[i]) continue;
      unused = true;
      if (!o.proj_file.empty()) continue;
      const taString& nm = o.settings[i].first;
      taMisc::Error("Startup: the script", o.script_file.excerpt(), "declares no top-level variable named",
                    nm.excerpt() + ZscBuiltins::DidYouMean(scr.top_names, nm), "-- the setting",
                    (nm + "=" + o.settings[i].second).excerpt(), "was not used");
    }
    if (unused) {
      taMisc::Error("Startup: the script", o.script_file.excerpt(), "was not run -- give each setting the name of a variable",
                    o.proj_file.empty() ? "it declares at its top level" : "it declares at its top level or of a program");
      ok = false;
    } else if (ps->Run() != ZscScript::RUN_OK) {
      ok = false;
    }
  } else if (have_script) {
    ok = false;   // it did not compile (reported)
  }
  ps->ClearAll();
  // the work's errors were shown as dialogs; the window still opens so the user can look
  if (taMisc::gui_active && !taMisc::gui_no_win && gui_hooks.run && !gui_hooks.run()) ok = false;
  return ok;
}

void taRootBase::Cleanup_Main() {
  taBase* r = tabMisc::root;
  tabMisc::root = nullptr;
  if (r) taBase::unRefDone(r);
  opts() = StartupOpts();
  taiMiscCore::ResetQuit();
}

bool taRootBase::ApplyStartupSettings(taProject* prj) {
  if (!prj) return false;
  bool ok = true;
  StartupOpts& o = opts();
  for (size_t i = 0; i < o.settings.size(); ++i) {
    const taString& nm = o.settings[i].first;
    const taString& val = o.settings[i].second;
    bool found = false;
    FOREACH_LEAF(Program, p, prj->programs) {
      if (!p->HasVar(nm)) continue;
      found = true;
      if (!p->SetVar(nm, Variant(val))) ok = false;
    }
    if (found) o.settings_used[i] = true;
    // the script was compiled first and has taken its own; one that did not compile has
    // taken what it reached, so what is left may be meant for the rest of it
    if (!found && !o.settings_used[i] && !o.script_failed && !o.script_reads_args) {
      std::vector<taString> names;
      AddProgVarNames(prj, names);
      taString who = "no program of project " + prj->GetDisplayName();
      if (!o.script_file.empty()) {
        ZscScript& scr = zscMisc::GetTopShell()->Prog()->script;
        names.insert(names.end(), scr.top_names.begin(), scr.top_names.end());
        who += " and no top-level variable of the script " + o.script_file.excerpt() + " is named";
      } else {
        who += " has a variable named";
      }
      taMisc::Error("Startup:", who, nm.excerpt() + ZscBuiltins::DidYouMean(names, nm), "-- the setting",
                    (nm + "=" + val).excerpt(), "was not used");
      ok = false;
    }
  }
  return ok;
}

taProject* taRootBase::LoadProject(const taString& fname) {
  // the text is read once and handed on, never copied: a project's text may take most of the
  // memory there is, and a failed allocation is a refusal like any other
  std::string text;
  taString err;
  if (!taFiler::ReadFile(fname, text, &err)) {
    if (err.startsWith("not enough memory")) taMisc::Error(err, "-- nothing was loaded");
    else taMisc::Error("cannot open the project file", fname + ":", err);
    return nullptr;
  }
  TypeDef* td = DumpFile::FindType(first_record_type(text));
  if (!td) td = projects.el_typ;   // an old file's type may be renamed by its converter
  if (!td->InheritsFrom(projects.el_base)) {
    taMisc::Error(fname, "holds a", td->name, "and not a project of type",
                  projects.el_base->name);
    return nullptr;
  }
  taProject* prj = projects.New(1, td);
  if (!prj) {
    taMisc::Error("cannot make a project of type", td->name);
    return nullptr;
  }
  prj->file_name = fname;
  // the file's bad values are reported once the project is there (in the window, after the
  // load); the start-up programs that run as it loads see them and do not run
  DumpLoadFaults::Scope faults;
  if (!DumpFile::LoadText(taString(std::move(text)), prj, fname)) {
    projects.RemoveEl(prj);
    return nullptr;
  }
  prj->file_name = fname;
  prj->set_load_faults(faults.count());
  faults.Report();
  return prj;
}

TA_TYPE_REG(taRootBase, taNBase, "the root of the object tree", "CAT_Project") {
  reg.Member(&taRootBase::version, "version", "READ_ONLY NO_SAVE", "the application's version");
  reg.Member(&taRootBase::projects, "projects", "", "the open projects");
  reg.Member(&taRootBase::colorspecs, "colorspecs", "NO_SAVE", "the colour-scale palettes");
  reg.Method(&taRootBase::About, "About", "MENU MENU_ON_Object", "information about the application");
  reg.StaticMethod(&taRootBase::StartupArgCount, "StartupArgCount", "",
                   "number of command-line arguments (with the program)");
  reg.StaticMethod(&taRootBase::StartupArg, "StartupArg", "", "a command-line argument (0 = the program)", {"i"});
  reg.StaticMethod(&taRootBase::VersionText, "VersionText", "", "the application's name and version");
}
