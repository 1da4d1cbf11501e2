#include "LayerSpec.h"

#include "Layer.h"

TA_SPECPTR_REG(LayerSpec)

void LayerSpec::InitLinks() {
  inherited::InitLinks();
  // any layer spec may sit below this one; new children are of this spec's own type
  children.SetBaseType(LayerSpec::StatTypeDef());
  children.el_typ = GetTypeDef();
}

TA_TYPE_REG(LayerSpec, BaseSpec, "generic layer specification",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND NEEDS_OBJ_ARGS") {
  reg.Method(&LayerSpec::CheckConfig_Layer, "CheckConfig_Layer", "CAT_ObjectMgmt",
             "This is ONLY for spec-specific stuff; the layer still does all its default checking (incl child checking)",
             {"lay", "quiet"}, {"false"});
}
