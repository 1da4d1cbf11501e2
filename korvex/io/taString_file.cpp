// taString's whole-file helpers (declared in taString.h).

#include "taString.h"
#include "taFiler.h"
#include "taMisc.h"

bool taString::SaveToFile(const taString& fname) const {
  if (fname.empty()) {
    taMisc::Error("SaveToFile: no file name given");
    return false;
  }
  taString err;
  if (!taFiler::WriteFileAtomic(fname, str_, taFiler::IsGzName(fname), &err)) {
    taMisc::Error("SaveToFile:", err);
    return false;
  }
  return true;
}

bool taString::LoadFromFile(const taString& fname) {
  if (fname.empty()) {
    taMisc::Error("LoadFromFile: no file name given");
    return false;
  }
  // The text is read into a local string first, so a failed read leaves the current contents as
  // they were.
  std::string text;
  taString err;
  if (!taFiler::ReadFile(fname, text, &err)) {
    taMisc::Error("LoadFromFile:", err);
    return false;
  }
  // Reached only after a full success; the move spares a second copy of what may be a large text.
  str_ = std::move(text);
  return true;
}
