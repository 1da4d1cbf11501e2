// calvetra: gives the toolkit the application's identity, then hands the run to the library.

#include "CalvetraGui.h"
#include "CalvetraMisc.h"
#include "taMisc.h"

int main(int argc, char** argv) {
  taMisc::app_name = "calvetra7";
  taMisc::app_prefs_key = "calvetra7";
  taMisc::use_plugins = true;
  taMisc::version = "8.2.0";
  taMisc::version_bin.setFromString("8.2.0");
  CalvetraGui::Install();   // hooks only: no display is opened before start-up asks for one
  return CalvetraMisc::Main(argc, const_cast<const char**>(argv));
}
