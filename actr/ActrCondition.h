#pragma once
// ActrCondition: one test a production needs. Most compare the chunk in a buffer with a
// pattern chunk (whose slots may bind variables) or ask a buffer's module about its
// state; others test a value outside the model -- a program variable, a named unit of a
// network layer, a member of an object reached by a path, or a data-table cell.

#include "taOBase.h"
#include "Relation.h"
#include "ActrChunk.h"

class ActrCondition : public taOBase {
 public:
  enum CondFlags {
    CF_NONE = 0,
    OFF = 0x0001,           // not used for matching: always matches, sends nothing
    BUF_UPDT_ACT = 0x0002,  // the production updates this buffer: no buffer-read event
  };
  enum CondSource {
    BUFFER_EQ = 0,     // the chunk in a buffer against cmp_chunk
    BUFFER_QUERY = 1,  // the state of a buffer or its module (queries in cmp_val)
    PROG_VAR = 2,      // the value of a program variable
    NET_UNIT = 3,      // a variable of a named unit of a layer
    OBJ_MEMBER = 4,    // a member of any object, by path
    DATA_CELL = 5,     // a cell of a data table
  };

  CondFlags flags;
  CondSource cond_src;        // what the data to match come from
  TypeDef* src_type;          // type of the source object (chosen by the user for OBJ_MEMBER)
  taSmartRef src;             // the source object
  taString unit_name;         // NET_UNIT: name of the unit in the layer
  taString unit_val;          // NET_UNIT: the unit's variable
  taString obj_path;          // OBJ_MEMBER: member path in the object
  taString dt_col_name;       // DATA_CELL: column name
  int dt_row;                 // DATA_CELL: row (-1 = last)
  int dt_cell;                // DATA_CELL: cell in a matrix cell
  Relation::Relations rel;    // source value rel cmp_val
  taString cmp_val;           // comparison value, or the queries of BUFFER_QUERY
  ActrChunk cmp_chunk;        // BUFFER_EQ: the pattern the buffer's chunk must match

  virtual void UpdateVars(ActrProduction& prod);
  virtual bool MatchVarVal(const Variant& val, bool why_not);
  virtual bool Matches(ActrProduction& prod, bool why_not = false);
  virtual bool MatchVars(ActrProduction& prod, bool why_not = false);
  // script forms of the three above: an error without the production
  void UpdateVars_Script(ActrProduction* prod);
  bool Matches_Script(ActrProduction* prod, bool why_not = false);
  bool MatchVars_Script(ActrProduction* prod, bool why_not = false);
  virtual void SendCondActions(ActrProceduralModule* proc_mod, ActrModel* model);
  virtual bool SetVal(ActrSlot* slot, const taString& val, Relation::Relations rl);
  virtual bool SetQuery(const taString& query, const taString& val, bool neg);

  bool IsOff() const { return HasCondFlag(OFF); }
  void SetCondFlag(CondFlags f) { flags = (CondFlags)(flags | f); }
  void ClearCondFlag(CondFlags f) { flags = (CondFlags)(flags & ~f); }
  bool HasCondFlag(CondFlags f) const { return (flags & f) != 0; }
  void SetCondFlagState(CondFlags f, bool on) { if (on) SetCondFlag(f); else ClearCondFlag(f); }
  void ToggleCondFlag(CondFlags f) { SetCondFlagState(f, !HasCondFlag(f)); }

  virtual taString& Print(taString& strm, int indent = 0) const;
  taString GetDisplayName() const override;
  taString GetDesc() const override { taString s; return Print(s, 0); }
  taString GetTypeDecoKey() const override { return "ProgCtrl"; }
  bool GetEnabled() const override { return !IsOff(); }
  void SetEnabled(bool on) override { SetCondFlagState(OFF, !on); }
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(ActrCondition, taOBase);
 public:
  void Copy_(const ActrCondition& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& rval) override;
 private:
  ActrBuffer* SrcBuffer() const;
  void Initialize();
  void Destroy() {}
};
