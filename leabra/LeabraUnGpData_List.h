#pragma once
// LeabraUnGpData_List: one LeabraUnGpData per unit group of a layer.

#include "taList.h"
#include "LeabraUnGpData.h"

class LeabraUnGpData_List : public taList<LeabraUnGpData> {
 public:
  TA_BASEFUNS(LeabraUnGpData_List, taList<LeabraUnGpData>);
 public:
  void Copy_(const LeabraUnGpData_List&) {}
 private:
  void Initialize() { SetBaseType(LeabraUnGpData::StatTypeDef()); }
  void Destroy() {}
};
