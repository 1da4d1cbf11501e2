#pragma once
// NetViewFontSizes: text sizes of a network view, as fractions of the whole network's extent.

#include "taOBase.h"

class NetViewFontSizes : public taOBase {
 public:
  float net_name;   // the network's caption
  float net_vals;   // the net text (counters)
  float layer;      // layer names
  float layer_min;  // smallest a long layer name shrinks to
  float layer_vals; // layer value text; kept for files and scripts, no layer text uses it yet
  float prjn;       // projection names
  float unit;       // unit labels
  int un_nm_len;    // characters of a unit name that must fit (output-name display)

  TA_SIMPLE_BASEFUNS(NetViewFontSizes, taOBase);
 private:
  void Initialize() {
    net_name = 0.05f;
    net_vals = 0.05f;
    layer = 0.04f;
    layer_min = 0.01f;
    layer_vals = 0.03f;
    prjn = 0.01f;
    unit = 0.02f;
    un_nm_len = 3;
  }
  void Destroy() {}
};
