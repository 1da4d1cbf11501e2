#pragma once
// UniformRndPrjnSpec: every receiving unit receives the same number k of connections, drawn
// by shuffling its candidate senders and taking the first k ("permute" randomness). The
// sending side is only estimated (room for e + 2 sqrt(e) + 5 with e the mean sender load),
// so a sender that is drawn more often than that simply gets no further connections.
//
// A self projection with sym_self becomes symmetric: each unit picks about p_con / 2 of the
// layer, then every connection gets its mirror. That pattern is worked out first and both
// sides are allocated to its exact size, so no mirror is lost for want of room.

#include "ProjectionSpec.h"
#include "RndSeed.h"

class UniformRndPrjnSpec : public ProjectionSpec {
 public:
  float p_con;       // overall probability of connection, kept within 0..1
  bool sym_self;     // a self projection is made symmetric (senders = receivers)
  bool same_seed;    // replay rndm_seed at each connect: the same pattern every time
  RndSeed rndm_seed; // the stored generator state used with same_seed

  void Connect_impl(Projection* prjn) override;

  TA_SIMPLE_BASEFUNS(UniformRndPrjnSpec, ProjectionSpec);
 public:
 protected:
  void UpdateAfterEdit_impl() override;
  void ConnectSymSelf(Projection* prjn);
 private:
  void Initialize();
  void Destroy() {}
};
