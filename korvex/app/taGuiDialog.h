#pragma once
// taGuiDialog: a dialog that scripts build and post. This build has no window system, so a
// dialog keeps only what is not a widget: its prompt, window title and asked-for size. Posting
// it asks the message sink the prompt with the buttons "OK" and "Cancel": a user answers
// through whatever sink is installed, and a run without one takes the sink's default answer
// (OK), so a batch run goes on with the values the caller set up.

#include "taNBase.h"

class taGuiDialog : public taNBase {
 public:
  taString prompt;     // text shown above the dialog's contents
  taString win_title;  // title of the dialog's window
  int width;           // asked-for width in pixels (0 = fit the contents)
  int height;          // asked-for height in pixels (0 = fit the contents)

  // back to an empty dialog: no prompt, no title, no asked-for size
  virtual void Reset();
  virtual void SetSize(int width, int height);
  // shows the dialog; non-zero when it was confirmed
  virtual int PostDialog(bool modal = false);
  // copy the values shown into the data (Apply) or the data into what is shown (Revert);
  // with nothing shown there is nothing to copy, so only the dialog's watchers hear of it
  virtual void Apply();
  virtual void Revert();

  TA_BASEFUNS_NOCOPY(taGuiDialog, taNBase);
 private:
  void Initialize();
  void Destroy() {}
};
