/*
 * Keeps the positions, display sizes and contents of a tree of layer groups. A layer's absolute
 * place is its own position plus those of its enclosing groups; the size update and the overlap
 * passes measure in absolute coordinates but write their changes back to relative positions. The
 * size update also shifts a sub-group's origin onto the lowest corner of its layers. Build and
 * clean calls descend through the sub-groups, passing over those that are not a Layer_Group. The
 * find-or-make methods look an item up by name and rename, replace or create it where needed.
 */
#include "Layer_Group.h"

#include "Layer.h"
#include "Network.h"
#include "TypeRegRef.h"
#include "SmartRefReg.h"

#include <algorithm>
#include <vector>

bool Layer_Group::nw_itm_def_arg = false;
// Shared by all groups and null until something sets it, so it has to be tested before each call,
// as RestorePanels does.
void (*Layer_Group::open_edit_panel)(taBase* obj) = nullptr;

TA_SMARTREF_REG(Layer_GroupRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(Layer_Group, taGroup_impl,
            "group of layers -- this should be used in larger networks to organize subnetworks (e.g., in brain models, different brain areas)",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE CAT_Network SCOPE_Network EXPAND_DEF_1 AKA_BpLayer_Group AKA_CsLayer_Group") {
  reg.Member(&Layer_Group::pos, "pos", "",
             "Position of Group of layers relative to network (0,0,0 is lower left hand corner)");
  reg.Member(&Layer_Group::pos2d, "pos2d", "CAT_Structure",
             "2D network view display position of layer group relative to the overall nework (0,0 is lower left hand corner)");
  // Read-only because UpdateMaxDispSize overwrites both sizes on every run; an edited value would
  // be lost.
  reg.Member(&Layer_Group::max_disp_size, "max_disp_size", "AKA_max_size READ_ONLY SHOW CAT_Structure",
             "maximum display size of the layer group -- computed automatically from the layers within the group");
  reg.Member(&Layer_Group::max_disp_size2d, "max_disp_size2d", "READ_ONLY SHOW CAT_Structure",
             "maximum 2d display size of the layer group -- computed automatically from the layers within the group");
  RegRefMethod(reg, &Layer_Group::GetAbsPos, "GetAbsPos", "CAT_Structure",
             "get absolute pos, which factors in offsets from layer groups", {"abs_pos"});
  RegRefMethod(reg, &Layer_Group::AddRelPos, "AddRelPos", "CAT_Structure",
             "add the positions of all enclosing layer groups to rel_pos", {"rel_pos"});
  RegRefMethod(reg, &Layer_Group::GetAbsPos2d, "GetAbsPos2d", "CAT_Structure",
             "get absolute 2d pos, which factors in offsets from layer groups", {"abs_pos"});
  RegRefMethod(reg, &Layer_Group::AddRelPos2d, "AddRelPos2d", "CAT_Structure",
             "add the 2d positions of all enclosing layer groups to rel_pos", {"rel_pos"});
  reg.Method(&Layer_Group::BuildLayers, "BuildLayers", "CAT_Structure", "create any algorithmically specified layers");
  reg.Method(&Layer_Group::BuildPrjns, "BuildPrjns", "CAT_Structure", "create any algorithmically specified prjns");
  reg.Method(&Layer_Group::LesionLayers, "LesionLayers", "BUTTON DYN1 CAT_Structure",
             "lesion all the layers in this group");
  reg.Method(&Layer_Group::UnLesionLayers, "UnLesionLayers", "BUTTON DYN1 CAT_Structure",
             "un-lesion all the layers in this group");
  reg.Method(&Layer_Group::IconifyLayers, "IconifyLayers", "BUTTON DYN1 CAT_Structure",
             "iconify all the layers in this group (display as a single unit)");
  reg.Method(&Layer_Group::DeIconifyLayers, "DeIconifyLayers", "BUTTON DYN1 CAT_Structure",
             "de-iconify all the layers in this group (display all units)");
  reg.Method(&Layer_Group::DispScaleLayers, "DispScaleLayers", "BUTTON DYN1 CAT_Structure",
             "set the display scale of all the layers in this group", {"disp_scale"}, {"1.0"});
  reg.Method(&Layer_Group::Clean, "Clean", "MENU MENU_CONTEXT CAT_Structure",
             "remove any algorithmically specified layers/prjns etc.");
  reg.Method(&Layer_Group::LayerPos_Cleanup, "LayerPos_Cleanup", "MENU MENU_CONTEXT CAT_Structure",
             "cleanup the layer positions relative to each other (prevent overlap etc)");
  reg.Method(&Layer_Group::LayerPos_Cleanup_2d, "LayerPos_Cleanup_2d", "MENU MENU_CONTEXT CAT_Structure",
             "cleanup the layer 2d positions relative to each other (prevent overlap etc)");
  reg.Method(&Layer_Group::LayerPos_Cleanup_3d, "LayerPos_Cleanup_3d", "MENU MENU_CONTEXT CAT_Structure",
             "cleanup the layer 3d positions relative to each other (prevent overlap etc)");
  reg.Method(&Layer_Group::LayerPos_GridLayout_2d, "LayerPos_GridLayout_2d", "MENU MENU_CONTEXT CAT_Structure",
             "arrange the layers (or the layer groups, when there are any) on a 2d grid -- x_space, y_space: spacing between items; gp_grid_x, lay_grid_x: columns of groups and of layers (-1 = a near-square grid)",
             {"x_space", "y_space", "gp_grid_x", "lay_grid_x"}, {"2", "3", "-1", "-1"});
  reg.Method(&Layer_Group::LayerPos_GridLayout_3d, "LayerPos_GridLayout_3d", "MENU MENU_CONTEXT CAT_Structure",
             "arrange the layers (or the layer groups, when there are any) on grids over z_size levels in 3d -- x_space, y_space: spacing between items; gp_grid_x, lay_grid_x: columns of groups and of layers (-1 = a near-square grid)",
             {"x_space", "y_space", "z_size", "gp_grid_x", "lay_grid_x"}, {"2", "3", "3", "-1", "-1"});
  // Three defaults stand for four arguments: they belong to the last three, so a caller must give
  // nm.
  RegRefMethod(reg, &Layer_Group::FindMakeLayer, "FindMakeLayer", "CAT_Structure",
               "find a layer of the given name among the layers of this group (not in sub-groups), and make one of type td when not found (if nm is not found and alt_nm is not empty, the layer named alt_nm is renamed; nw_itm: it was made)",
               {"nm", "td", "nw_itm", "alt_nm"}, {"NULL", "false", "\"\""});
  RegRefMethod(reg, &Layer_Group::FindMakeLayerGroup, "FindMakeLayerGroup", "CAT_Structure",
               "find a layer group of the given name among the sub-groups of this group, and make one of type td when not found (if nm is not found and alt_nm is not empty, the group named alt_nm is renamed; nw_itm: it was made)",
               {"nm", "td", "nw_itm", "alt_nm"}, {"NULL", "false", "\"\""});
  reg.Method(&Layer_Group::TriggerContextUpdate, "TriggerContextUpdate", "CAT_Activation",
             "for context layers, manually triggers the update");
  reg.Method(&Layer_Group::RestorePanels, "RestorePanels", "CAT_Structure",
             "if the panel was pinned when the program was saved redisplay it on project open");
}

// Starts the sizes at 1, the same floor UpdateMaxDispSize starts from, so a group without layers
// still has an extent of one cell.
void Layer_Group::Initialize() {
  max_disp_size.x = max_disp_size.y = max_disp_size.z = 1;
  max_disp_size2d.x = max_disp_size2d.y = 1;
}

void Layer_Group::InitLinks() {
  inherited::InitLinks();   // owns the reflected vectors
}

void Layer_Group::CutLinks() {
  pos.CutLinks();
  inherited::CutLinks();
}

// Copies positions and sizes only; the sizes are derived and are replaced at the next
// UpdateMaxDispSize.
void Layer_Group::Copy_(const Layer_Group& cp) {
  pos = cp.pos;
  pos2d = cp.pos2d;
  max_disp_size = cp.max_disp_size;
  max_disp_size2d = cp.max_disp_size2d;
}

// Climbs the chain of enclosing groups and stops at the first one that is not a Layer_Group. This
// group's own pos is not added, so the caller has to put it into rel_pos first: with this group at
// x 4 inside a group at x 10, rel_pos.x must come in as 4 to leave as 14.
void Layer_Group::AddRelPos(taVector3i& rel_pos) {
  for (taGroup_impl* g = super_gp; g; g = g->super_gp) {
    if (!g->InheritsFrom(Layer_Group::StatTypeDef())) break;
    Layer_Group* lg = static_cast<Layer_Group*>(g);
    rel_pos.x += lg->pos.x; rel_pos.y += lg->pos.y; rel_pos.z += lg->pos.z;
  }
}

// Follows the same walk and the same precondition as AddRelPos, using pos2d.
void Layer_Group::AddRelPos2d(taVector2i& rel_pos) {
  for (taGroup_impl* g = super_gp; g; g = g->super_gp) {
    if (!g->InheritsFrom(Layer_Group::StatTypeDef())) break;
    Layer_Group* lg = static_cast<Layer_Group*>(g);
    rel_pos.x += lg->pos2d.x; rel_pos.y += lg->pos2d.y;
  }
}

// ---------------------------------------------------------------- build hooks

void Layer_Group::BuildLayers_impl() {
  // Makes no layers at this level; it only hands the call to the direct sub-groups, which look
  // after their own.
  for (int i = 0; i < gp.size; ++i)
    if (gp.FastEl(i)->InheritsFrom(Layer_Group::StatTypeDef())) static_cast<Layer_Group*>(gp.FastEl(i))->BuildLayers();
}

void Layer_Group::BuildPrjns_impl() {
  for (int i = 0; i < gp.size; ++i)
    if (gp.FastEl(i)->InheritsFrom(Layer_Group::StatTypeDef())) static_cast<Layer_Group*>(gp.FastEl(i))->BuildPrjns();
}

void Layer_Group::Clean() {
  // Counts down so that a sub-group that leaves the list during its Clean does not shift the ones
  // still to be visited. Sub-groups are done before this group's own Clean_impl.
  for (int i = gp.size - 1; i >= 0; --i)
    if (gp.FastEl(i)->InheritsFrom(Layer_Group::StatTypeDef())) static_cast<Layer_Group*>(gp.FastEl(i))->Clean();
  Clean_impl();
}

void Layer_Group::RestorePanels() {
  // Visits the layers of nested groups too. Without a hook the test fails first, and nothing is
  // opened.
  FOREACH_LEAF(Layer, lay, *this) {
    if (open_edit_panel && lay->GetUserDataAsBool("user_pinned")) open_edit_panel(lay);
  }
}

// ---------------------------------------------------------------- layout

void Layer_Group::UpdateMaxDispSize() {
  // Measures the extent of all layers below this group from its origin, then either passes the
  // work on (group owned by the network) or moves the origin to fit the layers. Both sizes restart
  // at 1 so that they can shrink after layers have moved or gone.
  max_disp_size.x = max_disp_size.y = max_disp_size.z = 1;
  max_disp_size2d.x = max_disp_size2d.y = 1;
  bool first = true;
  taVector3i min_p;
  taVector2i min_p2;
  FOREACH_LEAF(Layer, lay, *this) {
    taVector3i p;
    lay->GetAbsPos(p);
    taVector2i p2;
    lay->GetAbsPos2d(p2);
    // The absolute position already includes this group's offset, so it is taken off again to
    // measure from the group's origin.
    const int rx = p.x - pos.x, ry = p.y - pos.y, rz = p.z - pos.z;
    const int r2x = p2.x - pos2d.x, r2y = p2.y - pos2d.y;
    // A layer is one level thick, so a layer at relative z 2 makes the group 3 high.
    max_disp_size.z = std::max(max_disp_size.z, rz + 1);
    // An iconified layer is drawn as a single unit and so counts as 1 by 1 here, whatever its
    // geometry.
    const bool icon = lay->HasLayerFlag(Layer::ICONIFIED);
    const int sx = icon ? 1 : lay->scaled_disp_geom.x;
    const int sy = icon ? 1 : lay->scaled_disp_geom.y;
    max_disp_size.x = std::max(max_disp_size.x, rx + sx);
    max_disp_size.y = std::max(max_disp_size.y, ry + sy);
    max_disp_size2d.x = std::max(max_disp_size2d.x, r2x + sx);
    max_disp_size2d.y = std::max(max_disp_size2d.y, r2y + sy);
    // The first layer sets the starting minimum; a start at zero would hide the true corner when
    // all layers lie above zero.
    if (first) {
      min_p = p;
      min_p2 = p2;
      first = false;
    } else {
      min_p.SetMin(p);
      min_p2.SetMin(p2);
    }
  }
  // The group the network owns directly keeps its origin where it is; only the groups inside it go
  // on to the shifting steps below.
  taBase* own = GetOwner();
  if (own && own->InheritsFrom(Network::StatTypeDef())) {
    for (int i = 0; i < gp.size; ++i)
      if (gp.FastEl(i)->InheritsFrom(Layer_Group::StatTypeDef()))
        static_cast<Layer_Group*>(gp.FastEl(i))->UpdateMaxDispSize();
    return;
  }
  // This only warns: the steps below still run, over the layers of the nested groups as well.
  TestWarning(gp.size > 0, "UpdateMaxDispSize", "layout of layer groups within layer groups is NOT supported");
  // Without layers min_p was never set, and using it would move the group to a meaningless place.
  if (first) return;   // no layers: nothing to normalise
  // Moves the origin onto the lowest corner while the layers stay in place: what they lose, the
  // group gains. With pos.x 10 and layers at relative x 3 and 8, the absolute values are 13 and
  // 18; dx is 3, the layers end at 0 and 5, and pos.x becomes 13.
  if (min_p.x != pos.x || min_p.y != pos.y || min_p.z != pos.z) {
    const int dx = min_p.x - pos.x, dy = min_p.y - pos.y, dz = min_p.z - pos.z;
    FOREACH_LEAF(Layer, lay, *this) {
      lay->pos.x -= dx; lay->pos.y -= dy; lay->pos.z -= dz;
    }
    // The sizes were measured from the old origin and drop by the same shift: if the layer that
    // was at 8 is 5 wide, the size goes from 13 to 10.
    max_disp_size.x -= dx; max_disp_size.y -= dy; max_disp_size.z -= dz;
    pos.x = min_p.x; pos.y = min_p.y; pos.z = min_p.z;
  }
  if (min_p2.x != pos2d.x || min_p2.y != pos2d.y) {
    const int dx = min_p2.x - pos2d.x, dy = min_p2.y - pos2d.y;
    FOREACH_LEAF(Layer, lay, *this) {
      lay->pos2d.x -= dx; lay->pos2d.y -= dy;
    }
    max_disp_size2d.x -= dx; max_disp_size2d.y -= dy;
    // The 2d origin may not go below 0, unlike the 3d one. With pos2d.x 1 and a single layer at
    // -3, the lowest absolute x is -2 and dx is -3; the layer and the group both end at 0, so the
    // layer moves right by 2.
    pos2d.x = std::max(0, min_p2.x);
    pos2d.y = std::max(0, min_p2.y);
  }
}

namespace {

// One overlap pass over absolute boxes: a later layer B whose origin lies inside an earlier
// layer A's box is pushed out of it (or A out of B), by the smaller overlap plus a margin of
// 2. get/move read and shift a layer's position on the plane in use; same_plane filters the
// pairs that can overlap at all. Returns whether a layer moved.
template <class GetPos, class Move, class SamePlane>
bool CleanupPass(const std::vector<Layer*>& lays, GetPos get, Move move, SamePlane same_plane) {
  bool moved = false;
  for (size_t k = 0; k < lays.size(); ++k) {
    Layer* a = lays[k];
    int ax, ay;
    get(a, ax, ay);
    const int afx = ax + a->scaled_disp_geom.x, afy = ay + a->scaled_disp_geom.y;
    for (size_t j = k + 1; j < lays.size(); ++j) {
      Layer* b = lays[j];
      if (!same_plane(a, b)) continue;
      int bx, by;
      get(b, bx, by);
      const int bfx = bx + b->scaled_disp_geom.x, bfy = by + b->scaled_disp_geom.y;
      // The ranges are half-open, so boxes that merely touch do not overlap. Equal origins pass
      // this test first, which makes the later layer the one that moves.
      if (bx >= ax && bx < afx && by >= ay && by < afy) {
        // With A at x 0 and 10 wide and B at x 8, ox is 2; if oy is 2 or more, B moves by 4 to x
        // 12, two cells past A's edge. A tie goes to x.
        const int ox = afx - bx, oy = afy - by;
        if (ox <= oy) move(b, ox + 2, 0);
        else move(b, 0, oy + 2);
        // The move writes the position fields directly, so the update signal has to be sent here.
        b->SigEmitUpdated();
        moved = true;
      } else if (bx <= ax && ax < bfx && ay >= by && ay < bfy) {
        const int ox = bfx - ax, oy = bfy - ay;
        if (ox <= oy) move(a, ox + 2, 0);
        else move(a, 0, oy + 2);
        a->SigEmitUpdated();
        moved = true;
      }
    }
  }
  // True asks the caller for another pass, since a pushed layer may have landed on one it was
  // already compared with.
  return moved;
}

// Lists the layers in leaf order, nested groups included. That order decides which layer of a pair
// CleanupPass treats as the earlier one. The pointers are borrowed, so no layer may be removed
// while the list is in use.
std::vector<Layer*> LeafLayers(Layer_Group& g) {
  std::vector<Layer*> out;
  FOREACH_LEAF(Layer, lay, g) out.push_back(lay);
  return out;
}

}  // namespace

void Layer_Group::LayerPos_Cleanup_2d() {
  std::vector<Layer*> lays = LeafLayers(*this);
  auto get = [](Layer* l, int& x, int& y) {
    taVector2i p;
    l->GetAbsPos2d(p);
    x = p.x; y = p.y;
  };
  // Adding to the relative position shifts the absolute one by the same amount, because the
  // enclosing groups stay put.
  auto move = [](Layer* l, int dx, int dy) { l->pos2d.x += dx; l->pos2d.y += dy; };
  // The 2d view has a single plane, so every pair is compared, whatever the layers' z.
  auto any = [](Layer*, Layer*) { return true; };
  // Stops at the first pass that moves nothing; the cap of ten ends the loop even if layers keep
  // pushing each other about.
  for (int pass = 0; pass < 10; ++pass)
    if (!CleanupPass(lays, get, move, any)) break;
}

void Layer_Group::LayerPos_Cleanup_3d() {
  std::vector<Layer*> lays = LeafLayers(*this);
  auto get = [](Layer* l, int& x, int& y) {
    taVector3i p;
    l->GetAbsPos(p);
    x = p.x; y = p.y;
  };
  auto move = [](Layer* l, int dx, int dy) { l->pos.x += dx; l->pos.y += dy; };
  // Compares absolute z, because layers with the same relative z can sit on different levels when
  // their groups do.
  auto same_z = [](Layer* a, Layer* b) {
    taVector3i pa, pb;
    a->GetAbsPos(pa);
    b->GetAbsPos(pb);
    return pa.z == pb.z;
  };
  for (int pass = 0; pass < 10; ++pass)
    if (!CleanupPass(lays, get, move, same_z)) break;
}

// ---------------------------------------------------------------- find or make

Layer* Layer_Group::FindMakeLayer(const taString& nm, TypeDef* td, bool& nw_itm, const taString& alt_nm) {
  // Cleared before any return, so a caller sees true only when a layer was really made.
  nw_itm = false;
  // a type that is no layer would otherwise remove the layer found and make nothing
  if (TestError(td && !td->InheritsFrom(Layer::StatTypeDef()), "FindMakeLayer", "type:", td ? td->name : taString(),
                "is not a kind of Layer"))
    return nullptr;
  Layer* lay = FindName(nm);
  // The alternative name is tried only when nm itself is not found.
  Layer* alt = !lay && !alt_nm.empty() ? FindName(alt_nm) : nullptr;
  Layer* found = lay ? lay : alt;
  // a layer found but of another type is replaced: only when the new one can be made
  if ((!found || (td && !found->InheritsFrom(td))) && !NewFits(1, td, "FindMakeLayer")) return nullptr;
  // Renaming comes before the type test, so a layer found under alt_nm with the wrong type is
  // still removed and replaced by a new one called nm.
  if (alt) {
    lay = alt;
    lay->SetName(nm);
  }
  // With a null td a layer of any type is accepted as found.
  if (lay && td && !lay->InheritsFrom(td)) {
    RemoveEl(lay);
    lay = nullptr;
  }
  if (!lay) {
    lay = New(1, td);
    if (!lay) return nullptr;
    lay->SetName(nm);
    nw_itm = true;
  }
  return lay;
}

Layer_Group* Layer_Group::FindMakeLayerGroup(const taString& nm, TypeDef* td, bool& nw_itm, const taString& alt_nm) {
  nw_itm = false;
  // td may be null, so its name is read only behind a test.
  if (TestError(td && !td->InheritsFrom(Layer_Group::StatTypeDef()), "FindMakeLayerGroup", "type:",
                td ? td->name : taString(), "is not a kind of Layer_Group"))
    return nullptr;
  taGroup_impl* g = gp.FindName(nm);
  taGroup_impl* alt = !g && !alt_nm.empty() ? gp.FindName(alt_nm) : nullptr;
  taGroup_impl* found = g ? g : alt;
  // as NewGp makes it: of this group's own kind, and a type that can be made
  TypeDef* mk = td ? td : GetTypeDef();
  // These checks run before anything is renamed or removed, so a request that cannot be met leaves
  // the existing group as it was.
  if (!found || (td && !found->InheritsFrom(td))) {
    if (TestError(!mk->InheritsFrom(GetTypeDef()), "FindMakeLayerGroup", "type:", mk->name, "is not a kind of",
                  GetTypeDef()->name) ||
        TestError(!mk->factory, "FindMakeLayerGroup", "type", mk->name, "cannot be made (it is abstract)") ||
        !gp.RoomFor(1, mk, "FindMakeLayerGroup"))
      return nullptr;
  }
  if (alt) {
    g = alt;
    g->SetName(nm);
  }
  if (g && td && !g->InheritsFrom(td)) {
    RemoveGpIdx(gp.FindEl(g));
    g = nullptr;
  }
  if (!g) {
    g = NewGp_(1, td, nm);
    if (!g) return nullptr;
    nw_itm = true;
  }
  // Matters for a group that was found while td was null: its kind has not been tested yet, and
  // the cast below needs a Layer_Group.
  if (!g->InheritsFrom(Layer_Group::StatTypeDef())) return nullptr;
  return static_cast<Layer_Group*>(g);
}
