/*
 * Carries a colour range between a ColorScale and the record saved for one variable, in both
 * directions, and looks such records up by variable name.
 */
#include "ScaleRange.h"
#include "ScaleRange_List.h"
#include "ColorScale.h"

void ScaleRange::SetFromScale(ColorScale& cs) {
  auto_scale = cs.auto_scale;
  min = cs.min;
  max = cs.max;
}

void ScaleRange::SetFromScaleRange(ColorScale& cs) {
  cs.auto_scale = auto_scale;
  // The range goes through the scale's own setter, after the auto flag, instead of into its
  // fields.
  cs.SetMinMax(min, max);
}

// Searches in list order and returns the list's own element, or null when the variable has no
// record.
ScaleRange* ScaleRange_List::FindVar(const taString& var) const {
  for (int i = 0; i < size; ++i)
    if (FastEl(i)->var_name == var) return FastEl(i);
  return nullptr;
}

TA_TYPE_REG(ScaleRange, taOBase, "saves scale ranges for different variables viewed in netview", "CAT_Display") {
  reg.Member(&ScaleRange::var_name, "var_name", "AKA_name", "name of variable -- not name of object");
  reg.Member(&ScaleRange::auto_scale, "auto_scale", "", "the range follows the values shown");
  reg.Member(&ScaleRange::min, "min", "", "lowest value of the range");
  reg.Member(&ScaleRange::max, "max", "", "highest value of the range");
}
TA_TYPE_REG(ScaleRange_List, taList<ScaleRange>, "list of ScaleRange objects", "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Display") {}
