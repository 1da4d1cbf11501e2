#pragma once
// GpTessEl: one element of a group tessellation -- the offset of a sending unit group from
// the centre computed for a receiving group, and how densely that group pair connects.

#include "taOBase.h"
#include "taVector2i.h"

class GpTessEl : public taOBase {
 public:
  taVector2i send_gp_off;   // sending group offset from the receiving group's centre
  float p_con;              // proportion connected; 1 = full, negative = symmetric only

  taString GetDisplayName() const override;

  TA_SIMPLE_BASEFUNS(GpTessEl, taOBase);
 private:
  void Initialize() { p_con = 1.0f; }
  void Destroy() {}
};
