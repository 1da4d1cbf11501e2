/*
 * Registers the fields of ViewColor with the type system; each colour name carries a CONDSHOW_ON_
 * option naming the flag that switches that colour on.
 */
#include "ViewColor.h"

TA_TYPE_REG(ViewColor, taNBase, "colours of one kind of object in views and browsers", "") {
  reg.Member(&ViewColor::desc, "desc", "", "what kind of object takes these colours");
  reg.Member(&ViewColor::use_fg, "use_fg", "", "colour the text");
  reg.Member(&ViewColor::fg_color, "fg_color", "CONDSHOW_ON_use_fg", "name of the text colour");
  reg.Member(&ViewColor::use_bg, "use_bg", "", "colour the background");
  reg.Member(&ViewColor::bg_color, "bg_color", "CONDSHOW_ON_use_bg", "name of the background colour");
}
