#pragma once
// ViewColor: how objects of one kind are coloured in views and browsers. The name is the
// key (usually a type name); colours are names of the colour list ("VioletRed1", "orange").

#include "taNBase.h"

class ViewColor : public taNBase {
 public:
  taString desc;        // shown to the user
  bool use_fg;          // colour the text with fg_color
  taString fg_color;
  bool use_bg;          // colour the background with bg_color
  taString bg_color;

  taString GetDesc() const override { return desc; }

  TA_SIMPLE_BASEFUNS(ViewColor, taNBase);
 private:
  void Initialize() { use_fg = false; use_bg = false; }
  void Destroy() {}
};
