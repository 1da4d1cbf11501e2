#pragma once
// taiCodeMember: the member editor of text members that hold ZSC code: CODE_BLOCK (several
// statements, as a script element's) and CODE_EXPR (one expression, as a condition) are
// edited in a highlighted code field (taiWidgetCode) instead of a plain line.

#include "taiMember.h"

class taiCodeMember : public taiMember {
 public:
  using taiMember::taiMember;
  int BidForMember(MemberDef* md, TypeDef* td) override;
  taiMember* MembInst(MemberDef* md, TypeDef* td) const override;
  taiWidget* GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags,
                                 MemberDef* md = nullptr) override;
};
