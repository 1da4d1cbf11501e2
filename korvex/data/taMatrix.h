#pragma once
// taMatrix: the untyped base of the matrix family (float_Matrix, double_Matrix, int_Matrix,
// byte_Matrix, String_Matrix, Variant_Matrix, voidptr_Matrix). A matrix is a flat block of
// elements shaped by a MatrixGeom, innermost dimension fastest. The typed classes
// (taMatrixT<T>) own a contiguous std::vector and expose its start as `el`; this base gives
// element access as Variant, text and double for code that does not know the type.
//
// The outermost dimension is the "frame" (a table row for a column's matrix). A slice
// (GetFrameSlice, GetSlice) is a matrix that views part of another's data: writes go
// through to the parent, it keeps its parent alive, and it follows the parent's storage
// when the parent grows. A slice cannot change its own geometry; when the parent shrinks
// below the slice's range, the slice becomes empty.
//
// Matrices are ref-counted: a new slice comes back held by a taMatrixPtr, so that dropping
// the result frees it (scripts get it through a Variant, which holds its own reference).
//
// Text form (GetDataAsText / SetDataFromText, for the dump file): the geometry, then the
// elements in flat order separated by single spaces; text elements are quoted:
//   [2,3] 1 2 3 4 5 6        [2] "a b" "c\"d"

#include "taNBase.h"
#include "MatrixGeom.h"

#include <vector>

class taMatrixPtr;
class taTextBuf;

class taMatrix : public taNBase {
 public:
  MatrixGeom geom;   // the shape; change it with SetGeom
  int size;          // number of elements: geom.Product()

  // --- type
  virtual TypeDef* El_TypeDef() const = 0;
  virtual size_t El_SizeOf() const = 0;      // bytes of one element
  virtual ValType GetDataValType() const = 0;
  bool isNumeric() const;                     // int, float, double, byte
  bool isString() const { return GetDataValType() == VT_STRING; }

  // --- geometry
  int dims() const { return geom.dims(); }
  int dim(int i) const { return geom.dim(i); }
  int Frames() const;                 // the outermost dimension (0 with none)
  int FrameSize() const;              // elements per frame
  int count() const { return size; }
  bool isSlice() const { return slice_par_ != nullptr; }
  taMatrix* slicePar() const { return slice_par_; }
  // n dimensions with their sizes (up to 8); the flat values are kept as far as they go and
  // new elements are the type's zero. False (reported) for a bad geometry, a slice, or a lack
  // of memory; the matrix is unchanged then.
  bool SetGeom(int n, int d0 = 0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0,
               int d6 = 0, int d7 = 0);
  bool SetGeomN(const MatrixGeom& g);
  // outermost dimension set to n, keeping the values of the frames that stay
  bool EnforceFrames(int n);
  bool AddFrames(int n);
  bool RemoveFrames(int st, int n = 1);
  bool InsertFrames(int st, int n = 1);
  void Reset();                       // no elements (keeps the inner dims, 0 frames)
  bool InRange(int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0, int d6 = 0,
               int d7 = 0) const { return geom.InRange(d0, d1, d2, d3, d4, d5, d6, d7); }
  bool InRangeFlat(int i) const { return i >= 0 && i < size; }
  // flat index of a position, -1 when out of range
  int SafeElIndex(int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0, int d6 = 0,
                  int d7 = 0) const { return geom.IndexFmDims(d0, d1, d2, d3, d4, d5, d6, d7); }
  int SafeElIndexN(const MatrixGeom& pos) const { return geom.IndexFmDimsN(pos); }

  // --- elements: safe reads give an invalid Variant / "" / 0 out of range; writes out of
  // range are ignored and return false
  virtual Variant SafeElAsVar_Flat(int i) const = 0;
  virtual taString SafeElAsStr_Flat(int i) const = 0;
  virtual double SafeElAsDouble_Flat(int i) const = 0;
  float SafeElAsFloat_Flat(int i) const { return (float)SafeElAsDouble_Flat(i); }
  virtual bool SetFmVar_Flat(const Variant& val, int i) = 0;
  virtual bool SetFmStr_Flat(const taString& val, int i) = 0;
  virtual bool SetFmDouble_Flat(double val, int i) = 0;
  bool SetFmFloat_Flat(float val, int i) { return SetFmDouble_Flat(val, i); }
  Variant GetFmVar_Flat(int i) const { return SafeElAsVar_Flat(i); }
  Variant SafeElAsVar(int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0) const {
    return SafeElAsVar_Flat(SafeElIndex(d0, d1, d2, d3, d4, d5));
  }
  taString SafeElAsStr(int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0, int d5 = 0) const {
    return SafeElAsStr_Flat(SafeElIndex(d0, d1, d2, d3, d4, d5));
  }
  bool SetFmVar(const Variant& val, int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0,
                int d5 = 0) {
    return SetFmVar_Flat(val, SafeElIndex(d0, d1, d2, d3, d4, d5));
  }
  bool SetFmStr(const taString& val, int d0, int d1 = 0, int d2 = 0, int d3 = 0, int d4 = 0,
                int d5 = 0) {
    return SetFmStr_Flat(val, SafeElIndex(d0, d1, d2, d3, d4, d5));
  }
  // flat index of the first element from st that equals val (compared in this matrix's
  // element type), or -1
  virtual int FindVal_Flat(const Variant& val, int st = 0) const = 0;
  // every element set to val, converted to the element type
  virtual void InitValsFmVar(const Variant& val) = 0;

  // --- slices (new and held; null and reported when out of range)
  taMatrixPtr GetFrameSlice(int frame);
  // a view of g.Product() elements from flat index st, shaped g
  taMatrixPtr GetSlice(int st, const MatrixGeom& g);
  taMatrix* GetFrameSlice_script(int frame);   // for scripts: their Variant holds the slice

  // --- text form of the whole matrix (see above); SetDataFromText is all or nothing
  virtual taString GetDataAsText() const;
  // the same text as GetDataAsText, escaped as within a quoted item, written to out as it
  // is formed (a large matrix's save holds no copy of its text)
  void WriteDataAsQuotedText(taTextBuf& out) const;
  virtual bool SetDataFromText(const taString& txt);
  // copies geometry and values from any matrix, converting the element type
  bool CopyFrom(const taBase* src) override;

  TA_BASEFUNS(taMatrix, taNBase);
 public:
  void Copy_(const taMatrix& cp) {}
 protected:
  // storage of n elements keeping the first ones, new ones zero; false on lack of memory
  virtual bool Alloc_(int n) = 0;
  // points el at the storage (own, or the parent's at the slice offset)
  virtual void SetElPtr_() = 0;
  // moves n elements from flat index from to to (ranges may overlap)
  virtual void MoveFlat_(int from, int to, int n) = 0;
  virtual void ZeroFlat_(int st, int n) = 0;
  // after this matrix's storage moved or shrank: re-point or empty the slices
  void UpdateSlices_();
  bool ApplyGeom_(const MatrixGeom& g);

  taMatrix* slice_par_ = nullptr;   // the matrix whose data a slice views (Ref'd)
  int slice_off_ = 0;               // flat offset of a slice in its parent
  std::vector<taMatrix*> slices_;   // live slices of this matrix
 private:
  void Initialize();
  void Destroy();
};

#include "taMatrixPtr.h"   // the holder the slice calls return
