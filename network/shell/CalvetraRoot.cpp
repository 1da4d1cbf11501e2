/*
 * Gives the root's project list its base type, shows the about text and opens the object browser,
 * whose registered form takes a taString and hands on its characters.
 */
#include "CalvetraRoot.h"
#include "TypeDef.h"
#include "taMisc.h"

void CalvetraRoot::Initialize() {
  // looked up by name: the project base may sit in a part of the library built later
  if (TypeDef* pb = TypeDef::FindGlobalTypeName("ProjectBase")) projects.SetBaseType(pb);
}

void CalvetraRoot::About() {
  taString info;
  info.str().reserve(2048);
  info += "Calvetra Info\n";
  info += "This is the Calvetra software package, version: ";
  info += version;
  info += " (";
  info += taMisc::svn_rev;
  info += ")\n";
  info += "Home page: " + taMisc::web_home + "\n";
  info += "Calvetra is free software for modelling neural networks and cognition; see the home\n"
          "page for the user guide, the licence and how to report problems.\n";
  // A dialog waits for an answer, so a non-interactive run gets the same text as an information
  // message instead.
  if (taMisc::interactive) taMisc::Choice(info, "Ok");
  else taMisc::Info(info);
}

taBase* CalvetraRoot::Browse(const char* init_path) {
  // obj_chooser is a hook that may be unset; without it or without a window there is nothing to
  // call, so the result is null.
  if (!taMisc::gui_active || taMisc::gui_no_win || !obj_chooser) return nullptr;
  taBase* start = this;
  if (init_path && *init_path) {
    MemberDef* md = nullptr;
    // A path that leads to no object leaves start at this root.
    if (taBase* found = FindFromPath(init_path, md)) start = found;
  }
  return obj_chooser(start, "Browse for Object");
}

taBase* CalvetraRoot::Browse_str(const taString& init_path) { return Browse(init_path.chars()); }

TA_TYPE_REG(CalvetraRoot, taRootBase, "structural root of object hierarchy", "CAT_Project") {
  reg.Method(&CalvetraRoot::About, "About", "MENU MENU_ON_Object", "information about the application");
  reg.Method(&CalvetraRoot::Browse_str, "Browse", "MENU ARGC_0 USE_RVAL NO_REVERT_AFTER",
             "use object browser to find an object, starting with initial path if given",
             {"init_path"}, {"\"\""});
}
