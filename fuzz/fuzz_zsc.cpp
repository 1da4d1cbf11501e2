// ZSC scripts: compiled against a host that sees the root (with a small built network in a
// project), then run for a bounded number of statements.
#include "FuzzEnv.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  FuzzEnv::SmallNetwork();
  const taString text(std::string(reinterpret_cast<const char*>(data), size));
  {
    ZscStandaloneHost host;
    host.SetScriptName("input");
    ZscScript script;
    FuzzEnv::BeginRun();
    if (script.Compile(text, &host)) script.Run();
  }
  FuzzEnv::EndRun(true);
  return 0;
}
