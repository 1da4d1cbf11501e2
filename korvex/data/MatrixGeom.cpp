/*
 * Keeps a list of up to kMaxDims sizes and converts between multi-dimensional positions and flat
 * indexes, innermost dimension fastest. n_dims says how many entries of d_ count, and the loops
 * over sizes stop there. IndexFmDimsN and DimsFmIndex are inverses for positions in range, and
 * DimsFmIndex relies on Product for its bound. Text parsing and SetGeom check their input before
 * SetDims clears the old shape, so a rejected call leaves it intact.
 */
#include "MatrixGeom.h"

#include <algorithm>
#include <cstring>

void MatrixGeom::Initialize() {
  n_dims = 0;
  std::memset(d_, 0, sizeof(d_));
}

void MatrixGeom::Copy_(const MatrixGeom& cp) {
  n_dims = cp.n_dims;
  std::memcpy(d_, cp.d_, sizeof(d_));
}

void MatrixGeom::SetDims(int n) {
  n_dims = std::clamp(n, 0, kMaxDims);
  std::memset(d_, 0, sizeof(d_));
}

bool MatrixGeom::Set(int i, int val) {
  if (i < 0 || i >= n_dims) return false;
  d_[i] = val;
  return true;
}

void MatrixGeom::AddDim(int val) {
  if (n_dims >= kMaxDims) return;
  d_[n_dims++] = val;
}

bool MatrixGeom::SetGeom(int n, int d0, int d1, int d2, int d3, int d4, int d5, int d6, int d7) {
  if (n < 0 || n > kMaxDims) return false;
  // SetDims would clip n rather than refuse it, so the range test has to come first.
  const int v[kMaxDims] = {d0, d1, d2, d3, d4, d5, d6, d7};
  SetDims(n);
  for (int i = 0; i < n; ++i) d_[i] = v[i];
  return true;
}

int MatrixGeom::Product() const {
  if (n_dims == 0) return 0;
  long long p = 1;
  for (int i = 0; i < n_dims; ++i) {
    // A negative size counts as 0. Testing after each factor keeps p below 2^31 before the next
    // multiply, so the 64-bit product can't overflow.
    p *= std::max(d_[i], 0);
    if (p > 0x7fffffff) return -1;   // too large to address: callers treat as failure
  }
  return (int)p;
}

int MatrixGeom::Stride(int dim) const {
  int s = 1;
  for (int i = 0; i < dim && i < n_dims; ++i) s *= d_[i];
  return s;
}

int MatrixGeom::IndexFmDims(int d0, int d1, int d2, int d3, int d4, int d5, int d6, int d7) const {
  const int v[kMaxDims] = {d0, d1, d2, d3, d4, d5, d6, d7};
  // Passing all kMaxDims values lets extra coordinates be checked: with sizes [2,3], (1,2) gives 1
  // + 2*2 = 5, but (1,2,1) gives -1.
  return IndexFmDimsN(v, kMaxDims);
}

int MatrixGeom::IndexFmDimsN(const MatrixGeom& pos) const {
  return IndexFmDimsN(pos.d_, pos.n_dims);
}

int MatrixGeom::IndexFmDimsN(const int* pos, int n) const {
  if (n_dims == 0) return -1;
  int idx = 0, stride = 1;
  for (int i = 0; i < n_dims; ++i) {
    // A position shorter than the geometry is padded with 0 in the outer dimensions.
    int p = (i < n) ? pos[i] : 0;
    if (p < 0 || p >= d_[i]) return -1;
    idx += p * stride;
    stride *= d_[i];
  }
  // positions given for dimensions this geometry lacks must be 0
  for (int i = n_dims; i < n; ++i)
    if (pos[i] != 0) return -1;
  return idx;
}

bool MatrixGeom::DimsFmIndex(int idx, MatrixGeom& pos) const {
  pos.SetDims(n_dims);
  // An index that passes implies a positive Product, hence no zero size to divide by below. With
  // [2,3], index 5 gives 5 % 2 = 1, then 2 % 3 = 2: position (1,2).
  if (idx < 0 || idx >= Product()) return false;
  for (int i = 0; i < n_dims; ++i) {
    pos.d_[i] = idx % d_[i];
    idx /= d_[i];
  }
  return true;
}

// True with no dimensions, even though Product is then 0.
bool MatrixGeom::IsValid() const {
  for (int i = 0; i < n_dims; ++i)
    if (d_[i] <= 0) return false;
  return true;
}

bool MatrixGeom::Equal(const MatrixGeom& o) const {
  if (n_dims != o.n_dims) return false;
  for (int i = 0; i < n_dims; ++i)
    if (d_[i] != o.d_[i]) return false;
  return true;
}

taString MatrixGeom::ToString() const {
  taString r = "[";
  for (int i = 0; i < n_dims; ++i) {
    if (i > 0) r += ",";
    r += taString(d_[i]);
  }
  r += "]";
  return r;
}

bool MatrixGeom::FromString(const taString& txt) {
  taString t = txt.trim();
  if (t.startsWith("[")) {
    if (!t.endsWith("]")) return false;
    t = t.at(1, t.length() - 2);
  }
  // Sizes collect here first, so bad text found midway changes nothing. Empty text or "[]"
  // succeeds with no dimensions.
  int v[kMaxDims];
  int n = 0;
  int i = 0;
  const int len = t.length();
  while (i < len) {
    while (i < len && (t[i] == ' ' || t[i] == ',')) ++i;
    if (i >= len) break;
    int st = i;
    while (i < len && t[i] != ' ' && t[i] != ',') ++i;
    bool ok = false;
    int d = t.at(st, i - st).toInt(&ok);
    if (!ok || d < 0 || n >= kMaxDims) return false;
    v[n++] = d;
  }
  SetDims(n);
  for (int k = 0; k < n; ++k) d_[k] = v[k];
  return true;
}

TA_TYPE_REG(MatrixGeom, taBase, "the shape of a matrix: up to 8 dimensions, innermost fastest", "INLINE DUMP_VALSTR") {
  reg.Member(&MatrixGeom::n_dims, "n_dims", "READ_ONLY", "number of dimensions in use");
  reg.Method(&MatrixGeom::Product, "Product", "", "number of elements");
  reg.Method(&MatrixGeom::dim, "dim", "", "size of dimension i (0 when missing)", {"i"});
  reg.Method(&MatrixGeom::dims, "dims", "", "number of dimensions");
  reg.Method(&MatrixGeom::SetGeom, "SetGeom", "", "sets n dimensions and their sizes",
             {"n", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}, {"0", "0", "0", "0", "0", "0", "0", "0"});
  // Seven defaults for eight arguments: d0 is required, as in the declaration.
  reg.Method(&MatrixGeom::IndexFmDims, "IndexFmDims", "", "flat index of a position (-1 out of range)",
             {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}, {"0", "0", "0", "0", "0", "0", "0"});
  reg.Method(&MatrixGeom::ToString, "ToString", "", "text form \"[g0,g1,...]\"");
}
