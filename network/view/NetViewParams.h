#pragma once
// NetViewParams: how a network view lays out and draws its parts (projection arrows,
// transparency, spacing, group boxes).

#include "taOBase.h"

class NetViewParams : public taOBase {
 public:
  enum PrjnDisp { L_R_F = 0, L_R_B = 1, B_F = 2 };
  bool xy_square;      // the same x and y extent, so unit cells are square
  float unit_spacing;  // gap between units, a fraction of the unit cell
  PrjnDisp prjn_disp;  // where arrows start and end on their layers
  bool prjn_name;      // the projection's name at the middle of its arrow
  float prjn_width;    // arrow line radius
  float prjn_trans;    // arrow transparency
  float lay_trans;     // layer frame transparency
  float unit_trans;    // transparency of a unit showing 0 (1: invisible)
  float laygp_width;   // line width of layer-group boxes
  bool show_laygp;     // boxes round layer groups

  TA_SIMPLE_BASEFUNS(NetViewParams, taOBase);
 private:
  void Initialize() {
    xy_square = false;
    unit_spacing = 0.05f;
    prjn_disp = L_R_F;
    prjn_name = false;
    prjn_width = 0.002f;
    prjn_trans = 0.5f;
    lay_trans = 0.5f;
    unit_trans = 0.6f;
    laygp_width = 1.0f;
    show_laygp = true;
  }
  void Destroy() {}
};
