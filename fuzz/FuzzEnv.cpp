/*
 * Prepares a process for fuzz targets and cleans up between inputs. Init has to come first,
 * because it starts the type system and root object that the rest relies on. BeginRun and EndRun
 * then bracket an input, while SmallNetwork builds one shared network on first use and returns it
 * until EndRun drops it.
 */
#include "FuzzEnv.h"

#include "CalvetraRoot.h"
#include "Connection.h"
#include "Layer.h"
#include "Network.h"
#include "ProjectBase.h"
#include "Projection.h"
#include "UnitSpec.h"
#include "taInterrupt.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taProject_Group.h"
#include "taRootBase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class QuietSink : public taMsgSink {
 public:
  void Message(const taMessage&) override {}
};

ProjectBase* g_prj = nullptr;   // held: it outlives every input of a target
Network* g_net = nullptr;

Layer* AddLayer(Network* net, const char* nm, int x, int gx = 0) {
  Layer* lay = net->layers.New(1, Layer::StatTypeDef());
  lay->SetName(nm);
  lay->un_geom.x = x;
  lay->un_geom.y = 1;
  if (gx > 0) {
    lay->unit_groups = true;
    lay->gp_geom.x = gx;
    lay->gp_geom.y = 1;
  }
  lay->UpdateAfterEdit();
  return lay;
}

void Connect(Layer* to, Layer* from) {
  Projection* p = to->projections.New(1, Projection::StatTypeDef());
  p->from_type = Projection::CUSTOM;
  p->from = from;
  p->UpdateAfterEdit();
}

}  // namespace

void FuzzEnv::Init(const char* mode) {
  // Start-up happens once per process, so later calls return at once and their mode is ignored.
  static bool done = false;
  if (done) return;
  done = true;
  namespace fs = std::filesystem;
  // The process id keeps parallel fuzz processes out of each other's files.
  fs::path scratch = fs::temp_directory_path() / ("calvetra_fuzz_" + std::to_string(getpid()));
  fs::create_directories(scratch / "home");
  fs::current_path(scratch);
  // Set before start-up, so settings looked up through these variables come from the scratch
  // directory.
  setenv("HOME", (scratch / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch / "home").c_str(), 1);

  taMisc::app_name = "calvetra7";
  taMisc::app_prefs_key = "calvetra7";
  taMisc::version = "8.2.0";
  taMisc::version_bin.setFromString("8.2.0");
  taMisc::thread_defaults_n_threads = 1;
  taMisc::max_alloc_mb = kMaxAllocMb;
  // Static because the sink is handed over by address and must outlive this call.
  static QuietSink sink;
  taMisc::SetMsgSink(&sink);
  int argc = 2;
  const char* argv[] = {"calvetra", mode, nullptr};
  taRootBase::Startup_Main(argc, argv, CalvetraRoot::StatTypeDef());
}

taString FuzzEnv::WriteInput(const uint8_t* data, size_t size, const char* name) {
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // name is returned.
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), (std::streamsize)size);
  return taString(name);
}

Network* FuzzEnv::SmallNetwork() {
  if (g_net) return g_net;
  auto* root = static_cast<taRootBase*>(tabMisc::root);
  g_prj = static_cast<ProjectBase*>(root->projects.New(1, ProjectBase::StatTypeDef()));
  taBase::Ref(g_prj);
  g_net = g_prj->GetNewNetwork(nullptr);
  g_net->SetName("net");
  Layer* in = AddLayer(g_net, "in", 4);
  Layer* hid = AddLayer(g_net, "hid", 2, 2);
  Layer* out = AddLayer(g_net, "out", 3);
  Connect(hid, in);
  Connect(out, hid);
  g_net->Build();
  FOREACH_LEAF(Layer, lay, g_net->layers) {
    if (UnitSpec* us = lay->GetUnitSpec()) us->bias_con_type = Connection::StatTypeDef();
  }
  // Built again because the bias connection type changed after the first build.
  g_net->Build();
  g_net->Init_Weights();
  return g_net;
}

void FuzzEnv::BeginRun() { taInterrupt::SetStatementBudget(kStatementBudget); }

void FuzzEnv::EndRun(bool drop_net) {
  taInterrupt::Clear();
  auto* root = static_cast<taRootBase*>(tabMisc::root);
  if (drop_net && g_prj) {
    // The project leaves the list before the held reference is given up, and clearing both
    // pointers makes SmallNetwork build a new one.
    root->projects.RemoveEl(g_prj);
    taBase::unRefDone(g_prj);
    g_prj = nullptr;
    g_net = nullptr;
  }
  // Runs from the end because removing an entry shifts those after it; the held project stays.
  for (int i = root->projects.size - 1; i >= 0; --i)
    if (root->projects.FastEl_(i) != g_prj) root->projects.RemoveIdx(i);
}
