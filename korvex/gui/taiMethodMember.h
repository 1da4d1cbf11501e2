#pragma once
// taiMethodMember: the member editor of a call element's method name (METHOD_CHOOSER): a
// drop-down of the methods the element can call (ProgEl::GetMethodChoices, read from the
// element being edited when its value is shown), in which a name may also be typed.

#include "taiMember.h"
#include "taiWidget.h"

class QComboBox;

class taiWidgetMethodChoice : public taiWidget {
  Q_OBJECT
 public:
  taiWidgetMethodChoice(TypeDef* typ, IWidgetHost* host, taiWidget* parent, QWidget* gui_parent, int flags);
  QComboBox* rep() const { return combo_; }
  void GetImage(const void* addr) override;
  bool GetValue(void* addr, taString& err) override;
 private:
  QComboBox* combo_;
};

class taiMethodMember : public taiMember {
 public:
  using taiMember::taiMember;
  int BidForMember(MemberDef* md, TypeDef* td) override;
  taiMember* MembInst(MemberDef* md, TypeDef* td) const override;
  taiWidget* GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags,
                                 MemberDef* md = nullptr) override;
};
