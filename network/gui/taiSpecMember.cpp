#include "taiSpecMember.h"
#include "BaseSpec.h"
#include "BaseSpec_Group.h"
#include "BaseSubSpec.h"
#include "IWidgetHost.h"
#include "TypeDef.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiWidgetDeck.h"
#include "taiWidgetPlusToggle.h"

#include <QCheckBox>
#include <QStackedWidget>

const char* taiSpecMember::kToolTip =
    "click this button to override the parent settings for this parameter -- if this is not "
    "checked, then whatever parameter is set on the parent spec will be automatically inherited "
    "by this child spec";

taiSpecMember::taiSpecMember(MemberDef* md, TypeDef* td) : taiMember(md, td) { Initialize(); }
taiSpecMember::taiSpecMember() { Initialize(); }
taiSpecMember::taiSpecMember(const taiSpecMember& cp) : taiMember(cp) {}

taiMember* taiSpecMember::MembInst(MemberDef* md, TypeDef* td) const { return new taiSpecMember(md, td); }

int taiSpecMember::BidForMember(MemberDef* md, TypeDef* td) {
  if (!md || !td || md->HasOption("NO_INHERIT")) return 0;
  // the members of the spec classes themselves (name, unique, children ...) are never
  // inherited, so a unique box on them would promise what inheritance does not do
  if (td->InheritsFrom(BaseSpec::StatTypeDef()))
    return md->idx >= BaseSpec::StatTypeDef()->MemberCount() ? 2 : 0;
  if (td->InheritsFrom(BaseSubSpec::StatTypeDef()))
    return md->idx >= BaseSubSpec::StatTypeDef()->MemberCount() ? 2 : 0;
  return 0;
}

bool taiSpecMember::NoCheckBox(IWidgetHost* host) const {
  if (!host) return true;
  taBase* obj = host->Base();
  TypeDef* rt = host->GetRootTypeDef();
  if (!obj || !rt) return true;
  if (rt->InheritsFrom(BaseSpec_Group::StatTypeDef())) return false;
  if (rt->InheritsFrom(BaseSpec::StatTypeDef())) {
    auto* sp = dynamic_cast<BaseSpec*>(obj);
    return !sp || !sp->FindParent();
  }
  if (rt->InheritsFrom(BaseSubSpec::StatTypeDef())) {
    auto* ss = dynamic_cast<BaseSubSpec*>(obj);
    return !ss || !ss->FindParent();
  }
  auto* sp = static_cast<BaseSpec*>(obj->GetOwner(BaseSpec::StatTypeDef()));
  return !sp || !sp->FindParent();
}

// the unique flags live on the edited object; which class's flags is decided by the object
// (a member a spec inherits from taNBase is held by a spec all the same)
bool taiSpecMember::GetUnique(const taBase* obj) const {
  if (auto* sp = dynamic_cast<const BaseSpec*>(obj)) return sp->GetUnique(mbr->name);
  if (auto* ss = dynamic_cast<const BaseSubSpec*>(obj)) return ss->GetUnique(mbr->name);
  return false;
}

void taiSpecMember::SetUnique(taBase* obj, bool on) const {
  if (auto* sp = dynamic_cast<BaseSpec*>(obj)) sp->SetUnique(mbr->name, on);
  else if (auto* ss = dynamic_cast<BaseSubSpec*>(obj)) ss->SetUnique(mbr->name, on);
}

taiWidget* taiSpecMember::GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent,
                                              int flags, MemberDef* md) {
  if (!md) md = mbr;
  if (NoCheckBox(host)) return OrdinaryDataRep(host, par, gui_parent, flags, md);
  auto* tog = new taiWidgetPlusToggle(nullptr, host, par, gui_parent, flags);
  tog->InitLayout();
  auto* deck = new taiWidgetDeck(md->type, host, tog, tog->GetRep(), flags);
  deck->InitLayout();
  deck->AddChild(OrdinaryDataRep(host, deck, deck->stack(), flags, md));
  deck->AddChild(OrdinaryDataRep(host, deck, deck->stack(), flags | taiWidget::flgReadOnly, md));
  tog->AddChildWidget(deck->GetRep(), 10);
  tog->EndLayout();
  tog->but_rep()->setToolTip(taiMisc::ToolTipPreProcess(kToolTip));
  tog->but_rep()->setObjectName("unique");
  // the deck follows the box at once, so an edit can start as soon as the box is checked
  QObject::connect(tog, &taiWidgetPlusToggle::toggled, deck, [deck](bool on) { deck->SetCurrent(on ? 0 : 1); });
  return tog;
}

void taiSpecMember::GetArbitrateImage(taiWidget* w, const taBase* base) {
  auto* tog = dynamic_cast<taiWidgetPlusToggle*>(w);
  if (!tog) {
    OrdinaryImage(w, base);
    return;
  }
  auto* deck = tog->findChild<taiWidgetDeck*>();
  const bool uniq = GetUnique(base);
  if (deck) {
    OrdinaryImage(deck->child(0), base);
    OrdinaryImage(deck->child(1), base);
    deck->SetCurrent(uniq ? 0 : 1);
  }
  tog->SetValue(uniq);
  tog->orig_val = uniq ? "true" : "false";
}

bool taiSpecMember::GetArbitrateMbrValue(taiWidget* w, taBase* base, bool& first_diff, taString& err) {
  auto* tog = dynamic_cast<taiWidgetPlusToggle*>(w);
  if (!tog) return OrdinaryMbrValue(w, base, first_diff, err);
  const bool was = GetUnique(base);
  SetUnique(base, tog->GetValue());
  CmpOrigVal(w, base, first_diff);
  // only a member that was unique before this apply takes the edited value; a member made
  // unique now keeps its inherited value until the next apply
  if (was) {
    auto* deck = tog->findChild<taiWidgetDeck*>();
    if (deck) return OrdinaryMbrValue(deck->child(0), base, first_diff, err);
  }
  return true;
}

void taiSpecMember::CmpOrigVal(taiWidget* w, const taBase* base, bool& first_diff) {
  if (!taMisc::record_on || !base || !mbr || !mbr->owner_type || !mbr->owner_type->IsClass()) return;
  const taString now = GetUnique(base) ? "true" : "false";
  if (now == w->orig_val) return;
  if (first_diff) {
    taMisc::StartScript(base);
    first_diff = false;
  }
  taMisc::record_script += taString("  ths->SetUnique(\"") + mbr->name + "\", " + now + ");\n";
}
