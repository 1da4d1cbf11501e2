#include "iDialogSink.h"
#include "TypeDef.h"
#include "iMainWindow.h"
#include "iMessagePane.h"
#include "iMethodButtonMgr.h"
#include "taEventPoll.h"
#include "taMisc.h"
#include "taRemedy.h"
#include "taiMisc.h"
#include "taiQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
iDialogSink* g_offer_sink = nullptr;   // the sink the remedies of the GUI thread go to
}

iDialogSink::~iDialogSink() {
  if (g_offer_sink == this) {
    g_offer_sink = nullptr;
    taRemedy::offer_gui = nullptr;
  }
  delete guard_;
}

bool iDialogSink::OnGuiThread() const {
  return QApplication::instance() && QThread::currentThread() == QApplication::instance()->thread();
}

void iDialogSink::Message(const taMessage& m) {
  stderr_.Message(m);   // also in the terminal, where a long run's reports can be read again
  // (a script run from the command line runs before the window is made: the pane shows its
  // reports once it is)
  if (taiMisc::main_window) taiMisc::main_window->messages()->AddMessage(m);
  else iMessagePane::Hold(m);
  if (!OnGuiThread() || m.level == taMisc::MSG_CONSOLE) return;
  if (m.level == taMisc::MSG_ERROR || m.level == taMisc::MSG_WARNING) {
    // the remedies offered from here on are this sink's
    if (g_offer_sink != this) {
      g_offer_sink = this;
      taRemedy::offer_gui = [](taBase* obj, const char* method) {
        if (g_offer_sink) g_offer_sink->Offer(obj, method);
      };
    }
    pending_.push_back(m);
    QueueShow(0);
    return;
  }
  // progress reports of scripts: the status bar, not a box to click away each time
  if (taiMisc::main_window) taiMisc::main_window->statusBar()->showMessage(toQ(m.text), 10000);
}

void iDialogSink::Offer(taBase* obj, const char* method) {
  if (!OnGuiThread()) return;
  for (const Remedy& r : remedies_)
    if (r.obj.ptr() == obj && r.method == method) return;
  remedies_.push_back({});
  remedies_.back().obj = obj;
  remedies_.back().method = method;
}

void iDialogSink::QueueShow(int ms) {
  if (show_queued_) return;
  show_queued_ = true;
  if (!guard_) guard_ = new QObject;
  QTimer::singleShot(ms, guard_, [this] { Show(); });
}

void iDialogSink::Show() {
  show_queued_ = false;
  if (pending_.empty()) return;
  // the operation still under way (a run handling its events, a question waiting for its
  // answer): its box comes once it has ended
  if (taEventPoll::InRun() || QApplication::activeModalWidget()) {
    QueueShow(100);
    return;
  }
  std::vector<taMessage> msgs;
  msgs.swap(pending_);
  std::vector<Remedy> rems;
  rems.swap(remedies_);
  bool any_error = false;
  std::vector<taString> lines;   // distinct texts, in order
  for (const taMessage& m : msgs) {
    any_error = any_error || m.level == taMisc::MSG_ERROR;
    if (std::find(lines.begin(), lines.end(), m.text) == lines.end()) lines.push_back(m.text);
  }
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(any_error ? "Error" : "Warning");
  box.setIcon(any_error ? QMessageBox::Critical : QMessageBox::Warning);
  box.setText(toQ(lines[0]));
  if (lines.size() > 1) {
    QString more;
    const int shown = std::min<int>((int)lines.size(), kMaxLines);
    for (int i = 1; i < shown; ++i) more += (i > 1 ? "\n\n" : "") + toQ(lines[i]);
    if ((int)lines.size() > shown)
      more += QString("\n\n... and %1 more (the Messages pane has them all)").arg((int)lines.size() - shown);
    box.setInformativeText(more);
  }
  std::vector<std::pair<QAbstractButton*, Remedy>> buttons;
  for (const Remedy& r : rems) {
    if (!r.obj.ptr()) continue;   // gone since
    buttons.emplace_back(box.addButton(toQ(r.method), QMessageBox::ActionRole), r);
    buttons.back().first->setToolTip(toQ(r.method + " " + r.obj.ptr()->GetDisplayName()));
  }
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  for (auto& [b, r] : buttons) {
    taBase* obj = r.obj.ptr();
    if (box.clickedButton() != b || !obj) continue;
    if (const MethodDef* md = obj->GetTypeDef()->FindMethodName(r.method))
      iMethodButtonMgr::CallMethod(QApplication::activeWindow(), obj, md);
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
