/*
 * Implements the untyped half of a matrix: changes of shape, frame edits, slices, the text form
 * and copies between element types. A change of shape goes through ApplyGeom_ or the shorter path
 * in EnforceFrames; both check first, then have Alloc_ resize the storage, then set geom and size,
 * and call UpdateSlices_ last, because it relies on the new size and storage. A slice records its
 * root matrix and a flat offset, while the root lists its slices so that it can re-point or empty
 * them. Destroy undoes both links.
 */
#include "taMatrix.h"
#include "taTextBuf.h"

#include <climits>

#include "taMisc.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_set>

namespace {

// A slice keeps its parent alive with a reference, except when the parent had none when the
// slice was made (on the stack, or a member its owner did not register): that parent is not
// the slice's to free, so such slices take no reference and are listed here. They are few,
// and a parent that goes first empties them (Destroy), so the list never outlives its use.
std::mutex unheld_mu;
std::unordered_set<const taMatrix*> unheld_parent_slices;

void MarkUnheldParent(const taMatrix* slice) {
  std::lock_guard<std::mutex> lk(unheld_mu);
  unheld_parent_slices.insert(slice);
}

// true when the slice held a reference to its parent (and forgets the slice either way)
bool TakeHeldParent(const taMatrix* slice) {
  std::lock_guard<std::mutex> lk(unheld_mu);
  // erase gives 0 for a slice that was not listed, which means GetSlice took a reference the
  // caller now has to drop. Forgetting the slice matters too: a stale address could match a later
  // slice, whose reference would then never be released.
  return unheld_parent_slices.erase(slice) == 0;
}

}  // namespace

void taMatrix::Initialize() {
  size = 0;
}

void taMatrix::Destroy() {
  // slices of an inline member can outlive it: leave them empty rather than dangling
  for (taMatrix* s : slices_) {
    (void)TakeHeldParent(s);   // the slice has no parent from here on
    // Cleared before SetElPtr_, which then points el at the slice's own empty storage instead of
    // reading this matrix. From here on the slice is an ordinary empty matrix, and its own Destroy
    // skips the parent part.
    s->slice_par_ = nullptr;
    s->geom.SetGeom(1, 0);
    s->size = 0;
    s->SetElPtr_();
  }
  slices_.clear();
  if (slice_par_) {
    // A slice unlinks itself before giving up its reference: unRefDone may free the parent, whose
    // Destroy walks slices_ and must not find this object there.
    auto& v = slice_par_->slices_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    taMatrix* par = slice_par_;
    slice_par_ = nullptr;
    if (TakeHeldParent(this)) unRefDone(par);
  }
}

bool taMatrix::isNumeric() const {
  switch (GetDataValType()) {
    // Variant matrices do not count as numeric, even when they hold only numbers, so CopyFrom
    // converts them through Variant.
    case VT_INT: case VT_FLOAT: case VT_DOUBLE: case VT_BYTE: return true;
    default: return false;
  }
}

int taMatrix::Frames() const {
  return dims() > 0 ? geom.FastEl(dims() - 1) : 0;
}

int taMatrix::FrameSize() const {
  if (dims() <= 0) return 0;
  // The product of the inner dimensions: [2,3] has 3 frames of 2 elements, and a vector has frames
  // of 1.
  return geom.Stride(dims() - 1);
}

bool taMatrix::ApplyGeom_(const MatrixGeom& g) {
  if (TestError(isSlice(), "SetGeom", "a slice of another matrix cannot change its geometry"))
    return false;
  // the geometry's text only when there is something to report: rows are added one at a time
  for (int i = 0; i < g.dims(); ++i) {
    if (g.FastEl(i) < 0) {
      TestError(true, "SetGeom", "dimension", taString(i), "is negative:", g.ToString());
      return false;
    }
  }
  // Negative dimensions are ruled out above, so a negative product can only signal a count that is
  // too large.
  const int n = g.Product();
  if (n < 0) {
    TestError(true, "SetGeom", "geometry", g.ToString(), "has too many elements");
    return false;
  }
  // a size from a file or a script is refused before the allocation is tried
  if (!taMisc::FitsInMemory((double)n * (double)El_SizeOf()) || !Alloc_(n)) {
    TestError(true, "SetGeom", "not enough memory for geometry", g.ToString());
    return false;
  }
  // geom and size change only once the storage is there, so a refused allocation leaves both as
  // they were. Values keep their flat index, not their position: reshaping [2,3] to [3,2] moves
  // the element at (0,1), flat index 2, to (2,0).
  geom.Copy(g);
  size = n;
  UpdateSlices_();
  return true;
}

bool taMatrix::SetGeom(int n, int d0, int d1, int d2, int d3, int d4, int d5, int d6, int d7) {
  MatrixGeom g;
  if (TestError(!g.SetGeom(n, d0, d1, d2, d3, d4, d5, d6, d7), "SetGeom", "number of dimensions",
                taString(n), "is not in 0..8"))
    return false;
  return ApplyGeom_(g);
}

bool taMatrix::SetGeomN(const MatrixGeom& g) {
  return ApplyGeom_(g);
}

bool taMatrix::EnforceFrames(int n) {
  if (TestError(n < 0, "EnforceFrames", "negative number of frames:", n)) return false;
  // tables grow a row at a time: only the outermost dimension changes, so the storage grows
  // (amortised) without a new geometry object and its checks
  const int nd = dims();
  // Slices and matrices without dimensions take the general path at the end.
  if (nd > 0 && !isSlice()) {
    if (geom.FastEl(nd - 1) == n) return true;
    // Computed in 64 bits so that the product cannot wrap. A total above INT_MAX skips this block
    // and is left to the checks of ApplyGeom_.
    const long long total = (long long)FrameSize() * n;
    if (total <= INT_MAX) {
      if (!taMisc::FitsInMemory((double)total * (double)El_SizeOf()) || !Alloc_((int)total)) {
        TestError(true, "SetGeom", "not enough memory for", taString(n), "frames");
        return false;
      }
      geom.Set(nd - 1, n);
      size = (int)total;
      UpdateSlices_();
      return true;
    }
  }
  MatrixGeom g;
  g.Copy(geom);
  // A matrix without dimensions becomes a vector of n elements.
  if (g.dims() == 0) g.SetGeom(1, n);
  else g.Set(g.dims() - 1, n);
  // Lets a slice accept its present frame count; a different count goes to ApplyGeom_, which
  // refuses slices.
  if (g == geom) return true;
  return ApplyGeom_(g);
}

bool taMatrix::AddFrames(int n) {
  if (TestError(n < 0, "AddFrames", "negative number of frames:", n)) return false;
  return EnforceFrames(Frames() + n);
}

bool taMatrix::RemoveFrames(int st, int n) {
  const int fr = Frames();
  if (TestError(st < 0 || n < 0 || st + n > fr, "RemoveFrames", "frames", st, "to",
                st + n - 1, "are not all in 0 ..", fr - 1))
    return false;
  if (n == 0) return true;
  const int fs = FrameSize();
  // The tail moves down before the shrink, which would otherwise cut it off. Removing frame 1 of
  // [2,3] moves 2 elements from flat index 4 to 2, then leaves [2,2].
  MoveFlat_((st + n) * fs, st * fs, (fr - st - n) * fs);
  return EnforceFrames(fr - n);
}

bool taMatrix::InsertFrames(int st, int n) {
  const int fr = Frames();
  // st equal to the number of frames is allowed and appends.
  if (TestError(st < 0 || st > fr || n < 0, "InsertFrames", "frame", st,
                "is not in 0 ..", fr))
    return false;
  if (n == 0) return true;
  if (!EnforceFrames(fr + n)) return false;
  // Read after the growth: a matrix that had no dimensions has a frame size of 0 before it and 1
  // after it.
  const int fs = FrameSize();
  // Inserting 2 frames at 1 in [2,3] grows it to [2,5], moves 4 elements from flat index 2 to 6,
  // and zeroes indices 2 to 5, which still hold old or moved-from values.
  MoveFlat_(st * fs, (st + n) * fs, (fr - st) * fs);
  ZeroFlat_(st * fs, n * fs);
  return true;
}

void taMatrix::Reset() {
  // Without this test, a matrix with no dimensions would become a vector of length 0.
  if (dims() > 0) EnforceFrames(0);
}

void taMatrix::UpdateSlices_() {
  for (taMatrix* s : slices_) {
    // el of a slice is a plain pointer into the root's storage, so it must be set again whenever
    // that storage may have moved. A slice of 2 elements at offset 4 survives while the root has
    // at least 6.
    if (s->size > 0 && s->slice_off_ + s->size <= size) {
      s->SetElPtr_();
    } else {
      // An emptied slice stays linked to its root but does not come back when the root grows
      // again, because its size is now 0.
      s->geom.SetGeom(1, 0);
      s->size = 0;
      s->SetElPtr_();
    }
  }
}

// The slice leaves the holder without a reference and without being freed, so the caller must take
// one.
taMatrix* taMatrix::GetFrameSlice_script(int frame) { return GetFrameSlice(frame).release(); }

taMatrixPtr taMatrix::GetFrameSlice(int frame) {
  const int fr = Frames();
  // Negative frames count from the end: -1 is the last one.
  if (frame < 0) frame += fr;
  if (TestError(frame < 0 || frame >= fr, "GetFrameSlice", "frame", taString(frame),
                "is out of range: the matrix has", taString(fr), "frames"))
    return nullptr;
  MatrixGeom g;
  if (dims() <= 1) {
    // A frame of a vector is a single element, shaped [1].
    g.SetGeom(1, 1);
  } else {
    g.SetDims(dims() - 1);
    for (int i = 0; i < dims() - 1; ++i) g.Set(i, geom.FastEl(i));
  }
  return GetSlice(frame * FrameSize(), g);
}

taMatrixPtr taMatrix::GetSlice(int st, const MatrixGeom& g) {
  const int n = g.Product();
  // Empty slices are refused too, so a frame of [0,3] gives null.
  if (TestError(n <= 0 || st < 0 || st + n > size, "GetSlice", "a slice of", taString(n),
                "elements from", taString(st), "does not fit in", taString(size)))
    return nullptr;
  // A new object of this matrix's own class, which is what lets SetElPtr_ cast the parent to the
  // slice's type.
  auto* s = static_cast<taMatrix*>(MakeToken());
  if (!s) return nullptr;
  taMatrix* root = this;
  int off = st;
  // A slice of a slice is tied directly to the root, with the offsets added: start 2 within a
  // slice at offset 6 gives offset 8. No slice is thus the parent of another, and UpdateSlices_
  // needs only one level.
  if (slice_par_) {
    root = slice_par_;
    off += slice_off_;
  }
  s->geom.Copy(g);
  s->size = n;
  s->slice_par_ = root;
  s->slice_off_ = off;
  // The choice made here is what Destroy later asks TakeHeldParent about, so the reference and the
  // list entry must stay exclusive.
  if (root->GetRefn() > 0)
    Ref(root);
  else
    MarkUnheldParent(s);
  root->slices_.push_back(s);
  // Needs size, slice_par_ and slice_off_, so it comes after they are set.
  s->SetElPtr_();
  return s;
}

// ---------------------------------------------------------------- text form

namespace {

bool ReadToken(const taString& s, int& pos, taString& out, bool& quoted, taString& err) {
  const int len = s.length();
  while (pos < len && std::isspace((unsigned char)s[pos])) ++pos;
  // False with err left empty is the normal end of the text; the unterminated quote below also
  // returns false, but sets err.
  if (pos >= len) return false;
  out.clear();
  quoted = false;
  if (s[pos] == '"') {
    quoted = true;
    ++pos;
    while (pos < len && s[pos] != '"') {
      char c = s[pos++];
      if (c == '\\' && pos < len) {
        char e = s[pos++];
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      }
      out += c;
    }
    if (pos >= len) {
      err = "unterminated quoted text";
      return false;
    }
    // Steps over the closing quote. An empty pair of quotes is a valid token with empty text.
    ++pos;
    return true;
  }
  const int st = pos;
  while (pos < len && !std::isspace((unsigned char)s[pos])) ++pos;
  out = s.at(st, pos - st);
  return true;
}

}  // namespace

taString taMatrix::GetDataAsText() const {
  taString r = geom.ToString();
  const ValType vt = GetDataValType();
  for (int i = 0; i < size; ++i) {
    r += ' ';
    if (vt == VT_STRING) {
      r += SafeElAsStr_Flat(i).quoted();
    } else if (vt == VT_VARIANT) {
      Variant v = SafeElAsVar_Flat(i);
      // The quotes carry the type: SetDataFromText reads an unquoted Variant element as a number
      // and a quoted one as text.
      r += v.isNumeric() ? v.toString() : v.toString().quoted();
    } else {
      r += SafeElAsStr_Flat(i);
    }
  }
  return r;
}

void taMatrix::WriteDataAsQuotedText(taTextBuf& out) const {
  // Text elements are escaped twice, once by quoted() and once here, because the whole text sits
  // inside another quoted item. The loop below must stay in step with GetDataAsText.
  auto put = [&out](const taString& t) { out.put_escaped(t.chars(), size_t(t.length())); };
  put(geom.ToString());
  const ValType vt = GetDataValType();
  for (int i = 0; i < size; ++i) {
    out.put(' ');
    if (vt == VT_STRING) {
      put(SafeElAsStr_Flat(i).quoted());
    } else if (vt == VT_VARIANT) {
      Variant v = SafeElAsVar_Flat(i);
      put(v.isNumeric() ? v.toString() : v.toString().quoted());
    } else {
      put(SafeElAsStr_Flat(i));
    }
  }
}

bool taMatrix::SetDataFromText(const taString& txt) {
  const int gend = txt.index(']');
  MatrixGeom g;
  if (TestError(gend < 0 || !g.FromString(txt.before(gend + 1)), "SetDataFromText",
                "the text does not start with a geometry \"[d0,d1,...]\""))
    return false;
  // Values are parsed into a scratch matrix of the same class, so a bad token or a wrong count
  // leaves this one as it was. The reference taken here is what unRefDone drops at the end to free
  // it.
  taMatrix* tmp = static_cast<taMatrix*>(MakeToken());
  if (!tmp) return false;
  taBase::Ref(tmp);
  bool ok = tmp->SetGeomN(g);
  int pos = gend + 1, n = 0;
  taString tok, err;
  bool quoted = false;
  const ValType vt = GetDataValType();
  while (ok && ReadToken(txt, pos, tok, quoted, err)) {
    if (n >= tmp->size) {
      ok = !TestError(true, "SetDataFromText", "more values than the geometry", g.ToString(), "holds");
      break;
    }
    bool set = true;
    // Whole numbers are tried first and kept as int when they fit: 7 becomes an int, 3000000000 a
    // long long and 2.5 a double. An unquoted word that is no number is an error.
    if (vt == VT_VARIANT && !quoted) {
      bool isnum = false;
      long long iv = tok.toInt64(&isnum);
      if (isnum) tmp->SetFmVar_Flat(Variant((int)iv == iv ? Variant((int)iv) : Variant(iv)), n);
      else set = tmp->SetFmVar_Flat(Variant(tok.toDouble(&isnum)), n) && isnum;
    } else {
      set = tmp->SetFmStr_Flat(tok, n);
    }
    if (TestError(!set, "SetDataFromText", "value", taString(n), "is not valid:", tok)) ok = false;
    ++n;
  }
  // Tested before the count, since an unterminated quote also ends the loop early and would
  // otherwise be reported as missing values.
  if (ok && TestError(err.nonempty(), "SetDataFromText", err)) ok = false;
  if (ok && TestError(n != tmp->size, "SetDataFromText", "found", taString(n), "values for geometry",
                      g.ToString(), "which holds", taString(tmp->size)))
    ok = false;
  if (ok) ok = CopyFrom(tmp);
  taBase::unRefDone(tmp);
  return ok;
}

bool taMatrix::CopyFrom(const taBase* src) {
  // Null and objects that are not matrices are left to the base class.
  if (!src || !src->InheritsFrom(taMatrix::StatTypeDef())) return inherited::CopyFrom(src);
  if (src == this) return true;
  const taMatrix* sm = static_cast<const taMatrix*>(src);
  if (src->GetTypeDef() == GetTypeDef()) {
    UnSafeCopy(src);
    return true;
  }
  // A slice keeps its own shape and needs only the same number of elements; they are paired by
  // flat index.
  if (isSlice()) {
    if (TestError(sm->size != size, "CopyFrom", "a slice of", taString(size),
                  "elements cannot take", taString(sm->size)))
      return false;
  } else if (!SetGeomN(sm->geom)) {
    return false;
  }
  // Two numeric matrices convert through double, which holds int, byte and float values exactly;
  // other pairs go through a Variant per element.
  const bool num = isNumeric() && sm->isNumeric();
  for (int i = 0; i < size; ++i) {
    if (num) SetFmDouble_Flat(sm->SafeElAsDouble_Flat(i), i);
    else SetFmVar_Flat(sm->SafeElAsVar_Flat(i), i);
  }
  return true;
}

TA_TYPE_REG(taMatrix, taNBase, "an n-dimensional block of elements, innermost dimension fastest", "") {
  // the shape is saved with the cells (matrix_data), which set it together
  reg.Member(&taMatrix::geom, "geom", "READ_ONLY NO_SAVE", "the shape of the matrix");
  reg.Member(&taMatrix::size, "size", "READ_ONLY NO_SAVE", "number of elements");
  reg.Method(&taMatrix::dims, "dims", "", "number of dimensions");
  reg.Method(&taMatrix::dim, "dim", "", "size of dimension i (0 when missing)", {"i"});
  reg.Method(&taMatrix::Frames, "Frames", "", "size of the outermost dimension");
  reg.Method(&taMatrix::FrameSize, "FrameSize", "", "elements per outermost frame");
  reg.Method(&taMatrix::count, "count", "", "number of elements");
  reg.Method(&taMatrix::SetGeom, "SetGeom", "", "sets the number of dimensions and their sizes",
             {"n", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}, {"0", "0", "0", "0", "0", "0", "0", "0"});
  reg.Method(&taMatrix::EnforceFrames, "EnforceFrames", "", "sets the outermost dimension", {"n"});
  reg.Method(&taMatrix::AddFrames, "AddFrames", "", "adds frames at the end", {"n"});
  // A default list shorter than the names belongs to the last arguments: here 1 is for n, and st
  // must be given.
  reg.Method(&taMatrix::RemoveFrames, "RemoveFrames", "", "removes n frames from st", {"st", "n"}, {"1"});
  reg.Method(&taMatrix::InsertFrames, "InsertFrames", "", "inserts n frames at st", {"st", "n"}, {"1"});
  reg.Method(&taMatrix::Reset, "Reset", "", "removes every frame");
  reg.Method(&taMatrix::InRange, "InRange", "", "whether a position is inside the matrix",
             {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}, {"0", "0", "0", "0", "0", "0", "0"});
  reg.Method(&taMatrix::SafeElIndex, "SafeElIndex", "", "flat index of a position, -1 out of range",
             {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}, {"0", "0", "0", "0", "0", "0", "0"});
  reg.Method(&taMatrix::SafeElAsVar_Flat, "SafeElAsVar_Flat", "", "element at a flat index", {"idx"});
  reg.Method(&taMatrix::GetFmVar_Flat, "GetFmVar_Flat", "", "element at a flat index", {"idx"});
  reg.Method(&taMatrix::SafeElAsStr_Flat, "SafeElAsStr_Flat", "", "element at a flat index, as text", {"idx"});
  reg.Method(&taMatrix::SafeElAsFloat_Flat, "SafeElAsFloat_Flat", "", "element at a flat index, as a number", {"idx"});
  reg.Method(&taMatrix::SafeElAsVar, "SafeElAsVar", "", "element at a position",
             {"d0", "d1", "d2", "d3", "d4", "d5"}, {"0", "0", "0", "0", "0"});
  reg.Method(&taMatrix::SafeElAsStr, "SafeElAsStr", "", "element at a position, as text",
             {"d0", "d1", "d2", "d3", "d4", "d5"}, {"0", "0", "0", "0", "0"});
  reg.Method(&taMatrix::SetFmVar_Flat, "SetFmVar_Flat", "", "sets the element at a flat index", {"val", "idx"});
  reg.Method(&taMatrix::SetFmStr_Flat, "SetFmStr_Flat", "", "sets the element at a flat index from text", {"val", "idx"});
  reg.Method(&taMatrix::SetFmVar, "SetFmVar", "", "sets the element at a position",
             {"val", "d0", "d1", "d2", "d3", "d4", "d5"}, {"0", "0", "0", "0", "0"});
  reg.Method(&taMatrix::SetFmStr, "SetFmStr", "", "sets the element at a position from text",
             {"val", "d0", "d1", "d2", "d3", "d4", "d5"}, {"0", "0", "0", "0", "0"});
  reg.Method(&taMatrix::FindVal_Flat, "FindVal_Flat", "", "flat index of the first element equal to val, or -1",
             {"val", "st"}, {"0"});
  reg.Method(&taMatrix::InitValsFmVar, "InitValsFmVar", "", "sets every element to val", {"val"});
  // Scripts see the name GetFrameSlice but get the variant that returns a bare pointer.
  reg.Method(&taMatrix::GetFrameSlice_script, "GetFrameSlice", "", "a view of one outermost frame", {"frame"});
  reg.Method(&taMatrix::GetDataAsText, "GetDataAsText", "", "geometry and values as text");
  reg.Method(&taMatrix::SetDataFromText, "SetDataFromText", "", "sets geometry and values from text", {"txt"});
}
