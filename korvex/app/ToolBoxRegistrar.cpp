#include "ToolBoxRegistrar.h"
#include "iToolBoxDockViewer.h"

std::vector<ToolBoxRegistrar::FillFun>& ToolBoxRegistrar::funs_() {
  static std::vector<FillFun> f;
  return f;
}

ToolBoxRegistrar::ToolBoxRegistrar(FillFun fun) {
  if (fun) funs_().push_back(fun);
}

const std::vector<ToolBoxRegistrar::FillFun>& ToolBoxRegistrar::Funs() { return funs_(); }

void ToolBoxRegistrar::FillToolBox(iToolBoxDockViewer* tb) {
  if (!tb) return;
  for (FillFun f : funs_()) f(tb);
}

taString ToolBoxRegistrar::ListSections() {
  iToolBoxDockViewer tb;
  FillToolBox(&tb);
  return tb.SectionsText();
}
