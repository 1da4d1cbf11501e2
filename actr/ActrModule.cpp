#include "ActrModule.h"

#include "ActrBuffer.h"
#include "ActrEvent.h"
#include "ActrModel.h"
#include "ActrModule_List.h"
#include "String_Array.h"
#include "taMisc.h"

void ActrModule::Initialize() { flags = MF_NONE; }

void ActrModule::InitLinks() {
  inherited::InitLinks();
  buffer.Init(this);
}

void ActrModule::CutLinks() {
  buffer.CutLinks();
  inherited::CutLinks();
}

void ActrModule::Copy_(const ActrModule& cp) {
  desc = cp.desc;
  buffer = cp.buffer;
  flags = cp.flags;
  last_cmd = cp.last_cmd;
}

bool ActrModule::FindMakeOwnBuffer(const taString& buf_nm, bool& made) {
  made = false;
  if (buffer.ptr()) return false;
  if (!own_model_) return false;
  ActrBuffer* buf = static_cast<ActrBuffer*>(own_model_->buffers.FindMakeNameType(buf_nm, nullptr, made));
  if (!buf) return false;
  buffer = buf;
  buf->module = this;
  return true;
}

void ActrModule::Init() {
  flags = MF_NONE;
  InitModule();
  if (buffer.ptr()) buffer->Init();
}

bool ActrModule::ProcessQuery(ActrBuffer* buf, const taString& query, bool why_not) {
  return ProcessQuery_std(buf, query, why_not);
}

bool ActrModule::ProcessEvent_std(ActrEvent& event) {
  ActrBuffer* buf = event.dst_buffer.ptr() ? event.dst_buffer.ptr() : buffer.ptr();
  const taString& act = event.action;
  if (act == "BUFFER_READ_ACTION") {
    if (buf) buf->HarvestChunk();
    return true;
  }
  if (act == "CLEAR_BUFFER") {
    if (buf) buf->ClearChunk();
    return true;
  }
  if (act == "SET_BUFFER_CHUNK") {
    if (buf) buf->SetChunk(event.chunk_arg.ptr());
    return true;
  }
  if (act == "MOD_BUFFER_CHUNK") {
    if (buf) buf->UpdateChunk(event.chunk_arg.ptr());
    return true;
  }
  if (act == "CLEAR_STATE") {
    String_Array pcs;
    pcs.FmDelimString(event.params, " ");
    if (TestError_impl(pcs.size % 2 != 0, "ProcessEvent_std",
                       "CLEAR_STATE must have even number of parameters: state, value pairs"))
      return true;
    for (int i = 0; i + 1 < pcs.size; i += 2) {
      const taString& st_nm = pcs[i];
      const taString& v = pcs[i + 1];
      if (st_nm == "LAST") {
        last_cmd = (v == "NONE") ? taString() : v;
      } else if (st_nm == "PREP" || st_nm == "PROC" || st_nm == "EXEC" || st_nm == "BUSY") {
        ModuleFlags f = st_nm == "PREP" ? PREP : st_nm == "PROC" ? PROC : st_nm == "EXEC" ? EXEC : BUSY;
        SetModuleFlagState(f, v != "FREE");
      } else if (st_nm == "ERROR") {
        SetModuleFlagState(ERROR, v != "CLEAR");
      }
    }
    return true;
  }
  return false;
}

bool ActrModule::ScriptEventOk(ActrEvent* event, const char* fun, bool with_chunk) {
  if (TestError_impl(!event, fun, "no event given")) return false;
  ActrChunk* ck = event->chunk_arg.ptr();
  return !TestError_impl(with_chunk && (!ck || !ck->chunk_type.ptr()), fun, "the event carries no chunk of a chunk type");
}

bool ActrModule::ProcessQuery_std(ActrBuffer* buf, const taString& query, bool why_not) {
  taString q = query;
  bool neg = false;
  if (q.endsWith("-")) {
    q = q.before(q.length() - 1);
    neg = true;
  }
  bool ans = false;
  const bool full = buf && buf->IsFull();
  if (q == "buffer full" || q == "full") ans = full;
  else if (q == "buffer empty" || q == "empty") ans = !full;
  else if (q == "buffer requested" || q == "requested") ans = buf && buf->IsReq();
  else if (q == "buffer unrequested" || q == "unrequested") ans = buf && buf->IsUnReq();
  else if (q == "state busy" || q == "busy") ans = IsBusy();
  else if (q == "state free" || q == "free") ans = IsFree();
  else if (q == "state error" || q == "error") ans = IsError();
  else if (q == "preparation free") ans = !IsPrep();
  else if (q == "preparation busy") ans = IsPrep();
  else if (q == "processor free") ans = !IsProc();
  else if (q == "processor busy") ans = IsProc();
  else if (q == "execution free") ans = !IsExec();
  else if (q == "execution busy") ans = IsExec();
  const bool rval = neg ? !ans : ans;
  if (!rval && why_not) {
    taMisc::Info("module:", GetDisplayName(), "buffer:", buf ? buf->GetDisplayName() : taString(), "query:", query,
                 "returned false");
  }
  return rval;
}

bool ActrModule::RequestBufferClear(ActrBuffer* buf) {
  if (!buf) return false;
  buf->ClearChunk();
  if (own_model_) own_model_->LogEvent(-1.0f, "procedural", "CLEAR_BUFFER", buf->name, "", "", 0.0f);
  return true;
}

void ActrModule_List::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  for (ActrModule* m : *this) {
    if (!m->CheckConfig(quiet)) rval = false;
  }
}

TA_TYPE_REG(ActrModule, ActrNBase, "base class for ACT-R modules", "CAT_ActR SCOPE_ActrModel") {
  reg.Enum<ActrModule::ModuleFlags>("ModuleFlags", {
      {"MF_NONE", 0, "no flags", "NO_BIT"},
      {"BUSY", 1, "module is currently busy processing something"},
      {"ERROR", 2, "module is in an error state"},
      {"PREP", 4, "module is in a preparation state"},
      {"PROC", 8, "module is in a processing state"},
      {"EXEC", 16, "module is in an execution state"},
  }, "BITS", "ActR module flags");
  reg.Member(&ActrModule::desc, "desc", "EDIT_DIALOG HIDDEN_INLINE", "description of this module");
  reg.Member(&ActrModule::buffer, "buffer", "", "main buffer associated with this module");
  reg.Member(&ActrModule::flags, "flags", "", "settings and state of the module");
  reg.Member(&ActrModule::last_cmd, "last_cmd", "READ_ONLY NO_SAVE SHOW",
             "last command (chunk type) executed by the module");
  reg.Method(&ActrModule::InitModule, "InitModule", "CAT_ActR",
             "initialize the module -- ensure we have our appropriate buffer in model, and set our buffer pointer, "
             "etc");
  reg.Method(&ActrModule::ProcessQuery, "ProcessQuery", "CAT_ActR",
             "process a query directed at one of this module's buffers", {"buf", "query", "why_not"}, {"false"});
  reg.Method(&ActrModule::SetParam, "SetParam", "CAT_ActR", "set a parameter by its ACT-R name (without colon)",
             {"param_nm", "par1", "par2"});
  reg.Method(&ActrModule::Init, "Init", "CAT_ActR", "initialize the module at the start of processing");
  reg.Method(&ActrModule::RequestBufferClear, "RequestBufferClear", "CAT_ActR",
             "clear the buffer at the start of a request, and log it", {"buf"});
  reg.Method(&ActrModule::IsBusy, "IsBusy", "CAT_ActR", "the module is busy");
  reg.Method(&ActrModule::IsFree, "IsFree", "CAT_ActR", "the module is not busy");
  reg.Method(&ActrModule::SetModuleFlag, "SetModuleFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrModule::ClearModuleFlag, "ClearModuleFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrModule::HasModuleFlag, "HasModuleFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrModule::SetModuleFlagState, "SetModuleFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrModule::ToggleModuleFlag, "ToggleModuleFlag", "CAT_Flags", "toggle flag", {"flg"});
  reg.Method(&ActrModule::ProcessEvent_Script, "ProcessEvent", "CAT_ActR", "process an event in a module-specific way",
             {"event"});
  reg.Method(&ActrModule::ProcessEvent_std_Script, "ProcessEvent_std", "CAT_ActR",
             "process the standard events (buffer chunk set, update, clear ...); true when the action was one of them",
             {"event"});
  reg.Method(&ActrModule::IsError, "IsError", "CAT_ActR", "the module's state is error");
  reg.Method(&ActrModule::IsPrep, "IsPrep", "CAT_ActR", "the module is preparing");
  reg.Method(&ActrModule::IsProc, "IsProc", "CAT_ActR", "the module is processing");
  reg.Method(&ActrModule::IsExec, "IsExec", "CAT_ActR", "the module is executing");
  reg.Method(&ActrModule::ProcessQuery_std, "ProcessQuery_std", "CAT_ActR",
             "answer the standard queries of a buffer (full, empty, requested, state busy ...)",
             {"buf", "query", "why_not"}, {"false"});
}

TA_TYPE_REG(ActrModule_List, taList<ActrModule>, "list of ActR modules",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}
