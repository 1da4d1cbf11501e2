#pragma once
// ActrDeclarativeModule: the model's long-term memory of facts. It keeps the chunks the
// model knows (active: its own copies, in the order they entered), answers retrieval
// requests through the "retrieval" buffer -- the best matching chunk by activation, after a
// latency that depends on that activation, or a failure -- and takes the chunks that
// buffers merge into memory when they are cleared.
//
// Memory is indexed by chunk type, by slot value and by whole content, in memory order, so
// a request looks only at the chunks that can match its probe and a merge only at equal
// chunks; activations (and their instantaneous noise) are computed for the matching chunks
// alone, one draw per chunk in memory order. The index follows additions made here and
// rebuilds itself when active was changed from outside.

#include "ActrModule.h"
#include "ActrChunk_List.h"
#include "ActrActParams.h"
#include "ActrRetrievalParams.h"
#include "ActrPartialParams.h"
#include "ActrAssocParams.h"

#include <string>
#include <unordered_map>
#include <vector>

class ActrDeclarativeModule : public ActrModule {
 public:
  enum TraceLevel {
    NO_TRACE = 0,     // only the chunk finally selected
    TRACE_ALL = 1,    // the activation computation in full detail
    TRACE_MATCH = 2,  // only the activation details of the matching chunks
  };
  enum Recency {
    NO_RECENCY = 0,   // no recency constraint
    RECENT = 1,       // only among chunks that hold a finst
    NOT_RECENT = 2,   // only among chunks that hold none
  };

  TraceLevel trace_level;        // detail of the activation and retrieval trace
  ActrActParams act;             // base-level activation parameters
  ActrRetrievalParams ret;       // retrieval parameters
  ActrPartialParams partial;     // partial-matching parameters
  ActrAssocParams assoc;         // associative-strength parameters
  ActrChunk_List init_chunks;    // chunks pre-loaded into memory at the start of a run
  ActrChunk_List active;         // the chunks now in memory (owned copies)
  ActrChunk_List finsts;         // links to the chunks holding a finger of instantiation
  ActrChunk_List eligible;       // links to the chunks eligible for the current retrieval
  ActrChunk_List tmp_match;      // links found by the duplicate test of AddChunk
  ActrChunkRef retrieved;        // the chunk chosen by the last retrieval

  void InitModule() override;
  void ProcessEvent(ActrEvent& event) override;
  bool SetParam(const taString& param_nm, Variant par1, Variant par2) override;
  void Init() override;
  bool AddChunk(ActrChunk* chunk, bool merge = true) override;

  virtual void AddInitChunks();
  virtual void ComputeAct();
  virtual void ComputeBaseAct();
  virtual void ComputeSpreadAct();
  virtual void ComputePartialAct();
  virtual void ComputeTotalAct();
  virtual bool FindMatchingRetrieval(ActrChunk* probe, Recency recency);
  virtual void ChooseFromEligible();
  virtual void RemoveOldFinsts();
  virtual void UpdateFinsts();
  virtual void RetrievalRequest(ActrEvent& event);
  virtual void RetrievedChunk(ActrEvent& event);
  virtual void RetrievalFailure(ActrEvent& event);
  virtual bool FindMatchingBasic(ActrChunk* probe, ActrChunk_List& list, ActrChunk_List& matches);
  void RetrievalRequest_Script(ActrEvent* event) {
    if (ScriptEventOk(event, "RetrievalRequest")) RetrievalRequest(*event);
  }
  bool FindMatchingBasic_Script(ActrChunk* probe, ActrChunk_List* list, ActrChunk_List* matches);

  // the chunks of memory the probe can match, in memory order (a superset of the matches)
  void Candidates(ActrChunk* probe, std::vector<ActrChunk*>& out);

  TA_BASEFUNS(ActrDeclarativeModule, ActrModule);
 public:
  void Copy_(const ActrDeclarativeModule& cp);
 private:
  struct MemIndex {
    int n = 0;                        // chunks of active indexed
    ActrChunk* last = nullptr;        // active's element n-1 when indexed
    std::unordered_map<ActrChunkType*, std::vector<int>> by_type;
    std::unordered_map<std::string, std::vector<int>> by_slot;      // type, slot, value
    std::unordered_map<std::string, std::vector<int>> by_content;   // type and all values
    void Clear() { n = 0; last = nullptr; by_type.clear(); by_slot.clear(); by_content.clear(); }
  };
  MemIndex idx_;
  void SyncIndex();
  void IndexChunk(ActrChunk* ck, int pos);
  float Now() const;
  bool SubSymbolic() const;
  // the activation of each chunk in list (base, spread, partial, total), in list order
  void ComputeActFor(const std::vector<ActrChunk*>& list);
  bool BaseActFor(const std::vector<ActrChunk*>& list);
  void TotalActFor(const std::vector<ActrChunk*>& list);
  void ClearLastFlags();
  void SetFinsts(const std::vector<ActrChunk*>& list);
  void Initialize();
  void Destroy() {}
};
