#include "CalvetraGui.h"
#include "taiMisc.h"
#include "taiSpecMember.h"

#include <QApplication>

QIcon CalvetraGui::AppIcon() { return taiMisc::AppIcon(); }

void CalvetraGui::Install() {
  static bool done = false;
  if (done) return;
  done = true;
  taiMisc::Install();
  taiMember::AddMemberEditor(new taiSpecMember);
  taiMisc::app_gui_init = [] { QApplication::setWindowIcon(CalvetraGui::AppIcon()); };
}
