/*
 * Finds an editor for a member and moves the value between the member and its widget. MakeFor
 * collects the registered editors' bids, makes a fresh instance for each bid and links them from
 * the highest down; the caller owns the head and through it the whole chain. Loading and writing
 * back work on the member's address inside the object. A wrapping editor reaches the next one in
 * the chain through the Ordinary methods, which use the base's own behaviour when there is none.
 */
#include "taiMember.h"
#include "TypeDef.h"
#include "taBase.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiWidgetBitBox.h"
#include "taiWidgetComboBox.h"
#include "taiWidgetField.h"
#include "taiWidgetInline.h"
#include "taiWidgetObjPtr.h"
#include "taiWidgetToggle.h"

#include <algorithm>

taiMember::taiMember(MemberDef* md, TypeDef* td) : mbr(md), typ(td) { Initialize(); }
taiMember::taiMember() { Initialize(); }
// sub_types stays null: the destructor deletes it, so two editors sharing one would free it twice
taiMember::taiMember(const taiMember& cp) : mbr(cp.mbr), typ(cp.typ) {}
taiMember::~taiMember() { delete sub_types; }

int taiMember::BidForMember(MemberDef*, TypeDef*) { return 1; }

taiMember* taiMember::MembInst(MemberDef* md, TypeDef* td) const { return new taiMember(md, td); }

std::vector<std::unique_ptr<taiMember>>& taiMember::editors() {
  static std::vector<std::unique_ptr<taiMember>> eds = [] {
    std::vector<std::unique_ptr<taiMember>> v;
    // the base editor is registered on first use, and as it bids 1 for any member, MakeFor has a
    // fallback
    v.emplace_back(new taiMember);
    return v;
  }();
  return eds;
}

void taiMember::AddMemberEditor(taiMember* proto) {
  if (proto) editors().emplace_back(proto);
}

std::unique_ptr<taiMember> taiMember::MakeFor(MemberDef* md, TypeDef* td) {
  std::vector<std::pair<int, taiMember*>> bids;
  for (auto& e : editors()) {
    int b = e->BidForMember(md, td);
    if (b > 0) bids.emplace_back(b, e.get());
  }
  if (bids.empty()) return nullptr;
  // equal bids keep their registration order: 1, 3, 3 becomes 3, 3, 1 with the earlier registered
  // 3 first
  std::stable_sort(bids.begin(), bids.end(), [](auto& a, auto& b) { return a.first > b.first; });
  taiMember* top = bids[0].second->MembInst(md, td);
  taiMember* last = top;
  for (size_t i = 1; i < bids.size(); ++i) {
    last->sub_types = bids[i].second->MembInst(md, td);
    last = last->sub_types;
  }
  return std::unique_ptr<taiMember>(top);
}

taiWidget* taiMember::GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent,
                                          int flags, MemberDef* md) {
  return GetWidgetRep_impl(host, par, gui_parent, flags, md ? md : mbr);
}

void taiMember::GetArbitrateImage(taiWidget* w, const taBase* base) { GetImage_impl(w, base); }

bool taiMember::GetArbitrateMbrValue(taiWidget* w, taBase* base, bool& first_diff, taString& err) {
  return GetMbrValue_impl(w, base, first_diff, err);
}

void taiMember::CmpOrigVal(taiWidget* w, const taBase* base, bool& first_diff) {
  if (!taMisc::record_on || !w || !base || !mbr) return;
  // called after the write, so this sets the member's text now against the text the widget holds
  // as original
  if (mbr->GetValStr(base) == w->orig_val) return;
  // the flag is the caller's, so passing one through several members starts the script once, at
  // the first change
  if (first_diff) {
    taMisc::StartScript(base);
    first_diff = false;
  }
  taMisc::ScriptRecordAssignment(base, mbr);
}

taiWidget* taiMember::GetWidgetRep_impl(IWidgetHost* host, taiWidget* par, QWidget* gui_parent,
                                        int flags, MemberDef* md) {
  if (!md) md = mbr;
  TypeDef* mt = md->type;
  if (md->HasOption("READ_ONLY") || (md->HasOption("SHOW") && md->HasOption("NO_EDIT"))) flags |= taiWidget::flgReadOnly;
  if (md->HasOption("NO_EDIT") || md->HasOption("NO_SET_POINTER")) flags |= taiWidget::flgReadOnly;
  switch (mt->kind) {
    case TypeDef::TK_BOOL: return new taiWidgetToggle(mt, host, par, gui_parent, flags);
    case TypeDef::TK_ENUM:
      if (mt->IsBitFlags()) return new taiWidgetBitBox(mt, host, par, gui_parent, flags);
      return new taiWidgetComboBox(mt, host, par, gui_parent, flags);
    case TypeDef::TK_PTR:
    case TypeDef::TK_SMARTREF:
      // a pointer without a known pointee, like a list-like class below, ends in the plain field
      if (mt->pointee) return new taiWidgetObjPtr(mt, host, par, gui_parent, flags);
      break;
    case TypeDef::TK_CLASS:
      if (!taiMisc::IsListLike(mt)) return new taiWidgetInline(mt, host, par, gui_parent, flags);
      break;
    default: break;
  }
  return new taiWidgetField(mt, host, par, gui_parent, flags, md->OptionAfter("MIN_"), md->OptionAfter("MAX_"));
}

void taiMember::GetImage_impl(taiWidget* w, const taBase* base) {
  if (!w || !base || !mbr) return;
  // TYPE_ON_<member>: the object is chosen among those of the type another member holds (a
  // program variable's object_val among objects of its object_type)
  if (auto* op = dynamic_cast<taiWidgetObjPtr*>(w)) {
    const taString on = mbr->OptionAfter("TYPE_ON_");
    MemberDef* tm = on.empty() ? nullptr : base->GetTypeDef()->FindMemberName(on);
    // GetOff gives the address of a member that itself holds a TypeDef pointer, hence the double
    // indirection; the pointee is set before GetImage loads the object
    if (tm && tm->type && tm->type->kind == TypeDef::TK_TYPEDEF) op->SetPointee(*static_cast<TypeDef* const*>(tm->GetOff(base)));
  }
  w->GetImage(mbr->GetOff(base));
}

bool taiMember::GetMbrValue_impl(taiWidget* w, taBase* base, bool& first_diff, taString& err) {
  if (!w || !base || !mbr) return true;
  // a refused value returns before anything is recorded
  if (!w->GetValue(mbr->GetOff(base), err)) return false;
  CmpOrigVal(w, base, first_diff);
  return true;
}

taiWidget* taiMember::OrdinaryDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags, MemberDef* md) {
  // the virtual call lets the next editor use its own version; the fallback is not virtual, so it
  // cannot come back to the wrapping editor
  if (sub_types) return sub_types->GetArbitrateDataRep(host, par, gui_parent, flags, md);
  return taiMember::GetWidgetRep_impl(host, par, gui_parent, flags, md);
}

void taiMember::OrdinaryImage(taiWidget* w, const taBase* base) {
  if (sub_types) sub_types->GetArbitrateImage(w, base);
  else taiMember::GetImage_impl(w, base);
}

bool taiMember::OrdinaryMbrValue(taiWidget* w, taBase* base, bool& first_diff, taString& err) {
  if (sub_types) return sub_types->GetArbitrateMbrValue(w, base, first_diff, err);
  return taiMember::GetMbrValue_impl(w, base, first_diff, err);
}
