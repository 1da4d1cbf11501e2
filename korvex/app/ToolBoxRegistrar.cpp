/*
 * Collects fill functions as registrars are constructed and runs them to populate a toolbox.
 * FillToolBoxAll then adds the usable ProgEl types that no section offers yet, and ListSections
 * fills a temporary viewer just to read back its text.
 */
#include "ToolBoxRegistrar.h"
#include "iToolBoxDockViewer.h"
#include "ProgEl.h"
#include "TypeDef.h"

#include <algorithm>
#include <set>

// Function-local so that the vector exists even when a registrar in another source file is
// constructed first.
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

void ToolBoxRegistrar::FillToolBoxAll(iToolBoxDockViewer* tb) {
  if (!tb) return;
  FillToolBox(tb);
  std::set<TypeDef*> offered;
  for (int s = 0; s < tb->n_sections(); ++s)
    for (const auto& it : tb->GetSection(s)->items) offered.insert(it.type);
  std::vector<TypeDef*> rest;
  std::vector<TypeDef*> todo{ProgEl::StatTypeDef()};
  while (!todo.empty()) {
    TypeDef* td = todo.back();
    todo.pop_back();
    // Children are queued before the filter below, so usable subclasses of a skipped type are
    // still reached.
    for (TypeDef* c : td->children) todo.push_back(c);
    // (a type's own options: a base's VIRT_BASE does not make its subclasses abstract)
    const OptionList& o = td->options;
    if (td->IsAbstract() || o.Has("VIRT_BASE") || o.Has("NO_INSTANCE") || o.Has("OBSOLETE") || offered.count(td)) continue;
    rest.push_back(td);
  }
  if (rest.empty()) return;
  // Sorting by name keeps the order independent of how the type tree was walked.
  std::sort(rest.begin(), rest.end(), [](TypeDef* a, TypeDef* b) { return a->name < b->name; });
  const int sec = tb->AssertSection("Other");
  for (TypeDef* td : rest) tb->AddDragSource(sec, td);
}

taString ToolBoxRegistrar::ListSections() {
  iToolBoxDockViewer tb;
  FillToolBox(&tb);
  return tb.SectionsText();
}
