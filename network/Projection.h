#pragma once
// Projection: the connections one layer receives from one sending layer, seen from the
// receiver. It owns no connections -- they live in the units' groups -- but records where
// its groups sit in the units' lists (recv_idx, send_idx), which group and connection types
// to make, and which connection spec governs them. This holds what connecting and the
// connection groups use; the projection spec, naming and the whole-projection operations
// are added with the projection's own step.

#include "taNBase.h"
#include "taSmartRef.h"
#include "ConSpec.h"

class Layer;
class Network;
using LayerRef = taSmartRefT<Layer>;

class Projection : public taNBase {
 public:
  enum PrjnSource {
    NEXT = 0,     // receive from the next layer in the network
    PREV = 1,     // receive from the previous layer in the network
    SELF = 2,     // receive from the same layer this projection belongs to
    CUSTOM = 3,   // receive from the layer spec'd in the from field
    UNSET = 4,    // not yet chosen (not a registered choice)
  };

  bool off;                 // switched off: not connected, weights not initialised
  bool disp;                // display this projection in the network view
  Layer* layer;             // the receiving layer (back pointer)
  PrjnSource from_type;     // how the sending layer is chosen
  LayerRef from;            // the sending layer
  TypeDef* con_type;        // type of the connection records
  TypeDef* recvcons_type;   // type of the receiving connection groups to make
  TypeDef* sendcons_type;   // type of the sending connection groups to make
  ConSpec_SPtr con_spec;    // connection spec for the connections made
  int recv_idx;             // index of this projection's group in every receiving unit's recv list
  int send_idx;             // index of this projection's group in every sending unit's send list
  int recv_n;               // receiving groups per unit
  int send_n;               // sending groups per unit
  bool projected;           // the projection is connected

  ConSpec* GetConSpec() const { return con_spec.SPtr(); }
  Network* own_net() const;
  // the sending / receiving layer exists and is lesioned
  bool FromLesioned() const;
  bool LayerLesioned() const;

  bool GetEnabled() const override { return !off; }
  void SetEnabled(bool e) override { off = !e; }
  taString GetTypeDecoKey() const override { return "Projection"; }
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(Projection, taNBase);
 public:
  void Copy_(const Projection& cp);
 private:
  void Initialize();
  void Destroy() {}
};
