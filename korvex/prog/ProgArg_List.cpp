/*
 * Keeps a call's argument list in step with a method's signature and writes it out as text.
 * UpdateFromMethod has to run before the other methods are given the same md, since they match
 * arguments to defaults by index. An empty expression stands for the default, and MissingArgs
 * finds the places where a needed one does not exist.
 */
#include "ProgArg_List.h"
#include "TypeDef.h"

bool ProgArg_List::UpdateFromMethod(const MethodDef* md) {
  const int n = md ? md->ArgCount() : 0;
  bool changed = size != n;
  for (int i = 0; i < n && !changed; ++i)
    changed = FastEl(i)->name != md->arg_names[i] || FastEl(i)->arg_type != md->arg_types[i]->name;
  if (!changed) return false;
  // Names and expressions are copied out before Reset empties the list; when two old arguments
  // share a name, the first one's expression is used.
  std::vector<std::pair<taString, taString>> old;
  for (ProgArg* a : *this) old.emplace_back(a->name, a->expr);
  Reset();
  for (int i = 0; i < n; ++i) {
    ProgArg* a = New(1, nullptr, md->arg_names[i]);
    if (!a) continue;
    a->arg_type = md->arg_types[i]->name;
    for (auto& [nm, e] : old)
      if (nm == a->name) { a->expr = e; break; }
  }
  return true;
}

taString ProgArg_List::CallArgsText(const MethodDef* md) const {
  int last = size - 1;
  while (last >= 0 && FastEl(last)->expr.trim().empty()) --last;
  taString txt;
  for (int i = 0; i <= last; ++i) {
    taString e = FastEl(i)->expr.trim();
    // With the expressions 1, empty, 3, empty and 0 as the second default, last is 2 and the text
    // becomes 1, 0, 3.
    if (e.empty() && md && i < (int)md->arg_defs.size()) e = md->arg_defs[i];
    if (i > 0) txt += ", ";
    txt += e;
  }
  return txt;
}

taString ProgArg_List::ExprsText() const {
  taString txt;
  for (int i = 0; i < size; ++i) txt += (i ? ", " : "") + FastEl(i)->expr;
  return txt;
}

std::vector<int> ProgArg_List::MissingArgs(const MethodDef* md) const {
  std::vector<int> out;
  if (!md) return out;
  for (int i = 0; i < size && i < md->ArgCount(); ++i) {
    const bool empty = FastEl(i)->expr.trim().empty();
    const bool has_def = i < (int)md->arg_defs.size() && !md->arg_defs[i].empty();
    // an empty argument before a given one needs a default to stand in for it
    bool later_given = false;
    for (int j = i + 1; j < size; ++j) later_given |= !FastEl(j)->expr.trim().empty();
    if (empty && !has_def && (later_given || i < md->MinArgs())) out.push_back(i);
  }
  return out;
}
