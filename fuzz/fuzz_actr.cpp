// ACT-R model files: read, then the model that was read runs a bounded number of events.
#include "ActrModel.h"
#include "FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  taString path = FuzzEnv::WriteInput(data, size, "model.actr");
  ActrModel* m = new ActrModel;
  taBase::Ref(m);
  m->UpdateAfterEdit();
  m->ClearModelFlag(ActrModel::UPDATE_GUI);
  if (m->LoadActrFile(path) || m->modules.size > 0) {
    m->Init();
    for (int i = 0; i < 500 && m->run_state != ActrModel::NOT_INIT; ++i) {
      m->RunNextEvent();
      if (m->run_state == ActrModel::STOP) break;
    }
  }
  taBase::unRefDone(m);
  return 0;
}
