#pragma once
// Projection_Group: the group that holds a layer's projections. The layer's `projections`
// group owns the projections it receives; its `send_prjns` group only links the projections
// that other layers receive from it.

#include "taGroup.h"
#include "Projection.h"

class Layer;

class Projection_Group : public taGroup<Projection> {
 public:
  bool send_prjns;   // a group of sending projections: links to projections owned elsewhere

  // a new projection in this group, receiving from lay; null for a null layer
  virtual Projection* ConnectFrom(Layer* lay);

  // the end of a structure update of a receiving group rebuilds the network's views
  void SigEmit(int sls, void* op1 = nullptr, void* op2 = nullptr) override;

  TA_BASEFUNS(Projection_Group, taGroup<Projection>);
 public:
  void Copy_(const Projection_Group& cp) { send_prjns = cp.send_prjns; }
 private:
  void Initialize() {
    SetBaseType(Projection::StatTypeDef());
    send_prjns = false;
  }
  void Destroy() {}
};
