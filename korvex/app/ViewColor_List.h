#pragma once
// ViewColor_List: the table of view colours, one entry per key (taMisc::view_colors).

#include "taList.h"
#include "ViewColor.h"

class ViewColor_List : public taList<ViewColor> {
 public:
  // the entry of that key, updated to the given values; made when the key is new, so a key
  // is never listed twice
  ViewColor* FindMakeViewColor(const taString& key, const taString& desc, bool fg,
                               const taString& fg_color, bool bg = false,
                               const taString& bg_color = "");

  TA_BASEFUNS_NOCOPY(ViewColor_List, taList<ViewColor>);
 private:
  void Initialize() {}
  void Destroy() {}
};
