#pragma once
// BaseSpec_Group: the group that holds specs -- a network's `specs` and every spec's
// `children`. Searches walk the group's leaves first, then, spec by spec, the children of
// each spec, so a spec anywhere in the tree is found with the nearest (shallowest) hit first.

#include "taGroup.h"
#include "taSmartRef.h"

class BaseSpec;

class BaseSpec_Group : public taGroup<BaseSpec> {
 public:
  static bool nw_itm_def_arg;   // stands in for FindMakeSpec's nw_itm when a caller has none

  virtual BaseSpec* FindSpecType(TypeDef* td);
  virtual BaseSpec* FindSpecInherits(TypeDef* td, taBase* for_obj = nullptr);
  virtual BaseSpec* FindSpecTypeNotMe(TypeDef* td, BaseSpec* not_me);
  virtual BaseSpec* FindSpecInheritsNotMe(TypeDef* td, BaseSpec* not_me, taBase* for_obj = nullptr);
  virtual BaseSpec* FindSpecName(const taString& nm);
  // an empty nm takes the first element of type td; a null td means the group's element type
  virtual BaseSpec* FindMakeSpec(const taString& nm, TypeDef* td, bool& nw_itm = nw_itm_def_arg,
                                 const taString& alt_nm = taString());
  virtual bool RemoveSpec(const taString& nm, TypeDef* td);
  virtual BaseSpec* FindParent() const;
  virtual void SetParam(TypeDef* spec_type, const taString& param_path, const taString& value);
  virtual void Defaults();

  taString GetTypeDecoKey() const override;
  // re-opens the edit panels of specs pinned when the project was saved
  void RestorePanels();
  // opens an object's edit panel; set by the GUI, null when headless
  static void (*open_edit_panel)(taBase* obj);


  TA_BASEFUNS_NOCOPY(BaseSpec_Group, taGroup<BaseSpec>);

 private:
  void Initialize();
  void Destroy() {}
};

using BaseSpec_GroupRef = taSmartRefT<BaseSpec_Group>;

// BaseSpec holds a BaseSpec_Group by value and taGroup<BaseSpec> needs BaseSpec complete:
// every user of one gets both
#include "BaseSpec.h"
