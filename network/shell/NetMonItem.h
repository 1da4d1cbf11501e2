#pragma once
// NetMonItem: one network object and one variable on it, monitored into data-table columns.
// ScanObject binds the variable once: it records one pointer per raw value in `ptrs` (with
// the member that reads it in `val_members`) and lays out the column specs (`val_specs`,
// and with an aggregation the raw shapes in `agg_specs`). Recording a row then only walks
// those arrays (GetMonVals, in NetMonItem_collect.cpp).
//
// Variable forms (by object type): a member path "a.b.c" through embedded objects, held by
// value only (pointer members are never followed); "user_data.key[.path]"; "bias.cvar" on a
// unit; "r.cvar"/"s.cvar" connection matrices on units, layers and projections;
// "units[i-j][k-l].v" unit-index forms on a layer (strtol base 0, a "-" anywhere in a
// bracket is the range separator); "projections.v"/"prjns.v" on a layer; anything else on a
// layer is a unit variable in a matrix shaped like the layer; a network applies the layer
// forms to every layer that is not lesioned.
//
// The bound pointers die when the network's units or connections are rebuilt: `scan_gen`
// keeps the network's struct_gen at the scan (-1 without a network) so a monitor can tell.

#include "taNBase.h"
#include "taSmartRef.h"
#include "voidptr_Array.h"
#include "MemberSpace.h"
#include "MatrixGeom.h"
#include "float_Matrix.h"
#include "double_Matrix.h"
#include "DataTable.h"
#include "DataColSpec_List.h"
#include "DataOpEl.h"
#include "DataSelectEl.h"
#include "AggregateSpec.h"
#include "SimpleMathSpec.h"

class NetMonitor;
class Network;
class Layer;
class Unit;
class Unit_Group;
class Projection;
class Projection_Group;
class BaseCons;
class RecvCons;
class SendCons;
class taVector2i;

using DataTableRef = taSmartRefT<DataTable>;

class NetMonItem : public taNBase {
 public:
  enum NameStyle {
    AUTO_NAME = 0,   // auto-generate a name based on the object name and the variable name
    MY_NAME = 1,     // always use my name; later columns get "_1", "_2" ...
  };

  static const taString key_obj_name;   // list-view column keys
  static const taString key_obj_type;
  static const taString key_obj_var;

  NetMonitor* monitor;          // the monitor that owns this item (not copied, not saved)
  bool off;                     // set this to not use this netmon item
  bool computed;                // the value is computed elsewhere; only the column is reserved
  TypeDef* object_type;         // type of the monitored object
  taSmartRef object;            // the network object being monitored
  MemberDef* lookup_var;        // picks a member of object_type; copied into variable on edit
  taString variable;            // the variable path
  taString var_label;           // names the columns in place of variable, when not empty
  NameStyle name_style;         // how columns are named
  int max_name_len;             // max length of each object-name segment in automatic names
  ValType val_type;             // value type of a computed item's column
  bool matrix;                  // a computed item makes a matrix column
  MatrixGeom matrix_geom;       // geometry of that matrix column
  bool data_agg;                // a computed item aggregates a column of data_src
  DataTableRef data_src;        // source table of the data aggregation
  DataOpEl agg_col;             // names the source column
  AggregateSpec agg;            // aggregation of vector data to one scalar (NONE = none)
  bool select_rows;             // the data aggregation first selects rows of data_src
  DataSelectEl select_spec;     // the row selection
  DataColSpec_List val_specs;   // the specs of the columns this item writes
  DataColSpec_List agg_specs;   // with aggregation: the raw shapes, one per val_specs entry
  MemberSpace val_members;      // not reflected: one member per pointer (null = unbound)
  voidptr_Array ptrs;           // one pointer per raw value, column order then cell order
  SimpleMathSpec pre_proc_1;    // pre-processing steps applied in turn to every value read
  SimpleMathSpec pre_proc_2;
  SimpleMathSpec pre_proc_3;
  float_Matrix agg_scratch;     // not reflected: work matrices of the aggregation
  float_Matrix agg_scratch_int;
  double_Matrix agg_scratch_dbl;
  int scan_gen;                 // not reflected: network struct_gen at the last scan, -1 none

  // --- operations
  // sets object and variable and updates (names and scans); nothing when both are current
  void SetMonVals(taBase* obj, const taString& var);
  // rebuilds val_specs, agg_specs, ptrs and val_members from object and variable
  void ScanObject();
  // deletes the cached vars
  void ResetMonVals();
  taString GetAutoName(taBase* obj);
  taString GetObjName(taBase* obj);
  // name of the next column for obj; col_idx = columns the item already has. May raise
  // max_name_len (the raised value stays).
  taString GetColName(taBase* obj, int col_idx);
  // links val_specs into mon->all_specs and numbers them on from its previous length
  void CollectAllSpecs(NetMonitor* mon);
  // writes the item's values into the write row of dt (NetMonItem_collect.cpp)
  virtual void GetMonVals(DataTable* dt);

  // aggregation in effect (any operator but NONE)
  bool AggSet() const { return agg.op != Aggregate::NONE; }
  // the network of the item's object, or null
  Network* ObjNetwork() const;
  // that network's struct_gen, -1 without one
  int NetStructGen() const;
  // the bound pointers predate the network's last rebuild
  bool ScanIsStale() const { return scan_gen != NetStructGen(); }

  // --- list view
  virtual taString GetColText(const taString& key, int itm_idx = -1) const;

  // --- object model
  bool GetEnabled() const override { return !off; }
  void SetEnabled(bool value) override { off = !value; }
  void InitLinks() override;
  void CutLinks() override;
  void UpdateAfterMove_impl(taBase* old_owner) override;
  void SmartRef_SigDestroying(taSmartRef* ref, taBase* obj) override;
  void SmartRef_SigEmit(taSmartRef* ref, taBase* obj, int sls, void* op1, void* op2) override {}
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(NetMonItem, taNBase);
 public:
  void Copy_(const NetMonItem& cp);

 protected:
  void UpdateAfterEdit_impl() override;
  // moves object to the copy's network (after a copy from cp)
  void UpdatePointersAfterCopy_impl(const NetMonItem& cp);
  // the monitor from the owner chain, when monitor is null
  void FillMonitor();
  // a new object: the bound state is dropped and the next read must rescan
  void SetObjectUnbound(taBase* obj);

  // --- column specs
  DataColSpec* AddScalarCol(const taString& valname, ValType vt = VT_FLOAT);
  DataColSpec* AddScalarCol_Agg(const taString& valname, ValType vt = VT_FLOAT);
  DataColSpec* AddMatrixCol(const taString& valname, ValType vt, const MatrixGeom* geom = nullptr);
  // the scalar column for a naming object (and its agg_specs entry); nothing when null
  void AddScalarColFor(taBase* name_obj, ValType vt);
  // one bound value (either may be null: an empty cell)
  void AddPtr(void* ptr, MemberDef* md) { ptrs.Add(ptr); val_members.Add(md); }
  // n empty cells
  void AddEmptyCells(int n);

  // --- scan steps
  void ScanObject_Unit(Unit* u, taString var);
  void ScanObject_Layer(Layer* lay, taString var);
  void ScanObject_UnitGroup(Unit_Group* ug, taString var);
  void ScanObject_Projection(Projection* prjn, taString var);
  void ScanObject_ProjectionGroup(Projection_Group* pg, taString var);
  void ScanObject_Network(Network* net, taString var);
  void ScanObject_LayerUnits(Layer* lay, taString var);
  void ScanObject_LayerCons(Layer* lay, taString var);
  void ScanObject_PrjnCons(Projection* prjn, taString var);
  void ScanObject_RecvCons(RecvCons* cg, taString var);
  void ScanObject_SendCons(SendCons* cg, taString var);
  void ScanObject_GroupCons(BaseCons* cg, const taString& var);
  bool ScanObject_InObject(taBase* obj, taString var, taBase* name_obj);
  bool ScanObject_InUserData(taBase* obj, taString var, taBase* name_obj);
  void ScanObject_BiasCon(RecvCons* cg, taString cvar, taBase* name_obj);
  // the layer's unit matrix: cells bind var on each unit, without naming object
  void ScanObject_LayerUnitMatrix(Layer* lay, const taString& var);
  // one unit's variable as a cell of a column the caller made (empty when u is null)
  void ScanUnitCell(Unit* u, const taString& var);
  // connection variable cvar of a group's connection type, or null
  static MemberDef* FindConVar(TypeDef* con_type, const taString& cvar);
  // the address of connection k's value of var md, or null
  static float* ConValPtr(BaseCons* cg, int k, MemberDef* md, Network* net);
  // bounding box of the other units' layer positions over a group's connections
  static void ConsBBox(BaseCons* cg, Network* net, taVector2i& mn, taVector2i& mx, bool& any);
  // places cg's connections into the block of cells starting at ptrs index blk
  void PlaceCons(BaseCons* cg, MemberDef* md, Network* net, int blk, const taVector2i& mn, int con_x);

  // --- value collection (NetMonItem_collect.cpp)
  bool GetMonVal(int i, Variant& val);
  // copies n values from value index i into a float matrix without Variants, when nothing
  // (pre-processing, conversion) could change them; false when the general path must run
  bool GetMonVals_Float(int i, int n, taMatrix* mat);
  struct FloatReadCache {   // what the last member definition read as
    const MemberDef* md = nullptr;
    bool con = false, flt = false;
  };
  bool PreProcNone() const;
  bool GetMonValFloat(int i, float& v, FloatReadCache& c) const;
  void GetMonVals_Agg(DataTable* dt);
  void GetMonVals_DataAgg(DataTable* dt);
  // the configuration check of a computed item
  void CheckConfig_DataAgg(bool quiet, bool& ok);

 private:
  void Initialize();
  void Destroy();
};
