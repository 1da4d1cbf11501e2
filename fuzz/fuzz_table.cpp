// Table files: the typed tab-separated format, and plain CSV and TSV import, into an empty
// table and into one of columns the file may fill (matrix cells by their element names, values
// as the columns' types), free or kept (as a table that programs use keeps its columns).
#include "DataTable.h"
#include "FuzzEnv.h"

#include <sstream>

namespace {
void MakeCols(DataTable& dt) {
  dt.NewCol(taBase::VT_STRING, "Name");
  dt.NewColMatrix(taBase::VT_FLOAT, "Input", 2, 2, 2);
  dt.NewCol(taBase::VT_VARIANT, "v");
  dt.NewColMatrix(taBase::VT_BYTE, "b", 1, 3);
}
void InUse(const DataTable*, std::vector<taString>& out) { out.push_back("the fuzz target"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool in_use : {false, true}) {
    DataTable::users_hook = in_use ? &InUse : nullptr;
    {
      DataTable dt;
      if (in_use) MakeCols(dt);
      std::istringstream is(text);
      dt.LoadData_strm(is, "input");
    }
    for (bool cols : {false, true}) {
      if (in_use && !cols) continue;
      for (char delim : {',', '\t'}) {
        for (bool headers : {true, false}) {
          DataTable dt;
          if (cols) MakeCols(dt);
          std::istringstream is(text);
          dt.ImportData_strm(is, "input", headers, delim);
        }
      }
    }
  }
  DataTable::users_hook = nullptr;
  return 0;
}
