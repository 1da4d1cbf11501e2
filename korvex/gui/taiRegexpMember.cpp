/*
 * Gives string members marked REGEXP_DIALOG a regular-expression field backed by a populator,
 * looked up by the text after the member's TYPE_ option.
 */
#include "taiRegexpMember.h"
#include "TypeDef.h"
#include "iDialogRegexpPopulator.h"
#include "taiWidgetFieldRegexp.h"

int taiRegexpMember::BidForMember(MemberDef* md, TypeDef*) {
  if (!md || !md->type || !md->type->IsString() || !md->HasOption("REGEXP_DIALOG")) return 0;
  return 3;
}

taiMember* taiRegexpMember::MembInst(MemberDef* md, TypeDef* td) const { return new taiRegexpMember(md, td); }

taiWidget* taiRegexpMember::GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags,
                                                MemberDef* md) {
  if (!md) md = mbr;
  iDialogRegexpPopulator* pop = iDialogRegexpPopulator::Make(md->OptionAfter("TYPE_"));
  // The ordinary editor gets the flags as they came; the read-only options are added here just for
  // the regexp field.
  if (!pop) return OrdinaryDataRep(host, par, gui_parent, flags, md);
  if (md->HasOption("READ_ONLY") || md->HasOption("NO_EDIT")) flags |= taiWidget::flgReadOnly;
  return new taiWidgetFieldRegexp(md->type, host, par, gui_parent, flags, pop, true);
}
