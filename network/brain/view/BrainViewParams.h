#pragma once
// BrainViewParams: the font sizes, unit transparency and frame line width of a brain view.

#include "taOBase.h"

class BrainViewParams : public taOBase {
 public:
  float net_name;      // font size of the network's name
  float net_vals;      // font size of the counters and statistics
  float unit_trans;    // transparency of unit squares showing the middle of the scale
  float laygp_width;   // line width of the frame (a line width, not a geometry size)

  taString GetTypeDecoKey() const override { return "Network"; }
  TA_SIMPLE_BASEFUNS(BrainViewParams, taOBase);
 private:
  void Initialize() {
    net_name = 0.05f;
    net_vals = 0.05f;
    unit_trans = 0.6f;
    laygp_width = 1.0f;
  }
  void Destroy() {}
};
