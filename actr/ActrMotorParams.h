#pragma once
// ActrMotorParams: motor parameters. cursor_noise and inc_mouse_move are kept (model files
// set them) but no movement reads them: the cursor lands on its target in one step.

#include "taOBase.h"

class ActrMotorParams : public taOBase {
 public:
  bool cursor_noise;       // add noise to the final cursor position (stored only)
  float inc_mouse_move;    // update the mouse every so many seconds in motion (stored only)
  float def_targ_width;    // effective width of targets without a width, for Fitts' law

  TA_SIMPLE_BASEFUNS(ActrMotorParams, taOBase);
 private:
  void Initialize() { cursor_noise = false; inc_mouse_move = 0.0f; def_targ_width = 1.0f; }
  void Destroy() {}
};
