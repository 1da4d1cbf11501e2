/*
 * Keeps the pairs in data_ and copies its length into the inherited size after each change of
 * length, since the loops here run to size. Access by name goes through FindName, a linear search,
 * so reading, setting and removing agree on which of several equal names they mean. Text is read
 * by ParsePair and written by GetElStr.
 */
#include "NameVar_Array.h"

#include <algorithm>

TA_TYPE_REG(NameVar_Array, taArray_impl, "an ordered list of name and value pairs", "") {
  reg.Method(&NameVar_Array::FindName, "FindName", "", "index of the first pair of that name, or -1",
             {"nm", "start"}, {"0"});
  reg.Method(&NameVar_Array::GetVal, "GetVal", "", "value of the first pair of that name", {"nm"});
  reg.Method(&NameVar_Array::GetValInt, "GetValInt", "", "value of the first pair of that name as an integer",
             {"nm", "def"}, {"0"});
  reg.Method(&NameVar_Array::SetVal, "SetVal", "", "set the first pair of that name, or add one", {"nm", "val"});
  reg.Method(&NameVar_Array::RemoveName, "RemoveName", "", "remove the first pair of that name", {"nm"});
  reg.Method(static_cast<taString (NameVar_Array::*)(int) const>(&NameVar_Array::GetName), "GetName", "",
             "name of the pair at idx", {"idx"});
  reg.Method(&NameVar_Array::GetValIdx, "GetValIdx", "", "value of the pair at idx", {"idx"});
  reg.Method(&NameVar_Array::MoveIdx, "MoveIdx", "", "move the pair at from to position to", {"from", "to"});
}

// The element type is that of the values, as GetElVar and SetElVar deal in a pair's value and
// leave its name alone.
TypeDef* NameVar_Array::El_TypeDef() const { return TypeOf<Variant>(); }

void NameVar_Array::Insert(const NameVar& nv, int idx) {
  if (idx < 0 || idx > size) idx = size;
  data_.insert(data_.begin() + idx, nv);
  size = (int)data_.size();
}

bool NameVar_Array::MoveIdx(int from, int to) {
  if (!InRange(from) || !InRange(to)) return false;
  NameVar nv = data_[from];
  data_.erase(data_.begin() + from);
  // to counts in the list as it is after the erase: moving 0 to 2 in a,b,c,d gives b,c,d, then
  // b,c,a,d.
  data_.insert(data_.begin() + to, nv);
  return true;
}

int NameVar_Array::FindName(const taString& nm, int start) const {
  for (int i = std::max(start, 0); i < size; ++i) if (data_[i].name == nm) return i;
  return -1;
}

// An absent name gives -1, which RemoveIdx refuses, so the result is false.
bool NameVar_Array::RemoveName(const taString& nm) { return RemoveIdx(FindName(nm)); }

Variant NameVar_Array::GetVal(const taString& nm) const {
  int i = FindName(nm);
  return i < 0 ? Variant() : data_[i].value;
}

// def stands in only for an absent pair: one read from the bare text "flag" has an invalid value
// and gives 0.
int NameVar_Array::GetValInt(const taString& nm, int def) const {
  int i = FindName(nm);
  return i < 0 ? def : data_[i].value.toInt();
}

void NameVar_Array::SetVal(const taString& nm, const Variant& val) {
  int i = FindName(nm);
  if (i < 0) Add(NameVar(nm, val));
  else data_[i].value = val;
}

bool NameVar_Array::SetElVar(int i, const Variant& v) {
  if (!InRange(i)) return false;
  data_[i].value = v;
  return true;
}

taString NameVar_Array::GetElStr(int i) const {
  if (!InRange(i)) return taString();
  return data_[i].name + "=" + data_[i].value.toString();
}

// "a=b=c" gives name "a" and value "b=c"; text without "=" is a name with an invalid value. Values
// arrive as strings, whatever type they had when written.
static NameVar ParsePair(const taString& s) {
  int eq = s.index("=");
  if (eq < 0) return NameVar(s, Variant());
  return NameVar(s.before(eq), Variant(s.from(eq + 1)));
}

bool NameVar_Array::SetElStr(int i, const taString& s) {
  if (!InRange(i)) return false;
  data_[i] = ParsePair(s);
  return true;
}

void NameVar_Array::AddElStr(const taString& s) { Add(ParsePair(s)); }

bool NameVar_Array::RemoveIdx(int i) {
  if (!InRange(i)) return false;
  data_.erase(data_.begin() + i);
  size = (int)data_.size();
  return true;
}

void NameVar_Array::Permute(int thr_no) {
  // Each position swaps with itself or a later one, so the offset must stay within 0..size-i-1.
  for (int i = 0; i < size; ++i) std::swap(data_[i], data_[i + taArray_RandInt(size - i, thr_no)]);
}

void NameVar_Array::Sort(bool descending) {
  std::stable_sort(data_.begin(), data_.end(), [descending](const NameVar& a, const NameVar& b) {
    // Descending swaps the operands instead of negating the result, which would call equal names
    // ordered and break the strict ordering the sort requires.
    return descending ? b.name < a.name : a.name < b.name;
  });
}

taString NameVar_Array::GetValStr() const {
  taString r = "{";
  for (int i = 0; i < size; ++i) r += GetElStr(i).quoted() + ";";
  return r + "}";
}
