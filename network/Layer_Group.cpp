#include "Layer_Group.h"

#include "Layer.h"

TA_TYPE_REG(Layer_Group, taGroup_impl,
            "group of layers -- this should be used in larger networks to organize subnetworks (e.g., in brain models, different brain areas)",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network SCOPE_Network EXPAND_DEF_1") {
  reg.Member(&Layer_Group::pos, "pos", "",
             "Position of Group of layers relative to network (0,0,0 is lower left hand corner)");
  reg.Member(&Layer_Group::pos2d, "pos2d", "CAT_Structure",
             "2D network view display position of layer group relative to the overall nework (0,0 is lower left hand corner)");
  reg.Member(&Layer_Group::max_disp_size, "max_disp_size", "AKA_max_size READ_ONLY SHOW CAT_Structure",
             "maximum display size of the layer group -- computed automatically from the layers within the group");
  reg.Member(&Layer_Group::max_disp_size2d, "max_disp_size2d", "READ_ONLY SHOW CAT_Structure",
             "maximum 2d display size of the layer group -- computed automatically from the layers within the group");
}

void Layer_Group::InitLinks() {
  inherited::InitLinks();   // owns the reflected vectors
}

void Layer_Group::CutLinks() {
  pos.CutLinks();
  inherited::CutLinks();
}

void Layer_Group::Copy_(const Layer_Group& cp) {
  pos = cp.pos;
  pos2d = cp.pos2d;
  max_disp_size = cp.max_disp_size;
  max_disp_size2d = cp.max_disp_size2d;
}

void Layer_Group::AddRelPos(taVector3i& rel_pos) {
  for (taGroup_impl* g = super_gp; g; g = g->super_gp) {
    if (!g->InheritsFrom(Layer_Group::StatTypeDef())) break;
    Layer_Group* lg = static_cast<Layer_Group*>(g);
    rel_pos.x += lg->pos.x; rel_pos.y += lg->pos.y; rel_pos.z += lg->pos.z;
  }
}

void Layer_Group::AddRelPos2d(taVector2i& rel_pos) {
  for (taGroup_impl* g = super_gp; g; g = g->super_gp) {
    if (!g->InheritsFrom(Layer_Group::StatTypeDef())) break;
    Layer_Group* lg = static_cast<Layer_Group*>(g);
    rel_pos.x += lg->pos2d.x; rel_pos.y += lg->pos2d.y;
  }
}
