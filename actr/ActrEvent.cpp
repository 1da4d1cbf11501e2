/*
 * Makes events, puts them into words and writes them to the log. NewEvent asks EventTypeRefusal
 * whether the wanted type can be made, then fills in a fresh event that no list owns yet; the
 * model's queue takes it over later. LogEvent turns one event into one log row through the model's
 * LogNum and LogText, which find the columns and apply the upper-casing rule. Print and GetDesc
 * only build text, and the registrations at the end give scripts and the editor access by name.
 */
#include "ActrEvent.h"
#include "ActrEvent_List.h"

#include "ActrAction.h"
#include "ActrBuffer.h"
#include "ActrChunk.h"
#include "ActrModel.h"
#include "ActrModule.h"
#include "TypeRegRef.h"
#include "taMisc.h"

// These bounds are a convention for callers: NewEvent stores the priority it is given and does not
// clamp it.
int ActrEvent::max_pri = 100;
int ActrEvent::min_pri = 0;

void ActrEvent::Initialize() {
  time = 0.0f;
  priority = min_pri;
}

void ActrEvent::Copy_(const ActrEvent& cp) {
  time = cp.time;
  priority = cp.priority;
  src_module = cp.src_module;
  dst_module = cp.dst_module;
  dst_buffer = cp.dst_buffer;
  action = cp.action;
  params = cp.params;
  act_arg = cp.act_arg;
  chunk_arg = cp.chunk_arg;
}

// another kind would have been dropped for a plain event without a word: refused instead
taString ActrEvent::EventTypeRefusal(const TypeDef* event_type) {
  // An empty string means "can be made"; a null type passes because NewEvent then makes a plain
  // ActrEvent.
  if (!event_type) return taString();
  // NewEvent casts the made object straight to ActrEvent, so a type from another branch must be
  // turned away here.
  if (!event_type->InheritsFrom(StatTypeDef())) return "event type: " + event_type->name + " is not a kind of ActrEvent";
  if (!event_type->factory) return "event type: " + event_type->name + " cannot be made (it is abstract)";
  return taString();
}

ActrEvent* ActrEvent::NewEvent(float tm, int pri, ActrModule* src_mod, ActrModule* dst_mod, ActrBuffer* dst_buf,
                               const taString& act, const taString& pars, ActrAction* actn, ActrChunk* chnk,
                               TypeDef* event_type) {
  const taString why = EventTypeRefusal(event_type);
  if (why.nonempty()) {
    taMisc::Error("NewEvent", why);
    return nullptr;
  }
  // The cast holds because EventTypeRefusal has accepted the type.
  ActrEvent* ev = event_type ? static_cast<ActrEvent*>(event_type->MakeToken()) : new ActrEvent;
  ev->time = tm;
  ev->priority = pri;
  ev->src_module = src_mod;
  ev->dst_module = dst_mod;
  ev->dst_buffer = dst_buf;
  ev->action = act;
  ev->params = pars;
  ev->act_arg = actn;
  ev->chunk_arg = chnk;
  return ev;
}

// Adds the row first and then fills its cells one by one. A cell whose source is empty, such as
// the chunk of an event without one, is not written. Without a model or a table nothing happens.
void ActrEvent::LogEvent(ActrModel* mod, DataTable* dt) {
  if (!mod || !dt) return;
  dt->AddBlankRow();
  mod->LogNum(dt, ActrModel::LGC_TIME, time);
  if (src_module.ptr()) mod->LogText(dt, ActrModel::LGC_MODULE, src_module->name, true);
  mod->LogText(dt, ActrModel::LGC_ACTION, action, true);
  // The buffer wins over the module as target, since it is the more specific one; the destination
  // module still gets its own column below. The cast gives both arms a common base type.
  ActrNBase* tgt = dst_buffer.ptr() ? static_cast<ActrNBase*>(dst_buffer.ptr()) : dst_module.ptr();
  if (tgt) mod->LogText(dt, ActrModel::LGC_TARGET, tgt->name, true);
  mod->LogText(dt, ActrModel::LGC_PARAMS, params, true);
  if (dst_module.ptr()) mod->LogText(dt, ActrModel::LGC_DST_MODULE, dst_module->name, true);
  mod->LogNum(dt, ActrModel::LGC_PRIORITY, (float)priority);
  if (act_arg.ptr()) {
    taString s;
    // The false keeps the case of this detail text, as for the chunk below; the names above follow
    // the upper-casing rule.
    mod->LogText(dt, ActrModel::LGC_PROD_ACTION, act_arg->Print(s, 0), false);
  }
  if (chunk_arg.ptr()) mod->LogText(dt, ActrModel::LGC_CHUNK, chunk_arg->PrintStr(), false);
  dt->WriteClose();
}

// Appends to strm without clearing it and returns the same string, so calls can be chained. The
// buffer is named in preference to the destination module.
taString& ActrEvent::Print(taString& strm, int indent) const {
  strm += taMisc::Indent(indent);
  strm += "t: " + taString(time) + " p: " + taString(priority);
  if (src_module.ptr()) strm += " " + src_module->name + " ";
  strm += action;
  if (dst_buffer.ptr()) strm += " " + dst_buffer->name;
  else if (dst_module.ptr()) strm += " " + dst_module->name;
  if (!params.empty()) strm += " " + params;
  return strm;
}

// Describes only what the event carries; the result is empty when it has neither an action nor a
// chunk.
taString ActrEvent::GetDesc() const {
  taString rval;
  if (act_arg.ptr()) rval += " action: " + act_arg->GetDisplayName();
  if (chunk_arg.ptr()) rval += " chunk: " + chunk_arg->GetDisplayName();
  return rval;
}

TA_TYPE_REG(ActrEvent, taOBase, "an ActR event -- how time is managed in the system", "EDIT_INLINE CAT_ActR") {
  reg.StaticMember(&ActrEvent::max_pri, "max_pri", "NO_SAVE HIDDEN", "maximum priority value");
  reg.StaticMember(&ActrEvent::min_pri, "min_pri", "NO_SAVE HIDDEN", "minimum priority value");
  reg.Member(&ActrEvent::time, "time", "", "time when this event should occur, in seconds");
  reg.Member(&ActrEvent::priority, "priority", "",
             "priority for scheduling -- among events due at the same time the higher priority goes first");
  reg.Member(&ActrEvent::src_module, "src_module", "", "module that generated this event, if relevant");
  reg.Member(&ActrEvent::dst_module, "dst_module", "", "module that should receive this event");
  reg.Member(&ActrEvent::dst_buffer, "dst_buffer", "", "buffer that this event operates on, if relevant");
  reg.Member(&ActrEvent::action, "action", "", "what to do");
  reg.Member(&ActrEvent::params, "params", "", "literal parameters for the action, if needed");
  reg.Member(&ActrEvent::act_arg, "act_arg", "", "production action that caused this event, if relevant");
  reg.Member(&ActrEvent::chunk_arg, "chunk_arg", "", "chunk that this event carries, if relevant");
  // The three defaults belong to the last three parameters, actn, chnk and event_type, as in the
  // C++ declaration.
  reg.StaticMethod(&ActrEvent::NewEvent, "NewEvent", "CAT_ActR", "create a new event with the given values",
                   {"tm", "pri", "src_mod", "dst_mod", "dst_buf", "act", "pars", "actn", "chnk", "event_type"},
                   {"NULL", "NULL", "NULL"});
  reg.Method(&ActrEvent::LogEvent, "LogEvent", "CAT_ActR", "write the event as one row of the log table",
             {"mod", "dt"});
  RegRefMethod(reg, &ActrEvent::Print, "Print", "CAT_Display", "append a one-line description of the event to strm",
               {"strm", "indent"}, {"0"});
}

TA_TYPE_REG(ActrEvent_List, taList<ActrEvent>, "list of ActR events",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}
