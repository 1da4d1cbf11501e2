#include "DumpFileCvt.h"
#include "DumpFileCvtList.h"
#include "taMisc.h"

TA_TYPE_REG(DumpFileCvt, taNBase, "replacement pairs applied to dump files of older versions", "") {
  reg.Member(&DumpFileCvt::proj_type_base, "proj_type_base", "", "the family (kind of project) the table serves");
  reg.Member(&DumpFileCvt::key_srch_str, "key_srch_str", "", "the table applies to files whose text contains this");
}

TA_TYPE_REG(DumpFileCvtList, taList_impl, "the registered dump file converters", "") {}

int DumpFileCvt::Apply(taString& text) const {
  int n = 0;
  for (int i = 0; i < repl_strs.size; ++i) {
    const NameVar& nv = repl_strs.FastEl(i);
    if (nv.name.empty()) continue;
    n += text.freq(nv.name);
    text.gsub(nv.name, nv.value.toString());
  }
  return n;
}

int DumpFileCvtList::ConvertOlder(taString& text) const {
  int n = 0;
  for (int i = 0; i < size; ++i) {
    DumpFileCvt* c = FastEl(i);
    if (c->AppliesTo(text)) n += c->Apply(text);
  }
  return n;
}

DumpFileCvt* DumpFileCvtList::FindFamily(const taString& family) const {
  for (int i = 0; i < size; ++i) if (FastEl(i)->proj_type_base == family) return FastEl(i);
  return nullptr;
}

DumpFileCvtList& taMisc::file_converters() {
  static DumpFileCvtList* list = [] {
    auto* l = new DumpFileCvtList;
    taBase::Ref(l);   // lives for the program
    return l;
  }();
  return *list;
}
