#pragma once
// NetUpdateView: refreshes the network's views, when the program's switch variable
// "update_net_view" is on or while the program is being stepped. The text names the switch
// itself; update_var only makes sure the program has it (a bool).

#include "NetBaseProgEl.h"

class NetUpdateView : public NetBaseProgEl {
 public:
  ProgVarRef network_var;   // variable that points to the network
  ProgVarRef update_var;    // the switch variable ("update_net_view")

  // points update_var at "update_net_view", found or made, and makes it a bool
  virtual void GetUpdateVar();

  void GenZscBody_impl(Program* prog) override;
  taString GetDisplayName() const override { return "Net Update View"; }
  taString GetTypeDecoKey() const override { return "Function"; }
  taString GetToolbarName() const override { return "net updt\nview"; }
  bool CanCvtFmCode(const taString& code, ProgEl* scope_el) const override;
  bool CvtFmCode(const taString& code) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(NetUpdateView, NetBaseProgEl);
 public:
  void Copy_(const NetUpdateView& cp) { network_var = cp.network_var.ptr(); update_var = cp.update_var.ptr(); }
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize() {}
  void Destroy() {}
};
