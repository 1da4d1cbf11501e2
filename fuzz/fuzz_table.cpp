// Table files: the typed tab-separated format, and plain CSV and TSV import.
#include "DataTable.h"
#include "FuzzEnv.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    DataTable dt;
    std::istringstream is(text);
    dt.LoadData_strm(is, "input");
  }
  for (char delim : {',', '\t'}) {
    for (bool headers : {true, false}) {
      DataTable dt;
      std::istringstream is(text);
      dt.ImportData_strm(is, "input", headers, delim);
    }
  }
  return 0;
}
