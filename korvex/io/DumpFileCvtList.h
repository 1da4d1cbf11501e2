#pragma once
// DumpFileCvtList: every registered DumpFileCvt (taMisc::file_converters()), applied in the
// order they were added.

#include "taList.h"
#include "DumpFileCvt.h"

class DumpFileCvtList : public taList<DumpFileCvt> {
 public:
  // converts text when it is from an older file; returns the number of replacements
  int ConvertOlder(taString& text) const;
  DumpFileCvt* FindFamily(const taString& family) const;

  TA_BASEFUNS_NOCOPY(DumpFileCvtList, taList<DumpFileCvt>);
 private:
  void Initialize() {}
  void Destroy() {}
};
