#pragma once
// ActrProduction: one if-then rule -- ordered conditions that must all match, ordered
// actions carried out when it fires, the variables matching binds (vars, rebuilt from the
// conditions, not saved), and the utility and timing values of conflict resolution.

#include "taNBase.h"
#include "ActrCondition_List.h"
#include "ActrAction_List.h"
#include "ActrProdUtilVals.h"
#include "ActrProdTimeVals.h"

class ActrProduction : public taNBase {
 public:
  enum ProdFlags {
    PF_NONE = 0,
    OFF = 0x0001,       // turned off: never matches
    PSTAR = 0x0002,     // a p* production (variable slot names); matching does not consult it
    FIRED = 0x0004,     // fired at the last conflict-resolution step
    ELIGIBLE = 0x0008,  // eligible at the last conflict-resolution step
  };

  ProdFlags flags;
  taString desc;             // what the production does
  ActrProdUtilVals util;     // utility values
  ActrProdTimeVals time;     // time values
  ActrCondition_List conds;  // all must match, in order
  ActrAction_List acts;      // carried out when it fires, in order
  ActrSlot_List vars;        // variable bindings of matching and actions

  void SetProdFlag(ProdFlags f) { flags = (ProdFlags)(flags | f); }
  void ClearProdFlag(ProdFlags f) { flags = (ProdFlags)(flags & ~f); }
  bool HasProdFlag(ProdFlags f) const { return (flags & f) != 0; }
  void SetProdFlagState(ProdFlags f, bool on) { if (on) SetProdFlag(f); else ClearProdFlag(f); }
  void ToggleProdFlag(ProdFlags f) { SetProdFlagState(f, !HasProdFlag(f)); }
  bool IsOff() const { return HasProdFlag(OFF); }

  float Compute_Util(float rewval, float lrate) { util.cur += lrate * (rewval - util.cur); return util.cur; }

  virtual void Init();
  virtual ActrSlot* FindVar(const taString& nm, ActrBuffer*& buf, bool err_msg = true);
  virtual taString PrintVars() const;
  virtual void UpdateVars();
  virtual void UpdateNames();
  virtual void InitActionProgs();
  virtual bool Matches(bool why_not = false);
  virtual bool WhyNot();
  virtual void SendCondActions(ActrProceduralModule* proc_mod, ActrModel* model);
  virtual bool DoActions(ActrProceduralModule* proc_mod, ActrModel* model);
  virtual ActrCondition* FindCondOnBuffer(ActrBuffer* buf);
  virtual bool SetParam(const taString& par_nm, float val);

  bool GetEnabled() const override { return !IsOff(); }
  void SetEnabled(bool on) override { SetProdFlagState(OFF, !on); }
  int GetSpecialState() const;
  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "ProgCtrl"; }

  TA_BASEFUNS(ActrProduction, taNBase);
 public:
  void Copy_(const ActrProduction& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void CheckChildConfig_impl(bool quiet, bool& rval) override;
 private:
  void Initialize();
  void Destroy() {}
};
