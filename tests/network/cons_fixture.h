#pragma once
// Small networks built in code for the connection-group and unit tests: a sending layer
// "in" and a receiving layer "out" with one projection, in either ownership arrangement.

#include <gtest/gtest.h>

#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"
#include "Unit_Group.h"

// Groups of a family whose senders own the connection values.
class SendOwnRecvCons : public RecvCons {
  TA_BASEFUNS_NOCOPY(SendOwnRecvCons, RecvCons);
 private:
  void Initialize() { ClearBaseFlag(OWN_CONS); }
  void Destroy() {}
};
class SendOwnSendCons : public SendCons {
  TA_BASEFUNS_NOCOPY(SendOwnSendCons, SendCons);
 private:
  void Initialize() { SetBaseFlag(OWN_CONS); }
  void Destroy() {}
};
class SendOwnNetwork : public Network {
 public:
  bool RecvOwnsCons() override { return false; }
  TA_BASEFUNS_NOCOPY(SendOwnNetwork, Network);
 private:
  void Initialize() {}
  void Destroy() {}
};

struct ConsNet {
  Network* net = nullptr;
  Layer* in = nullptr;
  Layer* out = nullptr;
  Projection* prjn = nullptr;

  explicit ConsNet(bool send_owns, int n_in = 3, int n_out = 3) {
    net = send_owns ? new SendOwnNetwork : new Network;
    taBase::Ref(net);
    in = AddLayer("in", n_in);
    out = AddLayer("out", n_out);
    prjn = AddPrjn(out, in);
    net->UpdtAfterNetMod();
  }
  ~ConsNet() { taBase::unRefDone(net); }
  ConsNet(const ConsNet&) = delete;
  ConsNet& operator=(const ConsNet&) = delete;

  bool send_owns() const { return !net->RecvOwnsCons(); }
  Layer* AddLayer(const char* nm, int n) {
    Layer* lay = net->layers.New(1, Layer::StatTypeDef());
    lay->name = nm;
    lay->un_geom.x = n;
    lay->un_geom.y = 1;
    lay->UpdateAfterEdit();
    lay->BuildUnits();
    return lay;
  }
  Projection* AddPrjn(Layer* to, Layer* from) {
    Projection* p = to->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = from;
    if (send_owns()) {
      p->recvcons_type = SendOwnRecvCons::StatTypeDef();
      p->sendcons_type = SendOwnSendCons::StatTypeDef();
    }
    return p;
  }
  Unit* In(int i) const { return in->units.Leaf(i); }
  Unit* Out(int i) const { return out->units.Leaf(i); }
  // room for every possible pair of prjn p between the layers, on both sides
  void Alloc(Projection* p, Layer* to, Layer* from, int extra = 0) {
    FOREACH_LEAF(Unit, ru, to->units) ru->RecvConsPreAlloc(from->units.leaves + extra, p);
    FOREACH_LEAF(Unit, su, from->units) su->SendConsPreAlloc(to->units.leaves + extra, p);
  }
};

// Every connection of every owning group has exactly one partner entry, at the other
// unit's group for the projection, holding this unit and this index; and the pointing
// entries are no more than the owning ones.
inline ::testing::AssertionResult ConsConsistent(Network* net) {
  int n_own = 0, n_ptr = 0;
  for (int fi = 1; fi < net->units_flat.size; ++fi) {
    Unit* u = net->units_flat.FastEl(fi);
    for (int side = 0; side < 2; ++side) {
      int ng = side == 0 ? u->recv.size : u->send.size;
      for (int g = 0; g < ng; ++g) {
        BaseCons* cg = side == 0 ? (BaseCons*)u->recv.FastEl(g) : (BaseCons*)u->send.FastEl(g);
        if (cg->PtrCons()) {
          n_ptr += cg->size;
          continue;
        }
        n_own += cg->size;
        for (int i = 0; i < cg->size; ++i) {
          BaseCons* p = cg->SafeUnCons(i, net);
          if (!p) return ::testing::AssertionFailure() << "no partner group for unit " << fi << " con " << i;
          int hits = 0;
          for (int k = 0; k < p->size; ++k)
            if (p->UnIdx(k) == u->flat_idx && p->PtrCnIdx(k) == i) ++hits;
          if (hits != 1)
            return ::testing::AssertionFailure() << "unit " << fi << " con " << i << " has " << hits << " partner entries";
        }
      }
    }
  }
  if (n_ptr != n_own) return ::testing::AssertionFailure() << n_own << " owned connections but " << n_ptr << " pointers";
  return ::testing::AssertionSuccess();
}
