#pragma once
// taiRegexpMember: the member editor of text members with the REGEXP_DIALOG directive: a
// regular-expression field whose dialog takes its labels from the populator that the
// member's TYPE_ directive names, with the edited object as its source. Without such a
// populator the member keeps the ordinary editor.

#include "taiMember.h"

class taiRegexpMember : public taiMember {
 public:
  using taiMember::taiMember;
  int BidForMember(MemberDef* md, TypeDef* td) override;
  taiMember* MembInst(MemberDef* md, TypeDef* td) const override;
  taiWidget* GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags,
                                 MemberDef* md = nullptr) override;
};
