#pragma once
// InitNamedUnits: keeps a unit-names table beside the input data table, so programs can name
// input units instead of computing cell indices. The table ("UnitNames" in the project's
// data group "InputData") has one string matrix column per numeric matrix input column,
// shaped like it, and one row of unit names; from it one dynamic enum per column is made in
// the program's types (items: prefix_name = cell index, then prefix_N<column> = cell count).
// The enum types and the table outlive the element. Its own script text is a comment: the
// work is done at edit time and through its buttons.

#include "NetBaseProgEl.h"

class DataTable;
class DataCol;
class DynEnumType;

class InitNamedUnits : public NetBaseProgEl {
 public:
  ProgVarRef input_data_var;   // the input table (the program's first table by default)
  ProgVarRef unit_names_var;   // the unit-names table ("unit_names", made when missing)
  ProgVarRef network_var;      // the network (optional; for labelling units)
  int n_lay_name_chars;        // characters of the column name that prefix the enum items
  int max_unit_chars;          // max characters of unit label names (-1 = all)

  virtual bool InitNamesTable();
  virtual bool InitDynEnums();
  // labels the network's units from the unit-names table (and keeps the names in the layers)
  virtual bool LabelNetwork(bool propagate_names = false);
  // a grid view of the input data with the unit names as a small legend above it (in the
  // same frame); false without both tables
  virtual bool ViewDataLegend();
  virtual bool GetInputDataVar();
  virtual bool GetUnitNamesVar();
  virtual bool GetNetworkVar();

  static bool InitUnitNamesFmInputData(DataTable* unit_names, const DataTable* input_data);
  static bool InitDynEnumFmUnitNames(DynEnumType* dyn_enum, const DataCol* unit_names_col, const taString& prefix);

  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override { return "Init Named Units"; }
  taString GetTypeDecoKey() const override { return "ProgCtrl"; }
  taString GetToolbarName() const override { return "init nm\nunits"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override { return true; }
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  // the table a table variable holds, or null
  static DataTable* VarTable(const ProgVarRef& ref);

  TA_BASEFUNS(InitNamedUnits, NetBaseProgEl);
 public:
  void Copy_(const InitNamedUnits& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() { n_lay_name_chars = 1; max_unit_chars = -1; }
  void Destroy() {}
};
