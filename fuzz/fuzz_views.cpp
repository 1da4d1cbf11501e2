// Project text with views: the network, brain, grid, graph and world views that a project
// keeps in its frames, loaded as a project is opened (each view bound to the data its path
// names and built) under Qt's offscreen platform, with no display: a view whose path names
// other data, a wrong type or settings out of range is dropped or refused with a report.
//
// The first inputs are written by the target itself (FUZZ_VIEWS_SEEDS=<dir> fuzz_views): a
// project holding a view of each kind.
#include "CalvetraGui.h"
#include "DataTable.h"
#include "DumpFile.h"
#include "FuzzEnv.h"
#include "Network.h"
#include "Program.h"
#include "ProjectBase.h"
#include "VECamera.h"
#include "VEWorld.h"
#include "taMisc.h"
#include "taProject.h"
#include "taRootBase.h"

#include <QApplication>

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

void Start() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char arg0[] = "fuzz_views";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);   // lives to the end of the process
  CalvetraGui::Install();
  FuzzEnv::Init("-nowin");
}

bool WriteSeeds(const char* dir) {
  Network* net = FuzzEnv::SmallNetwork();
  auto* prj = static_cast<ProjectBase*>(net->GetOwner(ProjectBase::StatTypeDef()));
  bool ok = net->FindMakeView() != nullptr;
  ok &= net->NewBrainView() != nullptr;
  DataTable* dt = prj->GetNewInputDataTable("Patterns");
  dt->NewCol(taBase::VT_FLOAT, "x");
  dt->NewColMatrix(taBase::VT_FLOAT, "m", 2, 2, 2);
  dt->AddRows(3);
  for (int r = 0; r < 3; ++r) dt->SetValAsFloat(0.5f * r, "x", r);
  ok &= dt->FindMakeGridView() != nullptr;
  ok &= dt->FindMakeGraphView() != nullptr;
  Program* prog = prj->programs.New(1, Program::StatTypeDef(), "World");
  auto* world = static_cast<VEWorld*>(prog->objs.New(1, VEWorld::StatTypeDef()));
  world->SetName("World");
  VEObject* ob = world->objects.New(1);
  auto* cam = static_cast<VECamera*>(ob->bodies.New(1, VECamera::StatTypeDef()));
  cam->img_size.x = 16;
  cam->img_size.y = 12;
  cam->UpdateAfterEdit();
  VEBody* box = ob->bodies.New(1);
  box->shape = VEBody::BOX;
  box->UpdateAfterEdit();
  world->camera_0 = cam;
  world->Init();
  ok &= world->NewView(nullptr) != nullptr;
  std::ofstream os(std::string(dir) + "/views.proj", std::ios::binary);
  ok &= DumpFile::Save(os, prj);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // the application and the toolkit start before the first input, so that what they make
  // once is not taken for a leak of that input
  Start();
  if (const char* dir = std::getenv("FUZZ_VIEWS_SEEDS")) {
    const bool ok = WriteSeeds(dir);
    if (!ok) std::cerr << "fuzz_views: writing the seeds failed\n";
    std::exit(ok ? 0 : 1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  taString path = FuzzEnv::WriteInput(data, size, "input.proj");
  auto* root = static_cast<taRootBase*>(tabMisc::root);
  FuzzEnv::BeginRun();
  root->LoadProject(path);
  QApplication::processEvents();
  FuzzEnv::EndRun();
  QApplication::processEvents();
  return 0;
}
