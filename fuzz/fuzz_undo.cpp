// The undo history against a network changed outside it: the input is a list of steps, each
// a change recorded in the history (a rename, a layer move, a geometry edit, a rebuild, a
// layer deleted, a project edit) or made outside it as a script or a program run makes it
// (renames to names the record holds, layers removed, added or reordered, new geometry built,
// projections added), and undos and redos between them. Whatever the history takes back or
// refuses, the network must then save its weights, build and connect without touching memory
// that is not its own.
#include "FuzzEnv.h"
#include "Layer.h"
#include "Network.h"
#include "ProjectBase.h"
#include "Unit.h"
#include "taMisc.h"
#include "taUndoMgr.h"

#include <sstream>

namespace {

struct Input {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool more() const { return at < n; }
  int next(int range) { return at < n ? p[at++] % range : 0; }
};

const char* const kNames[] = {"in", "hid", "out", "x", "y"};

Layer* LayerAt(Network* net, Input& in) {
  const int n = net->layers.leaves;
  return n > 0 ? net->layers.Leaf(in.next(n)) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  Network* net = FuzzEnv::SmallNetwork();
  auto* prj = static_cast<ProjectBase*>(net->GetOwner(ProjectBase::StatTypeDef()));
  taUndoMgr& um = prj->undo_mgr;
  um.Reset();
  Input in{data, size};
  for (int steps = 0; in.more() && steps < 40; ++steps) {
    Layer* lay = LayerAt(net, in);
    switch (in.next(16)) {
      case 0:   // a rename, recorded
        if (lay && um.SaveUndo(lay, "Rename")) lay->SetName(kNames[in.next(5)]);
        break;
      case 1:   // a rename outside the history
        if (lay) lay->SetName(kNames[in.next(5)]);
        break;
      case 2:   // a layer move, recorded
        if (lay && um.SaveUndo(net, "Layer Move", net)) lay->pos.x += 1 + in.next(3);
        break;
      case 3:   // a new geometry built, outside
        if (lay) {
          lay->SetLayerUnitGeom(1 + in.next(4), 1 + in.next(3));
          net->Build();
        }
        break;
      case 4:   // a layer removed, outside
        if (lay) {
          net->layers.RemoveEl_(lay);
          if (in.next(2)) net->Build();
        }
        break;
      case 5: {   // a layer added, outside
        Layer* nl = net->layers.New(1, Layer::StatTypeDef());
        nl->SetName(kNames[in.next(5)]);
        nl->SetLayerUnitGeom(1 + in.next(3), 1);
        if (in.next(2)) net->Build();
        break;
      }
      case 6: {   // a projection added and connected, outside
        Layer* from = LayerAt(net, in);
        if (lay && from) {
          net->FindMakePrjn(lay, from);
          net->Build();
          net->Connect();
        }
        break;
      }
      case 7:   // a geometry edit without a build, recorded
        if (lay && um.SaveUndo(lay, "Apply")) {
          lay->un_geom.x = 1 + in.next(4);
          lay->UpdateAfterEdit();
        }
        break;
      case 8:   // a rebuild of a new geometry, recorded as a step that may reach anything
        if (lay && um.SaveUndo(net, "Build", nullptr, false, nullptr, true)) {
          lay->SetLayerUnitGeom(1 + in.next(4), 1 + in.next(2));
          net->Build();
        }
        break;
      case 9:
        um.Undo();
        break;
      case 10:
        um.Redo();
        break;
      case 11:   // connected again, outside
        net->Connect();
        break;
      case 12:   // a layer deleted, recorded
        if (lay && net->SaveUndoNet("Delete")) net->layers.RemoveEl_(lay);
        break;
      case 13:   // a layer moved in its list, outside
        if (lay && net->layers.size > 1 && net->layers.FindEl_(lay) >= 0)
          net->layers.MoveIdx(net->layers.FindEl_(lay), in.next(net->layers.size));
        break;
      case 14:   // a unit's value, recorded
        if (lay && lay->units.leaves > 0 && um.SaveUndo(lay->units.Leaf(0), "Apply")) lay->units.Leaf(0)->act = 0.5f;
        break;
      case 15:   // the project, recorded as a whole
        if (um.SaveUndo(prj, "Apply ProjectBase", nullptr, true)) prj->desc = "changed";
        break;
    }
  }
  // what stands is whole: its weights save, and it builds and connects again
  std::ostringstream os;
  net->SaveWeights_strm(os);
  net->Build();
  net->Connect();
  net->SaveWeights_strm(os);
  um.Reset();
  FuzzEnv::EndRun(true);
  return 0;
}
