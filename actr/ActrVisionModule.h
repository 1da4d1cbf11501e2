#pragma once
// ActrVisionModule: the model's visual scene. Control programs put visual-location chunks
// (each pointing at a visual-object chunk) into the visicon; requests to the
// "visual_location" buffer search it (slot patterns, attention, recency, extremes,
// nearness) and take no model time; requests to the "visual" buffer move attention to a
// location, and the attended object reaches the buffer after the attention latency.
// Fingers of instantiation (finsts) mark the locations attended recently.

#include "ActrModule.h"
#include "ActrChunk_List.h"
#include "ActrVisParams.h"
#include "ActrAttnParams.h"
#include "taVector2f.h"

class ActrVisionModule : public ActrModule {
 public:
  enum Attended {
    NO_ATTENDED = 0,        // no constraint on attended or not
    ATTENDED = 1,           // holds a finst (the search runs over the finsts)
    NOT_ATTENDED = 2,       // holds no finst
    NEW_NOT_ATTENDED = 3,   // added within onset_span and holds no finst
  };
  enum Nearest {
    NO_NEAREST = 0,
    NEAR_XY = 1,
    NEAR_X = 2,
    NEAR_Y = 3,
    NEAR_CLOCKWISE = 4,          // not supported: warns, no nearness filter
    NEAR_COUNTERCLOCKWISE = 5,   // not supported, as above
  };

  ActrVisParams params;          // visual system parameters
  ActrAttnParams attn;           // attentional parameters
  ActrBufferRef location_buffer; // the "visual_location" buffer (set by InitModule)
  ActrChunk_List visicon;        // the visual-location chunks on the simulated screen
  ActrChunk_List objects;        // the visual-object chunks the locations point at
  ActrChunk_List finsts;         // the locations attended most recently (at most n_finst)
  ActrChunk_List eligible;       // the locations that matched the last search
  ActrChunkRef found;            // the location chosen by the last search
  ActrChunkRef attended;         // the location attended now
  ActrChunkRef tracking;         // the object tracked now
  taVector2f center;             // centre for clockwise / counterclockwise searches

  void InitModule() override;
  void ProcessEvent(ActrEvent& event) override;
  bool ProcessQuery(ActrBuffer* buf, const taString& query, bool why_not = false) override;
  bool SetParam(const taString& param_nm, Variant par1, Variant par2) override;
  void Init() override;

  virtual void VisionRequest(ActrEvent& event);
  virtual void VisualLocationRequest(ActrEvent& event);
  virtual void MoveAttentionRequest(ActrEvent& event);
  virtual void StartTrackingRequest(ActrEvent& event);
  virtual void ClearRequest(ActrEvent& event);
  virtual void ClearSceneChangeRequest(ActrEvent& event);
  virtual void AssignFinstRequest(ActrEvent& event);
  virtual void EncodingComplete(ActrEvent& event);
#define ACTR_EV_SCRIPT(fn, chunk) \
  void fn##_Script(ActrEvent* event) { if (ScriptEventOk(event, #fn, chunk)) fn(*event); }
  ACTR_EV_SCRIPT(VisionRequest, false)
  ACTR_EV_SCRIPT(VisualLocationRequest, false)
  ACTR_EV_SCRIPT(MoveAttentionRequest, false)
  ACTR_EV_SCRIPT(StartTrackingRequest, false)
  ACTR_EV_SCRIPT(ClearRequest, false)
  ACTR_EV_SCRIPT(ClearSceneChangeRequest, false)
  ACTR_EV_SCRIPT(AssignFinstRequest, false)
#undef ACTR_EV_SCRIPT
  virtual bool FindMatchingLocation(ActrChunk* ck, Attended attd = NO_ATTENDED, Nearest nearest = NO_NEAREST,
                                    float nx = 0.0f, float ny = 0.0f, float ctrx = 0.0f, float ctry = 0.0f);
  virtual void ChooseFromEligibleLocations();
  virtual void RemoveOldFinsts();
  virtual void UpdateFinsts(ActrChunk* attend);
  virtual ActrChunk* AddObject(const taString& nm, const taString& value, const taString& status,
                               const taString& color, const taString& height, const taString& width,
                               const taString& typ_nm = "visual_object");
  virtual ActrChunk* AddObjToVisIcon(const taString& nm, float screen_x, float screen_y, float distance,
                                     const taString& kind = "", const taString& value = "",
                                     const taString& status = "", const taString& color = "",
                                     const taString& height = "", const taString& width = "",
                                     const taString& typ_nm = "visual_location");
  virtual void AddToVisIcon(ActrChunk* ck);

  taString GetTypeDecoKey() const override { return "Program"; }
  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(ActrVisionModule, ActrModule);
 public:
  void Copy_(const ActrVisionModule& cp);
 private:
  // attention moved to loc (from a request, or by auto-attend); false when it could not
  bool AttendLocation(ActrChunk* loc, ActrAction* act);
  bool RefusedWhileBusy();      // warns and logs the refusal of a request while busy
  void StartAttentionShift();   // flags and buffer as an attention shift begins
  void NewOnScreen(ActrChunk* loc);
  float Now() const;
  void Log(const char* action, const taString& target = "", const taString& params = "");
  void Initialize();
  void Destroy() {}
};
