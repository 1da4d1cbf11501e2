/*
 * Registers the array types for scripts and holds the parts of an array that do not depend on the
 * element type. Text conversion goes through the virtual hooks: writers ask GetElStr for each
 * element, and readers split the text and hand each piece to AddElStr, which converts and appends
 * it. There are two text forms, a plain delimited list and the braced form that GetValStr writes
 * and SetValStr reads back.
 */
#include "taArray_impl.h"
#include "int_Array.h"
#include "float_Array.h"
#include "double_Array.h"
#include "String_Array.h"
#include "byte_Array.h"
#include "Variant_Array.h"
#include "voidptr_Array.h"
#include "MTRnd.h"
#include "taMisc.h"
#include "TypeDef.h"

// size is registered READ_ONLY because it only mirrors the storage; a new length has to go through
// SetSize. Where fewer defaults than argument names are given, they belong to the last arguments,
// as in the C++ declarations.
TA_TYPE_REG(taArray_impl, taOBase, "an array of values", "") {
  reg.Member(&taArray_impl::size, "size", "READ_ONLY NO_SAVE", "number of elements in the array");
  reg.Method(&taArray_impl::SetSize, "SetSize", "", "set the number of elements", {"sz"});
  reg.Method(&taArray_impl::Reset, "Reset", "", "remove all elements");
  reg.Method(&taArray_impl::RemoveIdx, "RemoveIdx", "", "remove the element at idx", {"idx"});
  reg.Method(&taArray_impl::Permute, "Permute", "", "put the elements in a random order", {"thr_no"}, {"-1"});
  reg.Method(&taArray_impl::Sort, "Sort", "", "sort the elements", {"descending"}, {"false"});
  reg.Method(&taArray_impl::FmDelimString, "FmDelimString", "", "set the elements from delimited text",
             {"str", "delim", "reset_first"}, {"\" \"", "true"});
  reg.Method(&taArray_impl::ToDelimString, "ToDelimString", "", "the elements as delimited text", {"delim"}, {"\" \""});
}

// The trailing macro arguments are pasted into the registration body, where reg is in scope, so a
// type can add further methods such as FillSeq.
#define ARRAY_REG(T, ELT, DESC, ...)                                                     \
  TA_TYPE_REG(T, taArray_impl, DESC, "") {                                              \
    reg.Method(&T::AddUnique, "AddUnique", "", "add unless present", {"val"});          \
    reg.Method(&T::FindEl, "FindEl", "", "index of the value or -1", {"val", "start"}, {"0"}); \
    reg.Method(&T::SafeEl, "SafeEl", "", "the element at idx (negative from the end)", {"idx"}); \
    reg.Method(&T::Add, "Add", "", "append a value", {"val"});                          \
    reg.Method(&T::Set, "Set", "", "set the element at idx", {"idx", "val"});           \
    reg.Method(&T::Pop, "Pop", "", "remove and return the last value");                 \
    reg.Method(&T::Peek, "Peek", "", "the last value");                                 \
    __VA_ARGS__                                                                         \
  }

// the numeric arrays fill with a sequence (scripts set up index lists with it)
#define ARRAY_FILLSEQ_REG(T)                                                             \
  reg.Method(&T::FillSeq, "FillSeq", "", "set the elements to start, start + inc, ...", {"start", "inc"}, {"0", "1"});

ARRAY_REG(int_Array, int, "a list of integers", ARRAY_FILLSEQ_REG(int_Array))
ARRAY_REG(float_Array, float, "a list of floats", ARRAY_FILLSEQ_REG(float_Array))
ARRAY_REG(double_Array, double, "a list of doubles", ARRAY_FILLSEQ_REG(double_Array))
ARRAY_REG(String_Array, taString, "a list of strings")
ARRAY_REG(Variant_Array, Variant, "a list of variants")
TA_TYPE_REG(byte_Array, taArray_impl, "a list of bytes", "") {}
// Like byte_Array, this type gets no element methods of its own here, since it does not go through
// ARRAY_REG.
TA_TYPE_REG(voidptr_Array, taArray_impl, "a list of plain pointers", "") {}

// Defined out of line so that the array template can shuffle without including the generator's
// header.
int taArray_RandInt(int n, int thr_no) { return (int)MTRnd::IntZeroN(n, thr_no); }
int taPtrList_RandInt(int n, int thr_no) { return (int)MTRnd::IntZeroN(n, thr_no); }

// The byte count is formed in double, so a huge request cannot wrap round to a small number that
// would pass the test.
bool taArray_impl::SizeFits(long long sz, size_t el_bytes, const char* fun) const {
  const double bytes = double(sz) * double(el_bytes);
  if (taMisc::FitsInMemory(bytes)) return true;
  MethodDef::CallError(this, fun, "not enough memory for " + taString(sz) + " elements of " + El_TypeDef()->name + " (" +
                                      taMisc::MemText(bytes) + ") -- the array keeps its " + taString(size));
  return false;
}

// With a comma, "a,,b" gives a, an empty element and b, while "a,b," gives just a and b, because
// the loop stops once nothing is left after a delimiter. With reset_first false the pieces are
// appended to the present elements.
void taArray_impl::FmDelimString(const taString& str, const taString& delim, bool reset_first) {
  if (reset_first) Reset();
  // With no delimiter there is nothing to split on, so the whole text becomes one element.
  if (delim.empty()) { AddElStr(str); return; }
  taString rest = str;
  // runs of a blank delimiter count as one
  bool blank = delim == " ";
  while (true) {
    if (blank) rest = rest.triml();
    if (rest.empty()) break;
    int i = rest.index(delim);
    if (i < 0) { AddElStr(rest); break; }
    taString piece = rest.before(i);
    if (!(blank && piece.empty())) AddElStr(piece);
    rest = rest.from(i + delim.length());
  }
}

taString taArray_impl::ToDelimString(const taString& delim) const {
  taString r;
  for (int i = 0; i < size; ++i) {
    if (i) r += delim;
    r += GetElStr(i);
  }
  return r;
}

taString taArray_impl::GetValStr() const {
  taString r = "{";
  // Text elements are quoted so that a semicolon or brace inside them is not taken for structure
  // when the form is read back. Numbers stay bare: 1 and 2 give {1;2;}.
  bool str = El_TypeDef()->IsString() || El_TypeDef()->IsVariant();
  for (int i = 0; i < size; ++i) r += (str ? GetElStr(i).quoted() : GetElStr(i)) + ";";
  return r + "}";
}

// Text without the outer braces is refused before Reset, so the array keeps its contents. An
// unclosed quote is found only during reading, when the old elements are gone and the earlier new
// ones are already added. "{}" gives an empty array.
bool taArray_impl::SetValStr(const taString& val) {
  taString s = val.trim();
  if (s.length() < 2 || s[0] != '{' || s.lastchar() != '}') return false;
  Reset();
  int p = 1, n = s.length() - 1;
  while (p < n) {
    while (p < n && std::isspace((unsigned char)s[p])) ++p;
    if (p >= n) break;
    taString v;
    if (s[p] == '"') {
      ++p;
      while (p < n && s[p] != '"') {
        if (s[p] == '\\' && p + 1 < n) {
          ++p;
          // n, t and r after a backslash become control characters; any other character stands for
          // itself, which is how a quote or backslash gets into an element.
          v += s[p] == 'n' ? '\n' : s[p] == 't' ? '\t' : s[p] == 'r' ? '\r' : s[p];
        } else {
          v += s[p];
        }
        ++p;
      }
      if (p >= n) return false;
      // Whatever stands between the closing quote and the next semicolon is skipped.
      ++p;
      while (p < n && s[p] != ';') ++p;
    } else {
      int st = p;
      while (p < n && s[p] != ';') ++p;
      // Bare text is trimmed, so outer blanks survive only in a quoted element.
      v = s.at(st, p - st).trim();
    }
    AddElStr(v);
    ++p;  // past ';'
  }
  return true;
}
