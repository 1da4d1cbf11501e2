#pragma once
// taiMiscCore: the run loop's controls that model code may call without a GUI. Quit asks the
// run loop to end: the GUI event loop closes; a batch run ends after the step it is in.

class taiMiscCore {
 public:
  enum CancelOp {
    CO_PROCEED = 0,          // go on
    CO_CANCEL = 1,           // the user cancelled
    CO_NOT_CANCELLABLE = 2,  // must proceed, a prompt may still be shown
    CO_NO_PROMPT = 3,        // quit without asking the user anything
  };
  static void Quit(CancelOp cancel_op = CO_NOT_CANCELLABLE);
  static bool quitting() { return quitting_; }
  static CancelOp quit_op() { return quit_op_; }
  static void ResetQuit() { quitting_ = false; quit_op_ = CO_PROCEED; }
  // the GUI's way to end its event loop (set by the GUI; a quit before the loop starts ends
  // it as soon as it runs)
  static void (*gui_quit)();

 private:
  static bool quitting_;
  static CancelOp quit_op_;
};
