/*
 * Turns motor requests, which arrive as chunks, into timed hand, finger and cursor movements on a
 * model of a keyboard and mouse. A movement request yields an ActrMotorStyle with features and
 * times, and scheduled events carry it through preparation, initiation, execution and finish. The
 * module flags tell which stage is running, while last_prep, init_queue_ and exec_queue hold the
 * movement between events. Pecks and plies change the stored positions, and punches and pecks
 * report a key through PressKey. Init must come before requests, as it builds the templates,
 * positions and key tables they use.
 */
#include "ActrMotorModule.h"

#include "ActrBuffer.h"
#include "ActrChunk.h"
#include "ActrEvent.h"
#include "ActrModel.h"
#include "Program.h"
#include "TypeRegRef.h"
#include "taMath_float.h"
#include "taMisc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// the keyboard, row by row, columns 0 to 22; "" = no key. The space bar's cells all name the
// space bar, so a thumb on it types "space"
const char* const kGrid[] = {
    "escape", "", "f1", "f2", "f3", "f4", "", "f5", "f6", "f7", "f8", "", "f9", "f10", "f11", "f12", "", "f13",
    "f14", "f15", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "backquote", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "delete", "", "help", "home", "pageup",
    "", "clear", "=", "/", "*",
    "tab", "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", "backslash", "", "forward_delete", "end",
    "pagedn", "", "keypad_7", "keypad_8", "keypad_9", "keypad_hyphen",
    "caps_lock", "a", "s", "d", "f", "g", "h", "j", "k", "l", "semicolon", "quote", "return", "return", "", "", "",
    "", "", "keypad_4", "keypad_5", "keypad_6", "keypad_plus",
    "shift", "z", "x", "c", "v", "b", "n", "m", "comma", "period", "/", "right_shift", "right_shift", "", "", "",
    "up_arrow", "", "", "keypad_1", "keypad_2", "keypad_3", "keypad_enter",
    "left_control", "left_option", "left_command", "space", "space", "space", "space", "space", "space", "space",
    "space", "space", "right_command", "right_option", "right_control", "", "left_arrow", "down_arrow",
    "right_arrow", "", "keypad_0", "keypad_period", "enter",
};
// Cell i of kGrid is column i % 23, row i / 23, so a name left out moves every later key. Cell 96,
// for instance, is column 4, row 4: "f". The assertion checks the total alone, not each row's
// length.
constexpr int kCols = 23;
constexpr int kRows = 7;
static_assert(sizeof(kGrid) / sizeof(kGrid[0]) == kCols * kRows, "the keyboard has 23 x 7 cells");

// home offsets of the fingers from the hand, [finger][hand] = (col, row)
const int kFingerHome[5][2][2] = {
    {{0, 0}, {0, 0}}, {{-1, 0}, {1, 0}}, {{-2, 0}, {2, 0}}, {{-3, 0}, {3, 0}}, {{1, 2}, {-1, 2}},
};

// How one key is typed from the home position. r is a distance in keyboard cells and theta an
// angle in radians; rows are numbered downwards, so a negative theta points to the rows above.
struct KeyCmd {
  const char* key;
  ActrMotorModule::MotorStyles style;
  const char* hand;
  const char* finger;
  float r, theta;
};
// The moves start from each finger's home cell. For "t" the left index is on (4,4); r 1.41 at
// theta -0.79 goes one column right and one row up to (5,3). "slash" and "hyphen" are names of
// this table only: the grid calls those cells "/" and "-", and reports them so when typed.
const KeyCmd kKeyCmds[] = {
    {"space", ActrMotorModule::PUNCH, "left", "thumb", 0, 0},
    {"backquote", ActrMotorModule::PECK_RECOIL, "left", "pinkie", 2.24f, -2.03f},
    {"tab", ActrMotorModule::PECK_RECOIL, "left", "pinkie", 1.41f, -2.36f},
    {"1", ActrMotorModule::PECK_RECOIL, "left", "pinkie", 2, -1.57f},
    {"q", ActrMotorModule::PECK_RECOIL, "left", "pinkie", 1, -1.57f},
    {"a", ActrMotorModule::PUNCH, "left", "pinkie", 0, 0},
    {"z", ActrMotorModule::PECK_RECOIL, "left", "pinkie", 1, 1.57f},
    {"2", ActrMotorModule::PECK_RECOIL, "left", "ring", 2, -1.57f},
    {"w", ActrMotorModule::PECK_RECOIL, "left", "ring", 1, -1.57f},
    {"s", ActrMotorModule::PUNCH, "left", "ring", 0, 0},
    {"x", ActrMotorModule::PECK_RECOIL, "left", "ring", 1, 1.57f},
    {"3", ActrMotorModule::PECK_RECOIL, "left", "middle", 2, -1.57f},
    {"e", ActrMotorModule::PECK_RECOIL, "left", "middle", 1, -1.57f},
    {"d", ActrMotorModule::PUNCH, "left", "middle", 0, 0},
    {"c", ActrMotorModule::PECK_RECOIL, "left", "middle", 1, 1.57f},
    {"4", ActrMotorModule::PECK_RECOIL, "left", "index", 2, -1.57f},
    {"r", ActrMotorModule::PECK_RECOIL, "left", "index", 1, -1.57f},
    {"f", ActrMotorModule::PUNCH, "left", "index", 0, 0},
    {"v", ActrMotorModule::PECK_RECOIL, "left", "index", 1, 1.57f},
    {"5", ActrMotorModule::PECK_RECOIL, "left", "index", 2.24f, -1.11f},
    {"t", ActrMotorModule::PECK_RECOIL, "left", "index", 1.41f, -0.79f},
    {"g", ActrMotorModule::PECK_RECOIL, "left", "index", 1, 0},
    {"b", ActrMotorModule::PECK_RECOIL, "left", "index", 1.41f, 0.79f},
    {"6", ActrMotorModule::PECK_RECOIL, "right", "index", 2.24f, -2.03f},
    {"y", ActrMotorModule::PECK_RECOIL, "right", "index", 1.41f, -2.36f},
    {"h", ActrMotorModule::PECK_RECOIL, "right", "index", 1, 3.14f},
    {"n", ActrMotorModule::PECK_RECOIL, "right", "index", 1.41f, 2.36f},
    {"7", ActrMotorModule::PECK_RECOIL, "right", "index", 2, -1.57f},
    {"u", ActrMotorModule::PECK_RECOIL, "right", "index", 1, -1.57f},
    {"j", ActrMotorModule::PUNCH, "right", "index", 0, 0},
    {"m", ActrMotorModule::PECK_RECOIL, "right", "index", 1, 1.57f},
    {"8", ActrMotorModule::PECK_RECOIL, "right", "middle", 2, -1.57f},
    {"i", ActrMotorModule::PECK_RECOIL, "right", "middle", 1, -1.57f},
    {"k", ActrMotorModule::PUNCH, "right", "middle", 0, 0},
    {"comma", ActrMotorModule::PECK_RECOIL, "right", "middle", 1, 1.57f},
    {"9", ActrMotorModule::PECK_RECOIL, "right", "ring", 2, -1.57f},
    {"o", ActrMotorModule::PECK_RECOIL, "right", "ring", 1, -1.57f},
    {"l", ActrMotorModule::PUNCH, "right", "ring", 0, 0},
    {"period", ActrMotorModule::PECK_RECOIL, "right", "ring", 1, 1.57f},
    {"0", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 2, -1.57f},
    {"p", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 1, -1.57f},
    {"semicolon", ActrMotorModule::PUNCH, "right", "pinkie", 0, 0},
    {"slash", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 1, 1.57f},
    {"hyphen", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 2.24f, -1.11f},
    {"-", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 2.24f, -1.11f},
    {"[", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 1.41f, -0.78f},
    {"quote", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 1, 0},
    {"return", ActrMotorModule::PECK_RECOIL, "right", "pinkie", 2, 0},
};

// Rounds to the nearest cell with halves going up: 2.5 gives 3 and -2.5 gives -2. A plain cast
// would cut towards zero, so a step of -1.99 would become -1 and miss the row.
int Nearest(float v) { return (int)std::floor(v + 0.5f); }

taString PosText(int col, int row) { return "#(" + taString(col) + " " + taString(row) + ")"; }

}  // namespace

void ActrMotorModule::Initialize() {
  last_key_time = -1.0f;
}

void ActrMotorModule::InitLinks() {
  inherited::InitLinks();
  act_prog.Init(this);
}

void ActrMotorModule::CutLinks() {
  act_prog.CutLinks();
  key_to_cmd.Reset();
  exec_queue.Reset();
  last_prep.Reset();
  styles.Reset();
  init_queue_.clear();
  inherited::CutLinks();
}

// Takes over the settings alone. Templates, positions, key tables and movements in progress stay
// as they are in this module; Init rebuilds or clears them.
void ActrMotorModule::Copy_(const ActrMotorModule& cp) {
  params = cp.params;
  timing = cp.timing;
  act_prog = cp.act_prog;
}

void ActrMotorModule::Log(const taString& action, const taString& prms) {
  if (own_model_) own_model_->LogEvent(-1.0f, "motor", action, "", prms, "", 0.0f);
}

// Sends the module its own next stage after delay. The request's buffer, action argument and chunk
// are carried along because ProcessEvent turns away any event without a typed chunk, so a stage
// scheduled without one would stop the movement there.
void ActrMotorModule::Schedule(ActrEvent& from, const char* action, float delay, const taString& prms) {
  if (own_model_)
    own_model_->ScheduleEvent(delay, ActrEvent::max_pri, this, this, from.dst_buffer.ptr(), action, prms,
                              from.act_arg.ptr(), from.chunk_arg.ptr());
}

void ActrMotorModule::InitModule() {
  if (buffer.ptr() || !own_model_) return;
  ActrModel* mod = own_model_;
  bool made = false;
  if (!FindMakeOwnBuffer("manual", made)) return;
  buffer->SetBufferFlag(ActrBuffer::STRICT_HARVEST);
  buffer->SetBufferFlag(ActrBuffer::DM_MERGE);
  // Only a newly made buffer gets this value, so one found in the model keeps the activation it
  // already had.
  if (made) buffer->act_total = 0.0f;
  // The request types name motor_command as their parent, and requests are matched with
  // InheritsFromCTName, so a chunk type derived from one of these is handled like its parent.
  // "clear" is defined without that parent.
  mod->DefineChunkTypeSys("motor_command");
  for (const char* t : {"click_mouse", "hand_to_mouse", "hand_to_home"}) mod->DefineChunkTypeSys(t, "motor_command");
  mod->DefineChunkTypeSys("move_cursor", "motor_command", "object", "loc", "device");
  mod->DefineChunkTypeSys("peck", "motor_command", "hand", "finger", "r", "theta");
  mod->DefineChunkTypeSys("peck_recoil", "motor_command", "hand", "finger", "r", "theta");
  mod->DefineChunkTypeSys("point_hand_at_key", "motor_command", "hand", "to_key");
  mod->DefineChunkTypeSys("press_key", "motor_command", "key");
  mod->DefineChunkTypeSys("punch", "motor_command", "hand", "finger");
  mod->DefineChunkTypeSys("prepare", "motor_command", "style", "hand", "finger", "r", "theta");
  mod->DefineChunkTypeSys("execute", "motor_command");
  mod->DefineChunkTypeSys("clear");
  if (ActrChunkType* mc = mod->sys_chunk_types.FindName("move_cursor")) {
    mc->SetSlotChunkType("object", "visual_object");
    mc->SetSlotChunkType("loc", "visual_location");
  }
}

// Order matters here. InitMotorStyles comes before InitPosToKey, which builds the key commands by
// copying the templates; without them NewPrep would report an error for each key and the table
// would stay empty. Clear_impl then drops movements left from an earlier run.
void ActrMotorModule::Init() {
  inherited::Init();
  cursor_pos.x = 0;
  cursor_pos.y = 0;
  InitMotorStyles();
  InitHandPos();
  InitPosToKey();
  Clear_impl();
  if (buffer.ptr()) buffer->UpdateState();
}

// Builds one template per MotorStyles value, placed at the index equal to that value, because
// NewPrep looks templates up by style number. kNames must therefore keep the order of the enum.
void ActrMotorModule::InitMotorStyles() {
  static const char* const kNames[N_STYLES] = {"punch", "hfrt", "peck", "peck_recoil", "ply", "hand_ply", "cursor_ply"};
  styles.Reset();
  for (int i = 0; i < N_STYLES; ++i) {
    ActrMotorStyle* st = new ActrMotorStyle;
    st->name = kNames[i];
    st->style_id = i;
    // The order of these calls fixes the feature positions that FeatureDiffs reads by index: hand
    // 0, finger 1, r 2, theta 3. Styles that don't use a finger still get one, so r and theta keep
    // their places.
    st->features.SetVal("hand", taString());
    st->features.SetVal("finger", taString());
    if (i != PUNCH) {
      st->features.SetVal("r", 0.0f);
      st->features.SetVal("theta", 0.0f);
    }
    styles.Link(st);
  }
}

// Forgets the last prepared movement and those waiting. Events already scheduled for them still
// arrive, but with an empty last_prep or an empty queue ProcessEvent starts no further stage.
void ActrMotorModule::Clear_impl() {
  last_prep.Reset();
  exec_queue.Reset();
  init_queue_.clear();
  last_cmd = "";
  last_key = "";
  last_key_time = -1.0f;
}

// Puts the left index on "f" at (4,4) and the right index on "j" at (7,4). The hand's position is
// its index finger's home cell, and the fingers are stored as offsets from it, so moving a hand
// carries them along.
void ActrMotorModule::InitHandPos() {
  hand_pos.SetGeom(2, 2, 2);
  finger_pos.SetGeom(3, 2, 5, 2);
  hand_pos.FastEl2d(COL, LEFT) = 4;
  hand_pos.FastEl2d(ROW, LEFT) = 4;
  hand_pos.FastEl2d(COL, RIGHT) = 7;
  hand_pos.FastEl2d(ROW, RIGHT) = 4;
  for (int f = 0; f < 5; ++f)
    for (int h = 0; h < 2; ++h) {
      finger_pos.FastEl3d(COL, f, h) = kFingerHome[f][h][0];
      finger_pos.FastEl3d(ROW, f, h) = kFingerHome[f][h][1];
    }
}

// Fills the cell names, then one ready movement per entry of kKeyCmds. Execution and finish times
// are worked out here, so later changes to timing reach these commands at the next Init;
// PrepPressKey refreshes only the preparation time.
void ActrMotorModule::InitPosToKey() {
  pos_to_key.SetGeom(2, kCols, kRows);
  for (int i = 0; i < kCols * kRows; ++i) pos_to_key.FastEl_Flat(i) = kGrid[i];
  key_to_cmd.Reset();
  for (const KeyCmd& k : kKeyCmds) {
    const bool punch = k.style == PUNCH;
    ActrMotorStyle* st = MakeMotorCmd(k.key, k.style, k.hand, k.finger, punch ? Variant() : Variant(k.r),
                                      punch ? Variant() : Variant(k.theta));
    if (st) key_to_cmd.Link(st);
  }
}

// ---------------------------------------------------------------- geometry

bool ActrMotorModule::HandOk(const char* fun, int hand) const {
  return !TestError_impl(hand < 0 || hand > 1, fun, "hand:", taString(hand), "is out of range");
}

bool ActrMotorModule::HandFingerOk(const char* fun, int hand, int finger) const {
  return !TestError_impl(hand < 0 || hand > 1 || finger < 0 || finger > 4, fun, "hand:", taString(hand),
                         "or finger:", taString(finger), "is out of range");
}

// The mouse cell is tested first: the registered help places it at 28,2, outside the 23 columns,
// so the range check would refuse it. A cell without a key gives an empty name and no error.
taString ActrMotorModule::PosToKey(int col, int row) {
  if (col == kMouseCol && row == kMouseRow) return "mouse";
  if (TestError_impl(col < 0 || col >= kCols, "PosToKey", "column out of range: 0..22")) return taString();
  if (TestError_impl(row < 0 || row >= kRows, "PosToKey", "row out of range: 0..6")) return taString();
  if (pos_to_key.size != kCols * kRows) return taString();
  return pos_to_key.FastEl2d(col, row);
}

// Case doesn't matter. A name that fills several cells gives the first in row order: "space" is
// (3,6), and "/" is (21,2), not the cell beside the period. When the name isn't found, col and row
// stay unchanged.
bool ActrMotorModule::KeyToPos(int& col, int& row, const taString& key) {
  const taString k = key.downcase();
  if (k == "mouse") {
    col = kMouseCol;
    row = kMouseRow;
    return true;
  }
  for (int i = 0; i < pos_to_key.size; ++i) {
    if (pos_to_key.FastEl_Flat(i) == k) {
      col = i % kCols;
      row = i / kCols;
      return true;
    }
  }
  TestError_impl(true, "KeyToPos", "key named:", key, "not found");
  return false;
}

// Looks at the first letter alone: "right", "R" and "r" give RIGHT, and everything else, the empty
// string included, gives LEFT.
ActrMotorModule::Hand ActrMotorModule::StringToHand(const taString& str) {
  return !str.empty() && (str[0] == 'r' || str[0] == 'R') ? RIGHT : LEFT;
}

// Decides by the first letter in either case; an empty or unknown name falls to THUMB without an
// error.
ActrMotorModule::Finger ActrMotorModule::StringToFinger(const taString& str) {
  const char c = str.empty() ? '\0' : str[0];
  switch (c) {
    case 'i': case 'I': return INDEX;
    case 'm': case 'M': return MIDDLE;
    case 'r': case 'R': return RING;
    case 'p': case 'P': return PINKIE;
    default: return THUMB;
  }
}

bool ActrMotorModule::CurHandPos(int& col, int& row, Hand hand) {
  if (!HandOk("CurHandPos", hand) || hand_pos.size < 4) return false;
  col = hand_pos.FastEl2d(COL, hand);
  row = hand_pos.FastEl2d(ROW, hand);
  return true;
}

// Adds the finger's offset to the hand's position. At home the right ring finger has offset (2,0)
// from (7,4), so it is at (9,4), the "l" key.
bool ActrMotorModule::CurFingerPos(int& col, int& row, Hand hand, Finger finger) {
  if (!HandFingerOk("CurFingerPos", hand, finger) || finger_pos.size < 20 || hand_pos.size < 4) return false;
  col = hand_pos.FastEl2d(COL, hand) + finger_pos.FastEl3d(COL, finger, hand);
  row = hand_pos.FastEl2d(ROW, hand) + finger_pos.FastEl3d(ROW, finger, hand);
  return true;
}

// Leaves the finger offsets alone, so all five fingers shift with the hand; MoveHand is what also
// resets them.
bool ActrMotorModule::SetHandPos(int col, int row, Hand hand) {
  if (!HandOk("SetHandPos", hand) || hand_pos.size < 4) return false;
  hand_pos.FastEl2d(COL, hand) = col;
  hand_pos.FastEl2d(ROW, hand) = row;
  return true;
}

// Takes a keyboard position but stores it relative to the hand: with the hand at (7,4), a finger
// set to (6,3) is kept as (-1,-1).
bool ActrMotorModule::SetFingerPos(int col, int row, Hand hand, Finger finger) {
  if (!HandFingerOk("SetFingerPos", hand, finger) || finger_pos.size < 20 || hand_pos.size < 4) return false;
  finger_pos.FastEl3d(COL, finger, hand) = col - hand_pos.FastEl2d(COL, hand);
  finger_pos.FastEl3d(ROW, finger, hand) = row - hand_pos.FastEl2d(ROW, hand);
  return true;
}

taString ActrMotorModule::CurFingerKey(Hand hand, Finger finger) {
  int col = 0, row = 0;
  return CurFingerAll(col, row, hand, finger);
}

taString ActrMotorModule::CurFingerAll(int& col, int& row, Hand hand, Finger finger) {
  if (!CurFingerPos(col, row, hand, finger)) return taString();
  return PosToKey(col, row);
}

bool ActrMotorModule::SetFingerKey(const taString& key, Hand hand, Finger finger) {
  int col = 0, row = 0;
  return KeyToPos(col, row, key) && SetFingerPos(col, row, hand, finger);
}

// Turns the polar move into whole cells, cosine for columns and sine for rows. From (1,4), r 2 at
// theta -1.57 gives 0 columns and -2 rows: (1,2), the "1" key. With r of 0 or less nothing moves,
// but col and row still give the present cell.
bool ActrMotorModule::MoveFinger(int& col, int& row, Hand hand, Finger finger, float r, float theta) {
  if (!CurFingerPos(col, row, hand, finger)) return false;
  if (r > 0.0f) {
    col += Nearest(std::cos(theta) * r);
    row += Nearest(std::sin(theta) * r);
    SetFingerPos(col, row, hand, finger);
  }
  return true;
}

// After the move the fingers go back to their home offsets. This happens even when r is 0, so a
// move to the hand's own cell still resets its fingers.
bool ActrMotorModule::MoveHand(int& col, int& row, Hand hand, float r, float theta) {
  if (!CurHandPos(col, row, hand)) return false;
  if (r > 0.0f) {
    col += Nearest(std::cos(theta) * r);
    row += Nearest(std::sin(theta) * r);
    SetHandPos(col, row, hand);
  }
  for (int f = 0; f < 5; ++f) {
    finger_pos.FastEl3d(COL, f, hand) = kFingerHome[f][hand][0];
    finger_pos.FastEl3d(ROW, f, hand) = kFingerHome[f][hand][1];
  }
  return true;
}

// cursor_pos is in screen units and separate from the hand's keyboard cell, so a cursor move
// leaves the hand on the mouse cell and HandOnMouse stays true.
bool ActrMotorModule::MoveCursor(int& col, int& row, float r, float theta) {
  col = cursor_pos.x;
  row = cursor_pos.y;
  if (r > 0.0f) {
    col += Nearest(std::cos(theta) * r);
    row += Nearest(std::sin(theta) * r);
    cursor_pos.x = col;
    cursor_pos.y = row;
  }
  return true;
}

bool ActrMotorModule::HandOnMouse(Hand hand) {
  int col = 0, row = 0;
  return CurHandPos(col, row, hand) && col == kMouseCol && row == kMouseRow;
}

// Records the key before anything else, since act_prog can read last_key and last_key_time from
// this module to learn what happened.
void ActrMotorModule::PressKey(const taString& key, float time) {
  last_key = key;
  last_key_time = time;
  Program* prog = act_prog.ptr();
  if (!prog) {
    char t[32];
    std::snprintf(t, sizeof t, "%g", time);
    taMisc::Info("key pressed:", key, "at time:", t);
    return;
  }
  // the program runs now, inside the model's event: the model refuses to be run, stepped,
  // continued or initialised from it
  if (prog->run_state == Program::NOT_INIT) prog->CallInit(nullptr);
  if (TestError_impl(prog->run_state == Program::NOT_INIT, "PressKey", "cannot run program:", prog->name,
                     "because it cannot be initialized -- see console for errors"))
    return;
  prog->Call(nullptr);
}

// ---------------------------------------------------------------- events and requests

void ActrMotorModule::ProcessEvent(ActrEvent& ev) {
  // Each stage schedules the next. With the registered default times, a first punch after Init
  // prepares for 3 x 0.05 s, initiates for 0.05 s, strikes 0.01 s later and finishes after another
  // 0.09 s: the key comes at 0.21 s and the module is free at 0.30 s.
  ActrChunk* ck = ev.chunk_arg.ptr();
  if (TestError_impl(!ck || !ck->chunk_type.ptr(), "MotorRequest", "chunk is NULL")) return;
  if (ev.action == "MODULE_REQUEST") {
    MotorRequest(ev);
  } else if (ev.action == "PREPARATION_COMPLETE") {
    ActrMotorStyle* p = LastPrep();
    if (p && p->exec_immediate) {
      // Clearing PREP lets the next request be prepared while this movement is still being
      // initiated or carried out; BUSY and EXEC stay set.
      ClearModuleFlag(PREP);
      SetModuleFlag(EXEC);
      // The queue takes its own reference, as the next request may replace last_prep before this
      // movement's initiation is over.
      init_queue_.emplace_back();
      init_queue_.back() = p;
      Schedule(ev, "INITIATION_COMPLETE", timing.init, ev.params);
    } else if (p) {
      // prepared only: the module is free and keeps the movement for an execute request
      ClearModuleFlag((ModuleFlags)(PREP | PROC | BUSY));
    }
  } else if (ev.action == "INITIATION_COMPLETE") {
    // PROC ends with initiation, while BUSY and EXEC last until FINISH_MOVEMENT.
    ClearModuleFlag(PROC);
    // the movement whose initiation this is (a later request may have prepared another)
    ActrMotorStyle* p = nullptr;
    if (!init_queue_.empty()) {
      p = init_queue_.front().ptr();
      // p is a bare pointer to what init_queue_ holds, so exec_queue links the movement and its
      // time is read before pop_front gives up the queue's reference.
      exec_queue.Link(p);
      Schedule(ev, "EXECUTE_ACTION", p->exec_time, ev.params);
      init_queue_.pop_front();
    }
  } else if (ev.action == "EXECUTE_ACTION") {
    if (exec_queue.size > 0) {
      taSmartPtrT<ActrMotorStyle> m;   // first in, first out; held while it executes
      m = exec_queue.FastEl(0);
      exec_queue.RemoveIdx(0);
      ExecAction(ev, m.ptr());
    }
  } else if (ev.action == "FINISH_MOVEMENT") {
    // The position change and the key press already happened at EXECUTE_ACTION, so this stage is
    // left with freeing the module.
    ClearModuleFlag((ModuleFlags)(BUSY | EXEC));
  } else {
    ProcessEvent_std(ev);
  }
}

void ActrMotorModule::MotorRequest(ActrEvent& ev) {
  ActrChunk* ck = ev.chunk_arg.ptr();
  if (TestError_impl(!ck || !ck->chunk_type.ptr(), "MotorRequest", "chunk is NULL")) return;
  // Only preparation blocks a request: BUSY alone doesn't, so a new movement may be prepared while
  // the last one is under way. The test comes before the dispatch and so holds for clear, prepare
  // and execute too.
  if (IsPrep()) {
    TestWarning_impl(true, "MotorRequest",
                     "a motor request was made while still preparing previous request -- new request ignored");
    Log("ABORT_MOTOR_REQ");
    return;
  }
  // Placed after the refusal above, so a refused request changes neither the buffer nor the flags.
  RequestBufferClear(ev.dst_buffer.ptr());
  ClearModuleFlag(ERROR);
  SetModuleFlag(BUSY);
  // the printed chunk only when a log will take it: printing is most of a request's cost
  if (own_model_ && own_model_->log_table.ptr()) Log(ck->chunk_type->name, ck->PrintStr());
  if (ck->InheritsFromCTName("clear")) ClearRequest(ev);
  else if (ck->InheritsFromCTName("prepare")) PrepareRequest(ev);
  else if (ck->InheritsFromCTName("execute")) ExecuteRequest(ev);
  else StdMotorRequest(ev);
}

// Common end of the requests that prepare a movement. last_prep is replaced only now, after the
// Prep method has set fprep_time by comparing m with the previous movement. A null m means the
// preparation failed or wasn't needed, and the module is freed at once.
void ActrMotorModule::StartPrep(ActrEvent& ev, ActrMotorStyle* m) {
  if (m) {
    SetNewLastPrep(m);
    SetModuleFlag((ModuleFlags)(PREP | PROC));
    Schedule(ev, "PREPARATION_COMPLETE", m->fprep_time, last_cmd);
  } else {
    ClearModuleFlag(BUSY);
  }
  if (buffer.ptr()) buffer->ClearReq();
}

// Chooses the Prep method by the chunk's type and reads its slots as the arguments. An unknown
// type gives a warning and leaves m null, which StartPrep answers by freeing the module.
void ActrMotorModule::StdMotorRequest(ActrEvent& ev) {
  ActrChunk* ck = ev.chunk_arg.ptr();
  last_cmd = ck->chunk_type->name;
  auto txt = [ck](const char* s) { return ck->GetSlotVal(s).toString(); };
  auto num = [ck](const char* s) { return ck->GetSlotVal(s).toFloat(); };
  ActrMotorStyle* m = nullptr;
  if (ck->InheritsFromCTName("punch")) m = PrepPunch(txt("hand"), txt("finger"));
  else if (ck->InheritsFromCTName("click_mouse")) m = PrepClickMouse();
  else if (ck->InheritsFromCTName("peck")) m = PrepPeck(txt("hand"), txt("finger"), num("r"), num("theta"));
  else if (ck->InheritsFromCTName("peck_recoil"))
    m = PrepPeckRecoil(txt("hand"), txt("finger"), num("r"), num("theta"));
  else if (ck->InheritsFromCTName("press_key")) m = PrepPressKey(txt("key"));
  else if (ck->InheritsFromCTName("hand_to_mouse")) m = PrepHandToMouse();
  else if (ck->InheritsFromCTName("hand_to_home")) m = PrepHandToHome();
  else if (ck->InheritsFromCTName("point_hand_at_key")) m = PrepPointHandAtKey(txt("hand"), txt("to_key"));
  else if (ck->InheritsFromCTName("move_cursor"))
    m = PrepMoveCursor(ck->GetSlotValChunk("object"), ck->GetSlotValChunk("loc"), txt("device"));
  else TestWarning_impl(true, "MotorRequest", "chunk type not recognized:", ck->chunk_type->name);
  StartPrep(ev, m);
}

// Prepares a movement without performing it. The slots are read whatever the style, and each style
// uses those it needs: a punch ignores r and theta, a hand ply ignores the finger.
void ActrMotorModule::PrepareRequest(ActrEvent& ev) {
  ActrChunk* ck = ev.chunk_arg.ptr();
  last_cmd = "prepare";
  const taString style = ck->GetSlotVal("style").toString();
  const taString hand = ck->GetSlotVal("hand").toString();
  const taString finger = ck->GetSlotVal("finger").toString();
  const float r = ck->GetSlotVal("r").toFloat();
  const float theta = ck->GetSlotVal("theta").toFloat();
  ActrMotorStyle* m = nullptr;
  if (style == "punch") m = PrepPunch(hand, finger);
  else if (style == "peck") m = PrepPeck(hand, finger, r, theta);
  else if (style == "peck_recoil") m = PrepPeckRecoil(hand, finger, r, theta);
  else if (style == "ply" || style == "hand_ply") m = PrepHandPly(hand, r, theta);
  else
    TestWarning_impl(true, "PrepareRequest", "Style not recognized -- required for a prepare request -- style was:",
                     style);
  // PREPARATION_COMPLETE sees this and stops, leaving the movement in last_prep for an execute
  // request. The methods called above give fresh copies, so the change doesn't reach the shared
  // commands of key_to_cmd.
  if (m) m->exec_immediate = false;
  StartPrep(ev, m);
}

// Performs the movement in last_prep without preparing it again, which saves the preparation time.
// The movement stays in last_prep, so a further execute repeats it.
void ActrMotorModule::ExecuteRequest(ActrEvent& ev) {
  last_cmd = "execute";
  ActrMotorStyle* p = LastPrep();
  if (!p) {
    TestWarning_impl(true, "ExecuteRequest", "Motor module has no movement to EXECUTE");
    // No stage will follow that could clear BUSY, so it is cleared here.
    ClearModuleFlag(BUSY);
    if (buffer.ptr()) buffer->ClearReq();
    return;
  }
  p->exec_immediate = true;
  ClearModuleFlag(PREP);
  SetModuleFlag(EXEC);
  init_queue_.emplace_back();
  init_queue_.back() = p;
  Schedule(ev, "INITIATION_COMPLETE", timing.init, ev.params);
  if (buffer.ptr()) buffer->ClearReq();
}

// Drops all movements and frees the module, but sets PREP so that MotorRequest turns away new
// requests for now. ProcessEvent has no branch for CLEAR_STATE, so that event goes on to
// ProcessEvent_std 0.05 s later.
void ActrMotorModule::ClearRequest(ActrEvent& ev) {
  Clear_impl();
  ClearModuleFlag((ModuleFlags)(ERROR | PROC | EXEC));
  SetModuleFlag(PREP);
  Schedule(ev, "CLEAR_STATE", 0.05f, "LAST NONE PREP FREE");
  ClearModuleFlag(BUSY);
  if (buffer.ptr()) buffer->ClearReq();
}

// ---------------------------------------------------------------- preparation

ActrMotorStyle* ActrMotorModule::NewPrep(MotorStyles style) {
  ActrMotorStyle* tmpl = styles.SafeEl(style);
  if (TestError_impl(!tmpl, "NewPrep", "no template for motor style:", taString((int)style),
                     "-- initialize the model first"))
    return nullptr;
  ActrMotorStyle* m = new ActrMotorStyle;
  m->CopyFrom(tmpl);
  // freed by its last holder: the last_prep list, or the script that asked for a preparation
  m->SetBaseFlag(HEAP_MADE);
  // FeatureDiffs compares movements by name, so the copy has to carry its template's name.
  m->name = tmpl->name;
  return m;
}

// The list holds one movement at most, as SetNewLastPrep empties it before linking.
ActrMotorStyle* ActrMotorModule::LastPrep() { return last_prep.size > 0 ? last_prep.FastEl(0) : nullptr; }

void ActrMotorModule::SetNewLastPrep(ActrMotorStyle* st) {
  // The same movement can come back, since PrepPressKey hands out the stored command itself:
  // typing "a" twice in a row gives the same object.
  if (st && LastPrep() == st) return;
  if (st) taBase::Ref(st);   // it may be the only holder's element being replaced
  last_prep.Reset();
  if (st) {
    last_prep.Link(st);
    taBase::unRef(st);
  }
}

// how many features of st differ from the last prepared movement (all of them when there
// is none or it is of another kind); hand, finger, r, theta by position
int ActrMotorModule::FeatureDiffs(ActrMotorStyle* st) {
  ActrMotorStyle* l = LastPrep();
  const bool counts = l && l->name == st->name;
  auto same_txt = [&](int i) { return l->features.GetValIdx(i).toString() == st->features.GetValIdx(i).toString(); };
  auto same_num = [&](int i) { return l->features.GetValIdx(i).toFloat() == st->features.GetValIdx(i).toFloat(); };
  auto rt_diffs = [&]() { return (same_num(2) ? 0 : 1) + (same_num(3) ? 0 : 1); };
  // A changed hand makes every feature count, and for pecks a changed finger makes r and theta
  // count with it. So a peck by the same finger with a new r and the old theta gives 1, while
  // another finger of that hand gives 3.
  switch (st->style_id) {
    case PUNCH:
      if (!counts || !same_txt(0)) return 2;
      return same_txt(1) ? 0 : 1;
    case PECK:
    case PECK_RECOIL:
      if (!counts || !same_txt(0)) return 4;
      if (!same_txt(1)) return 3;
      return rt_diffs();
    case HAND_PLY:
      if (!counts || !same_txt(0)) return 3;
      return rt_diffs();
    case CURSOR_PLY:
      return counts ? rt_diffs() : 2;
    default:
      return 0;
  }
}

// The added 1 means that a repeat of the same movement still costs one feat_prep. At 0.05 s, a
// first punch (2 differences) takes 0.15 s, one with another finger of the same hand 0.10 s and an
// exact repeat 0.05 s.
void ActrMotorModule::SetPrepTime(ActrMotorStyle* st) {
  st->fprep_time = (float)(FeatureDiffs(st) + 1) * timing.feat_prep;
}

// The strike comes 0.01 s after initiation, and finish_time fills up to two bursts: with burst at
// 0.05 s, 0.01 + 0.09 = 0.10 s. Hand and finger are kept as text and turned into enums at
// execution.
ActrMotorStyle* ActrMotorModule::PrepPunch(const taString& hand, const taString& finger) {
  ActrMotorStyle* m = NewPrep(PUNCH);
  if (!m) return nullptr;
  m->features.SetVal("hand", hand);
  m->features.SetVal("finger", finger);
  SetPrepTime(m);
  m->exec_time = 0.01f;
  m->finish_time = 2.0f * timing.burst - 0.01f;
  m->exec_immediate = true;
  return m;
}

// With the hand elsewhere the punch would type the key under the index finger, so the request is
// turned down with a warning.
ActrMotorStyle* ActrMotorModule::PrepClickMouse() {
  if (TestWarning_impl(!HandOnMouse(RIGHT), "Motor", "CLICK_MOUSE requested when hand not at mouse!")) return nullptr;
  return PrepPunch("right", "index");
}

// a movement of a distance in a direction, timed by Fitts' law (at least one burst)
ActrMotorStyle* ActrMotorModule::PrepAimed(MotorStyles style, const taString& hand, const taString& finger, float r,
                                           float theta, float b, float width) {
  // r is in keyboard cells for pecks and hand moves and in screen units for the cursor; width has
  // to be in the same unit, since Fitts' law relates the two.
  ActrMotorStyle* m = NewPrep(style);
  if (!m) return nullptr;
  m->features.SetVal("hand", hand);
  m->features.SetVal("finger", finger);
  m->features.SetVal("r", r);
  m->features.SetVal("theta", theta);
  SetPrepTime(m);
  m->exec_time = std::max(timing.burst, timing.Fitts(b, r, width));
  m->finish_time = timing.burst;
  m->exec_immediate = true;
  return m;
}

ActrMotorStyle* ActrMotorModule::PrepPeck(const taString& hand, const taString& finger, float r, float theta) {
  return PrepAimed(PECK, hand, finger, r, theta, timing.peck_fitts_coeff, params.def_targ_width);
}

// Starts as a peck, then changes the style so that ExecAction picks the method that returns the
// finger. finish_time includes the way back: with exec_time 0.10 s and burst 0.05 s it is 0.15 s.
ActrMotorStyle* ActrMotorModule::PrepPeckRecoil(const taString& hand, const taString& finger, float r, float theta) {
  ActrMotorStyle* m = PrepPeck(hand, finger, r, theta);
  if (!m) return nullptr;
  m->style_id = PECK_RECOIL;
  m->name = "peck_recoil";
  m->finish_time = timing.burst + m->exec_time;
  return m;
}

bool ActrMotorModule::BadKey(const taString& key) {
  TestWarning_impl(true, "Motor", "No press_key mapping available for key:", key);
  Log("BAD_KEY", key);
  return false;
}

// Looks first in the ready commands and then on the keyboard. A ready command is handed out
// itself, not copied, so the preparation time written below stays in the table.
ActrMotorStyle* ActrMotorModule::PrepPressKey(const taString& key) {
  taString k = key.downcase();
  if (k == "/") k = "slash";   // the table's name for the main keyboard's slash
  if (ActrMotorStyle* st = key_to_cmd.FindName(k)) {
    SetPrepTime(st);   // features against the last prepared movement, as any preparation
    return st;
  }
  int col = 0, row = 0;
  if (!KeyToPos(col, row, key)) {
    BadKey(key);
    return nullptr;
  }
  // a key on the keyboard without a table entry: the right index finger pecks that key's
  // cell and recoils
  int fc = 0, fr = 0;
  // Aims from where the finger is now, not from its home. From (7,4) to "up_arrow" at (16,5), r is
  // about 9.06 and theta about 0.11, which MoveFinger rounds back to 9 columns and 1 row.
  CurFingerPos(fc, fr, RIGHT, INDEX);
  const float dist = taMath_float::euc_dist((float)col, (float)row, (float)fc, (float)fr);
  const float theta = dist > 0.0f ? taMath_float::atan2((float)(row - fr), (float)(col - fc)) : 0.0f;
  return PrepPeckRecoil("right", "index", dist, theta);
}

ActrMotorStyle* ActrMotorModule::PrepHandPly(const taString& hand, float r, float theta) {
  return PrepAimed(HAND_PLY, hand, "index", r, theta, timing.peck_fitts_coeff, params.def_targ_width);
}

// Turns a target cell into r and theta as seen from the hand's present cell. From home (7,4) to
// the mouse at (28,2) that is 21 columns and -2 rows: r about 21.1, theta about -0.09.
ActrMotorStyle* ActrMotorModule::PrepHandPlyToCoord(const taString& hand, int to_col, int to_row) {
  int hc = 0, hr = 0;
  if (!CurHandPos(hc, hr, StringToHand(hand))) return nullptr;
  const float dist = taMath_float::euc_dist((float)to_col, (float)to_row, (float)hc, (float)hr);
  const float theta = dist > 0.0f ? taMath_float::atan2((float)(to_row - hr), (float)(to_col - hc)) : 0.0f;
  return PrepHandPly(hand, dist, theta);
}

// The target matches the right hand's start in InitHandPos and has to change with it. A hand
// already there still gets a movement, with r 0.
ActrMotorStyle* ActrMotorModule::PrepHandToHome() { return PrepHandPlyToCoord("right", 7, 4); }

// A hand already on the mouse needs no movement; null makes StartPrep free the module without a
// warning.
ActrMotorStyle* ActrMotorModule::PrepHandToMouse() {
  if (HandOnMouse(RIGHT)) return nullptr;
  return PrepHandPlyToCoord("right", kMouseCol, kMouseRow);
}

// coeff_mult scales the mouse's Fitts coefficient: PrepMoveCursor passes 2 for "joystick_1", so
// the default 0.1 becomes 0.2.
ActrMotorStyle* ActrMotorModule::PrepCursorPly(float r, float theta, float coeff_mult, float targ_width) {
  if (TestWarning_impl(!HandOnMouse(RIGHT), "Motor", "CURSOR_PLY requested when hand not at mouse!")) return nullptr;
  return PrepAimed(CURSOR_PLY, "right", "index", r, theta, coeff_mult * timing.mouse_fitts_coeff, targ_width);
}

// Takes the aim from the cursor's present screen position. From (0,0) to (300,400) r is 500 and
// theta about 0.93.
ActrMotorStyle* ActrMotorModule::PrepCursorPlyToCoord(int to_col, int to_row, float coeff_mult, float targ_width) {
  const float dist = taMath_float::euc_dist((float)to_col, (float)to_row, (float)cursor_pos.x, (float)cursor_pos.y);
  const float theta =
      dist > 0.0f ? taMath_float::atan2((float)(to_row - cursor_pos.y), (float)(to_col - cursor_pos.x)) : 0.0f;
  return PrepCursorPly(dist, theta, coeff_mult, targ_width);
}

// An object takes precedence over a location: when obj is given its screen_pos slot is used, and
// loc isn't tried even if that slot is empty.
ActrMotorStyle* ActrMotorModule::PrepMoveCursor(ActrChunk* obj, ActrChunk* loc, const taString& device) {
  if (TestWarning_impl(!HandOnMouse(RIGHT), "Motor", "MOVE_CURSOR requested when hand not at mouse!")) return nullptr;
  const float mult = device == "joystick_1" ? 2.0f : device == "joystick_2" ? 4.0f : 1.0f;
  const int w0 = (int)params.def_targ_width;
  ActrChunk* targ = obj ? obj->GetSlotValChunk("screen_pos") : loc;
  if (TestWarning_impl(!targ, "Motor", "MOVE_CURSOR unable to get location from object or location!")) return nullptr;
  const int x = targ->GetSlotVal("screen_x").toInt();
  const int y = targ->GetSlotVal("screen_y").toInt();
  const int w = targ->GetSlotVal("width").toInt();
  // Widths below the default are raised to it, so a target with width 0 is timed as one of default
  // width.
  return PrepCursorPlyToCoord(x, y, mult, (float)(w > w0 ? w : w0));
}

// The hand is sent to the key's own cell. As MoveHand resets the fingers and the index has offset
// (0,0), the index finger ends on the key.
ActrMotorStyle* ActrMotorModule::PrepPointHandAtKey(const taString& hand, const taString& to_key) {
  int col = 0, row = 0;
  if (!KeyToPos(col, row, to_key)) {
    BadKey(to_key);
    return nullptr;
  }
  return PrepHandPlyToCoord(hand, col, row);
}

// Names the movement after its key, so that key_to_cmd can find it; style_id still tells the
// style. HFRT and PLY have no Prep method here and give null.
ActrMotorStyle* ActrMotorModule::MakeMotorCmd(const taString& key, MotorStyles style, const Variant& hand,
                                              const Variant& finger, const Variant& r, const Variant& theta,
                                              const Variant& extra) {
  const taString h = hand.toString(), f = finger.toString();
  ActrMotorStyle* m = nullptr;
  switch (style) {
    case PUNCH: m = PrepPunch(h, f); break;
    case PECK: m = PrepPeck(h, f, r.toFloat(), theta.toFloat()); break;
    case PECK_RECOIL: m = PrepPeckRecoil(h, f, r.toFloat(), theta.toFloat()); break;
    case HAND_PLY: m = PrepHandPly(h, r.toFloat(), theta.toFloat()); break;
    case CURSOR_PLY: m = PrepCursorPly(r.toFloat(), theta.toFloat(), 1.0f, 1.0f); break;
    default: break;
  }
  if (m) m->name = key;
  return m;
}

// ---------------------------------------------------------------- execution

void ActrMotorModule::FinishMovement(ActrEvent& ev, ActrMotorStyle* st) {
  Schedule(ev, "FINISH_MOVEMENT", st->finish_time, ev.params);
}

// Goes by style_id and not by name, because commands from key_to_cmd carry the name of their key.
void ActrMotorModule::ExecAction(ActrEvent& ev, ActrMotorStyle* st) {
  if (!st) return;
  switch (st->style_id) {
    case PUNCH: ExecPunch(ev, st); break;
    case PECK: ExecPeck(ev, st); break;
    case PECK_RECOIL: ExecPeckRecoil(ev, st); break;
    case HAND_PLY: ExecHandPly(ev, st); break;
    case CURSOR_PLY: ExecCursorPly(ev, st); break;
    default: break;
  }
}

// The finger stays where it is and types the key beneath it. A click comes through here as well:
// on the mouse cell the key name is "mouse", and the log entry becomes CLICK_MOUSE.
void ActrMotorModule::ExecPunch(ActrEvent& ev, ActrMotorStyle* st) {
  if (TestError_impl(!st, "ExecPunch", "no movement style given")) return;
  const Hand h = StringToHand(st->features.GetVal("hand").toString());
  const Finger f = StringToFinger(st->features.GetVal("finger").toString());
  int col = 0, row = 0;
  const taString key = CurFingerAll(col, row, h, f);
  const bool mouse = col == kMouseCol && row == kMouseRow;
  Log(mouse ? "CLICK_MOUSE" : "OUTPUT_KEY", key + " " + PosText(col, row));
  PressKey(key, own_model_ ? own_model_->cur_time : 0.0f);
  FinishMovement(ev, st);
}

// The finger stays on the key it struck, so its next relative move starts there. The key is read
// after the move, and col and row hold the same new cell for the log.
void ActrMotorModule::ExecPeck(ActrEvent& ev, ActrMotorStyle* st) {
  if (TestError_impl(!st, "ExecPeck", "no movement style given")) return;
  const Hand h = StringToHand(st->features.GetVal("hand").toString());
  const Finger f = StringToFinger(st->features.GetVal("finger").toString());
  int col = 0, row = 0;
  MoveFinger(col, row, h, f, st->features.GetVal("r").toFloat(), st->features.GetVal("theta").toFloat());
  const taString key = CurFingerKey(h, f);
  Log("OUTPUT_KEY", key + " " + PosText(col, row));
  PressKey(key, own_model_ ? own_model_->cur_time : 0.0f);
  FinishMovement(ev, st);
}

// The key must be read before the finger goes back, or the key it started from would be reported.
// col and row keep the struck cell for the log, and the finger is already back when act_prog runs
// in PressKey.
void ActrMotorModule::ExecPeckRecoil(ActrEvent& ev, ActrMotorStyle* st) {
  if (TestError_impl(!st, "ExecPeckRecoil", "no movement style given")) return;
  const Hand h = StringToHand(st->features.GetVal("hand").toString());
  const Finger f = StringToFinger(st->features.GetVal("finger").toString());
  int hc = 0, hr = 0, col = 0, row = 0;
  CurFingerPos(hc, hr, h, f);
  MoveFinger(col, row, h, f, st->features.GetVal("r").toFloat(), st->features.GetVal("theta").toFloat());
  const taString key = CurFingerKey(h, f);
  SetFingerPos(hc, hr, h, f);
  Log("OUTPUT_KEY", key + " " + PosText(col, row));
  PressKey(key, own_model_ ? own_model_->cur_time : 0.0f);
  FinishMovement(ev, st);
}

void ActrMotorModule::ExecHandPly(ActrEvent& ev, ActrMotorStyle* st) {
  if (TestError_impl(!st, "ExecHandPly", "no movement style given")) return;
  const taString hand = st->features.GetVal("hand").toString();
  int col = 0, row = 0;
  MoveHand(col, row, StringToHand(hand), st->features.GetVal("r").toFloat(), st->features.GetVal("theta").toFloat());
  Log("MOVE_A_HAND", hand + " " + taString(col) + " " + taString(row));
  FinishMovement(ev, st);
}

// x and y come back from MoveCursor as the new absolute position, although the movement itself
// holds a relative one.
void ActrMotorModule::ExecCursorPly(ActrEvent& ev, ActrMotorStyle* st) {
  if (TestError_impl(!st, "ExecCursorPly", "no movement style given")) return;
  int x = 0, y = 0;
  MoveCursor(x, y, st->features.GetVal("r").toFloat(), st->features.GetVal("theta").toFloat());
  Log("MOVE_CURSOR_ABSOLUTE", PosText(x, y));
  FinishMovement(ev, st);
}

// ---------------------------------------------------------------- parameters

bool ActrMotorModule::SetParam(const taString& nm, Variant par1, Variant par2) {
  // An unknown name gives false, and so does "motor_activation" while there is no buffer to hold
  // it. New times count for movements prepared afterwards.
  if (nm == "motor_activation" && buffer.ptr()) buffer->act_total = (float)par1.toDouble();
  else if (nm == "cursor_noise") params.cursor_noise = par1.toBool();
  else if (nm == "default_target_width") params.def_targ_width = (float)par1.toDouble();
  else if (nm == "incremental_mouse_moves") params.inc_mouse_move = (float)par1.toDouble();
  else if (nm == "motor_feature_prep_time") timing.feat_prep = (float)par1.toDouble();
  else if (nm == "motor_initiation_time") timing.init = (float)par1.toDouble();
  else if (nm == "motor_burst_time") timing.burst = (float)par1.toDouble();
  else if (nm == "min_fitts_time") timing.min_fitts = (float)par1.toDouble();
  else if (nm == "peck_fitts_coeff") timing.peck_fitts_coeff = (float)par1.toDouble();
  else return false;
  return true;
}

// The remaining blocks register the types with their members and methods. The quoted names are
// written by hand, so a renamed member needs its text changed too.
TA_TYPE_REG(ActrMotorStyle, taNBase,
            "A motor style -- defines parameters for how motor actions are performed -- used to represent prepared "
            "and executed motor actions",
            "") {
  reg.Member(&ActrMotorStyle::style_id, "style_id", "", "module-specific identifier for this motor style");
  reg.Member(&ActrMotorStyle::fprep_time, "fprep_time", "", "actual feature preparation time of this movement");
  reg.Member(&ActrMotorStyle::exec_time, "exec_time", "", "actual execution time of this movement");
  reg.Member(&ActrMotorStyle::finish_time, "finish_time", "", "actual finish time of this movement");
  reg.Member(&ActrMotorStyle::exec_immediate, "exec_immediate", "",
             "execute this action next -- defaults to true -- if false, then it is prepared only but not executed -- "
             "for the prepare request only");
  reg.Member(&ActrMotorStyle::features, "features", "", "the named features of the movement (hand, finger, r, theta)");
}

TA_TYPE_REG(ActrMotorStyle_List, taList<ActrMotorStyle>, "list of motor styles",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}

TA_TYPE_REG(ActrMotorParams, taOBase, "motor parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrMotorParams::cursor_noise, "cursor_noise", "DEF_false",
             ":cursor-noise in ACT-R -- add noise to the final cursor position relative to the target position");
  reg.Member(&ActrMotorParams::inc_mouse_move, "inc_mouse_move", "DEF_0:0.05",
             ":incremental-mouse-moves in ACT-R -- if non-zero, updates mouse location every inc_mouse_move seconds "
             "when it is in motion (typically 50 ms) -- if 0, only updates location at end of move");
  reg.Member(&ActrMotorParams::def_targ_width, "def_targ_width", "DEF_1",
             ":default-target-width in ACT-R -- effective width of targets with undefined widths");
}

TA_TYPE_REG(ActrMotorTimeParams, taOBase, "motor timing parameters", "INLINE NO_UPDATE_AFTER CAT_ActR") {
  reg.Member(&ActrMotorTimeParams::feat_prep, "feat_prep", "DEF_0.05",
             ":motor-feature-prep-time -- time to prepare each movement feature");
  reg.Member(&ActrMotorTimeParams::init, "init", "DEF_0.05", ":motor-initiation-time -- time to initiate a motor action");
  reg.Member(&ActrMotorTimeParams::burst, "burst", "DEF_0.05", ":motor-burst-time -- minimum time of any movement");
  reg.Member(&ActrMotorTimeParams::min_fitts, "min_fitts", "DEF_0.1",
             ":min-fitts-time -- minimum movement time of an aimed movement");
  reg.Member(&ActrMotorTimeParams::peck_fitts_coeff, "peck_fitts_coeff", "DEF_0.075",
             ":peck-fitts-coeff -- b coefficient of Fitts' law for pecks and hand movements");
  reg.Member(&ActrMotorTimeParams::mouse_fitts_coeff, "mouse_fitts_coeff", "DEF_0.1",
             ":mouse-fitts-coeff -- b coefficient of Fitts' law for mouse cursor movements");
  reg.Method(&ActrMotorTimeParams::Fitts, "Fitts", "CAT_ActR", "fitts law equation", {"b", "dist", "width"});
}

TA_TYPE_REG(ActrMotorModule, ActrModule, "the ACT-R motor module, for keyboard and mouse primarily",
            "CAT_ActR SCOPE_ActrModel") {
  // The numbers serve as matrix indexes: LEFT 0 and RIGHT 1 select the hand in hand_pos,
  // finger_pos and kFingerHome. The registered values have to agree with the enum in the class.
  reg.Enum<ActrMotorModule::Hand>("Hand", {{"LEFT", 0, ""}, {"RIGHT", 1, ""}});
  reg.Enum<ActrMotorModule::Finger>("Finger", {
      {"INDEX", 0, ""}, {"MIDDLE", 1, ""}, {"RING", 2, ""}, {"PINKIE", 3, ""}, {"THUMB", 4, ""}});
  reg.Enum<ActrMotorModule::ColRow>("ColRow", {{"COL", 0, ""}, {"ROW", 1, ""}});
  // The values up to CURSOR_PLY index the styles list and follow the order of kNames in
  // InitMotorStyles; N_STYLES is the count and no style.
  reg.Enum<ActrMotorModule::MotorStyles>("MotorStyles", {
      {"PUNCH", 0, "punch a key -- hand, finger features"},
      {"HFRT", 1, "hand-finger r-theta movement -- those 4 features"},
      {"PECK", 2, "peck a key -- basically hfrt"},
      {"PECK_RECOIL", 3, "peck and recoil -- same as PECK feature-wise"},
      {"PLY", 4, "generic ply"},
      {"HAND_PLY", 5, "hand ply -- to keyboard-centric coordinates"},
      {"CURSOR_PLY", 6, "hand ply -- to screen coordinates"},
      {"N_STYLES", 7, "number of styles"},
  });
  // params, timing and act_prog are the settings Copy_ takes over, and they have no NO_SAVE mark.
  // The positions, tables, queues and last key do, as Init sets them up anew.
  reg.Member(&ActrMotorModule::params, "params", "", "misc motor parameters");
  reg.Member(&ActrMotorModule::timing, "timing", "", "timing motor parameters");
  reg.Member(&ActrMotorModule::last_key, "last_key", "NO_SAVE", "last key pressed (mouse for a mouse click)");
  reg.Member(&ActrMotorModule::last_key_time, "last_key_time", "NO_SAVE", "model time of the last key press");
  reg.Member(&ActrMotorModule::act_prog, "act_prog", "",
             "program to call when a key is pressed -- program can check the info on this module for what happened");
  reg.Member(&ActrMotorModule::styles, "styles", "HIDDEN NO_SAVE", "the movement templates, indexed by MotorStyles");
  reg.Member(&ActrMotorModule::last_prep, "last_prep", "HIDDEN NO_SAVE", "the last prepared movement");
  reg.Member(&ActrMotorModule::exec_queue, "exec_queue", "HIDDEN NO_SAVE", "movements due to execute");
  reg.Member(&ActrMotorModule::hand_pos, "hand_pos", "HIDDEN NO_SAVE", "[x y, hand] matrix for hand positions");
  reg.Member(&ActrMotorModule::finger_pos, "finger_pos", "HIDDEN NO_SAVE",
             "[x y, finger, hand] matrix for finger offset positions relative to hand positions");
  reg.Member(&ActrMotorModule::cursor_pos, "cursor_pos", "HIDDEN NO_SAVE", "the mouse cursor's position");
  reg.Member(&ActrMotorModule::pos_to_key, "pos_to_key", "HIDDEN NO_SAVE", "key name of every keyboard cell");
  reg.Member(&ActrMotorModule::key_to_cmd, "key_to_cmd", "HIDDEN NO_SAVE", "mapping between keys and motor commands");
  reg.Method(&ActrMotorModule::PosToKey, "PosToKey", "CAT_ActR",
             "translate col, row position to corresponding key on keyboard, or if 28,2, the mouse", {"col", "row"});
  // Methods that hand back values through reference arguments, or take the event by reference, are
  // registered with RegRefMethod.
  RegRefMethod(reg, &ActrMotorModule::KeyToPos, "KeyToPos", "CAT_ActR", "key name to col, row position",
               {"col", "row", "key"});
  reg.Method(&ActrMotorModule::StringToHand, "StringToHand", "CAT_ActR", "translate string to hand enum", {"str"});
  reg.Method(&ActrMotorModule::StringToFinger, "StringToFinger", "CAT_ActR", "translate string to finger enum",
             {"str"});
  RegRefMethod(reg, &ActrMotorModule::CurFingerPos, "CurFingerPos", "CAT_ActR",
               "return current col, row position of given finger on given hand", {"col", "row", "hand", "finger"});
  RegRefMethod(reg, &ActrMotorModule::CurHandPos, "CurHandPos", "CAT_ActR",
               "return current col, row position of given hand (as determined by INDEX finger)", {"col", "row", "hand"});
  reg.Method(&ActrMotorModule::SetFingerPos, "SetFingerPos", "CAT_ActR",
             "set current col, row position of given finger on given hand", {"col", "row", "hand", "finger"});
  reg.Method(&ActrMotorModule::SetHandPos, "SetHandPos", "CAT_ActR",
             "set current col, row position of given hand (as determined by INDEX finger)", {"col", "row", "hand"});
  reg.Method(&ActrMotorModule::CurFingerKey, "CurFingerKey", "CAT_ActR",
             "return key name for current position of given finger on given hand", {"hand", "finger"});
  reg.Method(&ActrMotorModule::SetFingerKey, "SetFingerKey", "CAT_ActR", "set current finger position to given key name",
             {"key", "hand", "finger"});
  RegRefMethod(reg, &ActrMotorModule::CurFingerAll, "CurFingerAll", "CAT_ActR",
               "return key name, col, and row for current position of given finger on given hand",
               {"col", "row", "hand", "finger"});
  RegRefMethod(reg, &ActrMotorModule::MoveFinger, "MoveFinger", "CAT_ActR", "move given finger using r, theta parameters",
               {"col", "row", "hand", "finger", "r", "theta"});
  RegRefMethod(reg, &ActrMotorModule::MoveHand, "MoveHand", "CAT_ActR",
               "move given hand using r, theta parameters -- also resets associated finger offsets to std form",
               {"col", "row", "hand", "r", "theta"});
  RegRefMethod(reg, &ActrMotorModule::MoveCursor, "MoveCursor", "CAT_ActR", "move cursor using given r, theta parameters",
               {"col", "row", "r", "theta"});
  reg.Method(&ActrMotorModule::PressKey, "PressKey", "CAT_ActR",
             "called when a key is pressed -- sets last_key and last_key_time, calls act_prog or if that is NULL just "
             "prints out the key output",
             {"key", "time"});
  reg.Method(&ActrMotorModule::HandOnMouse, "HandOnMouse", "CAT_ActR", "is the hand on the mouse?", {"hand"},
             {"RIGHT"});
  reg.Method(&ActrMotorModule::InitHandPos, "InitHandPos", "CAT_ActR", "initialize hand position to home keys");
  // preparations: each gives the new prepared movement, or null
  reg.Method(&ActrMotorModule::PrepPunch, "PrepPunch", "CAT_ActR", "prepare a punch of the given finger of the given hand", {"hand", "finger"});
  reg.Method(&ActrMotorModule::PrepClickMouse, "PrepClickMouse", "CAT_ActR", "prepare a mouse click (a punch of the right index finger, with the hand on the mouse)");
  reg.Method(&ActrMotorModule::PrepPeck, "PrepPeck", "CAT_ActR", "prepare a peck of the given finger by distance r and direction theta", {"hand", "finger", "r", "theta"});
  reg.Method(&ActrMotorModule::PrepPeckRecoil, "PrepPeckRecoil", "CAT_ActR", "prepare a peck of the given finger by r and theta that returns to its start", {"hand", "finger", "r", "theta"});
  reg.Method(&ActrMotorModule::PrepPressKey, "PrepPressKey", "CAT_ActR", "prepare the movement that presses the given key", {"key"});
  reg.Method(&ActrMotorModule::PrepHandPly, "PrepHandPly", "CAT_ActR", "prepare a move of the given hand by r and theta", {"hand", "r", "theta"});
  reg.Method(&ActrMotorModule::PrepHandPlyToCoord, "PrepHandPlyToCoord", "CAT_ActR", "prepare a move of the given hand to the keyboard position col, row", {"hand", "to_col", "to_row"});
  reg.Method(&ActrMotorModule::PrepHandToMouse, "PrepHandToMouse", "CAT_ActR", "prepare moving the right hand to the mouse");
  reg.Method(&ActrMotorModule::PrepHandToHome, "PrepHandToHome", "CAT_ActR", "prepare moving the right hand to its home keys");
  reg.Method(&ActrMotorModule::PrepCursorPly, "PrepCursorPly", "CAT_ActR", "prepare a mouse cursor move by r and theta", {"r", "theta", "coeff_mult", "targ_width"}, {"", "", "1", "1"});
  reg.Method(&ActrMotorModule::PrepCursorPlyToCoord, "PrepCursorPlyToCoord", "CAT_ActR", "prepare a mouse cursor move to the screen position to_col, to_row", {"to_col", "to_row", "coeff_mult", "targ_width"}, {"", "", "1", "1"});
  reg.Method(&ActrMotorModule::PrepMoveCursor, "PrepMoveCursor", "CAT_ActR", "prepare a mouse cursor move to a visual object or location, with the given device", {"obj", "loc", "device"});
  reg.Method(&ActrMotorModule::PrepPointHandAtKey, "PrepPointHandAtKey", "CAT_ActR", "prepare pointing the given hand at the given key", {"hand", "to_key"});
  RegRefMethod(reg, &ActrMotorModule::ExecAction, "ExecAction", "CAT_ActR", "execute an action", {"event", "st"});
  RegRefMethod(reg, &ActrMotorModule::ExecPunch, "ExecPunch", "CAT_ActR", "execute a punch", {"event", "st"});
  RegRefMethod(reg, &ActrMotorModule::ExecPeck, "ExecPeck", "CAT_ActR", "execute a peck", {"event", "st"});
  RegRefMethod(reg, &ActrMotorModule::ExecPeckRecoil, "ExecPeckRecoil", "CAT_ActR", "execute a peck that returns to its start", {"event", "st"});
  RegRefMethod(reg, &ActrMotorModule::ExecHandPly, "ExecHandPly", "CAT_ActR", "execute a hand move", {"event", "st"});
  RegRefMethod(reg, &ActrMotorModule::ExecCursorPly, "ExecCursorPly", "CAT_ActR", "execute a mouse cursor move", {"event", "st"});
  // Each script form is registered under the plain name, so a script calling MotorRequest reaches
  // MotorRequest_Script.
  reg.Method(&ActrMotorModule::MotorRequest_Script, "MotorRequest", "CAT_ActR", "process a motor request", {"event"});
  reg.Method(&ActrMotorModule::ClearRequest_Script, "ClearRequest", "CAT_ActR", "process a clear request", {"event"});
  reg.Method(&ActrMotorModule::PrepareRequest_Script, "PrepareRequest", "CAT_ActR", "process a prepare request", {"event"});
  reg.Method(&ActrMotorModule::ExecuteRequest_Script, "ExecuteRequest", "CAT_ActR", "process an execute request", {"event"});
  reg.Method(&ActrMotorModule::StdMotorRequest_Script, "StdMotorRequest", "CAT_ActR",
             "process a standard motor request -- triggers prep, init, exec sequence", {"event"});
}
