#pragma once
// ActrModel: one complete ACT-R model and the clock that drives it. It owns the chunk
// types and chunks (its own and the system ones modules define), the modules, the buffers
// and the queue of scheduled events, and points to a table that receives the event log.
// A run takes the next event from the queue, sets the clock to its time, logs it and hands
// it to its destination module; when the queue runs dry the procedural module schedules
// conflict resolution, and when nothing can fire the run stops.
//
// Queue order: by time; at equal time the higher priority first; at equal time and
// priority the last scheduled first (a production's actions rely on that). The clock
// never goes back: an event is never due before the current time.

#include <vector>
#include "taNBase.h"
#include "ActrRefs.h"
#include "ActrGlobalParams.h"
#include "ActrChunkType_List.h"
#include "ActrChunk_List.h"
#include "ActrModule_List.h"
#include "ActrBuffer_List.h"
#include "ActrEvent_List.h"
#include "DataTable.h"

class ActrProceduralModule;
class ActrDeclarativeModule;
class ActrGoalModule;
class ActrImaginalModule;
class ActrVisionModule;
class ActrMotorModule;

class ActrModel : public taNBase {
 public:
  enum ModelFlags {
    MF_NONE = 0,
    LOG_EVENTS = 0x0001,       // log every processed event into log_table
    UPDATE_GUI = 0x0002,       // announce state changes to the GUI
    SAVE_ALL_EVENTS = 0x0004,  // never cull the event list (a trace of a whole run)
    UPCASE_LOG = 0x0008,       // upper-case the text columns of the log
  };
  enum RunState {
    DONE = 0,      // no run under way; any previous run completed
    RUN = 1,       // running
    STOP = 2,      // stopped (Cont goes on from here)
    NOT_INIT = 3,  // not initialised
  };

  taString desc;                     // description of this model
  ModelFlags flags;                  // behaviour flags
  float cur_time;                    // current model time, in seconds
  ActrGlobalParams params;           // global parameters
  ActrChunkType_List sys_chunk_types;// system chunk types, defined by modules
  ActrChunk_List sys_chunks;         // system chunks, made by modules
  ActrChunkType_List chunk_types;    // the model's chunk types
  ActrChunk_List chunks;             // the model's global chunks
  ActrModule_List modules;           // the modules, in order
  ActrBuffer_List buffers;           // the buffers holding active chunks
  ActrEvent_List events;             // the scheduled events, in queue order
  int cur_event_idx;                 // index of the next event to process
  DataTableRef log_table;            // receives the event log (none = no log)
  RunState run_state;                // running state
  int load_debug;                    // debug level of model-file loading

  // --- run control
  virtual void Init();
  virtual void Step();
  virtual void Run();
  virtual void Cont();
  virtual void Stop();
  virtual void RunNextEvent();

  // --- scheduling and logging
  virtual int InsertEventInOrder(ActrEvent* ev);
  virtual ActrEvent* ScheduleEvent(float time_fm_now, int priority, ActrModule* src_module, ActrModule* dst_module,
                                   ActrBuffer* dst_buffer, const taString& action, const taString& params,
                                   ActrAction* act = nullptr, ActrChunk* chnk = nullptr,
                                   TypeDef* event_type = nullptr);
  virtual void LogEvent(float time, const taString& module, const taString& action, const taString& target,
                        const taString& params, const taString& dst_module, float priority = 0.0f,
                        const taString& prod_action = "", const taString& chunk = "");
  virtual void LogEventString(DataTable* dt, const taString& str, const taString& col_name);
  virtual void FormatLogTable();
  // the pick among tied candidates: the first, or one drawn uniformly when enable_rnd is on
  int PickTie(const std::vector<int>& ties) const;
  bool LogEvents() const { return HasModelFlag(LOG_EVENTS); }
  bool UpdateGui() const { return HasModelFlag(UPDATE_GUI); }

  // --- configuration and lookup
  virtual void DefaultConfig();
  virtual ActrModule* FindMakeModule(const taString& nm, TypeDef* td, bool& made_new);
  virtual ActrDeclarativeModule* DeclarativeModule();
  virtual ActrProceduralModule* ProceduralModule();
  virtual ActrGoalModule* GoalModule();
  virtual ActrImaginalModule* ImaginalModule();
  virtual ActrVisionModule* VisionModule();
  virtual ActrMotorModule* MotorModule();
  virtual ActrChunkType* FindChunkType(const taString& type_name);
  virtual ActrChunkType* FindMakeChunkType(const taString& type_name);
  virtual ActrChunkType* DefineChunkType(const taString& type_name, const taString& par_name = "",
                                         const taString& slot_0 = "", const taString& slot_1 = "",
                                         const taString& slot_2 = "", const taString& slot_3 = "",
                                         const taString& slot_4 = "", const taString& slot_5 = "",
                                         const taString& slot_6 = "", const taString& slot_7 = "",
                                         const taString& slot_8 = "", const taString& slot_9 = "",
                                         const taString& slot_a = "", const taString& slot_b = "");
  virtual ActrChunk* DefineChunk(const taString& chunk_nm, const taString& type_name);
  virtual ActrChunkType* DefineChunkTypeSys(const taString& type_name, const taString& par_name = "",
                                            const taString& slot_0 = "", const taString& slot_1 = "",
                                            const taString& slot_2 = "", const taString& slot_3 = "",
                                            const taString& slot_4 = "", const taString& slot_5 = "",
                                            const taString& slot_6 = "", const taString& slot_7 = "",
                                            const taString& slot_8 = "", const taString& slot_9 = "",
                                            const taString& slot_a = "", const taString& slot_b = "");
  virtual ActrChunk* DefineChunkSys(const taString& chunk_nm, const taString& type_name);
  // --- model files
  // reads a model file (".lisp", ".actr") into a new model that replaces this one's
  // contents only when the file was read to its end; true for a file read without errors
  virtual bool LoadActrFile(const taString& fname);
  // no writer of model files exists: reports that and returns false, writing nothing
  virtual bool SaveActrFile(const taString& fname);
  static size_t max_model_file_bytes;   // larger model files are refused (64 MB)

  virtual void SetParam(const taString& param_nm, Variant par1, Variant par2 = Variant());
  virtual void ResetModel();

  void SetModelFlag(ModelFlags f) { flags = (ModelFlags)(flags | f); }
  void ClearModelFlag(ModelFlags f) { flags = (ModelFlags)(flags & ~f); }
  bool HasModelFlag(ModelFlags f) const { return (flags & f) != 0; }
  void SetModelFlagState(ModelFlags f, bool on) { if (on) SetModelFlag(f); else ClearModelFlag(f); }
  void ToggleModelFlag(ModelFlags f) { SetModelFlagState(f, !HasModelFlag(f)); }

  // true while an event is being handed to its module: a program run from a production
  // then must not re-enter the run
  bool InEvent() const { return in_event_ > 0; }

  TA_BASEFUNS(ActrModel, taNBase);
 public:
  void Copy_(const ActrModel& cp);
 protected:
  void UpdateAfterEdit_impl() override;
  void CheckChildConfig_impl(bool quiet, bool& rval) override;
 private:
  bool RefuseReentry(const char* fun);
  void TakeContentsOf(ActrModel& other);
  // empties the log, the events and every list of the model (not the clock)
  void ClearContents();
  bool loading_ = false;
  ActrChunkType* DefineChunkType_impl(ActrChunkType_List& list, const taString& type_name, const taString& par_name,
                                      const taString* slots);
  ActrChunk* DefineChunk_impl(ActrChunk_List& list, const taString& chunk_nm, const taString& type_name);
  void RunLoop();
  int in_event_ = 0;
  // the log table's columns, found once per table and shape (the log writes a row per
  // event); LogCols checks them before each row and finds them again when they moved
  enum LogColIdx { LGC_TIME, LGC_MODULE, LGC_ACTION, LGC_TARGET, LGC_PARAMS, LGC_DST_MODULE, LGC_PRIORITY,
                   LGC_PROD_ACTION, LGC_CHUNK, LGC_N };
  bool LogCols(DataTable* dt);
  void LogText(DataTable* dt, LogColIdx c, const taString& str, bool upcase_rule);
  void LogNum(DataTable* dt, LogColIdx c, float val);
  DataTable* log_fmt_table_ = nullptr;
  int log_fmt_ncols_ = -1;
  DataCol* log_col_[LGC_N] = {};
  int log_col_idx_[LGC_N] = {};
  friend class ActrEvent;
  void Initialize();
  void Destroy();
};
