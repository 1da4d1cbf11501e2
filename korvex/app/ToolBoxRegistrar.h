#pragma once
// ToolBoxRegistrar: a module's toolbox fill function. A module makes one static registrar at
// library load; FillToolBox calls every registered function, in registration order, when the
// program editor's toolbox is built.

#include "taString.h"

#include <vector>

class iToolBoxDockViewer;

class ToolBoxRegistrar {
 public:
  using FillFun = void (*)(iToolBoxDockViewer*);
  explicit ToolBoxRegistrar(FillFun fun);
  static const std::vector<FillFun>& Funs();
  static void FillToolBox(iToolBoxDockViewer* tb);
  // every registered section, then "Other" with the program element types that no section
  // offers (those that can be made, less the obsolete), so that every kind of element can be added
  static void FillToolBoxAll(iToolBoxDockViewer* tb);
  // the sections a fresh toolbox gets from every registered function (SectionsText form)
  static taString ListSections();

 private:
  static std::vector<FillFun>& funs_();
};
