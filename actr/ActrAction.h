#pragma once
// ActrAction: one effect of a production that fires. The ACT-R actions modify a buffer's
// chunk, send a request to a buffer's module or clear a buffer, each by scheduling an
// event for the module with a fresh chunk in which the production's variables are filled
// in; others stop the model, print a line, run a program, or write a program variable, an
// object member or a data-table cell.

#include "taOBase.h"
#include "ActrChunk.h"

class ActrAction : public taOBase {
 public:
  enum ActionFlags {
    AF_NONE = 0,
    OFF = 0x0001,   // do not apply this action
  };
  enum ActType {
    UPDATE = 0,      // update the buffer's chunk with the slot values of chunk
    OVERWRITE = 1,   // overwrite the buffer directly (not supported)
    REQUEST = 2,     // request from the buffer's module according to chunk
    REQUEST_DIR = 3, // direct chunk request (not supported)
    CLEAR = 4,       // clear the buffer's chunk
    STOP = 5,        // stop the model
    PROG_RUN = 6,    // run a control program
    OUTPUT = 7,      // print val (and chunk)
    PROG_VAR = 8,    // set a program variable
    OBJ_MEMBER = 9,  // set a member of an object
    DATA_CELL = 10,  // set a data-table cell
  };

  ActionFlags flags;
  ActType action;          // what to do
  TypeDef* dest_type;      // type of the destination (chosen by the user for OBJ_MEMBER)
  taSmartRef dest;         // the destination object
  taString obj_path;       // OBJ_MEMBER: member path in the object
  taString dt_col_name;    // DATA_CELL: column name
  int dt_row;              // DATA_CELL: row (-1 = last)
  int dt_cell;             // DATA_CELL: cell in a matrix cell
  taString val;            // value to print or set; "=name" takes a variable's value
  taString params;         // module-specific parameters of UPDATE and REQUEST
  ActrChunk chunk;         // UPDATE and REQUEST: slot values (variables and buffers allowed)

  virtual void SetVarsChunk(ActrProduction& prod, ActrChunk* ck);
  virtual void SetVarsString(ActrProduction& prod, taString& str);
  virtual bool DoAction(ActrProduction& prod, ActrProceduralModule* proc_mod, ActrModel* model);
  // script forms of SetVarsChunk and DoAction: an error without the production
  void SetVarsChunk_Script(ActrProduction* prod, ActrChunk* ck);
  bool DoAction_Script(ActrProduction* prod, ActrProceduralModule* proc_mod, ActrModel* model);
  virtual bool SetChunkTypeFromCond();
  virtual bool SetBangAction(const taString& act);
  virtual void InitProg();

  bool IsOff() const { return HasActionFlag(OFF); }
  void SetActionFlag(ActionFlags f) { flags = (ActionFlags)(flags | f); }
  void ClearActionFlag(ActionFlags f) { flags = (ActionFlags)(flags & ~f); }
  bool HasActionFlag(ActionFlags f) const { return (flags & f) != 0; }
  void SetActionFlagState(ActionFlags f, bool on) { if (on) SetActionFlag(f); else ClearActionFlag(f); }
  void ToggleActionFlag(ActionFlags f) { SetActionFlagState(f, !HasActionFlag(f)); }

  virtual taString& Print(taString& strm, int indent = 0) const;
  taString GetDisplayName() const override;
  taString GetDesc() const override { taString s; return Print(s, 0); }
  taString GetTypeDecoKey() const override { return "Function"; }
  bool GetEnabled() const override { return !IsOff(); }
  void SetEnabled(bool on) override { SetActionFlagState(OFF, !on); }
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(ActrAction, taOBase);
 public:
  void Copy_(const ActrAction& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& rval) override;
 private:
  ActrBuffer* DestBuffer() const;
  bool SetObjMember(const taString& value);
  void Initialize();
  void Destroy() {}
};
