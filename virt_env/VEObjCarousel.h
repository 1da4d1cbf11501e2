#pragma once
// VEObjCarousel: a body whose appearance switches among many 3D objects, read once from the
// Open Inventor or VRML files that a data table lists ("FilePath", selected by "FileName" or
// by row) and kept as the children of one Coin3D switch. Child i is always row i: a file
// that cannot be read keeps an empty placeholder, so later rows keep their numbers.
// Physically it is an ordinary body.
//
// The file paths come from data: they are read as local files only (URLs are refused), and
// Coin is given no URL or network callback.

#include "VEBody.h"
#include "DataTable.h"

class SoSwitch;

class VEObjCarousel : public VEBody {
 public:
  taSmartRefT<DataTable> obj_table;   // columns "FileName" and "FilePath"
  int cur_obj_no;                     // row shown, -1 = none
  SoSwitch* obj_switch;               // the loaded objects; one Coin reference held

  virtual bool ViewObjNo(int obj_no);
  virtual bool ViewObjName(const taString& obj_name);
  // reads every listed file; without force, a switch that already holds one child per row
  // is kept and false returned
  virtual bool LoadObjs(bool force = false);
  virtual void MakeSwitch();

  TA_BASEFUNS(VEObjCarousel, VEBody);
 public:
  void Copy_(const VEObjCarousel& cp) { obj_table = cp.obj_table.ptr(); cur_obj_no = cp.cur_obj_no; }
 private:
  void Initialize();
  void Destroy();
};
