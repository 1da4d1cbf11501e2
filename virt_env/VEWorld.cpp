/*
 * Runs a physics world on ODE: it makes and frees the world, collision space and contact group,
 * hands over the parameters, steps the simulation and turns touching geometry into contact joints.
 * Init creates what is missing and then sets up the objects and spaces; Step does nothing until
 * all three handles exist. One step collides, integrates, drops the contacts and reads the results
 * back, in that order. The handles are kept as untyped pointers, with null meaning not made.
 */
#include "VEWorld.h"
#include "taMisc.h"
#include "VEShapeOps.h"
#include "taImage.h"
#include "SmartRefReg.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// ODE's message handlers receive no user pointer, so Init and Step leave a reference here while
// they work, and HandleODE uses it to name the item concerned.
taBaseRef VEWorld::last_to_set_ode;
VEWorldRef VEWorld::last_ve_stepped;

TA_SMARTREF_REG(VEWorldRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(ODEWorldParams, ODEIntParams, "ODE integration parameters", "INLINE CAT_VirtEnv") {
  reg.Member(&ODEWorldParams::max_cor_vel, "max_cor_vel", "DEF_1e+06",
             "maximum correcting velocity for contacts (how quickly they can pop things out of contact)");
  reg.Member(&ODEWorldParams::contact_depth, "contact_depth", "DEF_0.001",
             "depth of the surface layer around all geometry objects -- allows things to go this deep into a surface before actual contact is made -- increased value can help prevent jittering");
  reg.Member(&ODEWorldParams::max_col_pts, "max_col_pts", "DEF_4",
             "maximum number of collision points to get (must be less than 64, which is a hard maximum)");
}

TA_TYPE_REG(VEShadowParams, taOBase, "shadow parameters for virtual environment", "INLINE CAT_VirtEnv") {
  reg.Member(&VEShadowParams::on, "on", "", "turn on generation of shadows -- roughly halves rendering speed");
  reg.Member(&VEShadowParams::epsilon, "epsilon", "CONDSHOW_ON_on DEF_1e-05",
             "offset of the shadow-map depth from the model depth -- as low as possible without flickering");
  reg.Member(&VEShadowParams::precision, "precision", "CONDSHOW_ON_on MIN_0 MAX_1 DEF_0.5", "how large the shadow map is -- 1 = maximum size");
  reg.Member(&VEShadowParams::quality, "quality", "CONDSHOW_ON_on MIN_0 MAX_1 DEF_0.5", "shader complexity -- higher means more per-fragment work");
  reg.Member(&VEShadowParams::near_radius, "near_radius", "CONDSHOW_ON_on DEF_-1", "near clipping plane of the shadow -- negative = computed automatically");
  reg.Member(&VEShadowParams::far_radius, "far_radius", "CONDSHOW_ON_on DEF_-1", "far clipping plane of the shadow -- negative = computed automatically");
  reg.Member(&VEShadowParams::threshold, "threshold", "CONDSHOW_ON_on DEF_0.1",
             "threshold that avoids light bleeding in merged shadows cast by different objects");
  reg.Member(&VEShadowParams::smoothing, "smoothing", "CONDSHOW_ON_on MIN_0 MAX_1 DEF_0",
             "shadow-border smoothing (gauss smoothing of the shadow map) -- not in effect");
}

TA_TYPE_REG(VEWorld, taNBase, "a virtual environment world", "STEM_BASE CAT_VirtEnv EXT_vewld") {
  reg.Enum<VEWorld::SpaceType>("SpaceType", {
      {"SIMPLE_SPACE", 0, "Simple space: a simple list of items -- requires O(n^2) but ok for very small spaces"},
      {"HASH_SPACE", 1, "Hash space: hash-coded space with multi-scale grids -- efficient for larger numbers of items"},
  });
  reg.Enum<VEWorld::StepType>("StepType", {
      {"STD_STEP", 0, "standard step function: ODE's dWorldStep"},
      {"QUICK_STEP", 1, "quick step function: ODE's iterative dWorldQuickStep"},
  });
  // The ids are pointers into this process's ODE data. A saved id would mean nothing after
  // loading, and a copied one would let two worlds destroy the same item.
  const char* ode_ptr = "READ_ONLY HIDDEN NO_SAVE NO_COPY";
  reg.Member(&VEWorld::desc, "desc", "EDIT_DIALOG", "description of this object: what does it do, how should it be used, etc");
  reg.Member(&VEWorld::world_id, "world_id", ode_ptr, "id of the ODE world");
  reg.Member(&VEWorld::space_id, "space_id", ode_ptr, "id of the world's top collision space");
  reg.Member(&VEWorld::cgp_id, "cgp_id", ode_ptr, "id of the contact joint group");
  reg.Member(&VEWorld::space_type, "space_type", "",
             "type of space to use (typically HASH_SPACE is good for worlds having more objects)");
  reg.Member(&VEWorld::hash_levels, "hash_levels", "CONDSHOW_ON_space_type:HASH_SPACE", "minimum and maximum spacing levels of the hash space");
  reg.Member(&VEWorld::step_type, "step_type", "", "which ODE stepping function to use");
  reg.Member(&VEWorld::stepsize, "stepsize", "", "how big a step to take (simulated seconds advanced by one Step)");
  reg.Member(&VEWorld::quick_iters, "quick_iters", "CONDSHOW_ON_step_type:QUICK_STEP", "how many iterations to take in quick step mode");
  reg.Member(&VEWorld::gravity, "gravity", "", "gravity vector of the world: (0,-9.81,0) is standard -- Y is up");
  reg.Member(&VEWorld::updt_display, "updt_display", "", "if true, any attached display is updated after each time step");
  reg.Member(&VEWorld::shadows, "shadows", "",
             "parameters for generating shadows of objects -- shadows require at least one spot light and work better with a spot light cut-off angle of about 30 and a drop-off rate of about 0.1");
  reg.Member(&VEWorld::ode_params, "ode_params", "", "parameters for tuning the ODE engine");
  reg.Member(&VEWorld::objects, "objects", "", "objects in the world (bodies and joints)");
  reg.Member(&VEWorld::spaces, "spaces", "", "spaces (static elements) in the world");
  reg.Member(&VEWorld::textures, "textures", "", "shared textures used by bodies in the world");
  reg.Member(&VEWorld::camera_0, "camera_0", "",
             "first camera used for rendered images (first-person view) -- must point to a camera among the objects to be used");
  reg.Member(&VEWorld::camera_1, "camera_1", "", "second camera (for stereo vision)");
  reg.Member(&VEWorld::bg_color, "bg_color", "", "background colour of camera images");
  reg.Member(&VEWorld::sun_light, "sun_light", "", "parameters for a sun (overhead directional) light");
  reg.Member(&VEWorld::light_0, "light_0", "", "first light added to the scene -- must point to a light among the objects");
  reg.Member(&VEWorld::light_1, "light_1", "", "second light added to the scene");
  reg.Method(&VEWorld::CreateODE, "CreateODE", "CAT_ODE", "create world, space and contact group in ODE (if not already created) -- false if unable");
  reg.Method(&VEWorld::DestroyODE, "DestroyODE", "CAT_ODE", "destroy every ODE item of the world and the world itself");
  reg.Method(&VEWorld::SetValsToODE, "SetValsToODE", "CAT_Obsolete", "obsolete: calls Init");
  reg.Method(&VEWorld::CurFromODE, "CurFromODE", "CAT_ODE", "read the updated values back from ODE (called after each step)");
  reg.Method(&VEWorld::Init, "Init", "BUTTON CAT_ODE",
             "initialize the environment: every object to its initial configuration, newly added objects included");
  reg.Method(&VEWorld::Step, "Step", "BUTTON CAT_ODE", "one step of integration, then the updated values are read back");
  reg.Method(&VEWorld::Step_pre, "Step_pre", "EXPERT CAT_ODE",
             "computations before the physics step -- called by Step so that special objects can update");
  reg.Method(&VEWorld::Reset, "Reset", "BUTTON CAT_ODE",
             "completely reset the ODE environment (DestroyODE, then Init) -- needed after bad float values (nan, inf)");
  reg.Method(&VEWorld::CurToODE, "CurToODE", "BUTTON CAT_ODE",
             "push the current values of all bodies into ODE (after they were changed outside the physics) -- works only after Init");
  reg.Method(&VEWorld::CurToInit, "CurToInit", "BUTTON CAT_ODE", "make the current position, rotation and velocities of all bodies their initial values");
  reg.Method(&VEWorld::SnapPosToGrid, "SnapPosToGrid", "BUTTON DYN1 CAT_ODE",
             "snap the positions of all bodies (initial or current) and of all static elements to a grid", {"grid_size", "init_pos"}, {"0.05", "true"});
  reg.Method(&VEWorld::UpdateView, "UpdateView", "CAT_Display",
             "manually update the view information -- used for offscreen render updates");
  // Scripts use the registered name GetCameraTaImage, which leads to the C++ method
  // GetCameraTaImage_ptr.
  reg.Method(&VEWorld::GetCameraTaImage_ptr, "GetCameraTaImage", "CAT_ODE",
             "gets the camera image of camera camera_no (0 or 1) into ta_img -- true when an image was rendered into it, false when none could be made",
             {"ta_img", "camera_no"});
  reg.StaticMethod(&VEWorld::SnapVal, "SnapVal", "CAT_ODE", "the grid point nearest to val", {"val", "grid_size"});
}

namespace {
inline dWorldID WID(void* p) { return static_cast<dWorldID>(p); }
inline dSpaceID SID(void* p) { return static_cast<dSpaceID>(p); }
inline dJointGroupID CID(void* p) { return static_cast<dJointGroupID>(p); }
inline bool Fin(float v) { return std::isfinite(v); }

// The function-local static makes ODE's start-up run once per process, however many worlds are
// created.
void EnsureODE() {
  static bool inited = [] { dInitODE2(0); return true; }();
  (void)inited;
}

// pairs across sub-spaces come here from the world's collision pass: spaces are opened
// against each other; plain geometry pairs go to the contact response
void NearCallback(void* data, dGeomID o1, dGeomID o2) {
  // A space has no body or surface of its own, so only a pair of plain geometries can go to
  // CollisionCallback.
  if (!dGeomIsSpace(o1) && !dGeomIsSpace(o2)) {
    static_cast<VEWorld*>(data)->CollisionCallback(o1, o2);
    return;
  }
  // ODE calls this function again for the pairs it finds between the two, so nested spaces are
  // opened level by level until plain geometries remain.
  dSpaceCollide2(o1, o2, data, &NearCallback);
}

// Shared by the three handlers below. The console gets the message with its arguments filled in,
// while taMisc gets the bare format string together with the names of the world and item involved.
void HandleODE(const char* title, bool is_error, const char* heading, const char* closing,
               int errnum, const char* msg, va_list ap) {
  taBase* stepped = VEWorld::last_ve_stepped.ptr();
  taBase* init_item = VEWorld::last_to_set_ode.ptr();
  taString stepped_nm = stepped ? static_cast<VEWorld*>(stepped)->name : taString("n/a");
  taString init_nm = init_item ? init_item->GetName() : taString("n/a");
  const char* fmt = msg ? msg : "";
  // the text is formatted twice from the one argument list: once to size it, once to write it
  va_list a1;
  // An argument list can be walked only once, so each formatting pass works on its own copy and ap
  // stays unused for the second.
  va_copy(a1, ap);
  // With a null buffer and size 0 this only returns the length without the terminator: "x=%d" with
  // 12 gives 4. A negative result means failure and leaves the text empty.
  int n = std::vsnprintf(nullptr, 0, fmt, a1);
  va_end(a1);
  std::string text(n > 0 ? n : 0, '\0');
  if (n > 0) {
    va_list a2;
    va_copy(a2, ap);
    // The size n + 1 makes room for the terminating zero, which lands on the string's own
    // terminator just past its n characters.
    std::vsnprintf(text.data(), (size_t)n + 1, fmt, a2);
    va_end(a2);
  }
  std::fflush(stderr);
  std::fflush(stdout);
  // An error number of 0 is left out of the console title.
  if (errnum) std::fprintf(stderr, "\n%s %d: ", title, errnum);
  else std::fprintf(stderr, "\n%s: ", title);
  std::fputs(text.c_str(), stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  if (is_error)
    taMisc::Error(heading, taString(errnum), fmt, "last VEWorld Step'd:", stepped_nm,
                  "last VE item doing Init:", init_nm, closing, "");
  else
    taMisc::Warning(heading, taString(errnum), fmt, "last VEWorld Step'd:", stepped_nm,
                    "last VE item doing Init:", init_nm, closing, "");
}

const char* kNoRestart = "DO NOT ATTEMPT TO RUN VIRTUAL ENV without restarting";
}  // namespace

void VEWorld::ODEErrorHandler(int errnum, const char* msg, va_list ap) {
  HandleODE("ODE Error", true, "ODE Fatal Error (details on console) number:", kNoRestart, errnum, msg, ap);
}
void VEWorld::ODEDebugHandler(int errnum, const char* msg, va_list ap) {
  HandleODE("ODE INTERNAL ERROR", true, "ODE Debug Error (details on console) number:", kNoRestart, errnum, msg, ap);
}
void VEWorld::ODEMessageHandler(int errnum, const char* msg, va_list ap) {
  HandleODE("ODE Message", false, "ODE Message number:", "", errnum, msg, ap);
}

// Keeps the point count within what CollisionCallback's fixed array can hold. A negative count
// becomes 1, but 0 is kept and means that no contacts are made at all.
void ODEWorldParams::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (max_col_pts > VEWorld::kMaxContacts) max_col_pts = VEWorld::kMaxContacts;
  if (max_col_pts < 0) max_col_pts = 1;
}

void VEWorld::Initialize() {
  world_id = nullptr;
  space_id = nullptr;
  cgp_id = nullptr;
  space_type = HASH_SPACE;
  // Hash levels are powers of two in ODE, so -3 to 10 covers cell sizes from 0.125 to 1024.
  hash_levels.Set(-3, 10);
  step_type = STD_STEP;
  stepsize = 0.01f;
  quick_iters = 20;
  gravity.x = 0.0f; gravity.y = -9.81f; gravity.z = 0.0f;
  updt_display = true;
  bg_color.Set(0.8f, 0.8f, 0.8f, 1.0f);
  // Holds the type the existing space was made with, so it counts only while space_id is set.
  // CreateODE and Init compare it with space_type to notice that the user chose another type.
  created_space_type = HASH_SPACE;
  blown_up = false;
  step_unready_said = false;
}

void VEWorld::Copy_(const VEWorld& cp) {
  // The members have to be copied first, because the references are then looked up among the
  // copied items.
  StatTypeDef()->CopyOnlySameType(this, &cp);
  // references into the source world point to the same items of the copy
  auto repoint = [&](taSmartRef& ref) {
    taBase* old = ref.ptr();
    // A reference to something outside the source world is left as it is, so both worlds share
    // that target.
    if (!old || !old->IsChildOf(&cp)) return;
    MemberDef* md = nullptr;
    // The path is taken relative to the source and followed from this world, so the second body of
    // the source's first object leads to the second body of the first object here. md is only an
    // output the call requires.
    ref.set(FindFromPath(old->GetPath(&cp), md));
  };
  repoint(camera_0); repoint(camera_1); repoint(light_0); repoint(light_1);
  FOREACH_LEAF(VEObject, obj, objects) {
    FOREACH_LEAF(VEBody, b, obj->bodies) { repoint(b->rel_body); repoint(b->texture); }
    FOREACH_LEAF(VEJoint, j, obj->joints) { repoint(j->body1); repoint(j->body2); }
  }
  FOREACH_LEAF(VESpace, sp, spaces) {
    FOREACH_LEAF(VEStatic, s, sp->static_els) { repoint(s->rel_static); repoint(s->texture); }
  }
}

// The lists are cut while the ODE world still exists, so no member has to release its items after
// the world has gone.
void VEWorld::CutLinks() {
  objects.CutLinks();
  spaces.CutLinks();
  DestroyODE();
  inherited::CutLinks();
}

void VEWorld::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The parameters are a member held inline, and this call applies their limit on max_col_pts when
  // the world itself is edited.
  ode_params.UpdateAfterEdit_impl();
}

// A grid size of zero, below zero or NaN returns val unchanged, which also avoids a division by
// zero.
float VEWorld::SnapVal(float val, float grid_size) {
  // mended: the nearest grid point, so -0.07 snaps to -0.05 (not 0) on a 0.05 grid
  if (!(grid_size > 0.0f)) return val;
  // Halves round away from zero: on a 0.5 grid 0.25 becomes 0.5 and -0.25 becomes -0.5.
  return grid_size * std::round(val / grid_size);
}

// The tests exist twice, and both sets must agree. A condition added only to the quick test would
// fall through the reports and still return true; one added only to the reports would not be
// reached when the quick test passes.
bool VEWorld::CheckODEValues(const char* fun) const {
  // every step passes here: the usual case builds no message text
  if (Fin(stepsize) && stepsize > 0.0f && Fin(gravity.x) && Fin(gravity.y) && Fin(gravity.z) &&
      Fin(ode_params.erp) && Fin(ode_params.cfm) && Fin(ode_params.max_cor_vel) && ode_params.max_cor_vel >= 0.0f &&
      Fin(ode_params.contact_depth) && ode_params.contact_depth >= 0.0f &&
      !(space_type == HASH_SPACE && hash_levels.min > hash_levels.max) && !(step_type == QUICK_STEP && quick_iters < 1))
    return true;
  if (TestError(!(Fin(stepsize) && stepsize > 0.0f), fun, "stepsize must be a positive number, not:", taString(stepsize)))
    return false;
  if (TestError(!(Fin(gravity.x) && Fin(gravity.y) && Fin(gravity.z)), fun, "gravity must be finite numbers"))
    return false;
  if (TestError(!(Fin(ode_params.erp) && Fin(ode_params.cfm) && Fin(ode_params.max_cor_vel) && ode_params.max_cor_vel >= 0.0f &&
                  Fin(ode_params.contact_depth) && ode_params.contact_depth >= 0.0f),
                fun, "ode_params must be finite, with max_cor_vel and contact_depth not negative"))
    return false;
  // Equal levels are accepted and give a hash space with a single cell size.
  if (TestError(space_type == HASH_SPACE && hash_levels.min > hash_levels.max, fun, "hash_levels min must not be above max"))
    return false;
  return !TestError(step_type == QUICK_STEP && quick_iters < 1, fun, "quick_iters must be at least 1, not:", taString(quick_iters));
}

// Can be called repeatedly: an existing world is kept, and an existing space too while its type
// still matches. A changed space_type replaces only the space, so the world and the contact group
// survive it.
bool VEWorld::CreateODE() {
  EnsureODE();
  if (!world_id) world_id = dWorldCreate();
  if (TestError(!world_id, "CreateODE", "could not create world id!")) return false;
  if (space_id && space_type == created_space_type) return true;
  if (space_id) {
    // mended: the members' spaces live inside the world's space; they go first and are made
    // again in the new one by Init
    objects.DestroyODE();
    spaces.DestroyODE();
    // Destroying a space in ODE's default cleanup mode also destroys the geometries in it, so the
    // members must have dropped their handles by now.
    dSpaceDestroy(SID(space_id));
    // Cleared before the new space is made, so that a failure below leaves null and not the id of
    // a destroyed space.
    space_id = nullptr;
  }
  space_id = space_type == HASH_SPACE ? dHashSpaceCreate(nullptr) : dSimpleSpaceCreate(nullptr);
  if (TestError(!space_id, "CreateODE", "could not create space id!")) return false;
  // Recorded only once the space exists, since a later call takes a match as proof that nothing
  // needs rebuilding.
  created_space_type = space_type;
  // ODE ignores the size argument and asks for 0.
  if (!cgp_id) cgp_id = dJointGroupCreate(0);
  if (TestError(!cgp_id, "CreateODE", "could not create contact group id!")) return false;
  // These handlers belong to the whole process and not to one world, which is why they are static
  // methods and find their context through the static references.
  dSetErrorHandler(&VEWorld::ODEErrorHandler);
  dSetDebugHandler(&VEWorld::ODEDebugHandler);
  dSetMessageHandler(&VEWorld::ODEMessageHandler);
  return true;
}

// Goes from the inside out: members, contact group, space, world. ODE's world destruction leaves
// out joints that belong to a group, so the group goes separately and first. Each id is set to
// null, which makes a second call harmless and lets CreateODE start afresh.
void VEWorld::DestroyODE() {
  objects.DestroyODE();
  spaces.DestroyODE();
  if (cgp_id) { dJointGroupDestroy(CID(cgp_id)); cgp_id = nullptr; }
  if (space_id) { dSpaceDestroy(SID(space_id)); space_id = nullptr; }
  if (world_id) { dWorldDestroy(WID(world_id)); world_id = nullptr; }
}

// Besides the first set-up this also serves to apply changed parameters, as existing handles are
// reused. To discard the ODE state altogether, Reset is the way.
void VEWorld::Init() {
  last_to_set_ode = this;
  // Lets Step report missing physics once more if this Init fails.
  step_unready_said = false;
  if (!world_id || !space_id || !cgp_id || space_type != created_space_type) CreateODE();
  if (!world_id || !space_id || !cgp_id) return;
  // Stops before any value reaches ODE, so the world keeps its former parameters and the objects
  // are not initialized.
  if (!CheckODEValues("Init")) return;
  dWorldID w = WID(world_id);
  dWorldSetGravity(w, gravity.x, gravity.y, gravity.z);
  dWorldSetERP(w, ode_params.erp);
  dWorldSetCFM(w, ode_params.cfm);
  dWorldSetContactMaxCorrectingVel(w, ode_params.max_cor_vel);
  dWorldSetContactSurfaceLayer(w, ode_params.contact_depth);
  // mended: the quick stepper gets the iteration count the user set
  if (quick_iters >= 1) dWorldSetQuickStepNumIterations(w, quick_iters);
  // CheckODEValues has already made sure that the minimum is not above the maximum.
  if (space_type == HASH_SPACE) dHashSpaceSetLevels(SID(space_id), hash_levels.min, hash_levels.max);
  // Paired with StructUpdate(false) below, so a return added between the two would leave the
  // update open.
  StructUpdate(true);
  objects.Init();
  spaces.Init();
  // The objects have their initial state again, so Step may run.
  blown_up = false;
  StructUpdate(false);
  last_to_set_ode = nullptr;
}

// Contacts are made anew in each step from the poses the bodies hold at its start, then used for
// one integration and thrown away.
void VEWorld::Step() {
  if (!world_id || !space_id || !cgp_id) {
    // a step that does nothing in silence looks like a world where nothing moves; said once
    // until the next Init, as a program steps on
    TestError(!step_unready_said, "Step", "the world has no physics yet (Init was not called, or it failed) -- call Init first");
    step_unready_said = true;
    return;
  }
  // mended: non-finite poses end the process in ODE's collision pass, so a world that blew up
  // waits for Reset (or Init) instead of stepping on
  if (blown_up || !CheckODEValues("Step")) return;
  last_ve_stepped = this;
  // Comes before the collision pass, so that what the objects change here already counts in this
  // step.
  Step_pre();
  // pairs across the sub-spaces, then the pairs inside each object's space, each once;
  // statics never touch each other, so the spaces need no inner pass
  dSpaceCollide(SID(space_id), this, &NearCallback);
  // The pass above only pairs up the members of the world's space, and an object's whole space is
  // one such member. Bodies within the same object would therefore not meet without this pass.
  ve_ops::ForLeaves(objects, [this](VEObject* obj) {
    if (obj->space_id) dSpaceCollide(SID(obj->space_id), this, &NearCallback);
  });
  // Both steppers advance by stepsize seconds, so 100 steps of 0.01 simulate one second. The quick
  // one approximates the solution with quick_iters iterations.
  if (step_type == QUICK_STEP) dWorldQuickStep(WID(world_id), stepsize);
  else dWorldStep(WID(world_id), stepsize);
  // The contacts have done their work. If they were kept, those of earlier steps would pile up and
  // go on acting after the bodies had parted.
  dJointGroupEmpty(CID(cgp_id));
  // Runs while last_ve_stepped is still set, so an ODE message raised during the read-back names
  // this world.
  CurFromODE();
  last_ve_stepped = nullptr;
}

// Reports only the first body, as one bad value soon spreads to others through joints and
// contacts. The flag then holds Step back until Init clears it.
void VEWorld::BlownUp(VEBody* body) {
  if (blown_up) return;
  blown_up = true;
  TestError(true, "Step", "the physics blew up: body", body ? body->GetPath(this) : taString("?"),
            "has a non-finite velocity or a position beyond 1e9 -- stepping stops until Reset (or Init)");
}

void VEWorld::Step_pre() { objects.Step_pre(); }

// Decides whether two geometries may touch, blends the surfaces of both sides into one, and adds a
// contact joint for each point ODE finds. These joints live until Step empties the group.
void VEWorld::CollisionCallback(void* v1, void* v2) {
  dGeomID g1 = static_cast<dGeomID>(v1), g2 = static_cast<dGeomID>(v2);
  dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
  // Without a body on either side nothing could move, so a contact would have no effect.
  if (!b1 && !b2) return;
  // Bodies linked by a joint often overlap where they meet, and contacts there would fight the
  // joint. Contact joints are excluded from the test, so a contact made earlier in this step does
  // not count as a link.
  if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
  // Limits the count again, because a value set from code need not have passed
  // UpdateAfterEdit_impl and the array below has a fixed size.
  int maxc = std::min(ode_params.max_col_pts, kMaxContacts);
  if (maxc <= 0) return;
  // a geometry with a body was made by a VEBody, one without by a VEStatic
  const VESurface* surf[2] = {nullptr, nullptr};
  const ODEIntParams* soft[2] = {nullptr, nullptr};
  dGeomID gs[2] = {g1, g2};
  dBodyID bs[2] = {b1, b2};
  for (int i = 0; i < 2; ++i) {
    // A geometry's user data has to be its owner as a taBase pointer, as the casts below are
    // unchecked. Without an owner that side uses the defaults.
    taBase* owner = static_cast<taBase*>(dGeomGetData(gs[i]));
    if (!owner) continue;
    if (bs[i]) {
      VEBody* b = static_cast<VEBody*>(owner);
      // One side with this flag is enough to drop the pair.
      if (b->HasBodyFlag(VEBody::NO_COLLIDE)) return;
      surf[i] = &b->surface; soft[i] = &b->softness;
    } else {
      VEStatic* s = static_cast<VEStatic*>(owner);
      surf[i] = &s->surface; soft[i] = &s->softness;
    }
  }
  // The defaults have friction 1e22 and bounce 0. With the smaller friction and the larger bounce
  // chosen below, a side without an owner leaves both to the other side.
  static const VESurface def_surf;
  static const ODEIntParams def_soft;
  const VESurface& s1 = surf[0] ? *surf[0] : def_surf;
  const VESurface& s2 = surf[1] ? *surf[1] : def_surf;
  const ODEIntParams& f1 = soft[0] ? *soft[0] : def_soft;
  const ODEIntParams& f2 = soft[1] ? *soft[1] : def_soft;
  // erp and cfm are taken together from one side and not mixed: with cfm 1e-5 against 1e-3 the
  // second side supplies both. On a tie the first side wins.
  const ODEIntParams& sf = f2.cfm > f1.cfm ? f2 : f1;   // the softer side
  // The slipperier side decides, so friction 0 against 1 gives 0.
  dReal mu = std::min(s1.friction, s2.friction);
  // Reached only when both sides are at 1e22 or more; ODE's own infinity then stands for no
  // slipping.
  if (mu >= 1e22f) mu = dInfinity;
  dReal bounce = std::max(s1.bounce, s2.bounce);
  dReal bounce_vel = std::max(s1.bounce_vel, s2.bounce_vel);
  // The soft flags make ODE use the erp and cfm of the contact in place of the world's. The bounce
  // flag is left off at 0, and bounce and bounce_vel are then ignored.
  int mode = dContactSoftERP | dContactSoftCFM | (bounce > 0 ? dContactBounce : 0);

  dContact contact[kMaxContacts];
  // ODE writes only the geometry part of each contact. The stride of a whole dContact makes it
  // step from one array element to the next, leaving room for the surface data filled in below. n
  // is 0 when the shapes do not touch.
  int n = dCollide(g1, g2, maxc, &contact[0].geom, sizeof(dContact));
  dWorldID w = WID(world_id);
  dJointGroupID cg = CID(cgp_id);
  for (int i = 0; i < n; ++i) {
    dSurfaceParameters& sp = contact[i].surface;
    sp.mode = mode;
    sp.mu = mu;
    sp.bounce = bounce;
    sp.bounce_vel = bounce_vel;
    sp.soft_erp = sf.erp;
    sp.soft_cfm = sf.cfm;
    dJointID c = dJointCreateContact(w, cg, &contact[i]);
    // A null body ties that side to the fixed surroundings, which is how a static takes part.
    dJointAttach(c, b1, b2);
  }
}

void VEWorld::CurFromODE() {
  // The objects are read first, so whoever receives the signal below sees the values of this step.
  objects.CurFromODE(false);
  if (updt_display && taMisc::gui_active) SigEmitUpdated();
  // without windows no view hears the signal: the offscreen scene follows the step here
  if (updt_display && taMisc::gui_active && taMisc::gui_no_win && (camera_0.ptr() || camera_1.ptr()))
    UpdateView();
}

// Init alone would keep the existing handles. Destroying them first forces everything to be built
// again, which gets rid of bad numbers stored inside ODE.
void VEWorld::Reset() {
  DestroyODE();
  SetValsToODE();
}

void VEWorld::CurToODE() { objects.CurToODE(); }
void VEWorld::CurToInit() { objects.CurToInit(); }
// init_pos matters to the objects only; for the spaces no such choice is passed on.
void VEWorld::SnapPosToGrid(float grid_size, bool init_pos) {
  objects.SnapPosToGrid(grid_size, init_pos);
  spaces.SnapPosToGrid(grid_size);
}

// haxis stays untouched when there is no joint. The value goes through a local array because ODE's
// dReal may be double while the vector holds floats.
void VEWorld::GetHingeAxis(void* jid, taVector3f& haxis) {
  if (!jid) return;
  dVector3 a;
  dJointGetHingeAxis(static_cast<dJointID>(jid), a);
  haxis.x = (float)a[0]; haxis.y = (float)a[1]; haxis.z = (float)a[2];
}
void VEWorld::GetHingeAnchor(void* jid, taVector3f& hanchor) {
  if (!jid) return;
  dVector3 a;
  dJointGetHingeAnchor(static_cast<dJointID>(jid), a);
  hanchor.x = (float)a[0]; hanchor.y = (float)a[1]; hanchor.z = (float)a[2];
}
// A zero axis has no direction and cannot be normalized, so it is ignored like non-finite numbers
// and the joint keeps its former axis. The joint must be a hinge, which is not checked here.
void VEWorld::SetHingeAxis(void* jid, float x, float y, float z) {
  if (!jid || !(Fin(x) && Fin(y) && Fin(z)) || (x == 0.0f && y == 0.0f && z == 0.0f)) return;
  dJointSetHingeAxis(static_cast<dJointID>(jid), x, y, z);
}
// Zero is accepted here, unlike for the axis, because the origin is a valid anchor.
void VEWorld::SetHingeAnchor(void* jid, float x, float y, float z) {
  if (!jid || !(Fin(x) && Fin(y) && Fin(z))) return;
  // The point is in world coordinates, and ODE stores it relative to the attached bodies where
  // they are now, so they must be attached and placed beforehand.
  dJointSetHingeAnchor(static_cast<dJointID>(jid), x, y, z);
}
