/*
 * Stores a quit request and its kind before calling the GUI hook, so the hook can already read
 * both.
 */
#include "taiMiscCore.h"

bool taiMiscCore::quitting_ = false;
taiMiscCore::CancelOp taiMiscCore::quit_op_ = taiMiscCore::CO_PROCEED;
void (*taiMiscCore::gui_quit)() = nullptr;

void taiMiscCore::Quit(CancelOp cancel_op) {
  // a cancel is no quit request
  if (cancel_op == CO_CANCEL) return;
  quitting_ = true;
  quit_op_ = cancel_op;
  if (gui_quit) gui_quit();
}
