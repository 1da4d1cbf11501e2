/*
 * Builds the snapshot a script gets of a pointer list: each entry is wrapped in a Variant, and the
 * view itself is returned in one.
 */
#include "taPtrListView.h"

#include "TypeRegistry.h"

Variant taPtrListView::Make(const std::vector<taBase*>& els) {
  auto* v = new taPtrListView;
  v->SetBaseFlag(HEAP_MADE);
  v->els_.reserve(els.size());
  for (taBase* b : els) v->els_.emplace_back(b);
  // Set once, as els_ is filled only here.
  v->size = (int)v->els_.size();
  return Variant(static_cast<taBase*>(v));
}

TA_TYPE_REG(taPtrListView, taOBase,
            "read-only view of a list of object pointers, as a script reads it: size and elements by [index]",
            "NO_INSTANCE") {
  reg.Member(&taPtrListView::size, "size", "READ_ONLY NO_SAVE", "number of elements in the list");
}
