#pragma once
// A trained network of any family saved as text and loaded into a fresh network of its type:
// every connection value comes back, the loaded groups sit in blocks as after a build, and
// further training gives the same bits as in the network that was saved.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DumpFile.h"
#include "Network.h"
#include "RecvCons.h"
#include "TypeDef.h"
#include "Unit.h"
#include "taMsgSink.h"

// every unit's act and net, every value of every receiving connection and bias, in flat order;
// saved_only: only the connection variables a file keeps (not those marked NO_SAVE)
inline std::vector<float> NetValues(Network* net, bool saved_only = false) {
  auto kept = [&](const BaseCons* cg, int var) {
    if (!saved_only || !cg->con_type) return true;
    for (MemberDef* md : cg->con_type->members())
      if (md->idx == var && !md->is_static) return !md->HasOption("NO_SAVE");
    return true;
  };
  std::vector<float> v;
  for (int fi = 1; fi < net->units_flat.size; ++fi) {
    Unit* u = net->UnFmIdx(fi);
    v.push_back(u->act);
    v.push_back(u->net);
    for (RecvCons* cg : u->recv) {
      const int nv = cg->OwnCons() ? cg->NConVars() : (cg->size > 0 ? cg->UnCons(0, net)->NConVars() : 0);
      for (int i = 0; i < cg->size; ++i)
        for (int var = 0; var < nv; ++var)
          if (kept(cg, var)) v.push_back(cg->Cn(i, var, net));
    }
    for (int var = 0; var < u->bias.NConVars(); ++var)
      if (u->bias.size > 0 && kept(&u->bias, var)) v.push_back(u->bias.OwnCn(0, var));
  }
  return v;
}

inline size_t FirstDiff(const std::vector<float>& a, const std::vector<float>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// shape(f): layers and projections; inputs(f): patterns on the built network; trial(f): one
// trained trial with its weight update
template <class Fixture>
void ExpectReopenedRunsTheSame(const std::function<void(Fixture&)>& shape, const std::function<void(Fixture&)>& inputs,
                               const std::function<void(Fixture&)>& trial) {
  auto save = [](Network* net) {
    std::ostringstream os;
    EXPECT_TRUE(net->Save_strm(os));
    return os.str();
  };
  auto load = [](const std::string& text, Network* net) {
    taMsgCapture cap;
    ASSERT_TRUE(DumpFile::LoadText(text, net));
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
    for (int fi = 1; fi < net->units_flat.size; ++fi)
      for (RecvCons* cg : net->UnFmIdx(fi)->recv) EXPECT_TRUE(!cg->OwnCons() || cg->InBlock());
  };
  {
    SCOPED_TRACE("trained, then saved");
    Fixture a, b;
    shape(a);
    a.BuildAll(3);
    inputs(a);
    for (int t = 0; t < 2; ++t) trial(a);
    load(save(a.net), b.net);
    const std::vector<float> want = NetValues(a.net, true), got = NetValues(b.net, true);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(FirstDiff(got, want), want.size()) << "reopened values differ";
  }
  {
    // what the file does not keep is what Init_Weights leaves: from there both train alike
    SCOPED_TRACE("saved after Init_Weights, then trained");
    Fixture a, b;
    shape(a);
    a.BuildAll(3);
    load(save(a.net), b.net);
    inputs(a);
    inputs(b);
    for (int t = 0; t < 3; ++t) {
      trial(a);
      trial(b);
    }
    const std::vector<float> want = NetValues(a.net), got = NetValues(b.net);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(FirstDiff(got, want), want.size()) << "the reopened network trains differently";
  }
}
