#pragma once
// taArray_impl: the untyped face of value arrays (int_Array, float_Array, String_Array ...),
// through which scripts, dumps and editors reach the elements as Variants and text.
// SafeEl with a negative index counts from the end; past either end it gives the zero value.

#include "taOBase.h"

class taArray_impl : public taOBase {
 public:
  int size = 0;   // number of elements

  virtual TypeDef* El_TypeDef() const = 0;
  virtual Variant GetElVar(int i) const = 0;       // invalid when out of range
  virtual bool SetElVar(int i, const Variant& v) = 0;
  virtual taString GetElStr(int i) const { return GetElVar(i).toString(); }
  virtual bool SetElStr(int i, const taString& s) = 0;
  virtual void SetSize(int sz) = 0;
  virtual void Reset() { SetSize(0); }
  virtual bool RemoveIdx(int i) = 0;
  virtual void Permute(int thr_no = -1) = 0;
  virtual void Sort(bool descending = false) = 0;
  bool InRange(int i) const { return i >= 0 && i < size; }
  int NormIdx(int i) const { return i < 0 ? i + size : i; }

  // "a b c" with one delimiter: replaces the contents
  void FmDelimString(const taString& str, const taString& delim = " ", bool reset_first = true);
  taString ToDelimString(const taString& delim = " ") const;
  taString GetValStr() const override;             // "{a;b;c;}"
  bool SetValStr(const taString& val) override;
  taBase* PathElem(const taString& key) const override { return nullptr; }

  TA_BASEFUNS(taArray_impl, taOBase);
 public:
  void Copy_(const taArray_impl&) {}
 protected:
  virtual void AddElStr(const taString& s) = 0;
  // whether sz elements of el_bytes each may be made: a size that does not fit in memory
  // (taMisc::max_alloc_mb) is reported as an error of fun (of the calling script's
  // statement) and nothing is made
  bool SizeFits(long long sz, size_t el_bytes, const char* fun) const;
 private:
  void Initialize() {}
  void Destroy() {}
};

int taArray_RandInt(int n, int thr_no);   // uniform in [0, n), from the thread's generator
