// taTransform's copy into a Coin3D transform node (declared in korvex/math/taTransform.h).
#include "taTransform.h"

#include <Inventor/nodes/SoTransform.h>

void taTransform::CopyTo(SoTransform* xf) const {
  if (!xf) return;
  xf->scaleFactor.setValue(scale.x, scale.y, scale.z);
  SbVec3f ax(rotate.x, rotate.y, rotate.z);
  if (ax.length() > 0.0f) xf->rotation.setValue(ax, rotate.rot);
  else xf->rotation.setValue(SbRotation::identity());   // no axis: no turn
  xf->translation.setValue(translate.x, translate.y, translate.z);
}
