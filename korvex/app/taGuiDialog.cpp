#include "taGuiDialog.h"
#include "taMisc.h"

void taGuiDialog::Initialize() {
  width = 0;
  height = 0;
}

void taGuiDialog::Reset() {
  prompt = "";
  win_title = "";
  width = 0;
  height = 0;
}

void taGuiDialog::SetSize(int w, int h) {
  width = w;
  height = h;
}

int taGuiDialog::PostDialog(bool modal) {
  const taString q = win_title.empty() ? prompt : win_title + ": " + prompt;
  return taMisc::Choice(q, "OK", "Cancel") == 0 ? 1 : 0;
}

void taGuiDialog::Apply() { SigEmitUpdated(); }
void taGuiDialog::Revert() { SigEmitUpdated(); }

TA_TYPE_REG(taGuiDialog, taNBase, "a dialog built and posted by scripts", "") {
  reg.Member(&taGuiDialog::prompt, "prompt", "", "text shown above the dialog's contents");
  reg.Member(&taGuiDialog::win_title, "win_title", "", "title of the dialog's window");
  reg.Member(&taGuiDialog::width, "width", "", "asked-for width in pixels (0 = fit the contents)");
  reg.Member(&taGuiDialog::height, "height", "", "asked-for height in pixels (0 = fit the contents)");
  reg.Method(&taGuiDialog::Reset, "Reset", "", "clear the dialog");
  reg.Method(&taGuiDialog::SetSize, "SetSize", "", "set the size of the dialog", {"width", "height"});
  reg.Method(&taGuiDialog::PostDialog, "PostDialog", "", "show the dialog; non-zero when confirmed",
             {"modal"}, {"false"});
  reg.Method(&taGuiDialog::Apply, "Apply", "", "copy the values shown into the data");
  reg.Method(&taGuiDialog::Revert, "Revert", "", "show the data's current values");
}
