#pragma once
// SendCons: one projection's sending connections of a unit. By default it points into the
// receiving groups (neither OWN_CONS nor RECV_CONS); an algorithm family may make it own
// the values by setting OWN_CONS in its own Initialize. Its other_idx is the index of the
// projection's receiving group in each receiving unit's `recv` list.

#include "BaseCons.h"

class SendCons : public BaseCons {
 public:
  int recv_idx() const { return other_idx; }

  // sender-based net input into the thread's row of the network's buffer
  void Send_Netin(Network* net, int thread_no, Unit* su);
  void Send_Netin_PerPrjn(Network* net, int thread_no, Unit* su);

  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(SendCons, BaseCons);
 public:
  void Copy_(const SendCons&) { ClearBaseFlag(COPYING); }
 private:
  void Initialize() { ClearBaseFlag(OWN_CONS | RECV_CONS); }
  void Destroy() {}
};
