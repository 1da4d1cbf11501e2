#pragma once
// taiSpecMember: the member editor for the inheritable members of specs and sub-specs. It
// wraps the editor the member would otherwise get in a check box that shows and sets the
// member's unique flag: unchecked, the member shows the value inherited from the parent spec,
// read-only; checked, it can be edited. A spec at the top of its tree (nothing to inherit
// from) shows the plain editors. With script recording on, unique-flag changes are recorded.

#include "taiMember.h"

class taiSpecMember : public taiMember {
 public:
  taiSpecMember(MemberDef* md, TypeDef* td);
  taiSpecMember();
  taiSpecMember(const taiSpecMember& cp);

  int BidForMember(MemberDef* md, TypeDef* td) override;
  taiMember* MembInst(MemberDef* md, TypeDef* td) const override;
  taiWidget* GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags,
                                 MemberDef* md = nullptr) override;
  void GetArbitrateImage(taiWidget* w, const taBase* base) override;
  bool GetArbitrateMbrValue(taiWidget* w, taBase* base, bool& first_diff, taString& err) override;
  void CmpOrigVal(taiWidget* w, const taBase* base, bool& first_diff) override;
  // whether the member is shown without the check box in this host
  virtual bool NoCheckBox(IWidgetHost* host) const;

  static const char* kToolTip;
 private:
  bool GetUnique(const taBase* obj) const;
  void SetUnique(taBase* obj, bool on) const;
};
