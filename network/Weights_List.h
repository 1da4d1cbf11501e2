#pragma once
// Weights_List: a network's saved weight sets, owned. Copying a network does not copy it.

#include "taList.h"
#include "Weights.h"

class Weights_List : public taList<Weights> {
 public:
  TA_BASEFUNS_NOCOPY(Weights_List, taList<Weights>);
 private:
  void Initialize() { SetBaseType(Weights::StatTypeDef()); }
  void Destroy() {}
};
