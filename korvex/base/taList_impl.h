#pragma once
// taList_impl: the untyped core of owning lists. Elements added with Add/New are owned (the
// list is their owner and holds a reference); elements added with Link are only referenced.
// Removing an owned element runs its CutLinks and releases it. SafeEl with a negative index
// counts from the end (-1 = last); past either end it gives null.

#include "taNBase.h"
#include <vector>

class taList_impl : public taNBase {
 public:
  TypeDef* el_base = nullptr;   // the type every element must inherit from
  TypeDef* el_typ = nullptr;    // the type New makes by default
  int el_def = 0;               // index of the default element
  int size = 0;                 // number of elements (kept equal to the storage size)

  // --- access
  taBase* FastEl_(int i) const { return el_[i]; }
  taBase* SafeEl_(int i) const;
  bool InRange(int i) const { return i >= 0 && i < size; }
  taBase* Peek_() const { return size > 0 ? el_[size - 1] : nullptr; }
  const std::vector<taBase*>& els() const { return el_; }

  // --- adding
  // the type every element must inherit from: el_base, or narrower where the list says so
  // (a group's sub-groups are groups of the group's own type); null = any
  virtual const TypeDef* ReqElType() const { return el_base; }
  bool ElTypeFits(const TypeDef* td) const;
  virtual bool Add_(taBase* obj);            // owns obj
  bool Insert_(taBase* obj, int idx);         // owns obj at idx (-1 = at the end)
  bool Link_(taBase* obj);                    // references obj without owning it
  bool LinkUnique_(taBase* obj);
  // whether New_(n, typ) would make its elements: typ (default el_typ) fits the list, can be
  // made and there is room; reports why not as New_ does, under fun. Find-or-make operations
  // ask before they drop an element of the wrong type, so a failure keeps it.
  bool NewFits(int n, TypeDef* typ, const char* fun) const;
  // makes n new elements of typ (default el_typ); returns the last one made
  virtual taBase* New_(int n = 1, TypeDef* typ = nullptr, const taString& name = "(default name)");
  // New_ for scripts, the type given by name ("" = el_typ): .projects.NewEl(1, "BpProject")
  taBase* NewEl_str(int n = 1, const taString& type_name = "");
  // the element of that name, or a new one of typ (made_new tells which)
  taBase* FindMakeNameType_(const taString& nm, TypeDef* typ, bool& made_new);
  virtual void SetDefaultName_(taBase* obj);

  // --- removing
  virtual bool RemoveIdx(int idx);
  bool RemoveEl_(taBase* obj);
  bool RemoveName(const taString& nm);
  virtual void RemoveAll();
  void Reset() { RemoveAll(); }
  bool RemoveLast() { return size > 0 && RemoveIdx(size - 1); }
  // grows with New or shrinks from the end
  void SetSize(int sz);
  // whether n more elements of typ may be made: a count past what a list holds, or whose
  // memory does not fit (taMisc::max_alloc_mb), is reported as an error of fun (of the
  // calling script's statement) before anything is made
  bool RoomFor(long long n, const TypeDef* typ, const char* fun) const;
  bool MoveIdx(int from, int to);
  bool SwapIdx(int a, int b);
  bool ReplaceIdx_(int idx, taBase* obj);     // owns obj in place of the element at idx
  // moves obj, an owned element of another list, to the end of this one with its links
  // intact (removal would cut them); false when obj has no list owner or does not fit
  bool Transfer_(taBase* obj);
  // moves every element src owns to the end of this list, in order, links intact (elements
  // src only links are dropped from src); one pass, however long the lists
  void TransferAll_(taList_impl& src);
  void Permute(int thr_no = -1);

  // --- finding (-1 or null when absent)
  int FindEl_(const taBase* obj) const;
  int FindNameIdx(const taString& nm) const;
  taBase* FindName_(const taString& nm) const;
  taBase* FindNameContains_(const taString& nm) const;
  int FindTypeIdx(const TypeDef* td) const;
  taBase* FindType_(const TypeDef* td) const;
  bool IsOwned(const taBase* obj) const { return obj && obj->GetOwner() == this; }

  // replaces every element that is not of el_base's type by one that is
  bool EnforceType();
  void SetBaseType(TypeDef* td) { el_base = el_typ = td; }

  // --- paths and values
  taString GetPathElem(const taBase* child, bool names) const override;
  taBase* PathElem(const taString& key) const override;
  taString GetValStr() const override;
  void CutLinks() override;

  TA_BASEFUNS(taList_impl, taNBase);
 public:
  void Copy_(const taList_impl& cp);
 protected:
  void Insert_impl(taBase* obj, int idx, bool own);
  void Remove_impl(int idx);
  // owned elements from index from on learn their new place (SetIndex)
  void UpdateIndexes_(int from);
  std::vector<taBase*> el_;
 private:
  void Initialize();
  void Destroy();
};
