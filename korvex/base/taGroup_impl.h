#pragma once
// taGroup_impl: a list that also holds sub-groups (gp). Its leaves are its own elements
// followed by the leaves of each sub-group in order, depth first. `leaves` counts them all
// and is kept up to date up the chain of super-groups.

#include "taList.h"

class taGroup_impl;
class taSubGroup : public taList<taGroup_impl> {
 public:
  // sub-groups are groups of their group's own type: a group of tables inside a group of
  // networks would hand tables to whoever walks the networks
  const TypeDef* ReqElType() const override;
  TA_BASEFUNS_NOCOPY(taSubGroup, taList<taGroup_impl>);
 private:
  void Initialize();
  void Destroy() {}
};

// position of a leaf walk
struct taLeafItr {
  int gp_idx = 0;   // index in the flat list of groups
  int el_idx = 0;
};

class taGroup_impl : public taList_impl {
 public:
  taSubGroup gp;                    // sub-groups
  int leaves = 0;                   // number of leaves in this group and every sub-group
  taGroup_impl* super_gp = nullptr; // the group this one is a sub-group of

  // --- sub-groups
  taGroup_impl* FastGp_(int i) const { return gp.FastEl(i); }
  taGroup_impl* SafeGp_(int i) const { return gp.SafeEl(i); }
  taGroup_impl* NewGp_(int n = 1, TypeDef* typ = nullptr, const taString& name = "(default name)");
  taGroup_impl* FindMakeGpName(const taString& nm, TypeDef* typ = nullptr);
  taGroup_impl* root_gp() const;
  bool RemoveGpIdx(int idx);

  // --- leaves
  taBase* Leaf_(int idx) const;
  taBase* FirstEl_(taLeafItr& itr) const;
  taBase* NextEl_(taLeafItr& itr) const;
  int FindLeafEl_(const taBase* obj) const;   // leaf index or -1
  taBase* FindLeafName_(const taString& nm) const;
  taBase* FindLeafNameContains_(const taString& nm) const;
  taBase* FindLeafType_(const TypeDef* td) const;
  bool RemoveLeafIdx(int idx);
  bool RemoveLeafEl_(taBase* obj);
  bool IsEmpty() const { return leaves == 0; }
  // every group with this one first, depth first: the order leaves come in
  void GetLeafGroups(std::vector<const taGroup_impl*>& out) const;

  void RemoveAll() override;
  bool RemoveIdx(int idx) override;
  taString GetPathElem(const taBase* child, bool names) const override;
  void UpdateLeafCount_(int delta);

  TA_BASEFUNS(taGroup_impl, taList_impl);
 public:
  void Copy_(const taGroup_impl& cp);
 protected:
  // a new sub-group of typ (one that fits this group)
  virtual taGroup_impl* MakeGp_(TypeDef* typ);
  void SigEmit(int sls, void* op1 = nullptr, void* op2 = nullptr) override;
 private:
  void Initialize() {}
  void Destroy() {}
};
