#pragma once
// NetMonItem_List: a monitor's items, owned, with list-view columns for the object's name,
// the object's type and the variable.

#include "taList.h"
#include "NetMonItem.h"

class NetMonItem_List : public taList<NetMonItem> {
 public:
  virtual int NumListCols() const { return 3; }
  virtual taString GetListColKey(int col) const;
  virtual taString GetColHeading(const taString& key) const;

  TA_BASEFUNS_NOCOPY(NetMonItem_List, taList<NetMonItem>);
 private:
  void Initialize() { SetBaseType(NetMonItem::StatTypeDef()); }
  void Destroy() {}
};
