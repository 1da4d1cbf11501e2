#pragma once
// Networks for the weights-file tests: "in" -> "hid" (2 unit groups) -> "out", fully
// connected and built, with every weight and bias set to values that need all nine
// significant digits of a float.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Connection.h"
#include "FullPrjnSpec.h"
#include "RecvCons.h"
#include "cons_fixture.h"
#include "net_fixture.h"

struct WtsNet {
  NetFixture f;
  Layer* in = nullptr;
  Layer* hid = nullptr;
  Layer* out = nullptr;

  explicit WtsNet(bool send_owns = false, int n_in = 4, int n_out = 3)
      : f(send_owns ? SendOwnNetwork::StatTypeDef() : nullptr) {
    in = f.AddLayer("in", n_in);
    hid = f.AddLayer("hid", 2, 1, 2, 1);
    hid->virt_groups = false;   // real sub-groups, so that a sub-group file can be tested
    hid->UpdateAfterEdit();
    out = f.AddLayer("out", n_out);
    Prjn(hid, in);
    Prjn(out, hid);
    BuildWithBias(f.net);
  }
  // the default unit spec makes no bias connection: ask for one, then build again
  static void BuildWithBias(Network* net) {
    net->Build();
    FOREACH_LEAF(Layer, lay, net->layers) {
      if (UnitSpec* us = lay->GetUnitSpec()) us->bias_con_type = Connection::StatTypeDef();
    }
    net->Build();
  }
  Network* net() const { return f.net; }
  Projection* Prjn(Layer* to, Layer* from) {
    Projection* p = f.AddPrjn(to, from);
    if (!f.net->RecvOwnsCons()) {
      p->recvcons_type = SendOwnRecvCons::StatTypeDef();
      p->sendcons_type = SendOwnSendCons::StatTypeDef();
    }
    return p;
  }

  // every bias and receiving weight, in flat unit order
  std::vector<float> All() const {
    std::vector<float> w;
    Network* n = net();
    for (int fi = 1; fi < n->units_flat.size; ++fi) {
      Unit* u = n->UnFmIdx(fi);
      if (u->bias.size > 0) w.push_back(u->bias.SafeFastCn(0, BaseCons::WT, n));
      for (int g = 0; g < u->recv.size; ++g) {
        RecvCons* cg = u->recv.FastEl(g);
        for (int i = 0; i < cg->size; ++i) w.push_back(cg->SafeFastCn(i, BaseCons::WT, n));
      }
    }
    return w;
  }
  // distinct values with full float precision (seed shifts them)
  void Fill(float seed) const {
    Network* n = net();
    int k = 0;
    for (int fi = 1; fi < n->units_flat.size; ++fi) {
      Unit* u = n->UnFmIdx(fi);
      if (u->bias.size > 0) u->bias.SafeFastCn(0, BaseCons::WT, n) = Val(seed, k++);
      for (int g = 0; g < u->recv.size; ++g) {
        RecvCons* cg = u->recv.FastEl(g);
        for (int i = 0; i < cg->size; ++i) cg->SafeFastCn(i, BaseCons::WT, n) = Val(seed, k++);
      }
    }
  }
  static float Val(float seed, int k) { return (seed + (float)k) / 3.0f + 1.0e-7f * (float)k; }
};

// bit-for-bit equality of two weight lists
inline ::testing::AssertionResult SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " values";
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
      return ::testing::AssertionFailure() << "value " << i << ": " << a[i] << " vs " << b[i];
  return ::testing::AssertionSuccess();
}
