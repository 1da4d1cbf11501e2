#pragma once
// LearnDriverLayerSpec: the activity of this layer decides which units it projects to may
// learn. At the end of every phase each receiver's LEARN flag is set when the sending unit's
// act_eq is above learn_thr and cleared otherwise (used by primary-value layers to drive
// learning at the time of primary value elsewhere).

#include "LeabraLayerSpec.h"

class LearnDriverLayerSpec : public LeabraLayerSpec {
 public:
  float learn_thr;   // act_eq above this sets the receivers' learn flag

  // each live unit sets or clears the LEARN flag of the units it sends to
  virtual void Send_LearnFlags(LeabraLayer* lay, LeabraNetwork* net);

  void PostSettle(LeabraLayer* lay, LeabraNetwork* net) override;

  TA_SIMPLE_BASEFUNS(LearnDriverLayerSpec, LeabraLayerSpec);
 private:
  void Initialize() { learn_thr = 0.1f; }
  void Destroy() {}
};
