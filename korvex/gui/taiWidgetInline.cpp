/*
 * Shows a sub-object as a grid of labelled member widgets. The constructor makes a member editor
 * and a widget for each member to be shown and keeps them as a pair in kids_; GetImage and
 * GetValue then pass the whole sub-object to each editor, which handles its own member.
 */
#include "taiWidgetInline.h"
#include "TypeDef.h"
#include "taBase.h"
#include "taiMember.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QGridLayout>
#include <QLabel>

// The grid takes the place of the composite's box layout and lay_ stays null, so InitLayout,
// AddChildWidget and EndLayout must not be called here: a widget holds one layout only.
taiWidgetInline::taiWidgetInline(TypeDef* typ_, IWidgetHost* host_, taiWidget* par, QWidget* gui_parent, int flags_)
    : taiWidgetComposite(typ_, host_, par, gui_parent, flags_) {
  // up to three members a row, so a record with many members does not widen the panel
  auto* grid = new QGridLayout(GetRep());
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  int n = 0;
  for (MemberDef* md : typ->members()) {
    if (!taiMisc::ShowInline(md)) continue;
    auto ed = taiMember::MakeFor(md, typ);
    if (!ed) continue;
    auto* lbl = new QLabel(toQ(md->name), GetRep());
    if (!md->desc.empty()) lbl->setToolTip(taiMisc::ToolTipPreProcess(md->desc));
    taiWidget* w = ed->GetArbitrateDataRep(host, this, GetRep(), flags, md);
    w->GetRep()->setObjectName(toQ(md->name));
    if (!md->desc.empty()) w->GetRep()->setToolTip(taiMisc::ToolTipPreProcess(md->desc));
    // A member takes two columns, label and widget: the fifth (n = 4) goes to row 1, columns 2 and
    // 3.
    grid->addWidget(lbl, n / 3, (n % 3) * 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(w->GetRep(), n / 3, (n % 3) * 2 + 1);
    ++n;
    kids_.push_back({md, std::move(ed), w});
  }
  grid->setColumnStretch(6, 1);
}

taiWidgetInline::~taiWidgetInline() = default;

taiWidget* taiWidgetInline::FindChild(const taString& name) const {
  for (const Kid& k : kids_) if (k.md->name == name) return k.w;
  return nullptr;
}

void taiWidgetInline::GetImage(const void* addr) {
  const taBase* obj = static_cast<const taBase*>(addr);
  for (Kid& k : kids_) k.ed->GetArbitrateImage(k.w, obj);
  orig_val = typ->GetValStr(addr);
}

bool taiWidgetInline::GetValue(void* addr, taString& err) {
  taBase* obj = static_cast<taBase*>(addr);
  bool ok = true;
  bool first = false;   // the owning member records the whole sub-object
  for (Kid& k : kids_) {
    taString e;
    // A refused member does not stop the loop: the ones after it are still written, and err keeps
    // the first reason.
    if (!k.ed->GetArbitrateMbrValue(k.w, obj, first, e)) {
      ok = false;
      if (err.empty()) err = k.md->name + ": " + e;
    }
  }
  return ok;
}
