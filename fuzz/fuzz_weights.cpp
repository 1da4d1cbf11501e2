// Weights files, text and binary, loaded into a small built network.
#include "FuzzEnv.h"
#include "Network.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  Network* net = FuzzEnv::SmallNetwork();
  std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
  net->LoadWeights_strm(is, true);
  return 0;
}
