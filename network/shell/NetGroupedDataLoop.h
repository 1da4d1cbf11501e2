#pragma once
// NetGroupedDataLoop: the older form of the grouped loop over input rows (NetDataLoop with
// `grouped` replaces it; kept so that old projects load and run). Groups are the
// consecutive rows sharing a value in the group column (by index); the text loops over the
// groups, then over the rows of each, making each row the table's read and write row and
// setting the network's group and trial counters.

#include "Loop.h"
#include "int_Array.h"

class DataTable;

class NetGroupedDataLoop : public Loop {
 public:
  enum Order {
    SEQUENTIAL = 0,   // present events (input data rows) in sequential order
    PERMUTED = 1,     // permute the order of event (input data row) presentation
    RANDOM = 2,       // pick an event (input data row) at random (with replacement)
  };

  ProgVarRef data_var;         // the data-table variable
  ProgVarRef group_index_var;  // group index
  ProgVarRef item_index_var;   // item index, 0 .. rows in the group - 1
  ProgVarRef group_order_var;  // holds the group order; made automatically
  ProgVarRef item_order_var;   // holds the item order; made automatically
  Order group_order;           // read from group_order_var
  Order item_order;            // read from item_order_var
  int group_col;               // index of the group column
  bool update_after;           // UpdateAfterEdit on the network after each trial
  int_Array group_idx_list;    // first row of each group
  int_Array item_idx_list;     // rows of the current group

  virtual void GetOrderVals();
  virtual void GetGroupList();
  virtual void GetItemList(int group_idx);
  virtual void GetOrderVars();
  virtual void GetIndexVars();

  void GenZscPre_impl(Program* prog) override;
  void GenZscBody_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "gp data lp"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(NetGroupedDataLoop, Loop);
 public:
  void Copy_(const NetGroupedDataLoop& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  bool VarsSet() const;
  DataTable* GetTable() const;
  // finds or makes an order variable named nm (also when ref names another variable)
  Order FindMakeOrderVar(ProgVarRef& ref, const char* nm, Order cur);
  void Initialize();
  void Destroy() {}
};
