#pragma once
// taPtrListView: what a script reads of a member that is a non-owning pointer list (a
// network's flat unit table, a layer's sort lists): a copy of the list's entries taken as the
// member is read, with `size` and [i]. Each entry is held as a Variant, which keeps the
// object alive while the script holds the view. The view is read-only: a change to it would
// change nothing in the list, so the script engine refuses writes to it.

#include "taOBase.h"
#include "Variant.h"

#include <vector>

class taPtrListView : public taOBase {
 public:
  int size = 0;   // number of entries (that of the list when it was read)

  // entry i, null when out of range
  taBase* SafeEl(int i) const { return i >= 0 && i < (int)els_.size() ? els_[i].toBase() : nullptr; }
  int Count() const { return (int)els_.size(); }
  // a view of the given entries, as a Variant that owns it
  static Variant Make(const std::vector<taBase*>& els);

  TA_BASEFUNS_NOCOPY(taPtrListView, taOBase);
 private:
  std::vector<Variant> els_;
  void Initialize() {}
  void Destroy() { els_.clear(); }
};
