/*
 * Gives scenery its collision geometry in ODE and keeps three things in step: the pose a user
 * edits, the quaternion ODE receives, and the pose relative to another static. Init is the full
 * path: relative placement fills pos and the rotation forms, the forms give rot_quat, and then the
 * geometry is re-made and placed. Moves and turns change the editable values, run UpdateAfterEdit,
 * and are bracketed by the space's SaveCurAsPrv and UpdateCurToRels so that followers can work out
 * how far their reference turned. Group methods visit leaves in list order, so a reference should
 * precede its followers.
 */
#include "VEStatic.h"
#include "VEStatic_Group.h"
#include "VEHeightField.h"
#include "VESpace.h"
#include "VEWorld.h"
#include "VEShapeOps.h"
#include "SmartRefReg.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

TA_SMARTREF_REG(VEStaticRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(VEStatic, taNBase,
            "virtual environment static environment element -- not subject to physics and only interacts with bodies via collisions (cannot be part of a joint)",
            "STEM_BASE CAT_VirtEnv EXT_vestc") {
  reg.Enum<VEStatic::StaticFlags>("StaticFlags", {
      {"SF_NONE", 0, "no flag", "NO_BIT"},
      {"OFF", 0x0001, "turn this object off -- do not include in the virtual world"},
      {"FM_FILE", 0x0002, "load object image features from Inventor (iv) object file"},
      {"EULER_ROT", 0x0004, "use euler rotation angles instead of axis and angle"},
      {"CUR_FM_FILE", 0x0020, "current flag setting load object image features from Inventor (iv) object file", "NO_SHOW READ_ONLY"},
      {"INIT_WAS_ABS", 0x1000, "init vals were specified in abs coords last time (not rel)", "NO_BIT"},
  }, "BITS");
  reg.Enum<VEStatic::Shape>("Shape", {
      {"SPHERE", 0, "sphere of radius"},
      {"CAPSULE", 1, "a cylinder with half-spheres on each end -- preferred to standard cylinders for collision detection"},
      {"CYLINDER", 2, "cylinder of radius and length"},
      {"BOX", 3, "box of edge lengths box"},
      {"PLANE", 4, "flat plane -- useful for ground surfaces"},
      {"NO_SHAPE", 5, "no shape at all -- only for special classes like lights"},
  });
  reg.Enum<VEStatic::LongAxis>("LongAxis", {
      {"LONG_X", 1, "long axis is in X direction"},
      {"LONG_Y", 2, "long axis is in Y direction"},
      {"LONG_Z", 3, "long axis is in Z direction"},
  });
  reg.Enum<VEStatic::NormAxis>("NormAxis", {
      {"NORM_X", 1, "normal axis is in X direction"},
      {"NORM_Y", 2, "normal axis is in Y direction"},
      {"NORM_Z", 3, "normal axis is in Z direction"},
  });
  reg.Member(&VEStatic::desc, "desc", "EDIT_DIALOG", "description of this static");
  // The id belongs to one live static: if a copy carried it, both would call dGeomDestroy on the
  // same geometry.
  reg.Member(&VEStatic::geom_id, "geom_id", "READ_ONLY HIDDEN NO_SAVE NO_COPY", "id of the ODE geometry of this static");
  reg.Member(&VEStatic::flags, "flags", "", "flags for static elements");
  reg.Member(&VEStatic::relative, "relative", "", "position and rotation are relative to another static");
  reg.Member(&VEStatic::rel_static, "rel_static", "CONDSHOW_ON_relative",
             "the static that this one's position and rotation are relative to -- it should come before this one, and loops are refused");
  reg.Member(&VEStatic::rel_pos, "rel_pos", "CONDSHOW_ON_relative&&!shape:PLANE", "position relative to rel_static, as an offset in world axes");
  reg.Member(&VEStatic::rel_rot, "rel_rot", "CONDSHOW_ON_relative&&!flags:EULER_ROT", "relative rotation as axis and angle (radians)");
  reg.Member(&VEStatic::rel_euler, "rel_euler", "CONDSHOW_ON_relative&&flags:EULER_ROT", "relative rotation as Euler angles (radians)");
  reg.Member(&VEStatic::rel_quat, "rel_quat", "READ_ONLY", "the relative rotation as a quaternion");
  reg.Member(&VEStatic::pos, "pos", "CONDSHOW_OFF_relative||shape:PLANE", "position of the static");
  reg.Member(&VEStatic::rot, "rot", "CONDEDIT_OFF_relative||flags:EULER_ROT", "rotation as axis and angle (radians) -- not used by PLANE");
  reg.Member(&VEStatic::rot_euler, "rot_euler", "CONDEDIT_ON_flags:EULER_ROT&&!relative", "rotation as Euler angles (radians) -- not used by PLANE");
  reg.Member(&VEStatic::rot_quat, "rot_quat", "READ_ONLY",
             "rotation as a quaternion, with the long-axis correction of capsules and cylinders: what ODE receives");
  reg.Member(&VEStatic::shape, "shape", "", "shape of the static for collision and for drawing when no object file is used");
  reg.Member(&VEStatic::radius, "radius", "CONDSHOW_OFF_shape:BOX,PLANE", "radius, for all shapes but box");
  reg.Member(&VEStatic::length, "length", "CONDSHOW_OFF_shape:BOX,PLANE,SPHERE",
             "length along the long axis -- for a capsule it includes both end caps");
  reg.Member(&VEStatic::long_axis, "long_axis", "CONDSHOW_OFF_shape:BOX,PLANE,SPHERE", "direction of the long axis (capsule and cylinder)");
  reg.Member(&VEStatic::box, "box", "CONDSHOW_ON_shape:BOX", "edge lengths in x, y and z");
  reg.Member(&VEStatic::plane_norm, "plane_norm", "CONDSHOW_ON_shape:PLANE", "axis of the plane's normal: the up direction of a ground plane");
  reg.Member(&VEStatic::plane_height, "plane_height", "CONDSHOW_ON_shape:PLANE", "height of the plane above or below 0 along the normal axis");
  reg.Member(&VEStatic::plane_vis_size, "plane_vis_size", "CONDSHOW_ON_shape:PLANE",
             "extent drawn by the view, as a very thin box of this size centred at the origin -- the physical plane is infinite");
  reg.Member(&VEStatic::obj_xform, "obj_xform", "CONDSHOW_ON_flags:FM_FILE", "transform that aligns and sizes the object file with the static");
  reg.Member(&VEStatic::obj_fname, "obj_fname", "CONDSHOW_ON_flags:FM_FILE FILE_DIALOG_LOAD EXT_iv,wrl FILETYPE_OpenInventor",
             "object file that gives the static's appearance (a local file; URLs are refused) -- when empty, or FM_FILE is off, the basic shape is drawn");
  reg.Member(&VEStatic::set_color, "set_color", "", "when true the static sets its own colour, else the object file's colours are used");
  reg.Member(&VEStatic::color, "color", "CONDSHOW_ON_set_color", "diffuse colour -- alpha is opacity (1 opaque, 0 transparent)");
  reg.Member(&VEStatic::phong_color, "phong_color", "CONDSHOW_ON_set_color", "phong-style shading parameters");
  reg.Member(&VEStatic::texture, "texture", "CONDSHOW_ON_set_color SCOPE_VEWorld NULL_OK", "texture mapped onto the static");
  reg.Member(&VEStatic::surface, "surface", "", "surface properties of the static");
  reg.Member(&VEStatic::softness, "softness", "", "erp and cfm for a softer surface");
  reg.Method(&VEStatic::SetStaticFlag, "SetStaticFlag", "", "set static flag state on", {"flg"});
  reg.Method(&VEStatic::ClearStaticFlag, "ClearStaticFlag", "", "clear static flag state", {"flg"});
  reg.Method(&VEStatic::HasStaticFlag, "HasStaticFlag", "", "check if static flag is set", {"flg"});
  reg.Method(&VEStatic::SetStaticFlagState, "SetStaticFlagState", "", "set static flag state according to on bool", {"flg", "on"});
  reg.Method(&VEStatic::IsCurShape, "IsCurShape", "CAT_ODE", "the ODE geometry and the drawn form match the settings");
  reg.Method(&VEStatic::GetWorld, "GetWorld", "CAT_ODE", "get the owning world");
  reg.Method(&VEStatic::GetSpace, "GetSpace", "CAT_ODE", "get the owning space");
  reg.Method(&VEStatic::CreateODE, "CreateODE", "CAT_ODE", "create the geometry if possible");
  reg.Method(&VEStatic::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the geometry");
  reg.Method(&VEStatic::Init, "Init", "BUTTON CAT_ODE", "re-initialize placement and ODE geometry -- needs an initialized world");
  reg.Method(&VEStatic::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEStatic::GetInitFromRel, "GetInitFromRel", "EXPERT CAT_ODE", "compute pos and rotation from the relative values");
  reg.Method(&VEStatic::UpdateCurFromRel, "UpdateCurFromRel", "EXPERT CAT_ODE", "follow a moved or rotated reference");
  reg.Method(&VEStatic::Init_Shape, "Init_Shape", "CAT_ODE", "(re)create the ODE geometry");
  reg.Method(&VEStatic::Init_PosRot, "Init_PosRot", "CAT_ODE", "send position and rotation to ODE");
  reg.Method(&VEStatic::Translate, "Translate", "BUTTON DYN1 CAT_ODE", "move by the amounts, or to them when abs_pos", {"dx", "dy", "dz", "abs_pos"}, {"false"});
  reg.Method(&VEStatic::Scale, "Scale", "BUTTON DYN1 CAT_ODE", "scale the size -- a zero sy or sz takes sx", {"sx", "sy", "sz"}, {"0", "0"});
  reg.Method(&VEStatic::RotateAxis, "RotateAxis", "BUTTON DYN1 CAT_ODE",
             "rotate about an axis (radians), or set the rotation when abs_rot", {"x_ax", "y_ax", "z_ax", "rot", "abs_rot"}, {"false"});
  reg.Method(&VEStatic::RotateEuler, "RotateEuler", "BUTTON DYN1 CAT_ODE",
             "rotate by Euler angles, or set them when abs_rot", {"euler_x", "euler_y", "euler_z", "abs_rot"}, {"false"});
  reg.Method(&VEStatic::SnapPosToGrid, "SnapPosToGrid", "BUTTON DYN1 CAT_ODE", "snap pos to the grid", {"grid_size"}, {"0.05"});
  reg.Method(&VEStatic::CopyColorFrom, "CopyColorFrom", "BUTTON DROP1 DYN1 CAT_ODE", "copy colour and texture settings", {"cpy_fm"});
}

TA_TYPE_REG(VEStatic_Group, taGroup<VEStatic>, "a group of virtual environment static elements", "CAT_VirtEnv") {
  reg.Method(&VEStatic_Group::Init, "Init", "CAT_ODE", "initialize all statics");
  reg.Method(&VEStatic_Group::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEStatic_Group::DestroyODE, "DestroyODE", "CAT_ODE", "destroy the ODE geometries");
  reg.Method(&VEStatic_Group::UpdateCurToRels, "UpdateCurToRels", "CAT_ODE", "relative statics follow their references");
  reg.Method(&VEStatic_Group::SaveCurAsPrv, "SaveCurAsPrv", "CAT_ODE", "statics save their pose");
  reg.Method(&VEStatic_Group::Translate, "Translate", "CAT_ODE", "move the non-relative statics", {"dx", "dy", "dz"});
  reg.Method(&VEStatic_Group::Scale, "Scale", "CAT_ODE", "scale all statics", {"sx", "sy", "sz"}, {"0", "0"});
  reg.Method(&VEStatic_Group::RotateAxis, "RotateAxis", "CAT_ODE", "rotate the non-relative statics", {"x_ax", "y_ax", "z_ax", "rot"});
  reg.Method(&VEStatic_Group::RotateEuler, "RotateEuler", "CAT_ODE", "rotate the non-relative statics", {"euler_x", "euler_y", "euler_z"});
  reg.Method(&VEStatic_Group::SnapPosToGrid, "SnapPosToGrid", "CAT_ODE", "snap all statics to the grid", {"grid_size"}, {"0.05"});
  reg.Method(&VEStatic_Group::CopyColorFrom, "CopyColorFrom", "CAT_ODE", "copy colour settings to all statics", {"cpy_fm"});
}

TA_TYPE_REG(VEHeightField, VEStatic, "virtual environment height field -- 3d surface defined by a grid of height values", "CAT_VirtEnv") {
  reg.Member(&VEHeightField::height_data, "height_data", "", "data table containing height field data");
  reg.Member(&VEHeightField::data_col, "data_col", "",
             "name of the column that holds the data -- must be a two-dimensional float or double matrix column");
  reg.Member(&VEHeightField::row_num, "row_num", "", "number of the row that holds the height field data");
}

namespace {
inline dGeomID GID(void* p) { return static_cast<dGeomID>(p); }
inline bool Size(float v) { return ve_ops::UsableSize(v); }
}  // namespace

void VEStatic::Initialize() {
  geom_id = nullptr;
  // Euler angles start as the source form, so rot and rot_quat need no values here: the first Init
  // derives them. INIT_WAS_ABS starts clear, so a static that is already relative at its first
  // GetInitFromRel keeps the rel_pos it was given.
  flags = EULER_ROT;
  relative = false;
  rel_pos = 0.0f;
  rel_euler = 0.0f;
  pos = 0.0f;
  rot_euler = 0.0f;
  shape = BOX;
  radius = 0.2f;
  length = 1.0f;
  long_axis = LONG_X;
  box = 1.0f;
  plane_norm = NORM_Y;
  plane_height = 0.0f;
  plane_vis_size = 100.0f;
  set_color = true;
  color.Set(0.4f, 0.3f, 0.1f, 1.0f);
  phong_color.specular = 0.0f;   // scenery is matte unless set otherwise
  created_shape = BOX;
  prv_pos = 0.0f;
}

void VEStatic::CutLinks() {
  // The geometry holds a pointer back to this static, so it has to go before the object does;
  // Destroy also comes through here.
  DestroyODE();
  inherited::CutLinks();
}

bool VEStatic::IsCurShape() const {
  return created_shape == shape && HasStaticFlag(CUR_FM_FILE) == HasStaticFlag(FM_FILE);
}

VEWorld* VEStatic::GetWorld() { return GetMyOwner<VEWorld>(); }
void* VEStatic::GetWorldID() { VEWorld* w = GetWorld(); return w ? w->world_id : nullptr; }
VESpace* VEStatic::GetSpace() { return GetMyOwner<VESpace>(); }
void* VEStatic::GetSpaceID() { VESpace* s = GetSpace(); return s ? s->space_id : nullptr; }

// True means the values may go to ODE. Only the sizes the shape uses are tested: a sphere is
// judged by radius, whatever length and box hold.
bool VEStatic::CheckODEValues(const char* fun) const {
  bool ok = true;
  switch (shape) {
    case SPHERE: ok = Size(radius); break;
    case CAPSULE: case CYLINDER: ok = Size(radius) && Size(length); break;
    case BOX: ok = Size(box.x) && Size(box.y) && Size(box.z); break;
    case PLANE:
      // A plane returns at once because its placement is wholly in plane_norm and plane_height;
      // pos and rot_quat are not used for it.
      return !TestError(!ve_ops::UsableCoord(plane_height), fun,
                        "plane_height must be a finite number (at most 1e9) -- the ODE geometry is left as it was");
    default: return true;
  }
  if (TestError(!ok, fun, "static sizes (radius, length or box) must be numbers from 1e-6 to 1e9 -- the ODE geometry is left as it was"))
    return false;
  // A NaN would pass the m < 1e-12 test, since comparisons with NaN are false, so isfinite has to
  // be asked as well. A unit quaternion gives m = 1; an all-zero one gives 0 and is refused.
  double m = rot_quat.SqMag();
  return !TestError(!ve_ops::UsableCoords(pos) || !std::isfinite(m) || m < 1e-12, fun,
                    "position must be finite numbers within 1e9, and the rotation a non-zero rotation");
}

bool VEStatic::CreateODE() {
  if (HasStaticFlag(OFF)) { DestroyODE(); return true; }
  if (TestError(!GetWorldID(), "CreateODE", "no valid world id -- cannot create static item!")) return false;
  Init_Shape();
  return true;
}

void VEStatic::DestroyODE() {
  // Clearing the id makes a second call do nothing, which matters because Init_Shape, Init,
  // CreateODE and CutLinks all come here.
  if (geom_id) { dGeomDestroy(GID(geom_id)); geom_id = nullptr; }
}

namespace {
// rot_quat from rot or rot_euler, with the long-axis correction
void RotQuatFromForms(VEStatic* s) {
  // EULER_ROT picks the form that is the source; the other is overwritten from it, so an edit of
  // the unselected form is lost here.
  if (s->HasStaticFlag(VEStatic::EULER_ROT)) {
    s->rot_quat.FromEulerVec(s->rot_euler);
    s->rot_quat.ToAxisAngle(s->rot);
  } else {
    s->rot_quat.FromAxisAngle(s->rot);
    s->rot_quat.ToEulerVec(s->rot_euler);
  }
  // The correction is added last, after both forms are written, so rot and rot_euler stay free of
  // it. InitRotFromCur takes it off with the opposite sign.
  ve_ops::LongAxisTurn(s, s->rot_quat, -1.0);
}
}  // namespace

void VEStatic::Init() {
  VEWorld::last_to_set_ode = this;
  // The order matters: GetInitFromRel may rewrite pos and the rotation forms, and rot_quat is
  // built from those forms. Both steps come before the OFF test, so a static that is off still has
  // an up-to-date pose for statics that refer to it.
  GetInitFromRel();
  RotQuatFromForms(this);   // the relative placement may have turned the static
  if (HasStaticFlag(OFF)) { DestroyODE(); return; }
  if (TestError(!GetWorldID(), "Init", "no valid world id -- cannot create stuff!")) return;
  Init_Shape();
  Init_PosRot();
}

void VEStatic::Init_Shape() {
  dSpaceID sid = static_cast<dSpaceID>(GetSpaceID());
  if (TestError(!sid, "CreateODE", "no valid space id -- cannot create static item geom!")) return;
  // Checked before the old geometry is destroyed, so refused values leave the previous one in
  // place and geom_id still valid.
  if (!CheckODEValues("CreateODE")) return;
  DestroyODE();
  dGeomID g = nullptr;
  switch (shape) {
    case SPHERE: g = dCreateSphere(sid, radius); break;
    // ODE's capsule length leaves out the caps, while length includes them: length 1.0 with radius
    // 0.2 gives 1.0 - 0.4 = 0.6. The lower bound keeps the value positive when length is 2 *
    // radius or less.
    case CAPSULE: g = dCreateCapsule(sid, radius, std::max(0.00001, (double)length - 2.0 * radius)); break;
    case CYLINDER: g = dCreateCylinder(sid, radius, length); break;
    case BOX: g = dCreateBox(sid, box.x, box.y, box.z); break;
    case PLANE:
      // ODE takes a plane as a*x + b*y + c*z = d with a unit normal, so NORM_Y with plane_height 2
      // is the plane y = 2. An axis value outside the enum leaves g null and is reported below.
      if (plane_norm == NORM_X) g = dCreatePlane(sid, 1, 0, 0, plane_height);
      else if (plane_norm == NORM_Y) g = dCreatePlane(sid, 0, 1, 0, plane_height);
      else if (plane_norm == NORM_Z) g = dCreatePlane(sid, 0, 0, 1, plane_height);
      break;
    case NO_SHAPE: return;
  }
  geom_id = g;
  if (TestError(!g, "CreateODE", "could not create static item geom!")) return;
  created_shape = shape;
  SetStaticFlagState(CUR_FM_FILE, HasStaticFlag(FM_FILE));
  // ODE keeps only a void pointer, so the cast fixes which type went in: code that reads it back
  // must cast to taBase* first and only then to a derived type.
  dGeomSetData(g, static_cast<taBase*>(this));
}

void VEStatic::Init_PosRot() {
  if (shape == PLANE || !geom_id) return;
  // Needed even after Init_Shape ran the same test, since a refusal there leaves the old geometry
  // alive and bad values would otherwise reach it.
  if (!CheckODEValues("Init_PosRot")) return;
  dGeomSetPosition(GID(geom_id), pos.x, pos.y, pos.z);
  dQuaternion q;
  rot_quat.ToODE(q);
  dGeomSetQuaternion(GID(geom_id), q);
}

void VEStatic::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  softness.UpdateAfterEdit_impl();
  // A capsule shorter than its two caps is lengthened: radius 0.5 with length 0.8 is below 1.0 and
  // becomes 1.1. A length of exactly 2 * radius passes, and Init_Shape then uses its lower bound.
  if (shape == CAPSULE && length < 2.0f * radius) {
    TestWarning(true, "", "capsule length must be > 2 * radius!");
    length = 2.2f * radius;
  }
  GetInitFromRel();
  RotQuatFromForms(this);
  // Only a static that already has a geometry is sent to ODE, so editing one before its first Init
  // just brings the pose values into step.
  if (geom_id && GetWorldID()) Init();
}

void VEStatic::InitRotFromCur() {
  // Works on a copy: rot_quat must keep the correction, while rot and rot_euler must not have it.
  // Callers that turn rot_quat need this step, because UpdateAfterEdit rebuilds rot_quat from the
  // two forms and would otherwise drop the turn.
  taQuaternion q = rot_quat;
  ve_ops::LongAxisTurn(this, q, +1.0);
  q.ToAxisAngle(rot);
  q.ToEulerVec(rot_euler);
}

bool VEStatic::RelLoops() const {
  return ve_ops::RefLoops(this, rel_static.ptr(), [](const VEStatic* s) { return s->relative ? s->rel_static.ptr() : nullptr; });
}

// Decides which values a move or turn should edit. ref is written even when the answer is false,
// so it may be null then and must not be used.
bool VEStatic::RelRef(VEStatic*& ref) const {
  ref = rel_static.ptr();
  return relative && ref && !RelLoops();
}

namespace {
// Reads the uncorrected rotation from the source form. Using rot_quat instead would mix the
// long-axis correction of a capsule or cylinder into the relative rotation.
void StaticRot(const VEStatic* s, taQuaternion& q) {
  if (s->HasStaticFlag(VEStatic::EULER_ROT)) q.FromEulerVec(s->rot_euler);
  else q.FromAxisAngle(s->rot);
}
}  // namespace

// mended: the relative rotation's form is the one this static's own EULER_ROT selects,
// both where it is brought into step and where it is applied
void VEStatic::RelQuatFromForm() {
  if (HasStaticFlag(EULER_ROT)) { rel_quat.FromEulerVec(rel_euler); rel_quat.ToAxisAngle(rel_rot); }
  else { rel_quat.FromAxisAngle(rel_rot); rel_quat.ToEulerVec(rel_euler); }
}

void VEStatic::RelFormFromQuat() {
  rel_quat.ToEulerVec(rel_euler);
  rel_quat.ToAxisAngle(rel_rot);
}

void VEStatic::GetInitFromRel() {
  // The flag remembers that pos and rot were last set in absolute terms. When relative is switched
  // on later, the block below derives the offset from where the static stands, so it does not
  // jump.
  if (!relative) { SetStaticFlag(INIT_WAS_ABS); return; }
  VEStatic* ref = rel_static.ptr();
  if (!ref) {
    TestWarning(true, "GetInitFromRel", "relative is on but rel_static is NULL -- no static to be relative to");
    SetStaticFlag(INIT_WAS_ABS);
    return;
  }
  if (TestError(RelLoops(), "GetInitFromRel", "the rel_static references of", name,
                "form a loop -- relative placement ignored until the loop is broken"))
    return;
  if (HasStaticFlag(INIT_WAS_ABS)) {
    // First pass after absolute placement: with the reference at x = 2 and this static at x = 5,
    // rel_pos.x becomes 3, and the sum further down gives 2 + 3 = 5 again. Clearing the flag makes
    // later passes treat the relative values as the source.
    rel_pos = pos - ref->pos;
    taQuaternion q;
    StaticRot(this, q);
    q.Normalize();
    taQuaternion r;
    StaticRot(ref, r);
    q /= r;
    rel_quat = q;
    RelFormFromQuat();
    ClearStaticFlag(INIT_WAS_ABS);
  }
  pos = ref->pos + rel_pos;
  RelQuatFromForm();
  taQuaternion r;
  StaticRot(ref, r);
  r.Normalize();
  if (HasStaticFlag(EULER_ROT)) r.RotateEuler(rel_euler.x, rel_euler.y, rel_euler.z);
  else r.RotateAxis(rel_rot.x, rel_rot.y, rel_rot.z, rel_rot.rot);
  // Only the two forms are written; rot_quat is stale until RotQuatFromForms runs, which Init and
  // UpdateAfterEdit_impl do next.
  r.ToEulerVec(rot_euler);
  r.ToAxisAngle(rot);
}

void VEStatic::SaveCurAsPrv() {
  prv_quat = rot_quat;
  prv_pos = pos;
}

void VEStatic::UpdateCurFromRel() {
  VEStatic* ref;
  if (!RelRef(ref)) return;
  // d is the turn the reference has made since SaveCurAsPrv. The offset is in world axes, so it
  // has to swing with it: a quarter turn about Z takes (1, 0, 0) to (0, 1, 0). Calling this twice
  // for one snapshot would swing the offset twice.
  taQuaternion d = ref->rot_quat / ref->prv_quat;
  d.RotateVec(rel_pos);
  GetInitFromRel();
  UpdateAfterEdit();
}

void VEStatic::Translate(float dx, float dy, float dz, bool abs_pos) {
  VESpace* sp = GetSpace();
  if (sp) sp->SaveCurAsPrv();
  VEStatic* ref;
  // p is bound to the member itself. For a static with a usable reference the offset has to
  // change, because UpdateAfterEdit recomputes pos from it and would undo a change to pos.
  taVector3f& p = RelRef(ref) ? rel_pos : pos;
  taVector3f d(dx, dy, dz);
  if (abs_pos) p = d; else p += d;
  UpdateAfterEdit();
  if (sp) sp->UpdateCurToRels();
}

void VEStatic::RotateAxis(float x_ax, float y_ax, float z_ax, float angle, bool abs_rot) {
  if (TestError(x_ax == 0.0f && y_ax == 0.0f && z_ax == 0.0f, "RotateAxis", "must specify a non-zero axis!")) return;
  VESpace* sp = GetSpace();
  if (sp) sp->SaveCurAsPrv();
  VEStatic* ref;
  // A relative static is turned through rel_quat, which is first refreshed from its form when the
  // turn is incremental, since rel_rot or rel_euler may have been edited meanwhile.
  if (RelRef(ref)) {
    if (abs_rot) rel_quat.FromAxisAngle(x_ax, y_ax, z_ax, angle);
    else { RelQuatFromForm(); rel_quat.RotateAxis(x_ax, y_ax, z_ax, angle); }
    RelFormFromQuat();
  } else {
    // the absolute form normalises the axis, like the bodies' (a raw axis gives a wrong angle)
    if (abs_rot) { rot_quat.FromAxisAngle(x_ax, y_ax, z_ax, angle); ve_ops::LongAxisTurn(this, rot_quat, -1.0); }
    else rot_quat.RotateAxis(x_ax, y_ax, z_ax, angle);
    InitRotFromCur();
  }
  UpdateAfterEdit();
  if (sp) sp->UpdateCurToRels();
}

void VEStatic::RotateEuler(float ex, float ey, float ez, bool abs_rot) {
  VESpace* sp = GetSpace();
  if (sp) sp->SaveCurAsPrv();
  VEStatic* ref;
  if (RelRef(ref)) {
    if (abs_rot) rel_quat.FromEuler(ex, ey, ez);
    else { RelQuatFromForm(); rel_quat.RotateEuler(ex, ey, ez); }
    RelFormFromQuat();
  } else {
    // The correction is put on here only for InitRotFromCur to take off again; without it, rot and
    // rot_euler of a capsule or cylinder would come out turned.
    if (abs_rot) { rot_quat.FromEuler(ex, ey, ez); ve_ops::LongAxisTurn(this, rot_quat, -1.0); }
    else rot_quat.RotateEuler(ex, ey, ez);
    InitRotFromCur();
  }
  UpdateAfterEdit();
  if (sp) sp->UpdateCurToRels();
}

void VEStatic::Scale(float sx, float sy, float sz) {
  ve_ops::ScaleShape(this, sx, sy, sz);
  // mended: a live static gets its new size in ODE now, not at the next Init
  if (geom_id && GetWorldID()) Init();
  SigEmitUpdated();
}

void VEStatic::SnapPosToGrid(float grid_size) {
  pos.x = VEWorld::SnapVal(pos.x, grid_size);
  pos.y = VEWorld::SnapVal(pos.y, grid_size);
  pos.z = VEWorld::SnapVal(pos.z, grid_size);
  SigEmitUpdated();
}

void VEStatic::CopyColorFrom(VEStatic* cpy_fm) {
  if (!cpy_fm) return;
  set_color = cpy_fm->set_color;
  color = cpy_fm->color;
  phong_color = cpy_fm->phong_color;
  texture = cpy_fm->texture.ptr();
  UpdateAfterEdit();
}

void VEHeightField::Init() {
  TestError(true, "Init", "Sorry, HeightField is not yet implemented");
}

namespace {
// These statics are carried by their reference, so moving them too would count twice. With a
// reference going from x = 2 to 3 and an offset of 3, the follower goes from 5 to 6; a Translate
// of its own would raise the offset to 4 and end at 7.
bool FollowsRef(const VEStatic* s) { return s->relative && s->rel_static.ptr(); }
}  // namespace

void VEStatic_Group::Init() { FOREACH_LEAF(VEStatic, s, *this) s->Init(); }
void VEStatic_Group::DestroyODE() { FOREACH_LEAF(VEStatic, s, *this) s->DestroyODE(); }
void VEStatic_Group::UpdateCurToRels() { FOREACH_LEAF(VEStatic, s, *this) s->UpdateCurFromRel(); }
void VEStatic_Group::SaveCurAsPrv() { FOREACH_LEAF(VEStatic, s, *this) s->SaveCurAsPrv(); }
void VEStatic_Group::Translate(float dx, float dy, float dz) {
  FOREACH_LEAF(VEStatic, s, *this) if (!FollowsRef(s)) s->Translate(dx, dy, dz, false);
}
// No follower is skipped, because a static takes its pose but not its size from its reference.
void VEStatic_Group::Scale(float sx, float sy, float sz) { FOREACH_LEAF(VEStatic, s, *this) s->Scale(sx, sy, sz); }
// Each static turned here keeps its own pos and turns in place; followers swing around their
// reference through UpdateCurToRels.
void VEStatic_Group::RotateAxis(float x, float y, float z, float rot) {
  FOREACH_LEAF(VEStatic, s, *this) if (!FollowsRef(s)) s->RotateAxis(x, y, z, rot, false);
}
void VEStatic_Group::RotateEuler(float x, float y, float z) {
  FOREACH_LEAF(VEStatic, s, *this) if (!FollowsRef(s)) s->RotateEuler(x, y, z, false);
}
void VEStatic_Group::SnapPosToGrid(float g) { FOREACH_LEAF(VEStatic, s, *this) s->SnapPosToGrid(g); }
void VEStatic_Group::CopyColorFrom(VEStatic* cpy_fm) { FOREACH_LEAF(VEStatic, s, *this) s->CopyColorFrom(cpy_fm); }
