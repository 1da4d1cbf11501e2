/*
 * Holds the shared view_colors pointer, null until a list is assigned, and the find-or-make call
 * that fills such a list by key.
 */
#include "ViewColor_List.h"
#include "taMisc.h"

ViewColor_List* taMisc::view_colors = nullptr;

ViewColor* ViewColor_List::FindMakeViewColor(const taString& key, const taString& desc, bool fg,
                                             const taString& fg_color, bool bg,
                                             const taString& bg_color) {
  ViewColor* vc = FindName(key);
  if (!vc) vc = New(1, nullptr, key);
  vc->name = key;
  // A found entry is overwritten in full: repeating a key without the background arguments sets
  // use_bg back to false and blanks bg_color.
  vc->desc = desc;
  vc->use_fg = fg;
  vc->fg_color = fg_color;
  vc->use_bg = bg;
  vc->bg_color = bg_color;
  return vc;
}

TA_TYPE_REG(ViewColor_List, taList_impl, "the colours of object kinds in views", "") {
  reg.Method(&ViewColor_List::FindMakeViewColor, "FindMakeViewColor", "",
             "finds or makes the entry of a key and sets its colours",
             {"key", "desc", "fg", "fg_color", "bg", "bg_color"}, {"false", "\"\""});
}
