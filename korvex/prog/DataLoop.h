#pragma once
// DataLoop: loops over the rows of a data table in sequential, permuted or random order,
// making each row the table's current read and write row (ReadItem / WriteItem) before its
// children run. The order is kept in a hard-enum variable of the program (order_var, made as
// "<table variable>_order"), so that a control panel can change it; the script reads it back
// into `order` through GetOrderVal when the loop starts.
//
// The text (D the table variable, I the index variable, P this element's path in the
// program):
//   { // DataLoop D                                                  (main line)
//     DataLoop* data_loop = thisP;
//     data_loop->GetOrderVal();
//     data_loop->item_idx_list.SetSize(D->rows);
//     data_loop->item_idx_list.FillSeq();
//     if(data_loop->order == DataLoop::PERMUTED) data_loop->item_idx_list.Permute();
//     for(I = 0; I < data_loop->item_idx_list.size; I++) {
//       int data_row_idx;
//       if(data_loop->order == DataLoop::RANDOM) data_row_idx = Random::IntZeroN(data_loop->item_idx_list.size);
//       else data_row_idx = data_loop->item_idx_list[I];
//       if(!D->ReadItem(data_row_idx)) break;
//       D->WriteItem(data_row_idx);
//       ...loop_code...
//     }
//   } // DataLoop D
// The closing text closes both blocks and names the element's own type, so subclasses that
// open the same two blocks reuse it. Without D or I only a comment is written, and neither
// the children nor a closing line.

#include "Loop.h"
#include "int_Array.h"

class DataLoop : public Loop {
 public:
  enum Order {
    SEQUENTIAL = 0,   // the rows in order
    PERMUTED = 1,     // a fresh permutation of the rows each time the loop starts
    RANDOM = 2,       // a row drawn at random (with replacement) for each pass
  };

  ProgVarRef data_var;    // the data table variable
  ProgVarRef index_var;   // the index variable: the pass number, 0 .. rows - 1
  ProgVarRef order_var;   // variable holding the order (a hard enum of Order)
  Order order;            // read from order_var at the start of each loop
  int_Array item_idx_list;  // the rows to visit, in the order they are visited

  // reads order from order_var (finding or making it when unset)
  virtual void GetOrderVal();
  // finds or makes the order variable when unset, makes it a hard enum of Order, reads it
  virtual void GetOrderVar();
  // finds or makes the index variable ("row_index", an int) when unset
  virtual void GetIndexVar();
  // "SEQUENTIAL" ... from a variable name or typed text containing the order's name
  // (lower-case matches too: "epoch_permuted"); SEQUENTIAL when none matches
  static Order StringToOrderType(const taString& str);

  void GenZscPre_impl(Program* prog) override;
  void GenZscBody_impl(Program* prog) override;
  void GenZscPost_impl(Program* prog) override;
  taString GetDisplayName() const override;
  taString GetToolbarName() const override { return "data\nloop"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(DataLoop, Loop);
 public:
  void Copy_(const DataLoop& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  // the variables the loop's text needs are set: without them the opening text is a comment
  // and neither the children nor the closing text are written (subclasses that need more
  // variables say so here)
  virtual bool LoopVarsSet() const { return data_var.ptr() && index_var.ptr(); }
 private:
  void Initialize() { order = SEQUENTIAL; }
  void Destroy() {}
};
