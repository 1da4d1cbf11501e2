#include "DumpLoadFaults.h"
#include "TypeDef.h"
#include "taBase.h"
#include "taMatrix.h"
#include "taMisc.h"

#include <climits>
#include <cmath>

namespace {
thread_local DumpLoadFaults::Scope* t_scope = nullptr;
// one error box in the window for a file full of bad values is enough to read
constexpr size_t kMaxListed = 20;
// a matrix's text may be long: its start shows which it is
constexpr int kMaxShown = 60;

// what the member takes; for a number it cannot hold, the range it can
taString Expected(const TypeDef* t, const taString& val) {
  bool num = false;
  const double d = val.trim().toDouble(&num);
  if (num && t->IsFloat()) return "a value of type " + t->name + " within its range (nan, inf and -inf as written)";
  if (num && !std::isnan(d)) {
    switch (t->kind) {
      case TypeDef::TK_INT: return "a value of type int, from " + taString(INT_MIN) + " to " + taString(INT_MAX);
      case TypeDef::TK_UINT: return "a value of type " + t->name + ", from 0 to " + taString(UINT_MAX);
      case TypeDef::TK_BYTE: return "a value of type " + t->name + ", from 0 to 255";
      default: break;
    }
  }
  return "a value of type " + t->name;
}
}  // namespace

void DumpLoadFaults::BadValue(const taString& src, int line, const taBase* obj, const MemberDef* md,
                              const taString& val) {
  taString what = "bad value " + val.quoted_start() + " for member " + md->name;
  if (obj) what += " of " + obj->GetTypeDef()->name + (obj->GetName().empty() ? taString() : " " + obj->GetName());
  what += ": expected " + Expected(md->type, val) + " -- it keeps " + (obj ? md->GetValStr(obj).quoted() : taString("its value")) +
          "; correct the value in the file and load it again";
  Add(src, line, what);
}

void DumpLoadFaults::BadMatrixData(const taString& src, int line, const taMatrix* mat, const taString& val) {
  // a matrix is a member of its owner (a table column's is owned through a pointer, found by
  // no member of the owner): name the owner's member where there is one
  const taBase* own = mat->GetOwner();
  const MemberDef* md = own ? own->FindMemberPtr(mat) : nullptr;
  const taBase* of = md ? own : mat;
  taString what = "bad matrix data " + (val.length() > kMaxShown ? val.before(kMaxShown) + "..." : val).quoted() +
                  " for member " + (md ? md->name : taString("matrix_data")) + " of " + of->GetTypeDef()->name +
                  (of->GetName().empty() ? taString() : " " + of->GetName());
  what += ": expected a geometry \"[d0,d1,...]\" and its values of type " + mat->GetTypeDef()->name +
          " -- it keeps its values of geometry " + mat->geom.ToString() + "; correct the value in the file and load it again";
  Add(src, line, what);
}

void DumpLoadFaults::Add(const taString& src, int line, const taString& what) {
  const taString msg = "Load: " + (src.empty() ? taString() : src + ": ") + "line " + taString(line) + ": " + what;
  if (Scope* s = t_scope) {
    ++s->count_;
    s->pending_.push_back(msg);
    return;
  }
  taMisc::Error(msg);
}

DumpLoadFaults::Scope::Scope() : prev_(t_scope) { t_scope = this; }

DumpLoadFaults::Scope::~Scope() {
  Report();
  t_scope = prev_;
}

DumpLoadFaults::Scope* DumpLoadFaults::Scope::Current() { return t_scope; }

void DumpLoadFaults::Scope::Report() {
  if (pending_.empty()) return;
  taString txt;
  for (size_t i = 0; i < pending_.size() && i < kMaxListed; ++i) txt += (i ? "\n" : "") + pending_[i];
  if (pending_.size() > kMaxListed)
    txt += "\n... and " + taString((int)(pending_.size() - kMaxListed)) + " more bad values in the same file";
  pending_.clear();
  taMisc::Error(txt);
}
