// Cost of one physics step: the same scenes stepped through raw ODE calls (the floor) and
// through VEWorld::Step (collision pass, contacts, integration, emptying the contact group,
// reading back every body and joint; no display updates).
//   boxes/N: N boxes of 0.2 m in a hash space dropping onto a plane from staggered heights;
//   chain:   an arm-sized chain of four capsules on three hinges, the first held fixed,
//            swinging under gravity.
// The raw loop reads back what the world reads from ODE (poses, velocities, hinge angles and
// rates, joint forces) into plain arrays; the world also converts each orientation to its
// axis-angle and Euler forms.
// One benchmark iteration is an episode of 100 steps from the initial state (the reset is
// not timed); items are steps, so items_per_second is steps per second.

#include <benchmark/benchmark.h>

#include "VEWorld.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kEpisode = 100;
constexpr double kDt = 0.01;

void BoxPos(int i, int n, double& x, double& y, double& z) {
  int side = (int)std::ceil(std::sqrt((double)n));
  x = (i % side) * 0.5 - side * 0.25;
  z = (i / side) * 0.5 - side * 0.25;
  y = 0.3 + 0.05 * (i % 7);
}

// ---- raw ODE: the same space layout as a world (a top hash space holding a hash space of
// the boxes and one of the plane), the same contact parameters and stepper
struct RawScene {
  dWorldID world;
  dSpaceID top, bodies, statics;
  dJointGroupID contacts;
  std::vector<dBodyID> body;
  std::vector<dJointID> joint;
  std::vector<double> init;   // x, y, z per body
  dJointFeedback feedback[3];

  RawScene() {
    dInitODE2(0);
    world = dWorldCreate();
    top = dHashSpaceCreate(nullptr);
    dHashSpaceSetLevels(top, -3, 10);
    bodies = dHashSpaceCreate(top);
    dHashSpaceSetLevels(bodies, -3, 10);
    statics = dHashSpaceCreate(top);
    dHashSpaceSetLevels(statics, -3, 10);
    contacts = dJointGroupCreate(0);
    dWorldSetGravity(world, 0, -9.81, 0);
    dWorldSetERP(world, 0.2);
    dWorldSetCFM(world, 1e-5);
    dWorldSetContactMaxCorrectingVel(world, 1e6);
    dWorldSetContactSurfaceLayer(world, 0.001);
  }
  ~RawScene() {
    dJointGroupDestroy(contacts);
    dSpaceDestroy(top);   // destroys the sub-spaces and geometries (cleanup is on)
    dWorldDestroy(world);
  }
  dBodyID AddBody(double x, double y, double z) {
    dBodyID b = dBodyCreate(world);
    dBodySetPosition(b, x, y, z);
    body.push_back(b);
    init.insert(init.end(), {x, y, z});
    return b;
  }
  void Reset() {
    dQuaternion id = {1, 0, 0, 0};
    for (size_t i = 0; i < body.size(); ++i) {
      dBodySetPosition(body[i], init[3 * i], init[3 * i + 1], init[3 * i + 2]);
      dBodySetQuaternion(body[i], id);
      dBodySetLinearVel(body[i], 0, 0, 0);
      dBodySetAngularVel(body[i], 0, 0, 0);
    }
  }
  static void Pair(void* data, dGeomID o1, dGeomID o2) {
    if (dGeomIsSpace(o1) || dGeomIsSpace(o2)) { dSpaceCollide2(o1, o2, data, &Pair); return; }
    RawScene* sc = static_cast<RawScene*>(data);
    dBodyID b1 = dGeomGetBody(o1), b2 = dGeomGetBody(o2);
    if (!b1 && !b2) return;
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
    dContact c[64];
    int n = dCollide(o1, o2, 4, &c[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
      c[i].surface.mode = dContactSoftERP | dContactSoftCFM;
      c[i].surface.mu = dInfinity;
      c[i].surface.soft_erp = 0.2;
      c[i].surface.soft_cfm = 1e-5;
      dJointAttach(dJointCreateContact(sc->world, sc->contacts, &c[i]), b1, b2);
    }
  }
  // what a hand-written program reads back to use the results: each body's position,
  // orientation and velocities, each hinge's angle and rate (its forces are in feedback)
  std::vector<double> out;
  void ReadBack() {
    out.resize(body.size() * 13 + joint.size() * 2);
    double* o = out.data();
    for (dBodyID b : body) {
      const dReal* p = dBodyGetPosition(b);
      const dReal* q = dBodyGetQuaternion(b);
      const dReal* lv = dBodyGetLinearVel(b);
      const dReal* av = dBodyGetAngularVel(b);
      for (int k = 0; k < 3; ++k) *o++ = p[k];
      for (int k = 0; k < 4; ++k) *o++ = q[k];
      for (int k = 0; k < 3; ++k) *o++ = lv[k];
      for (int k = 0; k < 3; ++k) *o++ = av[k];
    }
    for (dJointID j : joint) { *o++ = dJointGetHingeAngle(j); *o++ = dJointGetHingeAngleRate(j); }
    benchmark::DoNotOptimize(out.data());
  }
  [[gnu::noinline]] void Step() {
    dSpaceCollide(top, this, &Pair);
    dSpaceCollide(bodies, this, &Pair);
    dWorldStep(world, kDt);
    dJointGroupEmpty(contacts);
    ReadBack();
  }
};

void RawBoxes(RawScene& sc, int n) {
  dCreatePlane(sc.statics, 0, 1, 0, 0);
  for (int i = 0; i < n; ++i) {
    double x, y, z;
    BoxPos(i, n, x, y, z);
    dBodyID b = sc.AddBody(x, y, z);
    dMass m;
    dMassSetBoxTotal(&m, 1.0, 0.2, 0.2, 0.2);
    dBodySetMass(b, &m);
    dGeomID g = dCreateBox(sc.bodies, 0.2, 0.2, 0.2);
    dGeomSetBody(g, b);
  }
}

// capsules of radius 0.05 and length 0.3 along x, hinged about z at their ends
void RawChain(RawScene& sc) {
  dQuaternion along_x;
  dQFromAxisAndAngle(along_x, 0, 1, 0, -1.5708);
  for (int i = 0; i < 4; ++i) {
    dBodyID b = sc.AddBody(0.3 * i, 1.0, 0);
    dMass m;
    dMassSetCapsuleTotal(&m, 1.0, 3, 0.05, 0.2);
    dBodySetMass(b, &m);
    dGeomID g = dCreateCapsule(sc.bodies, 0.05, 0.2);
    dGeomSetBody(g, b);
    dBodySetQuaternion(b, along_x);
  }
  dJointID fixed = dJointCreateFixed(sc.world, nullptr);
  dJointAttach(fixed, sc.body[0], nullptr);
  dJointSetFixed(fixed);
  for (int i = 0; i < 3; ++i) {
    dJointID j = dJointCreateHinge(sc.world, nullptr);
    dJointAttach(j, sc.body[i], sc.body[i + 1]);
    dJointSetHingeAxis(j, 0, 0, 1);
    dJointSetHingeAnchor(j, 0.3 * i + 0.15, 1.0, 0);
    dJointSetHingeParam(j, dParamLoStop, -3.1415);
    dJointSetHingeParam(j, dParamHiStop, 3.1415);
    dJointSetHingeParam(j, dParamFMax, 0);
    dJointSetHingeParam(j, dParamBounce, 0);
    dJointSetFeedback(j, &sc.feedback[i]);   // the world reads forces back, so ODE fills them here too
    sc.joint.push_back(j);
  }
}

// ---- the same scenes as a world
struct VEBench {
  VEWorld world;
  VEObject* obj;
  VESpace* spc;
  VEBench() {
    world.updt_display = false;
    obj = world.objects.New(1);
    obj->space_type = VEObject::HASH_SPACE;
    spc = world.spaces.New(1);
  }
};

void VEBoxes(VEBench& sc, int n) {
  VEStatic* pl = sc.spc->static_els.New(1);
  pl->shape = VEStatic::PLANE;
  for (int i = 0; i < n; ++i) {
    double x, y, z;
    BoxPos(i, n, x, y, z);
    VEBody* b = sc.obj->bodies.New(1);
    b->shape = VEBody::BOX;
    b->box = 0.2f;
    b->init_pos.x = (float)x; b->init_pos.y = (float)y; b->init_pos.z = (float)z;
  }
}

void VEChain(VEBench& sc) {
  std::vector<VEBody*> b;
  for (int i = 0; i < 4; ++i) {
    VEBody* x = sc.obj->bodies.New(1);
    x->radius = 0.05f;
    x->length = 0.3f;
    x->init_pos.x = 0.3f * i; x->init_pos.y = 1.0f;
    b.push_back(x);
  }
  b[0]->SetBodyFlag(VEBody::FIXED);
  for (int i = 0; i < 3; ++i) {
    VEJoint* j = sc.obj->joints.New(1);
    j->body1 = b[i]; j->body2 = b[i + 1];
    j->anchor.x = 0.15f;
    j->axis.x = 0; j->axis.z = 1;
  }
}

void BM_RawODE_Boxes(benchmark::State& st) {
  RawScene sc;
  RawBoxes(sc, (int)st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    sc.Reset();
    st.ResumeTiming();
    for (int i = 0; i < kEpisode; ++i) sc.Step();
  }
  st.SetItemsProcessed(st.iterations() * kEpisode);
}

void BM_VEWorld_Boxes(benchmark::State& st) {
  VEBench sc;
  VEBoxes(sc, (int)st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    sc.world.Init();
    st.ResumeTiming();
    for (int i = 0; i < kEpisode; ++i) sc.world.Step();
  }
  st.SetItemsProcessed(st.iterations() * kEpisode);
}

void BM_RawODE_Chain(benchmark::State& st) {
  RawScene sc;
  RawChain(sc);
  dQuaternion along_x;
  dQFromAxisAndAngle(along_x, 0, 1, 0, -1.5708);
  for (auto _ : st) {
    st.PauseTiming();
    sc.Reset();
    for (dBodyID b : sc.body) dBodySetQuaternion(b, along_x);
    st.ResumeTiming();
    for (int i = 0; i < kEpisode; ++i) sc.Step();
  }
  st.SetItemsProcessed(st.iterations() * kEpisode);
}

void BM_VEWorld_Chain(benchmark::State& st) {
  VEBench sc;
  VEChain(sc);
  for (auto _ : st) {
    st.PauseTiming();
    sc.world.Init();
    st.ResumeTiming();
    for (int i = 0; i < kEpisode; ++i) sc.world.Step();
  }
  st.SetItemsProcessed(st.iterations() * kEpisode);
}

}  // namespace

// on a shared machine the fastest of the repetitions is the steadiest figure
double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define VE_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", MinOf)
VE_BENCH(BM_RawODE_Boxes)->Arg(10)->Arg(100)->Arg(1000);
VE_BENCH(BM_VEWorld_Boxes)->Arg(10)->Arg(100)->Arg(1000);
VE_BENCH(BM_RawODE_Chain);
VE_BENCH(BM_VEWorld_Chain);
