// Settling as constraint satisfaction: fixed symmetric weights between two coalitions of
// units, one unit pushed by the input; the free units settle to the state the weights call for.

#include "cs_fixture.h"

namespace {

void SetWt(Unit* ru, Unit* su, float w, Network* net) {
  for (RecvCons* cg : ru->recv) {
    const int i = cg->FindConFromIdx(su);
    if (i >= 0) {
      cg->Cn(i, ConSpec::WT, net) = w;
      return;
    }
  }
  ADD_FAILURE() << "no connection";
}

// units 0, 1 support each other, 2, 3 support each other, and the two pairs exclude each other;
// input unit 0 pushes unit 0, input unit 1 pushes unit 3
struct Coalitions : CsFixture {
  CsLayer* in = nullptr;
  CsLayer* pool = nullptr;
  Coalitions() {
    in = AddLayer("Input", 2);
    pool = AddLayer("Pool", 4);
    AddPrjn(pool, in);
    AddPrjn(pool, pool);
    BuildAll();
    for (int r = 0; r < 4; ++r) {
      for (int s = 0; s < 4; ++s)
        if (s != r) SetWt(U(pool, r), U(pool, s), (r < 2) == (s < 2) ? 1.0f : -1.0f, net);
      SetWt(U(pool, r), U(in, 0), r == 0 ? 1.0f : 0.0f, net);
      SetWt(U(pool, r), U(in, 1), r == 3 ? 1.0f : 0.0f, net);
      if (U(pool, r)->bias.size > 0) U(pool, r)->bias.OwnCn(0, ConSpec::WT) = 0.0f;
    }
    net->train_mode = Network::TEST;
    net->cycle_max = 400;
  }
  // the sign of every pool unit after the minus phase
  std::vector<int> Signs(const std::vector<float>& x) {
    SetInput(in, x);
    Phases();
    std::vector<int> s;
    for (int i = 0; i < 4; ++i) s.push_back(U(pool, i)->act_m > 0.5f ? 1 : U(pool, i)->act_m < -0.5f ? -1 : 0);
    return s;
  }
};

}  // namespace

TEST(CsSettle, CoalitionNamedByTheInputWinsAndTheOtherIsOff) {
  for (CsNetwork::UpdateMode mode : {CsNetwork::SYNCHRONOUS, CsNetwork::ASYNCHRONOUS}) {
    SCOPED_TRACE(mode);
    Coalitions f;
    f.net->update_mode = mode;
    f.net->n_updates = 8;
    // the asynchronous mode stops on the last change of the drawn units: settle for longer
    f.net->maxda_stopcrit = mode == CsNetwork::ASYNCHRONOUS ? 0.0f : 0.001f;
    EXPECT_EQ(f.Signs({0.9f, 0.0f}), (std::vector<int>{1, 1, -1, -1}));
    EXPECT_EQ(f.Signs({0.0f, 0.9f}), (std::vector<int>{-1, -1, 1, 1}));
  }
}
