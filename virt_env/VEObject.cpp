/*
 * Ties bodies and joints into one unit that lives in its own ODE collision space, and applies
 * world-wide operations to groups of such units. Initialisation has a fixed order: the space is
 * made inside the world's space, then the bodies, then the joints, which need the ODE bodies they
 * connect. VEObject does this for itself in Init, while VEObject_Group::Init runs the two halves
 * as separate passes over all its objects. During simulation Step_pre goes out before a physics
 * step and CurFromODE brings the results back after it. The remaining operations are handed down
 * from group to object to the body list, and space_id is the state that tells whether the physics
 * side exists.
 */
#include "VEObject.h"
#include "VEObject_Group.h"
#include "VEWorld.h"

#include "VESubSpace.h"
#include "VEShapeOps.h"
#include "SmartRefReg.h"

TA_SMARTREF_REG(VEObjectRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VEObject, taNBase,
            "a virtual environment object, which contains interconnected bodies and their joints, and represents a sub-space of objects",
            "STEM_BASE CAT_VirtEnv EXPAND_NAV EXT_veobj") {
  // The numbers registered here have to match the SpaceType values in the header, since these
  // tables are written by hand.
  reg.Enum<VEObject::SpaceType>("SpaceType", {
      {"SIMPLE_SPACE", 0, "Simple space: a simple list of items -- requires O(n^2) but ok for very small spaces"},
      {"HASH_SPACE", 1, "Hash space: hash-coded space with multi-scale grids -- efficient for larger number of items"},
  });
  reg.Member(&VEObject::desc, "desc", "EDIT_DIALOG", "description of this object: what does it do, how should it be used, etc");
  // The id is a raw pointer into the running ODE, hence NO_SAVE and NO_COPY: a loaded one would
  // point nowhere, and a copied one would make two objects claim and destroy the same space.
  reg.Member(&VEObject::space_id, "space_id", "READ_ONLY HIDDEN NO_SAVE NO_COPY", "id of the ODE space of this object");
  reg.Member(&VEObject::space_type, "space_type", "", "type of space to use");
  reg.Member(&VEObject::hash_levels, "hash_levels", "CONDSHOW_ON_space_type:HASH_SPACE",
             "minimum and maximum cell-size levels of the hash space (cells of edge 2 to the power of the level)");
  reg.Member(&VEObject::auto_updt_rels, "auto_updt_rels", "DEF_true",
             "when a body of this object is moved or rotated through its Translate, RotateAxis or RotateEuler operations, update the bodies placed relative to it");
  reg.Member(&VEObject::bodies, "bodies", "", "bodies in the object");
  reg.Member(&VEObject::joints, "joints", "", "joints between the bodies of the object");
  reg.Method(&VEObject::GetWorld, "GetWorld", "CAT_ODE", "get world object (parent of this guy)");
  reg.Method(&VEObject::CreateODE, "CreateODE", "CAT_ODE", "create the object's ODE space (if not already created) -- false if unable");
  reg.Method(&VEObject::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the members' ODE objects and the space");
  reg.Method(&VEObject::Init, "Init", "BUTTON CAT_ODE",
             "re-initialize this object and its physics -- works only after the world has been initialized");
  reg.Method(&VEObject::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEObject::Step_pre, "Step_pre", "EXPERT CAT_ODE", "pre-step hook, called by the world before each physics step");
  reg.Method(&VEObject::CurToODE, "CurToODE", "BUTTON CAT_ODE", "send current values to ODE after they were changed outside the physics");
  reg.Method(&VEObject::CurFromODE, "CurFromODE", "CAT_ODE", "read the stepped values back from ODE", {"updt_disp"}, {"false"});
  reg.Method(&VEObject::CurToInit, "CurToInit", "BUTTON CAT_ODE", "copy current position, rotation and velocities into the initial values");
  reg.Method(&VEObject::UpdateInitToRels, "UpdateInitToRels", "CAT_ODE", "recompute the initial values of relatively placed bodies");
  reg.Method(&VEObject::UpdateCurToRels, "UpdateCurToRels", "CAT_ODE", "recompute the current values of relatively placed bodies");
  reg.Method(&VEObject::SaveCurAsPrv, "SaveCurAsPrv", "CAT_ODE", "bodies remember their current values as previous values");
  reg.Method(&VEObject::Translate, "Translate", "BUTTON DYN1 CAT_ODE", "move every body (initial or current position)", {"dx", "dy", "dz", "init"});
  reg.Method(&VEObject::Scale, "Scale", "BUTTON DYN1 CAT_ODE", "scale every body", {"sx", "sy", "sz"});
  reg.Method(&VEObject::RotateAxis, "RotateAxis", "BUTTON DYN1 CAT_ODE",
             "multiply a rotation about an axis (normalized; must not be all zero; radians) into every body's rotation",
             {"x_ax", "y_ax", "z_ax", "rot", "init"});
  reg.Method(&VEObject::RotateEuler, "RotateEuler", "BUTTON DYN1 CAT_ODE",
             "multiply a rotation given by Euler angles (radians) into every body's rotation", {"euler_x", "euler_y", "euler_z", "init"});
  // The default strings repeat the default arguments of the header declaration (0.05 and true), so
  // a change to one has to be made in the other.
  reg.Method(&VEObject::SnapPosToGrid, "SnapPosToGrid", "BUTTON DYN1 CAT_ODE",
             "snap every body's position to the grid", {"grid_size", "init_pos"}, {"0.05", "true"});
  reg.Method(&VEObject::CopyColorFrom, "CopyColorFrom", "BUTTON DROP1 DYN1 CAT_ODE", "copy colour and texture settings to every body", {"cpy_fm"});
}

TA_TYPE_REG(VEObject_Group, taGroup<VEObject>, "a group of virtual environment objects", "CAT_VirtEnv") {
  reg.Method(&VEObject_Group::Init, "Init", "CAT_ODE", "initialize all objects: every body, then every joint");
  reg.Method(&VEObject_Group::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEObject_Group::Step_pre, "Step_pre", "CAT_ODE", "pre-step hook of all objects");
  reg.Method(&VEObject_Group::CurToODE, "CurToODE", "CAT_ODE", "send current values of all objects to ODE");
  reg.Method(&VEObject_Group::CurFromODE, "CurFromODE", "CAT_ODE", "read all objects back from ODE", {"updt_disp"}, {"false"});
  reg.Method(&VEObject_Group::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the ODE items of all objects");
  reg.Method(&VEObject_Group::CurToInit, "CurToInit", "CAT_ODE", "current values become initial values");
  reg.Method(&VEObject_Group::Translate, "Translate", "CAT_ODE", "move all objects", {"dx", "dy", "dz", "init"});
  reg.Method(&VEObject_Group::Scale, "Scale", "CAT_ODE", "scale all objects", {"sx", "sy", "sz"});
  reg.Method(&VEObject_Group::RotateAxis, "RotateAxis", "CAT_ODE", "rotate all objects", {"x_ax", "y_ax", "z_ax", "rot", "init"});
  reg.Method(&VEObject_Group::RotateEuler, "RotateEuler", "CAT_ODE", "rotate all objects", {"euler_x", "euler_y", "euler_z", "init"});
  reg.Method(&VEObject_Group::SnapPosToGrid, "SnapPosToGrid", "CAT_ODE", "snap all objects to the grid", {"grid_size", "init_pos"}, {"0.05", "true"});
  reg.Method(&VEObject_Group::CopyColorFrom, "CopyColorFrom", "CAT_ODE", "copy colour settings to all bodies", {"cpy_fm"});
}

void VEObject::Initialize() {
  space_id = nullptr;
  space_type = SIMPLE_SPACE;
  // The levels are powers of two: -3 gives a smallest cell edge of 0.125 and 10 a largest of 1024.
  // They matter only once space_type is HASH_SPACE.
  hash_levels.Set(-3, 10);
  auto_updt_rels = true;
  created_space_type = SIMPLE_SPACE;
}

// The members drop their links first, while this object is still whole; DestroyODE then takes down
// the physics, and the base class comes last. Destroy also calls this, so it can run twice on one
// object and has to stay repeatable.
void VEObject::CutLinks() {
  bodies.CutLinks();
  joints.CutLinks();
  DestroyODE();
  inherited::CutLinks();
}

// Finds the world by searching up the chain of owners, so the result is null for an object that is
// not inside a world. The two id getters below pass that on as a null id, and they also return
// null while the world itself holds no ODE id.
VEWorld* VEObject::GetWorld() { return GetMyOwner<VEWorld>(); }
void* VEObject::GetWorldID() { VEWorld* w = GetWorld(); return w ? w->world_id : nullptr; }
void* VEObject::GetWorldSpaceID() { VEWorld* w = GetWorld(); return w ? w->space_id : nullptr; }

// The creation code is a template shared with VESpace; it works on the members both classes have
// under the same names, so renaming one here affects that template too.
bool VEObject::CreateODE() { return ve_subspace::CreateFor(this); }

// The space goes last. An ODE space by default destroys the geometries still in it, so taking it
// down first would leave the bodies holding ids of geometries that are gone. A joint outlives its
// bodies in ODE, which merely detaches it, so the joints can follow the bodies.
void VEObject::DestroyODE() {
  bodies.DestroyODE();
  joints.DestroyODE();
  ve_subspace::Destroy(space_id);
}

void VEObject::Init_Bodies() {
  // When the space can't be set up, for instance without an initialised world, the bodies are left
  // untouched.
  if (!ve_subspace::InitFor(this)) return;
  bodies.Init();
}

void VEObject::Init_Joints() {
  // A null space_id means that Init_Bodies has not succeeded, so there are no bodies prepared for
  // the joints to connect and the call does nothing.
  if (!space_id) return;
  joints.Init();
}

// Enough for a single object whose joints stay within it. A joint to a body of another object also
// needs that object's bodies initialised beforehand, which VEObject_Group::Init takes care of.
void VEObject::Init() {
  Init_Bodies();
  Init_Joints();
}

void VEObject::Step_pre() { bodies.Step_pre(); }
void VEObject::CurToODE() { bodies.CurToODE(); }
// Joints are read back as well as bodies, unlike in the other per-step calls here. VEMuscleJoint
// overrides CurFromODE, so leaving out the joint pass would cut muscle joints off from their
// update after each step.
void VEObject::CurFromODE(bool updt_disp) { bodies.CurFromODE(updt_disp); joints.CurFromODE(updt_disp); }
void VEObject::CurToInit() { bodies.CurToInit(); }
void VEObject::UpdateInitToRels() { bodies.UpdateInitToRels(); }
void VEObject::UpdateCurToRels() { bodies.UpdateCurToRels(); }
void VEObject::SaveCurAsPrv() { bodies.SaveCurAsPrv(); }
// With init true the bodies' initial positions move, otherwise their current ones; the rotations
// and the grid snap below take the same kind of flag.
void VEObject::Translate(float dx, float dy, float dz, bool init) { bodies.Translate(dx, dy, dz, init); }
void VEObject::Scale(float sx, float sy, float sz) { bodies.Scale(sx, sy, sz); }
// The angle is in radians, so a quarter turn is about 1.5708, and the axis may have any length
// except zero.
void VEObject::RotateAxis(float x, float y, float z, float rot, bool init) { bodies.RotateAxis(x, y, z, rot, init); }
void VEObject::RotateEuler(float x, float y, float z, bool init) { bodies.RotateEuler(x, y, z, init); }
void VEObject::SnapPosToGrid(float g, bool init_pos) { bodies.SnapPosToGrid(g, init_pos); }
void VEObject::CopyColorFrom(VEBody* cpy_fm) { bodies.CopyColorFrom(cpy_fm); }

// Two full passes are needed. With objects A and B the order is bodies of A, bodies of B, joints
// of A, joints of B; calling Init on each in turn would run A's joints before B's bodies exist.
void VEObject_Group::Init() {
  FOREACH_LEAF(VEObject, ob, *this) ob->Init_Bodies();
  FOREACH_LEAF(VEObject, oj, *this) oj->Init_Joints();
}
void VEObject_Group::Step_pre() { ve_ops::ForLeaves(*this, [](VEObject* o) { o->Step_pre(); }); }
void VEObject_Group::CurToODE() { FOREACH_LEAF(VEObject, o, *this) o->CurToODE(); }
// The flag is captured by value and handed unchanged to every object in the group and its
// sub-groups.
void VEObject_Group::CurFromODE(bool updt_disp) {
  ve_ops::ForLeaves(*this, [updt_disp](VEObject* o) { o->CurFromODE(updt_disp); });
}
// One pass is enough here, even with joints across objects: destroying an ODE body detaches its
// joints without deleting them, so each object can still destroy its own joints when its turn
// comes.
void VEObject_Group::DestroyODE() { FOREACH_LEAF(VEObject, o, *this) o->DestroyODE(); }
void VEObject_Group::CurToInit() { FOREACH_LEAF(VEObject, o, *this) o->CurToInit(); }
void VEObject_Group::Translate(float dx, float dy, float dz, bool init) { FOREACH_LEAF(VEObject, o, *this) o->Translate(dx, dy, dz, init); }
void VEObject_Group::Scale(float sx, float sy, float sz) { FOREACH_LEAF(VEObject, o, *this) o->Scale(sx, sy, sz); }
void VEObject_Group::RotateAxis(float x, float y, float z, float rot, bool init) { FOREACH_LEAF(VEObject, o, *this) o->RotateAxis(x, y, z, rot, init); }
void VEObject_Group::RotateEuler(float x, float y, float z, bool init) { FOREACH_LEAF(VEObject, o, *this) o->RotateEuler(x, y, z, init); }
void VEObject_Group::SnapPosToGrid(float g, bool init_pos) { FOREACH_LEAF(VEObject, o, *this) o->SnapPosToGrid(g, init_pos); }
void VEObject_Group::CopyColorFrom(VEBody* cpy_fm) { FOREACH_LEAF(VEObject, o, *this) o->CopyColorFrom(cpy_fm); }
