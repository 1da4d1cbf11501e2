/*
 * Makes, destroys and configures ODE collision spaces behind void pointers.
 */
#include "VESubSpace.h"
#include "taBase.h"

#include <ode/ode.h>

namespace ve_subspace {

void* Create(void* parent, bool hash) {
  dSpaceID p = static_cast<dSpaceID>(parent);
  return hash ? dHashSpaceCreate(p) : dSimpleSpaceCreate(p);
}

// Takes the id by reference and nulls it, so a repeated call does nothing.
void Destroy(void*& space_id) {
  if (!space_id) return;
  dSpaceDestroy(static_cast<dSpaceID>(space_id));
  space_id = nullptr;
}

void SetHashLevels(const taBase* owner, void* space_id, const MinMaxInt& levels) {
  // Equal levels are accepted; only min above max is refused.
  if (owner->TestError(levels.min > levels.max, "Init", "hash_levels min must not be above max")) return;
  dHashSpaceSetLevels(static_cast<dSpaceID>(space_id), levels.min, levels.max);
}

}  // namespace ve_subspace
