#pragma once
// NetCounterBase: the base of the elements that set or step one of the network's counters
// (epoch, trial ...). The program keeps its own copy of the counter in a variable of the
// same name (local_ctr_var, made when missing) and the text writes both that variable and
// the network's member, so monitors and views read the current value from the network.

#include "NetBaseProgEl.h"

class MemberDef;

class NetCounterBase : public NetBaseProgEl {
 public:
  ProgVarRef network_var;    // variable that points to the network
  TypeDef* network_type;     // the type the counter is chosen from (the network's own type)
  ProgVarRef local_ctr_var;  // the program's copy of the counter: named as the counter
  MemberDef* counter;        // the network's counter member
  bool update_after;         // UpdateAfterEdit on the network after the change

  // points local_ctr_var at the program variable named as the counter, made when missing
  virtual void GetLocalCtrVar();

  void CheckThisConfig_impl(bool quiet, bool& ok) override;
  taString GetTypeDecoKey() const override { return "ProgVar"; }

  TA_BASEFUNS(NetCounterBase, NetBaseProgEl);
 public:
  void Copy_(const NetCounterBase& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  // the text shared by both counters: first_line changes the local copy
  void GenCounterText(Program* prog, const taString& first_line, const char* err_line);
  // the typed-code rules shared by both counters
  bool CanCvtCounter(const taString& code) const;
  bool CvtCounter(const taString& code);
 private:
  void Initialize();
  void Destroy() {}
};
