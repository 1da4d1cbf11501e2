#pragma once
// SetUnitsLit: switches on up to four named units in the current (last) row of the input
// table, the units given as literal dynamic-enum values. The enum type's name names
// the input column (the layer), the item's value is the cell index. With set_nm the unit
// names are appended to the row's "Name" column.

#include "ProgEl.h"
#include "DynEnum.h"

class DataTable;

class SetUnitsLit : public ProgEl {
 public:
  ProgVarRef input_data_var;   // program variable pointing to the input data table
  bool set_nm;                 // set trial name based on unit names here
  int offset;  // added to the unit indices (unit groups with the same units)
  DynEnum unit_1;  // units to activate, in any order
  DynEnum unit_2;
  DynEnum unit_3;
  DynEnum unit_4;

  virtual bool GetInputDataVar();
  virtual bool GenZsc_OneUnit(Program* prog, DynEnum& un, const taString& idnm, DataTable* idat);

  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetTypeDecoKey() const override { return "Function"; }
  taString GetToolbarName() const override { return "set units lit"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(SetUnitsLit, ProgEl);
 public:
  void Copy_(const SetUnitsLit& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { set_nm = true; offset = 0; }
  void Destroy() {}
};
