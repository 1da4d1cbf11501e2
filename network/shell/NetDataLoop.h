#pragma once
// NetDataLoop: a data loop over the rows of an input table, one network trial per row. Its
// text picks the next row in sequential, permuted or random order, makes it the table's read
// and write row and sets the program's `trial` and the network's trial counter; the
// children (loop_code) then run once per row. With `grouped` it first loops over groups of
// consecutive rows that share a value in the group column (sequences of trials) and sets
// the network's group counter, then over the rows of each group.
//
// The script assumes program variables "network" (the network) and "trial" (an int);
// GetIndexVar makes "trial" when it is missing. Rows are not shared among processes:
// DMem_Initialize always gives one process that visits every row.

#include "DataLoop.h"
#include "Variant.h"

class Network;
class DataTable;

class NetDataLoop : public DataLoop {
 public:
  bool update_after;          // UpdateAfterEdit on the network after each trial counter change
  int dmem_nprocs;            // processes sharing the rows (always 1)
  int dmem_this_proc;         // this process's rank among them (always 0)
  bool grouped;               // loop over groups of rows first
  Variant group_col;          // the group column, by name or index
  ProgVarRef group_index_var; // group index, 0 .. groups - 1
  ProgVarRef group_order_var; // holds the group order; made automatically
  Order group_order;          // read from group_order_var
  int_Array group_idx_list;   // first row of each group

  void GetOrderVal() override;
  void GetOrderVar() override;
  void GetIndexVar() override;
  virtual void DMem_Initialize(Network* net);
  // group_idx_list from the table: the rows where the group text changes
  virtual void GetGroupList();
  // item_idx_list: the rows of the group starting at row group_idx
  virtual void GetItemList(int group_idx);

  void GenZscPre_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "net data\nloop"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(NetDataLoop, DataLoop);
 public:
  void Copy_(const NetDataLoop& cp);
 protected:
  bool LoopVarsSet() const override;
 private:
  // the names pasted into the text are identifiers (reports the first that is not)
  bool NamesOk() const;
  DataTable* GetTable() const;
  void Initialize();
  void Destroy() {}
};
