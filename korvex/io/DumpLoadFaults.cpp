#include "DumpLoadFaults.h"
#include "TypeDef.h"
#include "taBase.h"
#include "taMisc.h"

namespace {
thread_local DumpLoadFaults::Scope* t_scope = nullptr;
// one error box in the window for a file full of bad values is enough to read
constexpr size_t kMaxListed = 20;
}  // namespace

void DumpLoadFaults::BadValue(const taString& src, int line, const taBase* obj, const MemberDef* md,
                              const taString& val) {
  taString what = "bad value " + val.quoted() + " for member " + md->name;
  if (obj) what += " of " + obj->GetTypeDef()->name + (obj->GetName().empty() ? taString() : " " + obj->GetName());
  what += ": expected a value of type " + md->type->name + " -- it keeps " + (obj ? md->GetValStr(obj).quoted() : taString("its value")) +
          "; correct the value in the file and load it again";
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
