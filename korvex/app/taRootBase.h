#pragma once
// taRootBase: the root of the object tree (tabMisc::root) and the start-up of a korvex
// application. It owns the projects (their base type settable by the application's root
// type) and carries the application's version text.
//
// Start-up, in two calls:
//   Startup_Main(argc, argv, root type): reads the command line (below), loads the user's
//     preferences, makes the root of the given type, makes the view-colour table and calls
//     every registered init procedure (InitProcRegistrar). False, after a report, on a bad
//     command line or a root type that is not a taRootBase.
//   Startup_CheckWork(): what a program calls between the two: false, after a report, when
//     the command line names a project or script file that is not there, or asks for
//     nothing at all (the usage is printed then) -- a start-up failure, not a failed run.
//   Startup_Run(): the batch work: opens the project file (its programs flagged STARTUP_RUN
//     run after the name=value settings are applied to their variables), then runs the
//     script file in the top-level script shell, its top-level variables named by the
//     settings taking the settings' values. True when every step went well.
// With a GUI library installed (gui_hooks) and without -nogui, Startup_Main opens the display
// (no display: one line saying so, suggesting -nogui, and false) and Startup_Run ends in the
// GUI event loop with the main window; without the hooks every run is a batch run.
//
// Command line (the vector is left as it is; argc counts what remains for the application,
// which is everything: korvex keeps its own copy, see StartupArg):
//   -nogui, --nogui, -batch, --batch   run without a GUI
//   -nowin, --nowin   the GUI without windows: views are built and render offscreen, no
//     window opens, no dialog asks; the run ends when its work is done
//   -p FILE, -proj FILE, --proj FILE, --proj=FILE   project file to open
//   -s FILE, -script FILE, --script FILE, --script=FILE   script file to run
//   FILE   a project when it ends in .proj or .proj.gz, else a script
//   name=value   sets the variable `name` of the project's programs and the top-level
//     variable `name` of the script
//   -h, -help, --help   prints the usage;  -v, -version, --version   prints the version

#include "taNBase.h"
#include "taProject_Group.h"
#include "ColorScaleSpec_Group.h"

#include <vector>
#include <utility>

class taRootBase : public taNBase {
 public:
  taString version;            // the application's version text
  taProject_Group projects;    // the open projects
  ColorScaleSpec_Group colorspecs;   // the colour-scale palettes (the standard ones at start)

  // shows the application's information: a dialog when interactive, else printed
  virtual void About();

  static bool Startup_Main(int& argc, const char** argv, TypeDef* root_typ);
  static bool Startup_CheckWork();
  static bool Startup_Run();
  // makes taMisc::view_colors when it is null, with korvex's own entries
  static void Startup_InitViewColors();
  // ends the application's life in this process: the root and the command line go, so a
  // later Startup_Main starts afresh
  static void Cleanup_Main();

  // what the command line asked for
  static bool startup_nogui();
  static bool startup_help();
  static bool startup_version();
  static taString startup_proj_file();
  static taString startup_script_file();
  static const std::vector<std::pair<taString, taString>>& startup_settings();
  // the command line as Startup_Main received it (0 = the program)
  static int StartupArgCount();
  static taString StartupArg(int i);
  static taString UsageText();
  static taString VersionText();

  // sets the command line's name=value settings on the variables of prj's programs; a name
  // that none of them has (nor the script's top level, when a script is given) is warned
  // about; false when a value does not fit its variable
  static bool ApplyStartupSettings(taProject* prj);
  // the object chooser dialog: the GUI installs it; it returns the chosen object or null
  // when the user cancels
  using ObjChooserFun = taBase* (*)(taBase* start, const taString& caption);
  static ObjChooserFun obj_chooser;
  // what the GUI library installs; empty hooks make every run a batch run
  struct GuiHooks {
    // opens the display and makes the application object; false with the reason when
    // there is no display to open
    bool (*start)(taString& why) = nullptr;
    // shows the main window and runs the event loop until the user quits; false when the
    // window could not be made
    bool (*run)() = nullptr;
  };
  static GuiHooks gui_hooks;

  // loads a project file into a new project of the file's type under the root
  taProject* LoadProject(const taString& fname);

  TA_BASEFUNS(taRootBase, taNBase);
 public:
  void Copy_(const taRootBase& cp) { projects.Copy(cp.projects); colorspecs.Copy(cp.colorspecs); }
 private:
  void Initialize();
  void Destroy() {}
};
