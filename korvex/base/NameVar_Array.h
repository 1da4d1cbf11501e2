#pragma once
// NameVar_Array: an ordered array of (name, value) pairs, for keyword tables and option lists
// that scripts read by position and set by name. Names need not be unique; lookups find the
// first. As text each pair is "name=value" (the first "=" splits), quoted inside the array's
// "{...;}" form so values may hold ";" and "=".

#include "taArray_impl.h"
#include "NameVar.h"

#include <vector>

class NameVar_Array : public taArray_impl {
 public:
  const NameVar& FastEl(int i) const { return data_[i]; }
  NameVar& FastEl(int i) { return data_[i]; }
  NameVar SafeEl(int i) const { i = NormIdx(i); return InRange(i) ? data_[i] : NameVar(); }

  void Add(const NameVar& nv) { data_.push_back(nv); size = (int)data_.size(); }
  void Insert(const NameVar& nv, int idx);            // idx outside 0..size appends
  bool MoveIdx(int from, int to);                     // the pair at from ends up at to
  int FindName(const taString& nm, int start = 0) const;   // first index or -1
  bool RemoveName(const taString& nm);                // removes the first pair of that name
  Variant GetVal(const taString& nm) const;           // invalid Variant when absent
  int GetValInt(const taString& nm, int def = 0) const;   // def when absent
  void SetVal(const taString& nm, const Variant& val);   // sets the first pair, or adds one
  using taArray_impl::GetName;   // the object's GetName() stays visible beside pair i's
  taString GetName(int i) const { i = NormIdx(i); return InRange(i) ? data_[i].name : taString(); }
  Variant GetValIdx(int i) const { i = NormIdx(i); return InRange(i) ? data_[i].value : Variant(); }

  TypeDef* El_TypeDef() const override;
  Variant GetElVar(int i) const override { return GetValIdx(i); }
  bool SetElVar(int i, const Variant& v) override;
  taString GetElStr(int i) const override;
  bool SetElStr(int i, const taString& s) override;
  void SetSize(int sz) override { data_.resize(sz < 0 ? 0 : sz); size = (int)data_.size(); }
  bool RemoveIdx(int i) override;
  void Permute(int thr_no = -1) override;
  void Sort(bool descending = false) override;         // by name, stable
  taString GetValStr() const override;

  TA_BASEFUNS(NameVar_Array, taArray_impl);
 public:
  void Copy_(const NameVar_Array& cp) { data_ = cp.data_; size = (int)data_.size(); }
 protected:
  void AddElStr(const taString& s) override;
 private:
  std::vector<NameVar> data_;
  void Initialize() {}
  void Destroy() {}
};
