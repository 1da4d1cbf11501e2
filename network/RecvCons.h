#pragma once
// RecvCons: one projection's receiving connections of a unit. By default it owns the
// connection values (OWN_CONS | RECV_CONS); an algorithm family may move ownership to the
// sending side by clearing OWN_CONS in its own Initialize. Its other_idx is the index of
// the projection's sending group in each sending unit's `send` list.

#include "BaseCons.h"

class RecvCons : public BaseCons {
 public:
  int send_idx() const { return other_idx; }
  // not reflected: where the network's projection-level net input put this group's row
  // (PrjnNetin); valid only while the plan lists this very group there
  int netin_slot = -1;

  // forwarders to the connection spec; the group must have one (Init_Weights and
  // Init_Weights_post do nothing without)
  void Init_Weights(Unit* ru, Network* net);
  void C_Init_Weights(int idx, Unit* ru, Unit* su, Network* net);
  void Init_dWt(Unit* ru, Network* net);
  float Compute_Netin(Unit* ru, Network* net);
  float Compute_Dist(Unit* ru, Network* net);
  void Compute_dWt(Unit* ru, Network* net);
  void Compute_Weights(Unit* ru, Network* net);

  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  // --- project dump (BaseCons_dump.cpp): the connection block follows the size item
  int Dump_Save_Value(std::ostream& strm, int indent) override;
  int Dump_Load_Value(std::istream& strm) override;
  // read after the size items of every sending group
  int Dump_Load_Value_Pass() const override { return 1; }
  // the block put off while loading as ru's user data "OldLoadCons_<index>", read into the
  // group as connected anew; 0 when there is none
  virtual int Dump_Load_Old_Cons(Unit* ru, int index);

  TA_BASEFUNS(RecvCons, BaseCons);
 public:
  void Copy_(const RecvCons&) { ClearBaseFlag(COPYING); }
 private:
  void Initialize() { SetBaseFlag(OWN_CONS | RECV_CONS); }
  void Destroy() {}
};
