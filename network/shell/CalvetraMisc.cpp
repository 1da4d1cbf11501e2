#include "CalvetraMisc.h"
#include "CalvetraRoot.h"
#include "InitProcRegistrar.h"
#include "NamedURL.h"
#include "ViewColor_List.h"
#include "taInterrupt.h"
#include "taMisc.h"
#include "zscMisc.h"

#include <cstdlib>
#include <filesystem>

namespace {
InitProcRegistrar network_module_init(&NetworkModuleInit);

struct ViewColorRow {
  const char* key;
  const char* desc;
  const char* fg;
};
const ViewColorRow kNetworkViewColors[] = {
    {"Network", "Calvetra Neural network", "VioletRed1"},
    {"ConSpec", "Calvetra Connection Spec", "LimeGreen"},
    {"Connection", "Calvetra Connection", "SpringGreen"},
    {"UnitSpec", "Calvetra Unit Spec", "violet"},
    {"Unit", "Calvetra Unit", "violet"},
    {"ProjectionSpec", "Calvetra Projection Spec", "orange"},
    {"Projection", "Calvetra Projection", "orange"},
    {"LayerSpec", "Calvetra Layer Spec", "MediumPurple1"},
    {"Layer", "Calvetra Layer", "MediumPurple1"},
};
}  // namespace

void NetworkViewColorsInit() {
  if (!taMisc::view_colors) taRootBase::Startup_InitViewColors();
  for (const ViewColorRow& r : kNetworkViewColors)
    taMisc::view_colors->FindMakeViewColor(r.key, r.desc, true, r.fg, false, "");
}

void NetworkModuleInit() {
  NetworkViewColorsInit();
  taMisc::default_app_install_folder_name = "Calvetra";
}

taString CalvetraMisc::StartupScriptPath() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return taString();
  return taString(home) + "/.calvetrarc";
}

int CalvetraMisc::Main(int& argc, const char** argv) {
  taMisc::web_home = "https://calvetra.org/";
  taMisc::web_help_wiki = "calvetra";
  taMisc::web_help_general = "https://calvetra.org/wiki/User_Guide";
  taMisc::wiki1_url.Set("calvetra", "https://calvetra.org/wiki/");
  taMisc::wiki2_url.Set("textbook", "https://calvetra.org/textbook/");

  // a batch run stops its programs between statements on SIGINT or SIGTERM
  taInterrupt::InstallSignalHandlers();
  if (!taRootBase::Startup_Main(argc, argv, CalvetraRoot::StatTypeDef())) return 1;
  if (!taRootBase::Startup_CheckWork()) return 1;
  // the window icon is set by the GUI library when it starts (CalvetraGui)

  // any error reported from here on -- by the start-up script, a script, a start-up program or
  // an operation they called (a save or load that failed) -- fails the run, even where the
  // caller went on; a missing start-up script is normal, a failing one does not stop the run
  const int errors_before = taMisc::ErrorCount();
  bool rc_ok = true;
  taString rc = StartupScriptPath();
  std::error_code ec;
  if (!rc.empty() && std::filesystem::is_regular_file(rc.str(), ec))
    rc_ok = zscMisc::GetTopShell()->CompileRunClear(rc);

  if (taInterrupt::Signal()) return taInterrupt::ExitCode();   // during the start-up script
  const bool ok = taRootBase::Startup_Run();
  // an interrupted run ends as the shell expects of a signal (130 for SIGINT, 143 for SIGTERM)
  if (int code = taInterrupt::ExitCode()) return code;
  return ok && rc_ok && taMisc::ErrorCount() == errors_before ? 0 : 2;
}

TA_TYPE_REG(CalvetraMisc, taBase, "miscellaneous things for Calvetra", "") {}
