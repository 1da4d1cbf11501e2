#pragma once
// A fingerprint of every connection group of a network, both sides: its room, its size, its
// units in order, a pointing group's owner indices, and the receiving side's weights. Two
// builds give the same fingerprint exactly when they made the same groups, connections and
// weights in the same order -- what stored projects (whose dumps carry each group's room) and
// seeded runs rely on.

#include <cstdint>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"

namespace prjn_fingerprint {

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Int(int v) { Add(&v, sizeof v); }
  void Float(float v) { Add(&v, sizeof v); }
};

inline void AddGroup(Fnv& f, BaseCons* cg, Network* net) {
  f.Int(cg->alloc_size);
  f.Int(cg->size);
  for (int i = 0; i < cg->size; ++i) f.Int(cg->UnIdx(i));
  if (cg->PtrCons())
    for (int i = 0; i < cg->size; ++i) f.Int(cg->PtrCnIdx(i));
  if (cg->IsRecv())
    for (int i = 0; i < cg->size; ++i) f.Float(cg->Cn(i, BaseCons::WT, net));
}

inline uint64_t Of(Network* net) {
  Fnv f;
  for (int l = 0; l < net->layers.leaves; ++l) {
    Layer* lay = net->layers.Leaf(l);
    for (int k = 0; k < lay->units.leaves; ++k) {
      Unit* u = lay->units.Leaf(k);
      f.Int(u->recv.size);
      for (int g = 0; g < u->recv.size; ++g) AddGroup(f, u->recv.FastEl(g), net);
      f.Int(u->send.size);
      for (int g = 0; g < u->send.size; ++g) AddGroup(f, u->send.FastEl(g), net);
    }
  }
  return f.h;
}

inline int RecvConCount(Network* net) {
  int n = 0;
  for (int l = 0; l < net->layers.leaves; ++l) {
    Layer* lay = net->layers.Leaf(l);
    for (int k = 0; k < lay->units.leaves; ++k)
      for (RecvCons* cg : lay->units.Leaf(k)->recv) n += cg->size;
  }
  return n;
}

}  // namespace prjn_fingerprint
