// Cost of the virtual arm's step beside the world step alone, in the same run.
//   floor:  the same world (torso, the arm's three capsules, shoulder, elbow and wrist) with
//           the bodies and joints in a plain object: no control, no muscles, no tables.
//   reach:  a reaching trial: the arm posed by MoveToTarget, a target set by TargetLengths,
//           then world steps with the arm's control step (PID or ERR_VEL) and the insertion
//           points following the bodies. Variants: tables none (the world in no program),
//           delay (the delay histories of the owning program), all (delay, input and log);
//           spheres off or on (24 marker bodies, coloured and moved every step).
// One iteration is an episode of 2000 steps from the posed start (the set-up is not timed);
// items are steps, so items_per_second is steps per second.
//   memory: resident size after 10,000 and 100,000 steps of one long run with the delay and
//           input tables on and the log off (the log keeps a row per step until the next
//           StartNewReach), and the log's own rows.

#include <benchmark/benchmark.h>

#include "VEArm.h"
#include "VEWorld.h"
#include "Program.h"

#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kEpisode = 2000;

long RssKb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, rss = 0;
  f >> pages >> rss;
  return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

struct ArmWorld {
  std::unique_ptr<Program> prog;
  std::unique_ptr<VEWorld> loose;
  VEWorld* world = nullptr;
  VEBody* torso = nullptr;
  VEArm* arm = nullptr;
  DataTable* in = nullptr;
  DataTable* log = nullptr;

  // tables: 0 none, 1 delay, 2 delay + input + log
  ArmWorld(int tables, bool spheres, VEArm::ControlType ctrl) {
    if (tables > 0) {
      prog = std::make_unique<Program>();
      prog->name = "ArmProg";
      world = static_cast<VEWorld*>(prog->objs.New(1, VEWorld::StatTypeDef(), "World"));
    } else {
      loose = std::make_unique<VEWorld>();
      world = loose.get();
    }
    world->stepsize = 0.005f;
    VEObject* body = world->objects.New(1, nullptr, "Body");
    torso = body->bodies.New(1, nullptr, "Torso");
    torso->shape = VEBody::BOX;
    torso->box.Set(0.3f, 0.5f, 0.2f);
    torso->init_pos.Set(0.1f, 1.0f, 0.2f);
    torso->SetBodyFlag(VEBody::FIXED);
    torso->UpdateAfterEdit();
    arm = static_cast<VEArm*>(world->objects.New(1, VEArm::StatTypeDef(), "Arm"));
    arm->torso = torso;
    arm->ctrl_type = ctrl;
    if (spheres) arm->show_ips = VEArm::IP_STIM;
    if (tables == 2) {
      in = static_cast<DataTable*>(prog->objs.New(1, DataTable::StatTypeDef(), "ArmInput"));
      log = static_cast<DataTable*>(prog->objs.New(1, DataTable::StatTypeDef(), "ArmLog"));
      arm->arm_input_data = in;
      arm->arm_log_data = log;
    }
    arm->ConfigArm();
  }
  void StartReach() {
    arm->MoveToTarget(0.2f, -0.3f, 0.25f);
    const taVector3f t = arm->should_loc + taVector3f(-0.1f, -0.15f, 0.35f);
    arm->TargetLengths(t.x, t.y, t.z);
  }
  // the arm's bodies and joints moved into a plain object: the world step alone
  void MakeFloor() {
    VEObject* plain = world->objects.New(1, nullptr, "Plain");
    VEBody* b[3];
    for (int i = 0; i < 3; ++i) {
      b[i] = plain->bodies.New(1);
      b[i]->Copy(*arm->bodies.FastEl(i));
    }
    for (int i = 0; i < 3; ++i) {
      VEJoint* j = plain->joints.New(1);
      j->Copy(*arm->joints.FastEl(i));
      j->body1 = i == 0 ? torso : b[i - 1];
      j->body2 = b[i];
    }
    world->objects.RemoveEl(arm);
    arm = nullptr;
    world->Init();
  }
};


void BM_ArmFloor(benchmark::State& st) {
  ArmWorld w(0, false, VEArm::PID);
  w.MakeFloor();
  for (auto _ : st) {
    st.PauseTiming();
    w.world->Init();
    st.ResumeTiming();
    for (int i = 0; i < kEpisode; ++i) w.world->Step();
  }
  st.SetItemsProcessed(st.iterations() * kEpisode);
}

void BM_ArmReach(benchmark::State& st) {
  const auto ctrl = (VEArm::ControlType)st.range(0);
  const int tables = (int)st.range(1);
  const bool spheres = st.range(2) != 0;
  ArmWorld w(tables, spheres, ctrl);
  float err = 0.0f;
  for (auto _ : st) {
    st.PauseTiming();
    w.StartReach();
    st.ResumeTiming();
    for (int i = 0; i < kEpisode; ++i) w.world->Step();
    err = w.arm->hand_pos_err_mag;
  }
  st.SetItemsProcessed(st.iterations() * kEpisode);
  st.counters["end_err_m"] = err;
  st.SetLabel(std::string(ctrl == VEArm::PID ? "PID" : "ERR_VEL") + " tables=" +
              (tables == 0 ? "none" : tables == 1 ? "delay" : "all") + (spheres ? " spheres" : ""));
}

void BM_ArmMemory(benchmark::State& st) {
  for (auto _ : st) {
    ArmWorld w(2, false, VEArm::PID);
    w.arm->arm_log_data = nullptr;
    w.StartReach();
    for (int i = 0; i < 1000; ++i) w.world->Step();   // warm: vectors and tables at size
    const long rss0 = RssKb();
    for (int i = 0; i < 10000; ++i) w.world->Step();
    const long rss10k = RssKb();
    for (int i = 0; i < 90000; ++i) w.world->Step();
    const long rss100k = RssKb();
    st.counters["rss_kb_start"] = rss0;
    st.counters["rss_kb_10k"] = rss10k;
    st.counters["rss_kb_100k"] = rss100k;
    st.counters["delay_rows"] = w.arm->arm_vis_data->rows;
    // the log, when set, keeps its rows: one per step
    w.arm->arm_log_data = w.log;
    w.arm->StartNewReach();
    for (int i = 0; i < 10000; ++i) w.world->Step();
    st.counters["log_rows_10k"] = w.log->rows;
    st.counters["rss_kb_log_10k"] = RssKb();
  }
}

}  // namespace

BENCHMARK(BM_ArmFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArmReach)
    ->Unit(benchmark::kMicrosecond)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}});
BENCHMARK(BM_ArmMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
