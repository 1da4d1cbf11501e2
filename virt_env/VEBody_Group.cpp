/*
 * Passes operations on a group down to its bodies, subgroups included. The calls go through
 * VEBody's virtual methods, so a derived body such as a camera runs its own version. Init and
 * CurToODE carry values towards ODE, and CurFromODE brings them back. Translate, RotateAxis and
 * RotateEuler first ask SkipRel whether a body is to be placed through its reference instead.
 */
#include "VEBody_Group.h"
#include "VEObject.h"
#include "VEShapeOps.h"

TA_TYPE_REG(VEBody_Group, taGroup<VEBody>, "a group of virtual environment bodies", "CAT_VirtEnv") {
  reg.Method(&VEBody_Group::Init, "Init", "CAT_ODE", "initialize all bodies");
  reg.Method(&VEBody_Group::Step_pre, "Step_pre", "CAT_ODE", "pre-step hook of all bodies");
  reg.Method(&VEBody_Group::CurToODE, "CurToODE", "CAT_ODE", "set the current values of all bodies to ODE");
  // Defaults are registered as text and repeat those in the header; change both together, or
  // registry calls and direct C++ calls will differ.
  reg.Method(&VEBody_Group::CurFromODE, "CurFromODE", "CAT_ODE", "get the current values of all bodies from ODE", {"updt_disp"}, {"false"});
  reg.Method(&VEBody_Group::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the ODE items of all bodies");
  reg.Method(&VEBody_Group::CurToInit, "CurToInit", "CAT_ODE", "current values become the initial values of all bodies");
  reg.Method(&VEBody_Group::UpdateInitToRels, "UpdateInitToRels", "CAT_ODE", "recompute the initial values of relative bodies");
  reg.Method(&VEBody_Group::UpdateCurToRels, "UpdateCurToRels", "CAT_ODE", "recompute the current values of relative bodies");
  reg.Method(&VEBody_Group::SaveCurAsPrv, "SaveCurAsPrv", "CAT_ODE", "every body saves its current pose as the previous one");
  reg.Method(&VEBody_Group::Translate, "Translate", "CAT_ODE", "move all bodies", {"dx", "dy", "dz", "init"});
  reg.Method(&VEBody_Group::Scale, "Scale", "CAT_ODE", "scale all bodies", {"sx", "sy", "sz"});
  reg.Method(&VEBody_Group::RotateAxis, "RotateAxis", "CAT_ODE", "rotate all bodies about an axis", {"x_ax", "y_ax", "z_ax", "rot", "init"});
  reg.Method(&VEBody_Group::RotateEuler, "RotateEuler", "CAT_ODE", "rotate all bodies by Euler angles", {"euler_x", "euler_y", "euler_z", "init"});
  reg.Method(&VEBody_Group::SnapPosToGrid, "SnapPosToGrid", "CAT_ODE", "snap all bodies to the grid", {"grid_size", "init_pos"}, {"0.05", "true"});
  reg.Method(&VEBody_Group::CopyColorFrom, "CopyColorFrom", "CAT_ODE", "copy color settings to all bodies", {"cpy_fm"});
}

// True when the body is marked relative, has a reference and belongs to an object that updates
// relative bodies. Say A is unrotated at x = 1 and B is placed 0.5 further along x: Translate by 2
// puts A at 3 and leaves B to the relative update, which gives 3.5.
bool VEBody_Group::SkipRel(VEBody* b) const {
  if (!b->init_rel || !b->rel_body.ptr()) return false;
  // Without an owning VEObject no automatic update is assumed, so a relative body is moved like
  // the others.
  VEObject* obj = GetMyOwner<VEObject>();
  return obj && obj->auto_updt_rels;
}

void VEBody_Group::Init() { FOREACH_LEAF(VEBody, b, *this) b->Init(); }
void VEBody_Group::Step_pre() { ve_ops::ForLeaves(*this, [](VEBody* b) { b->Step_pre(); }); }
void VEBody_Group::CurToODE() { FOREACH_LEAF(VEBody, b, *this) b->CurToODE(); }
void VEBody_Group::CurFromODE(bool updt_disp) {
  ve_ops::ForLeaves(*this, [updt_disp](VEBody* b) { b->CurFromODE(updt_disp); });
}
void VEBody_Group::DestroyODE() { FOREACH_LEAF(VEBody, b, *this) b->DestroyODE(); }
void VEBody_Group::CurToInit() { FOREACH_LEAF(VEBody, b, *this) b->CurToInit(); }
void VEBody_Group::UpdateInitToRels() { FOREACH_LEAF(VEBody, b, *this) b->GetInitFromRel(); }
void VEBody_Group::UpdateCurToRels() { FOREACH_LEAF(VEBody, b, *this) b->UpdateCurFromRel(); }
// Order matters around a read-back: called before CurFromODE this keeps the older pose, called
// after it the previous and current poses are the same.
void VEBody_Group::SaveCurAsPrv() { FOREACH_LEAF(VEBody, b, *this) b->SaveCurAsPrv(); }
void VEBody_Group::Translate(float dx, float dy, float dz, bool init) {
  FOREACH_LEAF(VEBody, b, *this) if (!SkipRel(b)) b->Translate(dx, dy, dz, init, false);
}
// No SkipRel here: the relative values cover pose and velocity, not size, so a body that follows a
// reference still has to be scaled itself.
void VEBody_Group::Scale(float sx, float sy, float sz) { FOREACH_LEAF(VEBody, b, *this) b->Scale(sx, sy, sz); }
void VEBody_Group::RotateAxis(float x, float y, float z, float rot, bool init) {
  FOREACH_LEAF(VEBody, b, *this) if (!SkipRel(b)) b->RotateAxis(x, y, z, rot, init, false);
}
void VEBody_Group::RotateEuler(float x, float y, float z, bool init) {
  FOREACH_LEAF(VEBody, b, *this) if (!SkipRel(b)) b->RotateEuler(x, y, z, init, false);
}
void VEBody_Group::SnapPosToGrid(float g, bool init_pos) { FOREACH_LEAF(VEBody, b, *this) b->SnapPosToGrid(g, init_pos); }
void VEBody_Group::CopyColorFrom(VEBody* cpy_fm) { FOREACH_LEAF(VEBody, b, *this) b->CopyColorFrom(cpy_fm); }
