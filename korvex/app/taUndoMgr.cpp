#include "taUndoMgr.h"

#include "DumpFile.h"
#include "Program.h"
#include "TypeDef.h"
#include "taGroup.h"
#include "taMisc.h"
#include "taProject.h"
#include "taRootBase.h"

#include <algorithm>
#include <sstream>
#include <zlib.h>

void (*taUndoMgr::changed_hook)(taUndoMgr*) = nullptr;

namespace {

// the record being saved: what its notes go to, and its top
thread_local std::vector<std::unique_ptr<taUndoMgr::KeptNote>>* g_kept = nullptr;
thread_local taBase* g_record_top = nullptr;

// the saving state of an undo record, restored however the save ends
struct UndoSaveState {
  bool prev = taMisc::is_undo_saving;
  taBase* prev_owner = tabMisc::cur_undo_save_owner;
  taBase* prev_mod = tabMisc::cur_undo_mod_obj;
  bool prev_deep = tabMisc::cur_undo_deep;
  UndoSaveState(taBase* owner, taBase* mod, bool deep = false) {
    taMisc::is_undo_saving = true;
    tabMisc::cur_undo_save_owner = owner;
    tabMisc::cur_undo_mod_obj = mod;
    tabMisc::cur_undo_deep = deep;
  }
  ~UndoSaveState() {
    taMisc::is_undo_saving = prev;
    tabMisc::cur_undo_save_owner = prev_owner;
    tabMisc::cur_undo_mod_obj = prev_mod;
    tabMisc::cur_undo_deep = prev_deep;
  }
};

struct UndoLoadState {
  bool prev = taMisc::is_undo_loading;
  UndoLoadState() { taMisc::is_undo_loading = true; }
  ~UndoLoadState() { taMisc::is_undo_loading = prev; }
};

bool Deflate(const std::string& in, std::string& out) {
  // the fastest level: a step must cost little more than the save itself; a window and a
  // hash table no larger than the text (a window beyond it finds nothing more), so that a
  // small record does not pay for clearing tables sized for a large one
  int wbits = 9;
  while (wbits < 15 && (size_t{1} << wbits) < in.size()) ++wbits;
  const int mem_level = std::clamp(wbits - 7, 1, 8);
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, wbits, mem_level, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&zs, in.size()));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = (uInt)in.size();
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = (uInt)out.size();
  const int rc = deflate(&zs, Z_FINISH);
  const size_t n = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return false;
  out.resize(n);
  out.shrink_to_fit();
  return true;
}

bool Inflate(const std::string& in, size_t raw_size, std::string& out) {
  out.resize(raw_size);
  uLongf n = raw_size;
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), in.size()) != Z_OK ||
      n != raw_size)
    return false;
  return true;
}

bool IsProject(const taBase* o) { return o->InheritsFrom(taProject::StatTypeDef()); }

// the nearest object that is a or one of its owners and holds b
taBase* CommonOwner(taBase* a, taBase* b) {
  for (taBase* x = a; x; x = x->GetOwner())
    if (x == b || b->IsChildOf(x)) return x;
  return nullptr;
}

}  // namespace

taUndoMgr::~taUndoMgr() {
  // no hook here: the GUI may already be gone when the last project is destroyed
  undo_.clear();
  redo_.clear();
}

taBase* taUndoMgr::FindSaveTop(taBase* mod_obj) {
  if (!mod_obj) return nullptr;
  taBase* top = nullptr;
  for (taBase* o = mod_obj; o; o = o->GetOwner()) {
    if (IsProject(o)) break;
    if (o->GetTypeDef()->HasOption("UNDO_BARRIER")) {
      top = o;
      break;
    }
    if (!o->GetTypeDef()->IsList()) top = o;
  }
  return top ? top : mod_obj;
}

taBase* taUndoMgr::RunningProgram() {
  auto* root = dynamic_cast<taRootBase*>(tabMisc::root);
  if (!root) return nullptr;
  for (int i = 0; i < root->projects.size; ++i) {
    taProject* p = root->projects.FastEl(i);
    FOREACH_LEAF(Program, prg, p->programs) {
      if (prg->IsRunning()) return prg;
    }
  }
  return nullptr;
}

std::unique_ptr<taUndoMgr::Rec> taUndoMgr::MakeRec(taBase* top, taBase* save_owner, taBase* mod_obj,
                                                   const String& action, bool deep, bool compress) {
  std::ostringstream os;
  bool ok;
  auto r = std::make_unique<Rec>();
  {
    UndoSaveState st(save_owner, mod_obj, deep);
    auto* prev_kept = g_kept;
    taBase* prev_top = g_record_top;
    g_kept = &r->kept;
    g_record_top = top;
    ok = top->Save_strm(os);
    g_kept = prev_kept;
    g_record_top = prev_top;
  }
  std::string text = std::move(os).str();
  if (!ok || (compress && !Deflate(text, r->data))) {
    taMisc::Error("Undo: the state of", top->GetDisplayName(), "could not be recorded for the step",
                  action.quoted());
    return nullptr;
  }
  r->raw_size = text.size();
  if (!compress) {
    r->data = std::move(text);
    r->plain = true;
  }
  r->action = action;
  r->top = top;
  r->save_owner = save_owner;
  r->mod_obj = mod_obj;
  r->deep = deep;
  return r;
}

bool taUndoMgr::SaveUndo(taBase* mod_obj, const String& action, taBase* save_top, bool force_proj_save,
                         taBase* undo_save_owner, bool deep) {
  if (!owner_ || !mod_obj || busy_ || taMisc::undo_depth <= 0) return false;
  taBase* proj = owner_;
  if (mod_obj != proj && !mod_obj->IsChildOf(proj)) return false;
  if (!save_top) save_top = force_proj_save ? proj : FindSaveTop(mod_obj);
  if (save_top != proj && !save_top->IsChildOf(proj)) {
    taMisc::Error("SaveUndo: the object to save for", action.quoted(), "lies outside the project",
                  owner_->GetDisplayName(), "-- no undo step recorded");
    return false;
  }
  if (!undo_save_owner && save_top != proj) undo_save_owner = save_top;
  // plain until the next step is pushed onto it (compressed at once for the report below)
  std::unique_ptr<Rec> r = MakeRec(save_top, undo_save_owner, mod_obj, action, deep, taMisc::undo);
  if (!r) return false;
  const size_t limit = (size_t)std::max(taMisc::undo_mem_mb, 1) << 20;
  // the limit is on what the step keeps: its compressed text
  if (r->plain && r->Cost() > limit) Compress(*r, false);
  if (r->Cost() > limit) {
    // an older step undone past this change would bring it back unasked: none stays
    taMisc::Warning("Undo: the step", action.quoted(), "of", save_top->GetDisplayName(), "would take",
                    taString((int)(r->Cost() >> 20)), "MB, more than the undo memory limit (undo_mem_mb =",
                    taString(taMisc::undo_mem_mb) + ") -- it was not recorded and the undo history is cleared");
    Reset();
    return false;
  }
  DropRedo();
  if (!undo_.empty()) Compress(*undo_.back(), true);
  if (r->plain && mem_ + r->Cost() > limit) Compress(*r, false);
  Push(undo_, std::move(r));
  if (taMisc::undo)
    taMisc::Info("SaveUndo:", action.quoted(), "saved", save_top->GetPath(), "in",
                 taString((int)undo_.back()->data.size()), "bytes (" + taString((int)undo_.back()->raw_size),
                 "before compression)");
  Changed();
  return true;
}

bool taUndoMgr::InUndoRecords(taBase* obj) const {
  if (!owner_ || !obj || obj == owner_) return obj != nullptr;
  taBase* part = obj;
  while (part->GetOwner() && part->GetOwner() != owner_) part = part->GetOwner();
  if (part->GetOwner() != owner_) return false;
  MemberDef* md = owner_->GetTypeDef()->FindMemberPtr(owner_, part);
  if (!md) return true;
  UndoSaveState st(nullptr, nullptr);
  return owner_->Dump_QuerySaveMember(md);
}

bool taUndoMgr::SaveUndoOfAll(const std::vector<taBase*>& changed, const std::vector<taBase*>& refs,
                              const String& action) {
  if (!owner_) return false;
  taBase* proj = owner_;
  auto in_proj = [proj](taBase* o) { return o && (o == proj || o->IsChildOf(proj)); };
  taBase* mod = nullptr;
  for (taBase* o : changed) {
    // a change that reaches into another project is none that this history can take back
    if (!in_proj(o)) return false;
    mod = mod ? CommonOwner(mod, o) : o;
  }
  if (!mod) return false;
  taBase* all = mod;
  for (taBase* r : refs)
    if (in_proj(r) && InUndoRecords(r)) all = CommonOwner(all, r);
  if (!all) all = proj;
  taBase* top = all == proj ? proj : FindSaveTop(all);
  if (top == FindSaveTop(mod)) return SaveUndo(mod, action);
  // a whole project's record: the part that changes is saved in full (networks write
  // themselves only when the change concerns them)
  taBase* own = top == proj && mod != proj ? FindSaveTop(mod) : nullptr;
  return SaveUndo(mod, action, top, false, own);
}

void taUndoMgr::Compress(Rec& r, bool counted) {
  if (!r.plain) return;
  std::string z;
  if (!Deflate(r.data, z)) return;   // it stays plain, its cost counted as such
  if (counted) mem_ -= r.Cost();
  r.data = std::move(z);
  r.plain = false;
  if (counted) mem_ += r.Cost();
}

void taUndoMgr::DropRedo() {
  for (const auto& r : redo_) mem_ -= r->Cost();
  redo_.clear();
}

void taUndoMgr::Push(RecList& l, std::unique_ptr<Rec> r) {
  mem_ += r->Cost();
  l.push_back(std::move(r));
  Trim();
}

void taUndoMgr::DropOldest(RecList& l) {
  mem_ -= l.front()->Cost();
  l.pop_front();
}

void taUndoMgr::Trim() {
  const size_t limit = (size_t)std::max(taMisc::undo_mem_mb, 1) << 20;
  const size_t depth = (size_t)std::max(taMisc::undo_depth, 0);
  while (undo_.size() > depth) DropOldest(undo_);
  while (redo_.size() > depth) DropOldest(redo_);
  // the oldest undo steps go first; the redo steps are the newest states
  while (mem_ > limit && !undo_.empty()) DropOldest(undo_);
  while (mem_ > limit && !redo_.empty()) DropOldest(redo_);
}

void taUndoMgr::NoteKept(std::unique_ptr<KeptNote> note) {
  if (g_kept && note) g_kept->push_back(std::move(note));
}

taBase* taUndoMgr::RecordTop() { return g_kept ? g_record_top : nullptr; }

bool taUndoMgr::KeptFits(const Rec& r, const char* fun) {
  for (const auto& n : r.kept) {
    taString why;
    if (n->Fits(why)) continue;
    taMisc::Error(fun, "the step", r.action.quoted(), "cannot be taken back:", why,
                  "-- this changed outside the undo history since the step was recorded, and the parts its record"
                  " leaves out would no longer fit: nothing was changed and the step is dropped");
    return false;
  }
  return true;
}

bool taUndoMgr::LoadRec(const Rec& r, const char* fun) {
  taBase* top = r.top.ptr();
  std::string text;
  if (r.plain) text = r.data;
  else if (!Inflate(r.data, r.raw_size, text)) {
    taMisc::Error(fun, "the record of the step", r.action.quoted(), "is damaged -- nothing was changed and the step is dropped");
    return false;
  }
  bool ok;
  {
    UndoLoadState st;
    ok = DumpFile::LoadText(taString(std::move(text)), top, taString(fun) + " " + r.action);
  }
  if (!ok) {
    taMisc::Error(fun, "the record of the step", r.action.quoted(), "could not be loaded into", top->GetDisplayName(),
                  "-- nothing was changed and the step is dropped");
    return false;
  }
  return true;
}

bool taUndoMgr::Step(RecList& from, RecList& to, const char* fun) {
  if (busy_) return false;
  if (from.empty()) return false;
  if (taBase* prg = RunningProgram()) {
    taMisc::Error(fun, "refused while the program", prg->GetDisplayName(),
                  "is running -- its objects must not change under it: stop it first");
    return false;
  }
  std::unique_ptr<Rec> r = std::move(from.back());
  from.pop_back();
  mem_ -= r->Cost();
  taBase* top = r->top.ptr();
  if (!top || top->isDestroying() || !owner_ || (top != owner_ && !top->IsChildOf(owner_))) {
    taMisc::Error(fun, "the object of the step", r->action.quoted(),
                  "has been deleted since -- nothing was changed and the step is dropped");
    Changed();
    return false;
  }
  if (!KeptFits(*r, fun)) {
    Changed();
    return false;
  }
  busy_ = true;
  // the plain step that this one pushes down is kept from now on: compressed
  if (!to.empty()) Compress(*to.back(), true);
  // the state now, saved the way the step was, so that the other direction restores it
  taBase* sown = r->save_owner.ptr() ? r->save_owner.ptr() : (top != owner_ ? top : nullptr);
  std::unique_ptr<Rec> back =
      MakeRec(top, sown, r->mod_obj.ptr() ? r->mod_obj.ptr() : top, r->action, r->deep, false);
  if (!back) {
    // nothing has changed: the step stays for another try
    busy_ = false;
    mem_ += r->Cost();
    from.push_back(std::move(r));
    return false;
  }
  bool ok = LoadRec(*r, fun);
  busy_ = false;
  if (ok) {
    // plain, it must not push older steps out that its compressed text leaves room for
    const size_t limit = (size_t)std::max(taMisc::undo_mem_mb, 1) << 20;
    if (back->plain && mem_ + back->Cost() > limit) Compress(*back, false);
    Push(to, std::move(back));
    owner_->setDirty(true);
    if (taMisc::undo) taMisc::Info(fun, r->action.quoted(), "loaded into", top->GetPath());
  }
  Changed();
  return ok;
}

bool taUndoMgr::Undo() { return Step(undo_, redo_, "Undo:"); }
bool taUndoMgr::Redo() { return Step(redo_, undo_, "Redo:"); }

String taUndoMgr::UndoText() const { return undo_.empty() ? String() : undo_.back()->action; }
String taUndoMgr::RedoText() const { return redo_.empty() ? String() : redo_.back()->action; }

void taUndoMgr::SetLastStepText(const String& action) {
  if (undo_.empty()) return;
  mem_ -= undo_.back()->Cost();
  undo_.back()->action = action;
  mem_ += undo_.back()->Cost();
  Changed();
}

void taUndoMgr::CancelLastStep() {
  if (undo_.empty()) return;
  mem_ -= undo_.back()->Cost();
  undo_.pop_back();
  Changed();
}

void taUndoMgr::Reset() {
  if (undo_.empty() && redo_.empty()) return;
  undo_.clear();
  redo_.clear();
  mem_ = 0;
  Changed();
}

void taUndoMgr::Changed() {
  if (changed_hook) changed_hook(this);
}
