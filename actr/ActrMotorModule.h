#pragma once
// ActrMotorModule: the model's hands. Requests to the "manual" buffer press keys of a
// simulated keyboard, move a hand between keyboard and mouse, move the cursor and click.
// Every movement is prepared (one feature time per feature that differs from the last
// prepared movement, plus one), initiated, executed (a burst, or Fitts' law for aimed
// movements) and finished, all in model time; a pressed key goes to the key program.
// Keyboard and mouse are simulated: no input of the machine is read or sent.

#include "ActrModule.h"
#include "ActrMotorParams.h"
#include "ActrMotorTimeParams.h"
#include "ActrMotorStyle_List.h"
#include "Program.h"
#include "ProgramRef.h"
#include "String_Matrix.h"
#include "int_Matrix.h"
#include "taVector2i.h"

#include <deque>
#include <vector>

class ActrMotorModule : public ActrModule {
 public:
  enum Hand { LEFT = 0, RIGHT = 1 };
  enum Finger { INDEX = 0, MIDDLE = 1, RING = 2, PINKIE = 3, THUMB = 4 };
  enum ColRow { COL = 0, ROW = 1 };
  enum MotorStyles {
    PUNCH = 0,        // punch a key -- hand, finger
    HFRT = 1,         // hand-finger r-theta movement
    PECK = 2,         // peck a key
    PECK_RECOIL = 3,  // peck and recoil
    PLY = 4,          // generic ply
    HAND_PLY = 5,     // hand ply, in keyboard coordinates
    CURSOR_PLY = 6,   // cursor ply, in screen coordinates
    N_STYLES = 7,
  };

  ActrMotorParams params;          // misc motor parameters
  ActrMotorTimeParams timing;      // timing parameters
  taString last_key;               // last key pressed ("mouse" for a click)
  float last_key_time;             // model time of the last key press
  ProgramRef act_prog;             // program called at every key press
  ActrMotorStyle_List styles;      // the movement templates, indexed by MotorStyles
  ActrMotorStyle_List last_prep;   // the last prepared movement (at most one)
  ActrMotorStyle_List exec_queue;  // movements initiated and due to execute, first in first out
  int_Matrix hand_pos;             // [col row, hand] hand positions (the index finger's)
  int_Matrix finger_pos;           // [col row, finger, hand] finger offsets from the hand
  taVector2i cursor_pos;           // the mouse cursor's position
  String_Matrix pos_to_key;        // [col, row] key name of every keyboard cell
  ActrMotorStyle_List key_to_cmd;  // one prepared movement per typable key, named by it

  void InitModule() override;
  void ProcessEvent(ActrEvent& event) override;
  bool SetParam(const taString& param_nm, Variant par1, Variant par2) override;
  void Init() override;

  // --- keyboard, hands and fingers
  virtual taString PosToKey(int col, int row);
  virtual bool KeyToPos(int& col, int& row, const taString& key);
  virtual Hand StringToHand(const taString& str);
  virtual Finger StringToFinger(const taString& str);
  virtual bool CurFingerPos(int& col, int& row, Hand hand, Finger finger);
  virtual bool CurHandPos(int& col, int& row, Hand hand);
  virtual bool SetFingerPos(int col, int row, Hand hand, Finger finger);
  virtual bool SetHandPos(int col, int row, Hand hand);
  virtual taString CurFingerKey(Hand hand, Finger finger);
  virtual bool SetFingerKey(const taString& key, Hand hand, Finger finger);
  virtual taString CurFingerAll(int& col, int& row, Hand hand, Finger finger);
  virtual void PressKey(const taString& key, float time);
  virtual bool MoveFinger(int& col, int& row, Hand hand, Finger finger, float r, float theta);
  virtual bool MoveHand(int& col, int& row, Hand hand, float r, float theta);
  virtual bool MoveCursor(int& col, int& row, float r, float theta);
  virtual bool HandOnMouse(Hand hand = RIGHT);

  // --- requests
  virtual void MotorRequest(ActrEvent& event);
  virtual void ClearRequest(ActrEvent& event);
  virtual void PrepareRequest(ActrEvent& event);
  virtual void ExecuteRequest(ActrEvent& event);
  virtual void StdMotorRequest(ActrEvent& event);
  // script forms; the prepare and standard requests read the event's chunk without a check
#define ACTR_EV_SCRIPT(fn, chunk) \
  void fn##_Script(ActrEvent* event) { if (ScriptEventOk(event, #fn, chunk)) fn(*event); }
  ACTR_EV_SCRIPT(MotorRequest, false)
  ACTR_EV_SCRIPT(ClearRequest, false)
  ACTR_EV_SCRIPT(PrepareRequest, true)
  ACTR_EV_SCRIPT(ExecuteRequest, false)
  ACTR_EV_SCRIPT(StdMotorRequest, true)
#undef ACTR_EV_SCRIPT

  // --- preparation
  virtual ActrMotorStyle* NewPrep(MotorStyles style);
  virtual ActrMotorStyle* MakeMotorCmd(const taString& key, MotorStyles style, const Variant& hand,
                                       const Variant& finger, const Variant& r, const Variant& theta,
                                       const Variant& extra = Variant());
  virtual ActrMotorStyle* LastPrep();
  virtual void SetNewLastPrep(ActrMotorStyle* style);
  virtual ActrMotorStyle* PrepPunch(const taString& hand, const taString& finger);
  virtual ActrMotorStyle* PrepClickMouse();
  virtual ActrMotorStyle* PrepPeck(const taString& hand, const taString& finger, float r, float theta);
  virtual ActrMotorStyle* PrepPeckRecoil(const taString& hand, const taString& finger, float r, float theta);
  virtual ActrMotorStyle* PrepPressKey(const taString& key);
  virtual ActrMotorStyle* PrepHandPly(const taString& hand, float r, float theta);
  virtual ActrMotorStyle* PrepHandPlyToCoord(const taString& hand, int to_col, int to_row);
  virtual ActrMotorStyle* PrepHandToMouse();
  virtual ActrMotorStyle* PrepHandToHome();
  virtual ActrMotorStyle* PrepCursorPly(float r, float theta, float coeff_mult = 1.0f, float targ_width = 1.0f);
  virtual ActrMotorStyle* PrepCursorPlyToCoord(int to_col, int to_row, float coeff_mult = 1.0f,
                                               float targ_width = 1.0f);
  virtual ActrMotorStyle* PrepMoveCursor(ActrChunk* obj, ActrChunk* loc, const taString& device);
  virtual ActrMotorStyle* PrepPointHandAtKey(const taString& hand, const taString& to_key);

  // --- execution
  virtual void ExecAction(ActrEvent& event, ActrMotorStyle* st);
  virtual void ExecPunch(ActrEvent& event, ActrMotorStyle* st);
  virtual void ExecPeck(ActrEvent& event, ActrMotorStyle* st);
  virtual void ExecPeckRecoil(ActrEvent& event, ActrMotorStyle* st);
  virtual void ExecHandPly(ActrEvent& event, ActrMotorStyle* st);
  virtual void ExecCursorPly(ActrEvent& event, ActrMotorStyle* st);

  virtual void InitHandPos();
  virtual void InitPosToKey();
  virtual void InitMotorStyles();
  virtual void Clear_impl();

  static constexpr int kMouseCol = 28;
  static constexpr int kMouseRow = 2;

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(ActrMotorModule, ActrModule);
 public:
  void Copy_(const ActrMotorModule& cp);
 private:
  int FeatureDiffs(ActrMotorStyle* st);
  ActrMotorStyle* PrepAimed(MotorStyles style, const taString& hand, const taString& finger, float r, float theta,
                            float b, float width);
  void SetPrepTime(ActrMotorStyle* st);
  void Schedule(ActrEvent& from, const char* action, float delay, const taString& params);
  void Log(const taString& action, const taString& params = "");
  void StartPrep(ActrEvent& ev, ActrMotorStyle* m);
  void FinishMovement(ActrEvent& ev, ActrMotorStyle* st);
  bool HandOk(const char* fun, int hand) const;
  bool HandFingerOk(const char* fun, int hand, int finger) const;
  bool BadKey(const taString& key);
  // movements being initiated, in the order their initiation began
  std::deque<taSmartPtrT<ActrMotorStyle>> init_queue_;
  void Initialize();
  void Destroy() {}
};
