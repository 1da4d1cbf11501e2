/*
 * Groups fixed scenery into a collision space of its own, so that ODE can rule out a whole cluster
 * of static elements at once instead of testing each one. Init makes the space inside the world's
 * space and then initialises the statics in it, so the world has to be initialised first. The
 * editing operations pass from the group through each space to its list of statics. Compared with
 * VEObject there are no joints, no stepping calls and no separate initial values, because nothing
 * in here is moved by the physics.
 */
#include "VESpace.h"
#include "VESpace_Group.h"
#include "VEWorld.h"

#include "VESubSpace.h"
#include "SmartRefReg.h"

TA_SMARTREF_REG(VESpaceRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VESpace, taNBase,
            "a virtual environment that represents a sub-space of objects, containing static elements only -- helps optimize the collision detection process to group proximal items into sub spaces",
            "STEM_BASE CAT_VirtEnv EXPAND_NAV EXT_vespc") {
  // These values mirror the enum of the same name in VEObject, but the two are separate types, so
  // a new kind of space has to be registered in both places.
  reg.Enum<VESpace::SpaceType>("SpaceType", {
      {"SIMPLE_SPACE", 0, "Simple space: a simple list of items -- requires O(n^2) but ok for very small spaces"},
      {"HASH_SPACE", 1, "Hash space: hash-coded space with multi-scale grids -- efficient for larger number of items"},
  });
  reg.Member(&VESpace::desc, "desc", "EDIT_DIALOG", "description of this space");
  reg.Member(&VESpace::static_els, "static_els", "", "static elements of the space");
  // Neither saved nor copied, because the id is only valid for the ODE space that this very object
  // made in the running process.
  reg.Member(&VESpace::space_id, "space_id", "READ_ONLY HIDDEN NO_SAVE NO_COPY", "id of the ODE space");
  reg.Member(&VESpace::space_type, "space_type", "", "type of space to use");
  reg.Member(&VESpace::hash_levels, "hash_levels", "CONDSHOW_ON_space_type:HASH_SPACE", "minimum and maximum levels of the hash space");
  reg.Method(&VESpace::GetWorld, "GetWorld", "CAT_ODE", "get world object (parent of this guy)");
  reg.Method(&VESpace::CreateODE, "CreateODE", "CAT_ODE", "create the space's ODE space (if not already created) -- false if unable");
  reg.Method(&VESpace::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the statics' geometries and the space");
  reg.Method(&VESpace::Init, "Init", "BUTTON CAT_ODE", "initialize the space and its statics -- needs an initialized world");
  reg.Method(&VESpace::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VESpace::UpdateCurToRels, "UpdateCurToRels", "CAT_ODE", "statics placed relative to another static recompute their position");
  reg.Method(&VESpace::SaveCurAsPrv, "SaveCurAsPrv", "CAT_ODE", "statics save their pose");
  reg.Method(&VESpace::Translate, "Translate", "BUTTON DYN1 CAT_ODE", "move the statics", {"dx", "dy", "dz"});
  // The two defaults belong to the trailing arguments sy and sz. Calling it with sx = 2 alone
  // passes (2, 0, 0), and as a size of 0 or less takes sx, the statics grow by 2 in all
  // directions.
  reg.Method(&VESpace::Scale, "Scale", "BUTTON DYN1 CAT_ODE", "scale the statics -- a sy or sz of 0 or less takes sx", {"sx", "sy", "sz"}, {"0", "0"});
  reg.Method(&VESpace::RotateAxis, "RotateAxis", "BUTTON DYN1 CAT_ODE", "rotate the statics about an axis (radians)", {"x_ax", "y_ax", "z_ax", "rot"});
  reg.Method(&VESpace::RotateEuler, "RotateEuler", "BUTTON DYN1 CAT_ODE", "rotate the statics by Euler angles (radians)", {"euler_x", "euler_y", "euler_z"});
  reg.Method(&VESpace::SnapPosToGrid, "SnapPosToGrid", "BUTTON DYN1 CAT_ODE", "snap the statics to the grid", {"grid_size"}, {"0.05"});
  reg.Method(&VESpace::CopyColorFrom, "CopyColorFrom", "BUTTON DROP1 DYN1 CAT_ODE", "copy colour settings to every static", {"cpy_fm"});
}

TA_TYPE_REG(VESpace_Group, taGroup<VESpace>, "a group of virtual environment spaces", "CAT_VirtEnv") {
  reg.Method(&VESpace_Group::Init, "Init", "CAT_ODE", "initialize all spaces");
  reg.Method(&VESpace_Group::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VESpace_Group::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the ODE items of all spaces");
  reg.Method(&VESpace_Group::Translate, "Translate", "CAT_ODE", "move all spaces", {"dx", "dy", "dz"});
  reg.Method(&VESpace_Group::Scale, "Scale", "CAT_ODE", "scale all spaces", {"sx", "sy", "sz"}, {"0", "0"});
  reg.Method(&VESpace_Group::RotateAxis, "RotateAxis", "CAT_ODE", "rotate all spaces", {"x_ax", "y_ax", "z_ax", "rot"});
  reg.Method(&VESpace_Group::RotateEuler, "RotateEuler", "CAT_ODE", "rotate all spaces", {"euler_x", "euler_y", "euler_z"});
  reg.Method(&VESpace_Group::SnapPosToGrid, "SnapPosToGrid", "CAT_ODE", "snap all spaces to the grid", {"grid_size"}, {"0.05"});
  reg.Method(&VESpace_Group::CopyColorFrom, "CopyColorFrom", "CAT_ODE", "copy colour settings to all statics", {"cpy_fm"});
}

void VESpace::Initialize() {
  space_id = nullptr;
  // Starts as a hash space, where VEObject starts as a simple one: a simple space compares its
  // items pair by pair, so 100 items already mean 4950 pairs.
  space_type = HASH_SPACE;
  hash_levels.Set(-3, 10);
  created_space_type = HASH_SPACE;
}

// The statics let go of their links before their geometries and the space are destroyed, and the
// base class clears its own part last.
void VESpace::CutLinks() {
  static_els.CutLinks();
  DestroyODE();
  inherited::CutLinks();
}

// Null when no world is found among the owners. The two getters below check for that, so callers
// need to test only the returned id.
VEWorld* VESpace::GetWorld() { return GetMyOwner<VEWorld>(); }
void* VESpace::GetWorldID() { VEWorld* w = GetWorld(); return w ? w->world_id : nullptr; }
void* VESpace::GetWorldSpaceID() { VEWorld* w = GetWorld(); return w ? w->space_id : nullptr; }

bool VESpace::CreateODE() { return ve_subspace::CreateFor(this); }

// Statics before space: an ODE space by default destroys whatever geometries it still contains,
// and the statics would be left with ids of deleted ones.
void VESpace::DestroyODE() {
  static_els.DestroyODE();
  ve_subspace::Destroy(space_id);
}

void VESpace::Init() {
  // Without a usable space the statics are not initialised at all, so a failed call leaves them as
  // they were.
  if (!ve_subspace::InitFor(this)) return;
  static_els.Init();
}

// For statics placed relative to another static: after the reference has moved, this recomputes
// the positions that depend on it.
void VESpace::UpdateCurToRels() { static_els.UpdateCurToRels(); }
void VESpace::SaveCurAsPrv() { static_els.SaveCurAsPrv(); }
// There is no init flag as in VEObject::Translate, since a static has a single pose rather than an
// initial and a current one.
void VESpace::Translate(float dx, float dy, float dz) { static_els.Translate(dx, dy, dz); }
void VESpace::Scale(float sx, float sy, float sz) { static_els.Scale(sx, sy, sz); }
// Angles are in radians here and in RotateEuler, so half a turn is about 3.1416.
void VESpace::RotateAxis(float x, float y, float z, float rot) { static_els.RotateAxis(x, y, z, rot); }
void VESpace::RotateEuler(float x, float y, float z) { static_els.RotateEuler(x, y, z); }
void VESpace::SnapPosToGrid(float g) { static_els.SnapPosToGrid(g); }
// The source is a VEStatic, whereas objects copy their colours from a VEBody.
void VESpace::CopyColorFrom(VEStatic* cpy_fm) { static_els.CopyColorFrom(cpy_fm); }

// One pass is enough, unlike in VEObject_Group::Init, because spaces hold no joints that could
// refer to the contents of another space.
void VESpace_Group::Init() { FOREACH_LEAF(VESpace, s, *this) s->Init(); }
// FOREACH_LEAF also reaches the spaces inside sub-groups, so the nested ones are taken down by the
// same call.
void VESpace_Group::DestroyODE() { FOREACH_LEAF(VESpace, s, *this) s->DestroyODE(); }
void VESpace_Group::Translate(float dx, float dy, float dz) { FOREACH_LEAF(VESpace, s, *this) s->Translate(dx, dy, dz); }
// The factors go on as given; a sy or sz of 0 or less is not replaced by sx at this level but
// further down, where the shape is scaled.
void VESpace_Group::Scale(float sx, float sy, float sz) { FOREACH_LEAF(VESpace, s, *this) s->Scale(sx, sy, sz); }
void VESpace_Group::RotateAxis(float x, float y, float z, float rot) { FOREACH_LEAF(VESpace, s, *this) s->RotateAxis(x, y, z, rot); }
void VESpace_Group::RotateEuler(float x, float y, float z) { FOREACH_LEAF(VESpace, s, *this) s->RotateEuler(x, y, z); }
void VESpace_Group::SnapPosToGrid(float g) { FOREACH_LEAF(VESpace, s, *this) s->SnapPosToGrid(g); }
void VESpace_Group::CopyColorFrom(VEStatic* cpy_fm) { FOREACH_LEAF(VESpace, s, *this) s->CopyColorFrom(cpy_fm); }
