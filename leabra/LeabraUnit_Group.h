#pragma once
// LeabraUnit_Group: the unit sub-group type of Leabra layers. It adds nothing to Unit_Group;
// the type lets Leabra code and scripts tell a Leabra layer's groups apart. The inhibition
// data of a group lives in the layer's ungp_data, so groups may also stay virtual.

#include "Unit_Group.h"

class LeabraUnit_Group : public Unit_Group {
 public:
  TA_BASEFUNS(LeabraUnit_Group, Unit_Group);
 public:
  void Copy_(const LeabraUnit_Group&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
