#pragma once
// VEHeightField: a static meant for terrain given by a grid of heights in a data table. No
// geometry is built from it yet: its Init reports so and makes none.

#include "VEStatic.h"
#include "DataTable.h"

class VEHeightField : public VEStatic {
 public:
  taSmartRefT<DataTable> height_data;   // table with the heights
  taString data_col;                    // a 2-D float or double matrix column
  int row_num;                          // row that holds the heights

  void Init() override;

  TA_BASEFUNS(VEHeightField, VEStatic);
 public:
  void Copy_(const VEHeightField& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }
 private:
  void Initialize() { row_num = 0; }
  void Destroy() {}
};
