/*
 * Keeps objects in an ordered array and looks after their ownership, references, indexes and
 * change signals. The public ways in check type, duplicates or memory as needed and then go
 * through Insert_impl; most removals end in Remove_impl, while transfers take elements out of the
 * source's array directly. An owned element has this list as its owner and gets its index kept
 * current, while a linked one is only referenced. size mirrors el_.size() and must be set again
 * whenever the array grows or shrinks. Bulk changes are bracketed by StructUpdate(true) and
 * StructUpdate(false).
 */
#include "taList_impl.h"
#include "taMisc.h"
#include "MTRnd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <malloc.h>

TA_TYPE_REG(taList_impl, taNBase, "an owning list of objects", "NO_INSTANCE") {
  reg.Member(&taList_impl::el_base, "el_base", "HIDDEN NO_SAVE", "type that elements must inherit from");
  reg.Member(&taList_impl::el_def, "el_def", "HIDDEN", "index of the default element");
  reg.Member(&taList_impl::size, "size", "READ_ONLY NO_SAVE", "number of elements in the list");
  reg.Method(&taList_impl::RemoveIdx, "RemoveIdx", "", "remove the element at idx", {"idx"});
  reg.Method(&taList_impl::RemoveName, "RemoveName", "", "remove the element of that name", {"nm"});
  reg.Method(&taList_impl::RemoveAll, "RemoveAll", "", "remove all elements");
  reg.Method(&taList_impl::Reset, "Reset", "", "remove all elements");
  reg.Method(&taList_impl::NewEl_str, "NewEl", "", "make n new elements of the type named (the list's default type when \"\"); returns the last one made",
             {"n", "type_name"}, {"1", "\"\""});
  reg.Method(&taList_impl::SetSize, "SetSize", "", "make or remove elements to reach sz", {"sz"});
  reg.Method(&taList_impl::FindNameIdx, "FindNameIdx", "", "index of the element of that name, or -1", {"nm"});
  reg.Method(&taList_impl::FindName_, "FindName", "", "the element of that name, or null", {"nm"});
  reg.Method(&taList_impl::SafeEl_, "SafeEl", "", "the element at idx (negative from the end), or null", {"idx"});
  reg.Method(&taList_impl::MoveIdx, "MoveIdx", "", "move an element", {"from", "to"});
  reg.Method(&taList_impl::Permute, "Permute", "", "put the elements in a random order", {"thr_no"}, {"-1"});
}

void taList_impl::Initialize() {
  el_base = el_typ = taBase::StatTypeDef();
}

void taList_impl::Destroy() { RemoveAll(); }

// The elements are let go before the base class cuts the list's own links.
void taList_impl::CutLinks() {
  RemoveAll();
  taNBase::CutLinks();
}

taBase* taList_impl::SafeEl_(int i) const {
  // Counts from the end once: in a list of 3, -1 becomes 2, while -4 becomes -1 and gives null.
  if (i < 0) i += size;
  return (i >= 0 && i < size) ? el_[i] : nullptr;
}

void taList_impl::Insert_impl(taBase* obj, int idx, bool own) {
  // An index out of range means append, which is what Add_ and Link_ ask for with -1.
  if (idx < 0 || idx > size) idx = size;
  el_.insert(el_.begin() + idx, obj);
  size = (int)el_.size();
  // The owner has to be set before the indexes are updated, because UpdateIndexes_ skips elements
  // this list does not own.
  if (own) taBase::Own(obj, this);
  else taBase::Ref(obj);
  UpdateIndexes_(idx);
  SigEmit(SLS_LIST_ITEM_INSERT, obj);
}

// Only elements from the changed position on need a new number. Linked ones are left alone, as
// their index belongs to the list that owns them.
void taList_impl::UpdateIndexes_(int from) {
  for (int i = std::max(from, 0); i < size; ++i)
    if (el_[i]->GetOwner() == this) el_[i]->SetIndex(i);
}

bool taList_impl::Add_(taBase* obj) { return Insert_(obj, -1); }

bool taList_impl::ElTypeFits(const TypeDef* td) const {
  const TypeDef* req = ReqElType();
  return !req || (td && td->InheritsFrom(req));
}

bool taList_impl::Insert_(taBase* obj, int idx) {
  if (!obj) return false;
  if (TestError(!ElTypeFits(obj->GetTypeDef()), "Add", "object of type",
                obj->GetTypeDef()->name, "does not fit a list of", ReqElType()->name))
    return false;
  // every list that holds an object holds a reference on it, so an unreferenced (new)
  // object needs no search: adding n new objects stays linear
  if (obj->GetRefn() > 0 && FindEl_(obj) >= 0) return false;
  Insert_impl(obj, idx, true);
  return true;
}

// Does not look for duplicates, so the same object can be linked several times; LinkUnique_
// searches first.
bool taList_impl::Link_(taBase* obj) {
  if (!obj) return false;
  if (TestError(!ElTypeFits(obj->GetTypeDef()), "Link", "object of type",
                obj->GetTypeDef()->name, "does not fit a list of", ReqElType()->name))
    return false;
  Insert_impl(obj, -1, false);
  return true;
}

bool taList_impl::LinkUnique_(taBase* obj) {
  if (FindEl_(obj) >= 0) return false;
  return Link_(obj);
}

void taList_impl::SetDefaultName_(taBase* obj) {
  if (!obj || !obj->TakesDefaultName()) return;
  // a new element is normally the last one: looked for from the end, so lists that grow
  // by many thousand New calls do not scan from the start each time
  int idx = -1;
  for (int i = size - 1; i >= 0; --i) {
    if (el_[i] == obj) { idx = i; break; }
  }
  obj->SetName(obj->GetTypeDef()->name + "_" + taString(idx));
}

// Checks type, factory and memory without making anything, so a caller can ask before it gives
// something up.
bool taList_impl::NewFits(int n, TypeDef* typ, const char* fun) const {
  if (!typ) typ = el_typ ? el_typ : el_base;
  if (TestError(!typ || !ElTypeFits(typ), fun, "type",
                typ ? typ->name : taString("(none)"), "does not fit a list of",
                ReqElType() ? ReqElType()->name : taString("?")))
    return false;
  if (TestError(!typ->factory, fun, "type", typ->name, "cannot be made (it is abstract)")) return false;
  return RoomFor(n, typ, fun);
}

taBase* taList_impl::New_(int n, TypeDef* typ, const taString& name) {
  if (!typ) typ = el_typ ? el_typ : el_base;
  if (!NewFits(n, typ, "New")) return nullptr;
  taBase* last = nullptr;
  StructUpdate(true);
  for (int i = 0; i < n; ++i) {
    taBase* obj = typ->MakeToken();
    // Goes straight to Insert_impl: NewFits has checked the type, and an object just made cannot
    // be in the list yet.
    Insert_impl(obj, -1, true);
    // Naming comes after the insertion because the default name holds the element's position, as
    // in taNBase_4 for the fifth.
    if (name.empty() || name == "(default name)") SetDefaultName_(obj);
    else obj->SetName(n > 1 ? name + "_" + taString(i) : name);
    last = obj;
  }
  StructUpdate(false);
  return last;
}

taBase* taList_impl::NewEl_str(int n, const taString& type_name) {
  TypeDef* typ = nullptr;
  if (!type_name.empty()) {
    typ = TypeDef::FindTypeNameOrAlias(type_name);
    // a script must not go on with the null: its next use of it would only say "null object"
    if (!typ || !typ->IsClass()) {
      std::vector<taString> names;   // the types this list can make
      for (const TypeDef* td : TypeDef::AllTypes())
        if (td->IsClass() && td->factory && ElTypeFits(td)) names.push_back(td->name);
      MethodDef::CallError(this, "NewEl", "no type named " + type_name + taMisc::DidYouMean(names, type_name));
      return nullptr;
    }
    if (!ElTypeFits(typ)) {
      MethodDef::CallError(this, "NewEl", "type " + typ->name + " does not fit a list of " +
                                              (ReqElType() ? ReqElType()->name : taString("?")));
      return nullptr;
    }
  }
  // New_ checks memory too, but under its own name; asking here first makes the error name the
  // call that the script made.
  if (!RoomFor(n, typ ? typ : el_typ ? el_typ : el_base, "NewEl")) return nullptr;
  return New_(n, typ);
}

taBase* taList_impl::FindMakeNameType_(const taString& nm, TypeDef* typ, bool& made_new) {
  made_new = false;
  taBase* e = FindName_(nm);
  if (e && (!typ || e->InheritsFrom(typ))) return e;
  // Asked before the old element of that name is removed, so a type that cannot be made leaves the
  // list as it was.
  if (!NewFits(1, typ, "FindMakeNameType")) return nullptr;
  if (e) RemoveEl_(e);
  made_new = true;
  return New_(1, typ, nm);
}

void taList_impl::Remove_impl(int idx) {
  taBase* obj = el_[idx];
  el_.erase(el_.begin() + idx);
  size = (int)el_.size();
  UpdateIndexes_(idx);
  // Sent while the list still holds its reference, so receivers get a live object, and after size
  // and the indexes are right again.
  SigEmit(SLS_LIST_ITEM_REMOVE, obj);
  // Only an owned element is cut loose and loses its owner; a linked one just gives up this list's
  // reference.
  if (obj->GetOwner() == this) {
    obj->CutLinks();
    obj->SetOwner(nullptr);
  }
  taBase::unRefDone(obj);
}

bool taList_impl::Transfer_(taBase* obj) {
  if (!obj) return false;
  auto* src = dynamic_cast<taList_impl*>(obj->GetOwner());
  if (!src) return false;
  if (src == this) return true;
  if (TestError(!ElTypeFits(obj->GetTypeDef()), "Transfer", "object of type", obj->GetTypeDef()->name,
                "does not fit a list of", ReqElType()->name))
    return false;
  int idx = src->FindEl_(obj);
  if (idx < 0) return false;
  // Without this extra reference the object could be freed between leaving src and joining this
  // list. CutLinks is not called, so the object keeps its own links and contents across the move.
  taBase::Ref(obj);   // held across the move
  src->el_.erase(src->el_.begin() + idx);
  src->size = (int)src->el_.size();
  src->UpdateIndexes_(idx);
  src->SigEmit(SLS_LIST_ITEM_REMOVE, obj);
  taBase::unRef(obj);   // the old list's reference
  Insert_impl(obj, -1, true);
  taBase::unRef(obj);
  return true;
}

void taList_impl::TransferAll_(taList_impl& src) {
  if (&src == this || src.size == 0) return;
  std::vector<taBase*> els;
  src.StructUpdate(true);
  els.swap(src.el_);
  src.size = 0;
  src.StructUpdate(false);
  StructUpdate(true);
  for (taBase* obj : els) {
    // Only elements that src owned and whose type fits are taken over. Links and misfits lose
    // src's reference, and an owned misfit is cut loose first, as in a normal removal.
    if (obj->GetOwner() != &src || !ElTypeFits(obj->GetTypeDef())) {
      if (obj->GetOwner() == &src) {
        obj->CutLinks();
        obj->SetOwner(nullptr);
      }
      taBase::unRefDone(obj);
      continue;
    }
    // The new reference is taken before the old one is given back, so the count does not touch
    // zero in between.
    Insert_impl(obj, -1, true);
    taBase::unRef(obj);   // the old list's reference
  }
  StructUpdate(false);
}

bool taList_impl::RemoveIdx(int idx) {
  if (!InRange(idx)) return false;
  Remove_impl(idx);
  return true;
}

bool taList_impl::RemoveEl_(taBase* obj) { return RemoveIdx(FindEl_(obj)); }
bool taList_impl::RemoveName(const taString& nm) { return RemoveIdx(FindNameIdx(nm)); }

void taList_impl::RemoveAll() {
  if (size == 0) return;
  StructUpdate(true);
  while (size > 0) Remove_impl(size - 1);
  StructUpdate(false);
}

namespace {
// a block of n bytes from the allocator: its header, in steps of 16, 32 at least
double ChunkBytes(double n) { return std::max(32.0, std::ceil((n + 8.0) / 16.0) * 16.0); }

// what one element of typ allocates of its own as it is made and owned (its members' lists,
// matrices, buffers): measured on one made for it under owner, as New makes them, once per
// type; 0 where the allocator does not tell
double OwnBytes(const TypeDef* typ, taBase* owner) {
  // (recursive: making one may make lists of another type as large)
  static std::recursive_mutex mu;
  static std::unordered_map<const TypeDef*, double> known;
  std::lock_guard<std::recursive_mutex> lock(mu);
  auto it = known.find(typ);
  if (it != known.end()) return it->second;
  double own = 0;
  if (typ->factory) {
    auto make = [&] {
      taBase* t = typ->factory();
      taBase::Own(t, owner);
      return t;
    };
    auto drop = [](taBase* t) {
      if (!t) return;
      t->CutLinks();
      t->SetOwner(nullptr);
      taBase::unRefDone(t);
    };
    // the first one made may set up what all of its type share; of the next ones the mean is
    // taken (the allocator's count moves only once its caches of freed blocks are used up)
    const int kSample = 256;
    // Stays alive until the samples are dropped, so that whatever it set up is not built again
    // inside the measured stretch.
    taBase* first = make();
    std::vector<taBase*> sample;
    sample.reserve(kSample);
    const struct mallinfo2 before = mallinfo2();
    for (int i = 0; i < kSample; ++i) sample.push_back(make());
    // Read while all samples are still alive; dropping them first would hide what they hold.
    const struct mallinfo2 after = mallinfo2();
    for (taBase* t : sample) drop(t);
    drop(first);
    // uordblks covers blocks in use on the heap and hblkhd those mapped separately, so large
    // buffers count as well. The object's own block is taken off below because RoomFor already
    // counts it.
    const double made = (double)(after.uordblks + after.hblkhd) - (double)(before.uordblks + before.hblkhd);
    own = std::max(0.0, made / kSample - ChunkBytes((double)typ->size));
  }
  known.emplace(typ, own);
  return own;
}
}  // namespace

bool taList_impl::RoomFor(long long n, const TypeDef* typ, const char* fun) const {
  if (n <= 0) return true;
  // each element: the object's block, its default name where that is too long to be kept in
  // the string itself ("taNBase_29999999"), and its place in the list, twice over while the
  // list's array grows by doubling (30 million objects counted at their size alone took 40%
  // more than that, past an address-space limit)
  const double name_len = (double)typ->name.length() + 1.0 + std::floor(std::log10((double)(size + n))) + 1.0;
  // For typ taNBase and 30 million elements in all, name_len is 7 + 1 + 7 + 1 = 16, more than the
  // 15 kept in place, so a block for 17 bytes is added, which ChunkBytes makes 32.
  double per_el = ChunkBytes((double)typ->size) + (name_len > 15.0 ? ChunkBytes(name_len + 1.0) : 0.0) +
                  2.0 * (double)sizeof(taBase*);
  // and what each allocates of its own, looked at once a type is asked for in numbers that
  // come near the limit
  if (!taMisc::FitsInMemory(double(n) * per_el * 16.0)) per_el += OwnBytes(typ, const_cast<taList_impl*>(this));
  const double bytes = double(n) * per_el;
  // n is a long long, so the sum cannot wrap around before it is compared with the int limit on
  // size.
  if (size + n <= (long long)INT_MAX && taMisc::FitsInMemory(bytes)) return true;
  const taString what = taString(n) + " elements of " + typ->name;
  if (size + n > (long long)INT_MAX)
    MethodDef::CallError(this, fun, "cannot make " + what + ": a list holds at most " + taString(INT_MAX) +
                                        " -- it keeps its " + taString(size));
  else
    MethodDef::CallError(this, fun, "not enough memory for " + what + " (" + taMisc::MemText(bytes) +
                                        " at least) -- nothing was made, the list keeps its " + taString(size));
  return false;
}

void taList_impl::SetSize(int sz) {
  if (sz < 0) sz = 0;
  if (sz > size) {
    TypeDef* typ = el_typ ? el_typ : el_base;
    // Checked here as well as in New_, so that the error names SetSize. On refusal the list keeps
    // its present size.
    if (typ && !RoomFor((long long)sz - size, typ, "SetSize")) return;
    New_(sz - size);
  }
  else while (size > sz) Remove_impl(size - 1);
}

bool taList_impl::MoveIdx(int from, int to) {
  if (!InRange(from) || !InRange(to)) return false;
  taBase* obj = el_[from];
  el_.erase(el_.begin() + from);
  // to is the position in the finished list, after the gap has closed: moving 0 to 2 in A B C D
  // gives B C A D. Nothing before the smaller of the two indexes moves, so renumbering starts
  // there.
  el_.insert(el_.begin() + to, obj);
  UpdateIndexes_(std::min(from, to));
  SigEmit(SLS_LIST_ORDER);
  return true;
}

bool taList_impl::SwapIdx(int a, int b) {
  if (!InRange(a) || !InRange(b)) return false;
  std::swap(el_[a], el_[b]);
  UpdateIndexes_(std::min(a, b));
  SigEmit(SLS_LIST_ORDER);
  return true;
}

bool taList_impl::ReplaceIdx_(int idx, taBase* obj) {
  if (!InRange(idx) || !obj) return false;
  if (TestError(!ElTypeFits(obj->GetTypeDef()), "Replace", "object of type", obj->GetTypeDef()->name,
                "does not fit a list of", ReqElType()->name))
    return false;
  StructUpdate(true);
  Remove_impl(idx);
  // The removal closed the gap, so inserting at idx restores the order. For the last slot idx
  // equals size by now, which still counts as in range.
  Insert_impl(obj, idx, true);
  StructUpdate(false);
  return true;
}

void taList_impl::Permute(int thr_no) {
  for (int i = 0; i < size; ++i) {
    // Each slot takes its element from itself or the slots after it, never from those already
    // settled, which gives every order the same chance if the draws are even. In a list of 4, slot
    // 1 draws from 3 candidates, slots 1 to 3.
    int j = i + (int)MTRnd::IntZeroN(size - i, thr_no);
    std::swap(el_[i], el_[j]);
  }
  UpdateIndexes_(0);
  SigEmit(SLS_LIST_ORDER);
}

int taList_impl::FindEl_(const taBase* obj) const {
  for (int i = 0; i < size; ++i) if (el_[i] == obj) return i;
  return -1;
}
// Names need not be unique; the lowest index wins, and FindName_ and RemoveName follow it.
int taList_impl::FindNameIdx(const taString& nm) const {
  for (int i = 0; i < size; ++i) if (el_[i]->GetName() == nm) return i;
  return -1;
}
taBase* taList_impl::FindName_(const taString& nm) const {
  int i = FindNameIdx(nm);
  return i < 0 ? nullptr : el_[i];
}
taBase* taList_impl::FindNameContains_(const taString& nm) const {
  for (taBase* e : el_) if (e->GetName().contains(nm)) return e;
  return nullptr;
}
int taList_impl::FindTypeIdx(const TypeDef* td) const {
  for (int i = 0; i < size; ++i) if (el_[i]->InheritsFrom(td)) return i;
  return -1;
}
taBase* taList_impl::FindType_(const TypeDef* td) const {
  int i = FindTypeIdx(td);
  return i < 0 ? nullptr : el_[i];
}

bool taList_impl::EnforceType() {
  bool changed = false;
  for (int i = 0; i < size; ++i) {
    taBase* e = el_[i];
    if (e->InheritsFrom(el_typ)) continue;
    taBase* nw = el_typ->MakeToken();
    if (!nw) continue;
    // Only the name is carried over to the replacement. It must be read before ReplaceIdx_, which
    // releases the old element.
    nw->SetName(e->GetName());
    ReplaceIdx_(i, nw);
    changed = true;
  }
  return changed;
}

taString taList_impl::GetPathElem(const taBase* child, bool names) const {
  int i = FindEl_(child);
  // Not an element, so it may be a member of the list object itself, which the base class knows
  // how to name.
  if (i < 0) return taNBase::GetPathElem(child, names);
  if (names && !child->GetName().empty()) return "[" + child->GetName().quoted() + "]";
  return "[" + taString(i) + "]";
}

taBase* taList_impl::PathElem(const taString& key) const {
  // Quotes force a lookup by name, so an element named 3 is reached as "3" with its quotes, while
  // a bare 3 is an index. A number out of range gives null and is not tried as a name; negative
  // ones do not count from the end.
  if (key.length() >= 2 && key[0] == '"' && key.lastchar() == '"') return FindName_(key.at(1, key.length() - 2));
  bool ok;
  int i = key.toInt(&ok);
  if (ok) return (i >= 0 && i < size) ? el_[i] : nullptr;
  return FindName_(key);
}

taString taList_impl::GetValStr() const {
  taString r = "[" + taString(size) + "]";
  return r;
}

void taList_impl::Copy_(const taList_impl& cp) {
  StructUpdate(true);
  RemoveAll();
  el_base = cp.el_base;
  el_typ = cp.el_typ;
  el_def = cp.el_def;
  for (taBase* e : cp.el_) {
    // Owned elements are cloned so that each list has its own, while links are shared and only
    // gain a reference. Insert_impl is used directly, so links that occur twice in cp stay double.
    if (cp.IsOwned(e)) {
      if (taBase* c = e->Clone()) Insert_impl(c, -1, true);
    } else {
      Insert_impl(e, -1, false);
    }
  }
  StructUpdate(false);
}
