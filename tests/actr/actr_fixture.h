#pragma once
// ACT-R models built in code for the tests: a model with its default modules and a log
// table, chunk types, goal chunks and productions on the goal buffer; a module that
// records the events it is handed, and a stand-in memory that keeps what buffers clear.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ActrAction.h"
#include "ActrBuffer.h"
#include "ActrChunk.h"
#include "ActrChunkType.h"
#include "ActrCondition.h"
#include "ActrEvent.h"
#include "ActrGoalModule.h"
#include "ActrModel.h"
#include "ActrProceduralModule.h"
#include "ActrProduction.h"
#include "DataTable.h"
#include "taMisc.h"
#include "taMsgSink.h"

using SlotVals = std::initializer_list<std::pair<const char*, const char*>>;

// hands every event's action and the clock at that moment to a list
class RecModule : public ActrModule {
 public:
  std::vector<std::string> seen;
  std::vector<float> times;
  void ProcessEvent(ActrEvent& ev) override {
    seen.push_back(ev.action.str());
    times.push_back(Model() ? Model()->cur_time : -1.0f);
  }
  TA_BASEFUNS_NOCOPY(RecModule, ActrModule);
 private:
  void Initialize() {}
  void Destroy() {}
};

// stands in for declarative memory: keeps a copy of every chunk a buffer clears into it
class MemModule : public ActrModule {
 public:
  ActrChunk_List kept;
  bool AddChunk(ActrChunk* ck, bool merge) override {
    ActrChunk* c = kept.New(1);
    c->CopyFrom(ck);
    return true;
  }
  TA_BASEFUNS_NOCOPY(MemModule, ActrModule);
 private:
  void Initialize() {}
  void Destroy() {}
};

// an event subtype, made by the event factory when asked for by type
class TaggedEvent : public ActrEvent {
 public:
  int tag = 7;
  TA_BASEFUNS_NOCOPY(TaggedEvent, ActrEvent);
 private:
  void Initialize() {}
  void Destroy() {}
};

struct ActrFixture {
  ActrModel* model;
  DataTable* log;
  ActrFixture() {
    model = new ActrModel;
    taBase::Ref(model);
    model->name = "m";
    model->UpdateAfterEdit();   // a new model takes its default configuration
    log = new DataTable;
    taBase::Ref(log);
    log->name = "log";
    model->log_table = log;
    model->FormatLogTable();
  }
  ~ActrFixture() {
    taBase::unRefDone(model);
    taBase::unRefDone(log);
  }
  ActrProceduralModule* proc() const { return static_cast<ActrProceduralModule*>(model->modules.FindName("procedural")); }
  ActrGoalModule* goal() const { return static_cast<ActrGoalModule*>(model->modules.FindName("goal")); }
  ActrBuffer* goal_buf() const { return model->buffers.FindName("goal"); }

  static void SetSlots(ActrChunk& ck, SlotVals vals) {
    for (auto& v : vals) ck.FindSlot(v.first)->val = v.second;
  }
  // the initial goal: a chunk of type ct with the given slot values
  ActrChunk* SetGoal(ActrChunkType* ct, SlotVals vals, const char* nm = "g") {
    goal()->init_chunk.Reset();
    ActrChunk* g = goal()->init_chunk.New(1);
    g->name = nm;
    g->SetChunkType(ct);
    SetSlots(*g, vals);
    return g;
  }
  ActrProduction* AddProd(const char* nm) {
    ActrProduction* p = proc()->productions.New(1);
    p->name = nm;
    return p;
  }
  static ActrCondition* AddBufCond(ActrProduction* p, ActrBuffer* buf, ActrChunkType* ct, SlotVals vals) {
    ActrCondition* c = p->conds.New(1);
    c->cond_src = ActrCondition::BUFFER_EQ;
    c->src = buf;
    c->UpdateAfterEdit();
    c->cmp_chunk.SetChunkType(ct);
    SetSlots(c->cmp_chunk, vals);
    return c;
  }
  static ActrAction* AddBufAct(ActrProduction* p, ActrAction::ActType at, ActrBuffer* buf, ActrChunkType* ct,
                               SlotVals vals) {
    ActrAction* a = p->acts.New(1);
    a->action = at;
    a->dest = buf;
    a->UpdateAfterEdit();
    if (ct) a->chunk.SetChunkType(ct);
    SetSlots(a->chunk, vals);
    return a;
  }
  // runs the queued events due up to t
  void RunTo(float t) {
    while (model->cur_event_idx < model->events.size && model->events.FastEl(model->cur_event_idx)->time <= t + 1e-6f)
      model->RunNextEvent();
  }
  taString Cell(const char* col, int row) const { return log->GetVal(col, row).toString(); }
  // the rows whose action column reads act
  int CountRows(const char* act) const {
    int n = 0;
    for (int r = 0; r < log->rows; ++r) n += Cell("action", r) == act;
    return n;
  }
};
