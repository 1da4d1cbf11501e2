/*
 * Bids for text members marked as code and gives them a code field, told whether the member is a
 * CODE_BLOCK.
 */
#include "taiCodeMember.h"
#include "TypeDef.h"
#include "taiWidgetCode.h"

int taiCodeMember::BidForMember(MemberDef* md, TypeDef*) {
  if (!md || !md->type || !md->type->IsString()) return 0;
  // 3 outbids the base editor's 1, which then becomes sub_types
  return md->HasOption("CODE_BLOCK") || md->HasOption("CODE_EXPR") ? 3 : 0;
}

taiMember* taiCodeMember::MembInst(MemberDef* md, TypeDef* td) const { return new taiCodeMember(md, td); }

taiWidget* taiCodeMember::GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags,
                                              MemberDef* md) {
  // md is optional; the member given at construction stands in
  if (!md) md = mbr;
  if (md->HasOption("READ_ONLY") || md->HasOption("NO_EDIT")) flags |= taiWidget::flgReadOnly;
  return new taiWidgetCode(md->type, host, par, gui_parent, flags, md->HasOption("CODE_BLOCK"));
}
