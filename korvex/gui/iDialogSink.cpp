#include "iDialogSink.h"
#include "iMainWindow.h"
#include "iMessagePane.h"
#include "taMisc.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>

bool iDialogSink::OnGuiThread() const {
  return QApplication::instance() && QThread::currentThread() == QApplication::instance()->thread();
}

void iDialogSink::Message(const taMessage& m) {
  stderr_.Message(m);   // also in the terminal, where a long run's reports can be read again
  if (taiMisc::main_window) taiMisc::main_window->messages()->AddMessage(m);
  if (!OnGuiThread() || m.level == taMisc::MSG_CONSOLE) return;
  QWidget* par = QApplication::activeWindow();
  const QString txt = toQ(m.text);
  switch (m.level) {
    case taMisc::MSG_ERROR: QMessageBox::critical(par, "Error", txt); break;
    case taMisc::MSG_WARNING: QMessageBox::warning(par, "Warning", txt); break;
    default:
      // progress reports of scripts: the status bar, not a box to click away each time
      if (taiMisc::main_window) taiMisc::main_window->statusBar()->showMessage(txt, 10000);
      break;
  }
}

int iDialogSink::Choice(const taString& text, const std::vector<taString>& labels) {
  if (!OnGuiThread()) return choice_default;
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(toQ(taMisc::app_name));
  box.setText(toQ(text));
  box.setIcon(QMessageBox::Question);
  std::vector<QAbstractButton*> buttons;
  std::vector<taString> labs = labels.empty() ? std::vector<taString>{"Ok"} : labels;
  for (const taString& l : labs) buttons.push_back(box.addButton(toQ(l), QMessageBox::ActionRole));
  box.setEscapeButton(buttons.back());
  box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return (int)i;
  return (int)buttons.size() - 1;
}

void iDialogSink::Busy(bool busy) {
  if (!OnGuiThread() || busy == busy_) return;
  busy_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void iDialogSink::InstallGlobal() {
  static iDialogSink sink;
  taMisc::SetMsgSink(&sink);
}
