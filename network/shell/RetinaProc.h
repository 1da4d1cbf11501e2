#pragma once
// RetinaProc: the retina and V1 image-filtering object whose output feeds a network's input
// layers. The set-up wizard takes one as the source of that configuration; the filtering
// itself belongs to the sensory-input subsystem, which extends this class.

#include "taNBase.h"

class RetinaProc : public taNBase {
 public:
  TA_BASEFUNS_NOCOPY(RetinaProc, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
