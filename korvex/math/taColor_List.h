#pragma once
// taColor_List: an owned list of colours (an atlas's label colours, a colour scale's key
// colours).

#include "taList.h"
#include "taColor.h"

class taColor_List : public taList<taColor> {
 public:
  TA_BASEFUNS_NOCOPY(taColor_List, taList<taColor>);
 private:
  void Initialize() {}
  void Destroy() {}
};
