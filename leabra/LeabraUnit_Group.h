#pragma once
// LeabraUnit_Group: the unit sub-group type of Leabra layers. It adds nothing to Unit_Group;
// the type lets Leabra code and scripts tell a Leabra layer's groups apart. The inhibition
// data of a group lives in the layer's ungp_data, so groups may also stay virtual.

#include "Unit_Group.h"

class LeabraUnit_Group : public Unit_Group {
 public:
  // a copied group is made with its units before it is linked into its layer's group, so its
  // units learn here that they sit in a sub-group
  void InitLinks() override;
  TA_BASEFUNS(LeabraUnit_Group, Unit_Group);
 public:
  void Copy_(const LeabraUnit_Group&) {}
 private:
  void Initialize() {}
  void Destroy() {}
};
