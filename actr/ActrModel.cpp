/*
 * Runs a model as a queue of timed events and holds what the run works on: chunk types, chunks,
 * modules and buffers. Step, Run and Cont call RunNextEvent, which hands the event at
 * cur_event_idx to its destination module; the module schedules further events through
 * ScheduleEvent, and when the queue runs dry the procedural module is asked for the next conflict
 * resolution. run_state decides whether a run starts afresh with Init or goes on. The rest writes
 * the log table, builds the default configuration, and replaces the contents from a model file,
 * read into a separate model first.
 */
#include "ActrModel.h"

#include "ActrChunk.h"
#include "ActrChunkType.h"
#include "ActrDeclarativeModule.h"
#include "ActrGoalModule.h"
#include "ActrImaginalModule.h"
#include "ActrVisionModule.h"
#include "ActrMotorModule.h"
#include "MTRnd.h"
#include "ActrModelReader.h"
#include "ActrProceduralModule.h"
#include "DataCol.h"
#include "SmartRefReg.h"
#include "TypeRegRef.h"
#include "taMisc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {
// the log columns, in order, with their value types and descriptions
struct LogColSpec {
  const char* name;
  taBase::ValType vt;
  const char* desc;
};
// The order must match the LogColIdx values, because LogText, LogNum and LogCols use those values
// as indices into this table.
const LogColSpec kLogCols[9] = {
    {"time", taBase::VT_FLOAT, "time in seconds when this event occurred"},
    {"module", taBase::VT_STRING, "module that generated this event or action"},
    {"action", taBase::VT_STRING, "name of action"},
    {"target", taBase::VT_STRING, "name of buffer or module that is the target or destination for the action"},
    {"params", taBase::VT_STRING, "extra parameters associated with the action"},
    {"dst_module", taBase::VT_STRING, "destination module that will process this event or action"},
    {"priority", taBase::VT_FLOAT, "event priority for scheduling"},
    {"prod_action", taBase::VT_STRING, "extra detail on production action that created event"},
    {"chunk", taBase::VT_STRING, "extra detail on chunk that is relevant to this event or action"},
};
}  // namespace

// Starting as NOT_INIT makes the first Step, Run or Cont call Init by itself.
void ActrModel::Initialize() {
  flags = (ModelFlags)(LOG_EVENTS | UPDATE_GUI | UPCASE_LOG);
  cur_time = 0.0f;
  cur_event_idx = 0;
  run_state = NOT_INIT;
  load_debug = 0;
}

void ActrModel::Destroy() {
  // events first: they point at modules, buffers and chunks
  events.Reset();
  log_table.CutLinks();
}

// The event queue, its index and the run state are not copied, so a newly made copy starts
// uninitialized with nothing scheduled.
void ActrModel::Copy_(const ActrModel& cp) {
  desc = cp.desc;
  flags = cp.flags;
  cur_time = cp.cur_time;
  params = cp.params;
  sys_chunk_types = cp.sys_chunk_types;
  sys_chunks = cp.sys_chunks;
  chunk_types = cp.chunk_types;
  chunks = cp.chunks;
  modules = cp.modules;
  buffers = cp.buffers;
  // Both models then refer to the same table; the rows are not duplicated.
  log_table = cp.log_table.ptr();
  load_debug = cp.load_debug;
}

// ---------------------------------------------------------------- run control

bool ActrModel::RefuseReentry(const char* fun) {
  // a program run by a production action runs inside the event loop: restarting or
  // re-entering the loop from there would reset or run the queue under the event
  return TestError_impl(in_event_ > 0, fun,
                        "the model is processing an event -- a program run from its productions cannot Init, Step,",
                        "Run or Cont the model that runs it; use a stop action to end the run");
}

// Brings the model to time zero. The queue and the clock are reset before the modules' Init, so an
// event scheduled there counts from zero and is not thrown away by the reset. The log is emptied
// first for the same reason: the goal module writes a row during its Init.
void ActrModel::Init() {
  if (RefuseReentry("Init")) return;
  FormatLogTable();
  if (log_table.ptr()) log_table->ResetData();
  events.Reset();
  cur_event_idx = 0;
  cur_time = 0.0f;
  for (int i = 0; i < modules.size; ++i) modules.FastEl(i)->Init();
  const bool ok = CheckConfig(false);
  // DONE here means ready but not started. Step, Run and Cont treat DONE like NOT_INIT and call
  // Init again, so an Init just before them is repeated.
  run_state = ok ? DONE : NOT_INIT;
  SigEmitUpdated();
}

// Processes one event and leaves the state at STOP, not DONE, so that the next Step or Cont goes
// on from here and does not start again.
void ActrModel::Step() {
  if (RefuseReentry("Step")) return;
  if (run_state == NOT_INIT || run_state == DONE) Init();
  run_state = RUN;
  SigEmitUpdated();
  RunNextEvent();
  run_state = STOP;
  SigEmitUpdated();
}

// Sets RUN first, because a state of STOP left from an earlier step would end the loop before its
// first event. The loop ends when Stop is called, by RunNextEvent or from the outside while
// ProcessEvents handles pending work.
void ActrModel::RunLoop() {
  run_state = RUN;
  SigEmitUpdated();
  while (run_state != STOP) {
    RunNextEvent();
    taMisc::ProcessEvents();
  }
}

// From STOP this goes on with the present queue; from DONE or NOT_INIT it starts afresh. Ending in
// DONE means the next Run starts from time zero.
void ActrModel::Run() {
  if (RefuseReentry("Run")) return;
  if (run_state == NOT_INIT || run_state == DONE) Init();
  RunLoop();
  run_state = DONE;
  SigEmitUpdated();
}

// Differs from Run only in its end: the state stays at STOP, so a further Cont resumes the same
// run.
void ActrModel::Cont() {
  if (RefuseReentry("Cont")) return;
  if (run_state == NOT_INIT || run_state == DONE) Init();
  RunLoop();
  SigEmitUpdated();
}

// Only sets the state: an event being handled is finished first, and the loop then sees STOP. It
// may be called during an event, unlike Init, Step, Run and Cont.
void ActrModel::Stop() {
  run_state = STOP;
  SigEmitUpdated();
}

// Takes the event at cur_event_idx, moves the clock to it and lets its module handle it. When no
// event is pending, the procedural module is asked to add a conflict resolution; without that
// module the run stops.
void ActrModel::RunNextEvent() {
  if (cur_event_idx >= events.size) {
    // Puts the index exactly at the end, where an event added to a used-up queue lands.
    cur_event_idx = events.size;
    ActrModule* pm = modules.FindName("procedural");
    // The name alone does not prove the type, and the cast below needs it.
    if (!pm || !pm->InheritsFrom(ActrProceduralModule::StatTypeDef())) {
      Stop();
      return;
    }
    static_cast<ActrProceduralModule*>(pm)->AddConflictResEvent();
  }
  ActrEvent* ev = events.SafeEl(cur_event_idx);
  // Advanced before the event is handled, so that what its module schedules is placed behind it.
  // While event 3 runs the index is 4, and InsertEventInOrder searches from 4 on.
  ++cur_event_idx;
  // Tested before the destination, because a stop event has none. A null event means nothing was
  // added to the empty queue, which also ends the run.
  if (!ev || ev->action == "!stop!") {
    Stop();
    return;
  }
  if (TestError_impl(!ev->dst_module.ptr(), "RunNextEvent", "no destination module in event!  programmer error!")) {
    Stop();
    return;
  }
  // The clock never runs backwards here: at 0.5 s, an event marked 0.3 s is handled at 0.5 s.
  cur_time = std::max(cur_time, ev->time);
  // Logged before it is handled, so its row stands above the rows its module writes meanwhile.
  if (LogEvents() && log_table.ptr()) ev->LogEvent(this, log_table.ptr());
  // the event stays alive while its module handles it, even if the queue is reset
  taBase::Ref(ev);
  // While this is above zero, RefuseReentry turns away Init, Step, Run, Cont, ResetModel and
  // LoadActrFile. A counter, unlike a flag, stays correct if calls nest.
  ++in_event_;
  ev->dst_module->ProcessEvent(*ev);
  --in_event_;
  // This may delete the event if the queue has let go of it, so ev must not be used below.
  taBase::unRefDone(ev);
  // Handled events stay in front of the index until the whole queue has been worked off, and are
  // then dropped together. With SAVE_ALL_EVENTS they stay as a trace and the index keeps growing.
  if (!HasModelFlag(SAVE_ALL_EVENTS) && cur_event_idx >= events.size) {
    events.Reset();
    cur_event_idx = 0;
  }
}

// ---------------------------------------------------------------- scheduling

int ActrModel::InsertEventInOrder(ActrEvent* ev) {
  // A result of -1 means the event was not inserted and still belongs to the caller.
  if (!ev) return -1;
  // an event in a list already (this one or another model's) would be owned twice
  if (TestError_impl(ev->GetOwner() != nullptr, "InsertEventInOrder",
                     "the event is already in an event list -- schedule a new one with ScheduleEvent"))
    return -1;
  // an event is never due before now, so processing it cannot set the clock back
  if (ev->time < cur_time) ev->time = cur_time;
  // in front of the first pending event that is due later, or due at the same time with
  // an equal or lower priority: time first, then priority, then last scheduled first
  const int start = std::max(0, cur_event_idx);
  // Example: with events pending at (1.0 s, priority 100), (1.0 s, 0) and (1.2 s, 100), a new one
  // at (1.0 s, 50) passes the first and goes in front of the second. With priority 100 it would go
  // in front of all three. Events before the index have been handled and are not compared.
  for (int i = start; i < events.size; ++i) {
    ActrEvent* o = events.FastEl(i);
    if (o->time > ev->time || (o->time == ev->time && o->priority <= ev->priority)) {
      events.Insert(ev, i);
      return i;
    }
  }
  // Nothing pending has to come after it, so it becomes the last.
  events.Add(ev);
  return events.size - 1;
}

// Makes an event due time_fm_now seconds after the current time and queues it; a negative delay
// ends up as "now" in InsertEventInOrder. The queue owns the returned event, so the caller must
// not delete it.
ActrEvent* ActrModel::ScheduleEvent(float time_fm_now, int priority, ActrModule* src_module, ActrModule* dst_module,
                                    ActrBuffer* dst_buffer, const taString& action, const taString& params_,
                                    ActrAction* act, ActrChunk* chnk, TypeDef* event_type) {
  // NewEvent makes the same test, but here the error is reported for this model, and no null event
  // goes on to the queue.
  const taString why = ActrEvent::EventTypeRefusal(event_type);
  if (TestError(why.nonempty(), "ScheduleEvent", why)) return nullptr;
  ActrEvent* ev = ActrEvent::NewEvent(cur_time + time_fm_now, priority, src_module, dst_module, dst_buffer, action,
                                      params_, act, chnk, event_type);
  InsertEventInOrder(ev);
  return ev;
}

// ---------------------------------------------------------------- logging

void ActrModel::FormatLogTable() {
  // Finds or makes each column, so columns the user added, and rows already there, are kept. Only
  // the descriptions are set anew each time.
  DataTable* dt = log_table.ptr();
  if (!dt) return;
  for (const LogColSpec& c : kLogCols) {
    DataCol* col = dt->FindMakeCol(c.name, c.vt);
    if (col) col->desc = c.desc;
  }
}

// Finds the nine log columns once and remembers them, so that writing a cell needs no search by
// name. Returns false when a column is missing; the callers then set the cell by its column name.
bool ActrModel::LogCols(DataTable* dt) {
  // The remembered columns count only for the same table with the same number of columns, which
  // also keeps the indices in range. Each pointer is then compared with the column now at its
  // index, to catch one that was replaced or moved.
  if (dt == log_fmt_table_ && dt->cols() == log_fmt_ncols_) {
    bool same = true;
    for (int i = 0; i < LGC_N && same; ++i) same = dt->data.FastEl(log_col_idx_[i]) == log_col_[i];
    if (same) return true;
  }
  // Forgotten before the search, so that leaving early at a missing column cannot pass off a
  // half-filled set as valid.
  log_fmt_table_ = nullptr;
  for (int i = 0; i < LGC_N; ++i) {
    const int idx = dt->FindColNameIdx(kLogCols[i].name);
    if (idx < 0) return false;
    log_col_idx_[i] = idx;
    log_col_[i] = dt->data.FastEl(idx);
  }
  log_fmt_table_ = dt;
  log_fmt_ncols_ = dt->cols();
  return true;
}

// Under the rule, a text is upper-cased unless it begins with a capital already: "goal" becomes
// "GOAL", while "SET_BUFFER_CHUNK" and "Goal" stay as they are. The cell belongs to the current
// row, so a row must have been added before.
void ActrModel::LogText(DataTable* dt, LogColIdx c, const taString& str, bool upcase_rule) {
  const bool up = upcase_rule && str.nonempty() && HasModelFlag(UPCASE_LOG) && !(str[0] >= 'A' && str[0] <= 'Z');
  if (LogCols(dt)) log_col_[c]->SetValAsStringM(up ? str.upcase() : str, -1, 0);
  else dt->SetVal(Variant(up ? str.upcase() : str), kLogCols[c].name, -1);
}

void ActrModel::LogNum(DataTable* dt, LogColIdx c, float val) {
  if (LogCols(dt)) log_col_[c]->SetValAsFloatM(val, -1, 0);
  else dt->SetVal(Variant(val), kLogCols[c].name, -1);
}

// A log column goes through LogText and its remembered columns; a column of any other name is set
// by name under the same upper-casing rule. Here the rule also applies to prod_action and chunk,
// which LogEvent writes unchanged.
void ActrModel::LogEventString(DataTable* dt, const taString& str, const taString& col_name) {
  if (!dt) return;
  for (int i = 0; i < LGC_N; ++i) {
    if (col_name == kLogCols[i].name) {
      LogText(dt, (LogColIdx)i, str, true);
      return;
    }
  }
  const bool up = str.nonempty() && HasModelFlag(UPCASE_LOG) && !(str[0] >= 'A' && str[0] <= 'Z');
  dt->SetVal(Variant(up ? str.upcase() : str), col_name, -1);
}

// Writes a row from plain texts, for happenings that have no event of their own. It needs only a
// table: the LOG_EVENTS flag is tested by RunNextEvent, not here.
void ActrModel::LogEvent(float time, const taString& module, const taString& action, const taString& target,
                         const taString& params_, const taString& dst_module, float priority,
                         const taString& prod_action, const taString& chunk) {
  DataTable* dt = log_table.ptr();
  if (!dt) return;
  dt->AddBlankRow();
  // Zero is a real time, the start of the run, so "now" is asked for with a negative value.
  LogNum(dt, LGC_TIME, time < 0.0f ? cur_time : time);
  LogText(dt, LGC_MODULE, module, true);
  LogText(dt, LGC_ACTION, action, true);
  LogText(dt, LGC_TARGET, target, true);
  LogText(dt, LGC_PARAMS, params_, true);
  LogText(dt, LGC_DST_MODULE, dst_module, true);
  LogNum(dt, LGC_PRIORITY, priority);
  LogText(dt, LGC_PROD_ACTION, prod_action, false);
  LogText(dt, LGC_CHUNK, chunk, false);
  dt->WriteClose();
}

// Chooses among the indices of equally good items. Without enable_rnd the first wins and no random
// number is drawn, so the generator's sequence is not disturbed.
int ActrModel::PickTie(const std::vector<int>& ties) const {
  if (ties.empty()) return 0;
  if (ties.size() == 1 || !params.enable_rnd) return ties[0];
  MTRnd* rnd = MTRnd::GetRnd(-1);
  const uint32_t r = rnd ? rnd->genrand_int32() : 0u;
  // Example: for ties 2, 5, 7 and a draw of 10, 10 % 3 is 1, which gives 5. Without a generator r
  // is 0 and the first is taken.
  return ties[r % ties.size()];
}

// ---------------------------------------------------------------- configuration

void ActrModel::DefaultConfig() {
  // The basic type comes before the modules, whose InitModule may define types of their own. Each
  // step here finds or makes, so on a model already configured it adds only what is lacking.
  DefineChunkTypeSys("chunk");
  bool made = false;
  FindMakeModule("procedural", ActrProceduralModule::StatTypeDef(), made);
  FindMakeModule("declarative", ActrDeclarativeModule::StatTypeDef(), made);
  FindMakeModule("goal", ActrGoalModule::StatTypeDef(), made);
  FindMakeModule("imaginal", ActrImaginalModule::StatTypeDef(), made);
  FindMakeModule("vision", ActrVisionModule::StatTypeDef(), made);
  FindMakeModule("motor", ActrMotorModule::StatTypeDef(), made);
}

ActrModule* ActrModel::FindMakeModule(const taString& nm, TypeDef* td, bool& made_new) {
  made_new = false;
  // checked before the list is touched: the find-or-make drops a module of that name that is
  // not of the type, so a wrong type would lose the model's module and make nothing
  if (TestError_impl(!td || !td->InheritsFrom(ActrModule::StatTypeDef()), "FindMakeModule", "module type:",
                     td ? td->name : taString("NULL"), "is not a kind of ActrModule"))
    return nullptr;
  ActrModule* m = modules.FindMakeNameType(nm, td, made_new);
  // Run only for a new module, and only once it is in the list: the imaginal module's setup, for
  // one, does nothing until the module knows its model.
  if (m && made_new) m->InitModule();
  return m;
}

// the module of that name when it is of the wanted type, else null with the error the accessors give
template <class M>
M* NamedModule(ActrModel* model, const char* nm, const char* fun) {
  ActrModule* m = model->modules.FindName(nm);
  // A module with the right name but the wrong type counts as missing, so the cast below sees the
  // wanted type or null.
  if (m && !m->InheritsFrom(M::StatTypeDef())) m = nullptr;
  model->TestError_impl(!m, fun, taString(nm) + " module not found -- model not yet initialized");
  return static_cast<M*>(m);
}

ActrDeclarativeModule* ActrModel::DeclarativeModule() { return NamedModule<ActrDeclarativeModule>(this, "declarative", "DeclarativeModule"); }

ActrProceduralModule* ActrModel::ProceduralModule() { return NamedModule<ActrProceduralModule>(this, "procedural", "ProceduralModule"); }

ActrGoalModule* ActrModel::GoalModule() { return NamedModule<ActrGoalModule>(this, "goal", "GoalModule"); }

ActrImaginalModule* ActrModel::ImaginalModule() { return NamedModule<ActrImaginalModule>(this, "imaginal", "ImaginalModule"); }

ActrVisionModule* ActrModel::VisionModule() { return NamedModule<ActrVisionModule>(this, "vision", "VisionModule"); }

ActrMotorModule* ActrModel::MotorModule() { return NamedModule<ActrMotorModule>(this, "motor", "MotorModule"); }

// The model's own types come before the system ones, so an own type hides a system type of the
// same name. An unknown name is reported as an error and gives null.
ActrChunkType* ActrModel::FindChunkType(const taString& type_name) {
  ActrChunkType* ct = chunk_types.FindName(type_name);
  if (!ct) ct = sys_chunk_types.FindName(type_name);
  TestError_impl(!ct, "FindChunkType", "chunk type named:", type_name, "not found");
  return ct;
}

// Looks in chunk_types only, not among the system types, and makes the type there when it is not
// found.
ActrChunkType* ActrModel::FindMakeChunkType(const taString& type_name) {
  bool made = false;
  ActrChunkType* ct = chunk_types.FindMakeNameType(type_name, nullptr, made);
  TestWarning_impl(made, "FindMakeChunkType", "chunk type named:", type_name,
                   "was created implicitly -- was not defined in advance");
  return ct;
}

// Shared by the own and the system definitions, which differ only in the list. The pointer s must
// lead to twelve strings, with empty ones for unused slots. Defining a name again works on the
// type already there.
ActrChunkType* ActrModel::DefineChunkType_impl(ActrChunkType_List& list, const taString& type_name,
                                               const taString& par_name, const taString* s) {
  bool made = false;
  ActrChunkType* ct = list.FindMakeNameType(type_name, nullptr, made);
  if (!ct) return nullptr;
  if (par_name.nonempty()) {
    // An unknown parent is reported by FindChunkType, and the type is still made, without that
    // parent.
    if (ActrChunkType* par = FindChunkType(par_name)) ct->SetParent(par);
  }
  ct->MakeSlots(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11]);
  return ct;
}

ActrChunkType* ActrModel::DefineChunkType(const taString& type_name, const taString& par_name, const taString& slot_0,
                                          const taString& slot_1, const taString& slot_2, const taString& slot_3,
                                          const taString& slot_4, const taString& slot_5, const taString& slot_6,
                                          const taString& slot_7, const taString& slot_8, const taString& slot_9,
                                          const taString& slot_a, const taString& slot_b) {
  // Gathered into an array so that one function can serve both lists.
  const taString s[12] = {slot_0, slot_1, slot_2, slot_3, slot_4, slot_5,
                          slot_6, slot_7, slot_8, slot_9, slot_a, slot_b};
  return DefineChunkType_impl(chunk_types, type_name, par_name, s);
}

ActrChunkType* ActrModel::DefineChunkTypeSys(const taString& type_name, const taString& par_name,
                                             const taString& slot_0, const taString& slot_1, const taString& slot_2,
                                             const taString& slot_3, const taString& slot_4, const taString& slot_5,
                                             const taString& slot_6, const taString& slot_7, const taString& slot_8,
                                             const taString& slot_9, const taString& slot_a, const taString& slot_b) {
  const taString s[12] = {slot_0, slot_1, slot_2, slot_3, slot_4, slot_5,
                          slot_6, slot_7, slot_8, slot_9, slot_a, slot_b};
  return DefineChunkType_impl(sys_chunk_types, type_name, par_name, s);
}

// Finds the chunk by name or makes it, then sets its type, so defining a name again gives the
// existing chunk the new type. With an unknown type the chunk is still returned, after the error
// from FindChunkType.
ActrChunk* ActrModel::DefineChunk_impl(ActrChunk_List& list, const taString& chunk_nm, const taString& type_name) {
  bool made = false;
  ActrChunk* ck = list.FindMakeNameType(chunk_nm, nullptr, made);
  if (!ck) return nullptr;
  if (ActrChunkType* ct = FindChunkType(type_name)) ck->SetChunkType(ct);
  return ck;
}

ActrChunk* ActrModel::DefineChunk(const taString& chunk_nm, const taString& type_name) {
  return DefineChunk_impl(chunks, chunk_nm, type_name);
}

ActrChunk* ActrModel::DefineChunkSys(const taString& chunk_nm, const taString& type_name) {
  return DefineChunk_impl(sys_chunks, chunk_nm, type_name);
}

// Model files give Lisp's truth values as the texts "t" and "nil"; these become true and false
// before anything reads them, in par1 only. The parameters "esc" and "er" belong to the model
// itself, and the others are offered to the modules.
void ActrModel::SetParam(const taString& param_nm, Variant par1, Variant par2) {
  if (par1.isStringType() && par1.toString() == "t") par1 = Variant(true);
  if (par1.isStringType() && par1.toString() == "nil") par1 = Variant(false);
  if (param_nm == "esc") {
    params.enable_sub_symbolic = par1.toBool();
    return;
  }
  if (param_nm == "er") {
    params.enable_rnd = par1.toBool();
    return;
  }
  // offered in module order; the modules that are not there yet are passed over quietly
  static const char* const kOrder[] = {"procedural", "declarative", "goal", "imaginal", "vision", "motor"};
  // The first module that accepts the parameter ends the search, so a name known to two modules
  // reaches only the earlier one. If none accepts it, a warning names it.
  for (const char* nm : kOrder) {
    ActrModule* m = modules.FindName(nm);
    if (m && m->SetParam(param_nm, par1, par2)) return;
  }
  TestWarning_impl(true, "SetParam", "was not able to process parameter named:", param_nm);
}

// Refused during an event, because the module handling that event would be removed under it.
void ActrModel::ResetModel() {
  if (RefuseReentry("ResetModel")) return;
  ClearContents();
  DefaultConfig();
}

// Empties the lists from the users down to what they use: events point at modules, buffers and
// chunks, and chunks point at their types, which therefore go last. The clock, the run state and
// the parameters are not touched.
void ActrModel::ClearContents() {
  if (log_table.ptr()) log_table->ResetData();
  events.Reset();
  cur_event_idx = 0;
  buffers.Reset();
  modules.Reset();
  chunks.Reset();
  sys_chunks.Reset();
  chunk_types.Reset();
  sys_chunk_types.Reset();
}

// ---------------------------------------------------------------- model files

size_t ActrModel::max_model_file_bytes = 64u << 20;

// Replaces the model with the contents of a file. There are three outcomes: a file that cannot be
// read to its end changes nothing and gives false; one read to its end but with errors does
// replace the model and still gives false; one without errors gives true. So false alone does not
// tell that the model is unchanged.
bool ActrModel::LoadActrFile(const taString& fname) {
  if (RefuseReentry("LoadActrFile")) return false;
  // The flag is set while the reader works for this model, so a load started in the meantime is
  // turned away.
  if (TestError_impl(loading_, "LoadActrFile", "a model file is being read into this model already")) return false;
  if (TestError_impl(fname.empty(), "LoadActrFile", "no model file name given (.lisp or .actr)")) return false;
  // With an error code passed in, the test does not throw. It comes before opening because on some
  // systems a folder opens as a stream and fails only when read.
  std::error_code ec;
  if (TestError_impl(std::filesystem::is_directory(fname.chars(), ec), "LoadActrFile", fname,
                     "is a folder, not a model file -- the model was left as it was"))
    return false;
  std::ifstream in(fname.chars(), std::ios::binary);
  if (TestError_impl(!in, "LoadActrFile", "cannot open model file:", fname, "-- the model was left as it was"))
    return false;
  // bounded: read in pieces, and one byte past the limit says the file is too large
  std::string text;
  char piece[1 << 16];
  // The size is tested before each piece, so the text can pass the limit by at most one piece of
  // 64 KB, however large the file is.
  while (in && text.size() <= max_model_file_bytes) {
    in.read(piece, sizeof piece);
    // The last read usually comes up short and sets the fail state, but gcount still tells how
    // many bytes arrived, and they must be kept.
    text.append(piece, (size_t)in.gcount());
  }
  // Reaching the end also leaves the stream failed, so only bad(), a real read error, counts here.
  if (TestError_impl(in.bad(), "LoadActrFile", "cannot read model file:", fname, "-- the model was left as it was"))
    return false;
  if (TestError_impl(text.size() > max_model_file_bytes, "LoadActrFile", "model file:", fname, "is larger than",
                     taString((long long)(max_model_file_bytes >> 20)), "MB -- not read; the model was left as it was"))
    return false;

  // the file is read into a model of its own: this one changes only when it was read to
  // its end
  ActrModel* fresh = new ActrModel;
  // Holds the temporary model alive while the reader works on it; the matching unRefDone below
  // releases it.
  taBase::Ref(fresh);
  // TakeContentsOf copies the name back, so without this a load would lose the model's name unless
  // the file gave one.
  fresh->name = name;
  fresh->load_debug = load_debug;
  // Provides the default modules first, so that parameters set in the file find a module to take
  // them.
  fresh->ResetModel();
  loading_ = true;
  bool to_end = false;
  int errors = 0;
  {
    // The text is moved into the reader, not copied. The block ends the reader's life before the
    // contents it refers to are moved out of the temporary model.
    ActrModelReader rd(*fresh, fname, std::move(text));
    to_end = rd.Parse();
    errors = rd.errors();
  }
  loading_ = false;
  if (to_end) TakeContentsOf(*fresh);
  else
    TestError_impl(true, "LoadActrFile", "model file:", fname,
                   "ends inside a form or could not be read to its end -- the model was left as it was");
  // Gives up what is left of the temporary model: after a successful read its emptied lists,
  // otherwise everything that was read.
  taBase::unRefDone(fresh);
  return to_end && errors == 0;
}

bool ActrModel::SaveActrFile(const taString& fname) {
  TestError_impl(true, "SaveActrFile", "saving model files (.lisp, .actr) is not available -- nothing was written;",
                 "save the project to keep this model");
  return false;
}

// Drops the present contents and takes over those of other, whose lists give up their objects. The
// description, flags, log table and debug level stay this model's own, since they are settings and
// not part of the file.
void ActrModel::TakeContentsOf(ActrModel& other) {
  ClearContents();
  cur_time = 0.0f;
  // moved with their links, so the references among them stay as they are
  sys_chunk_types.TransferAll_(other.sys_chunk_types);
  chunk_types.TransferAll_(other.chunk_types);
  sys_chunks.TransferAll_(other.sys_chunks);
  chunks.TransferAll_(other.chunks);
  buffers.TransferAll_(other.buffers);
  modules.TransferAll_(other.modules);
  params = other.params;
  name = other.name;
  // Makes the next Step, Run or Cont call Init, which the modules just taken over have not had in
  // this model.
  run_state = NOT_INIT;
  SigEmitUpdated();
}

void ActrModel::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // Having no modules marks a model that was never configured; one with modules is left alone, so
  // an edit does not bring back a module that was removed.
  if (modules.size == 0) {
    DefaultConfig();
    FormatLogTable();
  }
}

void ActrModel::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  // Only ever sets rval to false, so a failure found earlier is not covered up by modules that
  // pass.
  if (!modules.CheckConfig(quiet)) rval = false;
}

// the references between the model's objects, by the names their members report
TA_SMARTREF_REG(ActrModelRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ActrModuleRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ActrBufferRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ActrChunkTypeRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ActrChunkRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ActrActionRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ActrProductionRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(ActrChunkPtr, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(ActrGlobalParams, taOBase, "global parameters for ACT-R models", "INLINE CAT_ActR") {
  reg.Member(&ActrGlobalParams::enable_sub_symbolic, "enable_sub_symbolic", "",
             ":esc -- enables the sub-symbolic computations (activations and utilities with noise)");
  reg.Member(&ActrGlobalParams::enable_rnd, "enable_rnd", "",
             ":er -- random tie-breaking among items that tie at the best value");
}

TA_TYPE_REG(ActrModel, taNBase, "a complete ACT-R model, including productions, buffers, chunks, etc",
            "CAT_ActR FILETYPE_ActrModel EXT_actr") {
  // The values are separate bits that can be combined: the three flags set by Initialize, 1, 2 and
  // 8, give 11.
  reg.Enum<ActrModel::ModelFlags>("ModelFlags", {
      {"MF_NONE", 0, "no flags", "NO_BIT"},
      {"LOG_EVENTS", 1, "log every processed event into log_table"},
      {"UPDATE_GUI", 2, "announce state changes to the GUI"},
      {"SAVE_ALL_EVENTS", 4, "never delete any event from events -- a trace of a whole run"},
      {"UPCASE_LOG", 8, "upper-case the text columns of the log as ACT-R does"},
  }, "BITS", "ActR model flags");
  reg.Enum<ActrModel::RunState>("RunState", {
      {"DONE", 0, "no run under way or stopped; any previous run completed"},
      {"RUN", 1, "the model is running"},
      {"STOP", 2, "the model is stopped -- Cont goes on from here"},
      {"NOT_INIT", 3, "the model has not been initialized"},
  });
  reg.Member(&ActrModel::desc, "desc", "EDIT_DIALOG HIDDEN_INLINE", "description of this model");
  reg.Member(&ActrModel::flags, "flags", "", "flags that control the model's behaviour");
  reg.Member(&ActrModel::cur_time, "cur_time", "READ_ONLY SHOW", "current time in the model, in seconds");
  reg.Member(&ActrModel::params, "params", "", "global parameters");
  reg.Member(&ActrModel::sys_chunk_types, "sys_chunk_types", "NO_EXPAND_ALL",
             "system chunk types, defined automatically by modules");
  reg.Member(&ActrModel::sys_chunks, "sys_chunks", "NO_EXPAND_ALL", "system chunks, created automatically by modules");
  reg.Member(&ActrModel::chunk_types, "chunk_types", "", "the chunk types defined for the model");
  reg.Member(&ActrModel::chunks, "chunks", "NO_EXPAND_ALL", "the globally defined chunks of the model");
  reg.Member(&ActrModel::modules, "modules", "", "the modules of the model");
  reg.Member(&ActrModel::buffers, "buffers", "NO_EXPAND_ALL", "the buffers that hold active chunks");
  reg.Member(&ActrModel::events, "events", "NO_SAVE EXPERT", "the scheduled events, in queue order");
  reg.Member(&ActrModel::cur_event_idx, "cur_event_idx", "READ_ONLY", "index of the next event to process");
  reg.Member(&ActrModel::log_table, "log_table", "", "data table that receives the event log");
  // As the state is not saved, a model loaded from a project keeps the NOT_INIT of Initialize and
  // starts with an Init.
  reg.Member(&ActrModel::run_state, "run_state", "READ_ONLY NO_SAVE", "the model's running state");
  reg.Member(&ActrModel::load_debug, "load_debug", "", "debug level for loading model files");
  reg.Method(&ActrModel::Init, "Init", "BUTTON CAT_Run", "initialize model at the start");
  reg.Method(&ActrModel::Step, "Step", "BUTTON CAT_Run", "run next step of processing");
  reg.Method(&ActrModel::Run, "Run", "BUTTON CAT_Run", "run to completion or until stopped");
  reg.Method(&ActrModel::Cont, "Cont", "BUTTON CAT_Run", "continue running until stopped");
  reg.Method(&ActrModel::Stop, "Stop", "BUTTON CAT_Run", "stop running");
  reg.Method(&ActrModel::RunNextEvent, "RunNextEvent", "CAT_ActR", "process the next event");
  reg.Method(&ActrModel::FormatLogTable, "FormatLogTable", "CAT_ActR", "make sure the log table has the log columns");
  reg.Method(&ActrModel::DefaultConfig, "DefaultConfig", "CAT_ActR",
             "ensure that we have at least the basic default config");
  // Registered through RegRefMethod, like the event's Print, which also takes an argument by
  // reference; here made_new carries a result back.
  RegRefMethod(reg, &ActrModel::FindMakeModule, "FindMakeModule", "CAT_ActR",
               "find the module named nm, or make one of type td, given by name (made_new: it was made, and initialized)",
               {"nm", "td", "made_new"});
  reg.Method(&ActrModel::FindChunkType, "FindChunkType", "CAT_ActR", "find a chunk type by name", {"type_name"});
  reg.Method(&ActrModel::FindMakeChunkType, "FindMakeChunkType", "CAT_ActR",
             "find a chunk type by name, or make it (with a warning)", {"type_name"});
  reg.Method(&ActrModel::DefineChunk, "DefineChunk", "CAT_ActR", "define a global chunk of the given name and type",
             {"chunk_nm", "type_name"});
  reg.Method(&ActrModel::SetParam, "SetParam", "CAT_ActR", "set a parameter by its ACT-R name (without colon)",
             {"param_nm", "par1", "par2"}, {"Variant()"});
  reg.Method(&ActrModel::LoadActrFile, "LoadActrFile", "BUTTON MENU CAT_File FILE_DIALOG_LOAD EXT_lisp,actr",
             "read an ACT-R model file (.lisp or .actr); the model is replaced only by a file read to its end",
             {"fname"});
  reg.Method(&ActrModel::SaveActrFile, "SaveActrFile", "BUTTON MENU CAT_File FILE_DIALOG_SAVE EXT_lisp,actr",
             "saving ACT-R model files is not available: reports that and writes nothing", {"fname"});
  reg.Method(&ActrModel::ResetModel, "ResetModel", "EXPERT CAT_ActR",
             "remove everything from the model and rebuild the default configuration");
  // The defaults stand for the last three parameters: act, chnk and event_type.
  reg.Method(&ActrModel::ScheduleEvent, "ScheduleEvent", "CAT_ActR",
             "schedule an event due time_fm_now seconds from now, of the given event type (null: the base type)",
             {"time_fm_now", "priority", "src_module", "dst_module", "dst_buffer", "action", "params", "act", "chnk",
              "event_type"},
             {"NULL", "NULL", "NULL"});
  reg.Method(&ActrModel::InsertEventInOrder, "InsertEventInOrder", "CAT_ActR",
             "insert a new event in the order of time and priority; returns its index", {"ev"});
  // The defaults cover priority, prod_action and chunk; the six parameters before them must be
  // given.
  reg.Method(&ActrModel::LogEvent, "LogEvent", "CAT_ActR", "write one row of the event log",
             {"time", "module", "action", "target", "params", "dst_module", "priority", "prod_action", "chunk"},
             {"0", "\"\"", "\"\""});
  reg.Method(&ActrModel::LogEventString, "LogEventString", "CAT_ActR",
             "write one text cell of the current log row", {"dt", "str", "col_name"});
  reg.Method(&ActrModel::LogEvents, "LogEvents", "CAT_ActR", "events are logged (LOG_EVENTS flag)");
  reg.Method(&ActrModel::UpdateGui, "UpdateGui", "CAT_ActR", "the display is updated while running (UPDATE_GUI flag)");
  reg.Method(&ActrModel::SetModelFlag, "SetModelFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrModel::ClearModelFlag, "ClearModelFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrModel::HasModelFlag, "HasModelFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrModel::SetModelFlagState, "SetModelFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrModel::ToggleModelFlag, "ToggleModelFlag", "CAT_Flags", "toggle flag", {"flg"});
  reg.Method(&ActrModel::DeclarativeModule, "DeclarativeModule", "CAT_ActR", "the declarative module");
  reg.Method(&ActrModel::ProceduralModule, "ProceduralModule", "CAT_ActR", "the procedural module");
  reg.Method(&ActrModel::GoalModule, "GoalModule", "CAT_ActR", "the goal module");
  reg.Method(&ActrModel::ImaginalModule, "ImaginalModule", "CAT_ActR", "the imaginal module");
  reg.Method(&ActrModel::VisionModule, "VisionModule", "CAT_ActR", "the vision module");
  // The thirteen empty defaults cover the parent and the twelve slots, so a type name alone is
  // enough, as in DefineChunkTypeSys below.
  reg.Method(&ActrModel::DefineChunkType, "DefineChunkType", "CAT_ActR",
             "define a chunk type of the given name, parent (may be empty) and slot names, in chunk_types",
             {"type_name", "par_name", "slot_0", "slot_1", "slot_2", "slot_3", "slot_4", "slot_5", "slot_6", "slot_7", "slot_8", "slot_9", "slot_a", "slot_b"}, {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\""});
  reg.Method(&ActrModel::DefineChunkTypeSys, "DefineChunkTypeSys", "CAT_ActR",
             "define a system chunk type of the given name, parent (may be empty) and slot names, in sys_chunk_types",
             {"type_name", "par_name", "slot_0", "slot_1", "slot_2", "slot_3", "slot_4", "slot_5", "slot_6", "slot_7", "slot_8", "slot_9", "slot_a", "slot_b"}, {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\""});
  reg.Method(&ActrModel::DefineChunkSys, "DefineChunkSys", "CAT_ActR",
             "define a system chunk of the given name and type, in sys_chunks", {"chunk_nm", "type_name"});
}
