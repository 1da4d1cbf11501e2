#pragma once
// MatrixGeom: the shape of a matrix, up to kMaxDims dimensions. The innermost dimension
// (d0) varies fastest in the flat data: index = d0 + d1*g0 + d2*g0*g1 + ...
// A geometry with no dimensions has Product() 0. Text form: "[g0,g1,...]".

#include "taBase.h"

class MatrixGeom : public taBase {
 public:
  static constexpr int kMaxDims = 8;

  int n_dims;                 // number of dimensions in use (0..kMaxDims)

  int dims() const { return n_dims; }
  int dim(int i) const { return (i >= 0 && i < n_dims) ? d_[i] : 0; }  // 0 for a missing dim
  int operator[](int i) const { return dim(i); }
  int FastEl(int i) const { return d_[i]; }
  const int* el() const { return d_; }

  // sets n dimensions, all 0 (n is clipped to 0..kMaxDims)
  void SetDims(int n);
  bool Set(int i, int val);   // false when i is not a dimension in use
  void AddDim(int val);       // appends an outer dimension (ignored past kMaxDims)
  void Reset() { SetDims(0); }
  // n dimensions with the given sizes; false (and nothing changed) when n is out of range
  bool SetGeom(int n, int d0 = 0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0,
               int d6 = 0, int d7 = 0);
  // the number of elements: product of the dimensions (0 with no dimensions)
  int Product() const;
  // the number of elements in the dims below dim (the stride of dim)
  int Stride(int dim) const;
  // flat index of a position, innermost first; -1 when out of range
  int IndexFmDims(int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0,
                  int d6 = 0, int d7 = 0) const;
  int IndexFmDimsN(const MatrixGeom& pos) const;
  int IndexFmDimsN(const int* pos, int n) const;
  // the position of a flat index (pos gets this geometry's dims); false when out of range
  bool DimsFmIndex(int idx, MatrixGeom& pos) const;
  bool InRange(int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0,
               int d6 = 0, int d7 = 0) const { return IndexFmDims(d0, d1, d2, d3, d4, d5, d6, d7) >= 0; }
  // true when every dimension is positive
  bool IsValid() const;
  bool Equal(const MatrixGeom& o) const;
  bool operator==(const MatrixGeom& o) const { return Equal(o); }
  bool operator!=(const MatrixGeom& o) const { return !Equal(o); }

  // "[2,3]" and back; FromString accepts "[2,3]", "2,3" or "2 3"; false on bad text
  taString ToString() const;
  bool FromString(const taString& txt);
  taString GetValStr() const override { return ToString(); }
  bool SetValStr(const taString& val) override { return FromString(val); }

  TA_BASEFUNS(MatrixGeom, taBase);
 public:
  void Copy_(const MatrixGeom& cp);
 private:
  int d_[kMaxDims];
  void Initialize();
  void Destroy() {}
};
