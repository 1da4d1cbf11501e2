/*
 * Turns each report into one line of text and appends it, coloured by level, to a read-only text
 * view. AddMessage makes the line on the calling thread and hands it to AddLine, directly or
 * through the GUI thread's event queue. Hold puts lines in a queue shared by the whole process and
 * guarded by a mutex, and the constructor empties that queue into the new view.
 */
#include "iMessagePane.h"
#include "taMisc.h"
#include "taiQt.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QThread>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>
#include <mutex>
#include <utility>

namespace {
// the reports made while no pane was there: level and line
std::mutex g_held_mutex;
std::deque<std::pair<int, QString>>& Held() {
  static auto* held = new std::deque<std::pair<int, QString>>;   // (never destroyed: reports may come at exit)
  return *held;
}
}  // namespace

iMessagePane::iMessagePane(QWidget* parent) : QWidget(parent) {
  setObjectName("MessagePane");
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(2, 2, 2, 2);
  view_ = new QPlainTextEdit(this);
  view_->setObjectName("MessageText");
  view_->setReadOnly(true);
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
  view_->setMaximumBlockCount(kMaxLines);   // a long run's reports do not fill memory
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lay->addWidget(view_, 1);
  auto* side = new QVBoxLayout;
  auto* clear = new QToolButton(this);
  clear->setText("Clear");
  clear->setToolTip("remove every message from this pane");
  connect(clear, &QToolButton::clicked, this, &iMessagePane::Clear);
  side->addWidget(clear);
  side->addStretch(1);
  lay->addLayout(side);
  std::deque<std::pair<int, QString>> held;
  {
    std::lock_guard<std::mutex> lock(g_held_mutex);
    // The swap empties the shared queue under the lock; the lines are added after its release, so
    // a thread calling Hold does not wait for the text view.
    held.swap(Held());
  }
  for (const auto& [level, line] : held) AddLine(level, line);
}

void iMessagePane::Hold(const taMessage& m) {
  QString line = Line(m);
  std::lock_guard<std::mutex> lock(g_held_mutex);
  Held().emplace_back(m.level, std::move(line));
  if ((int)Held().size() > kMaxLines) Held().pop_front();
}

QString iMessagePane::Line(const taMessage& m) {
  const char* lev = m.level == taMisc::MSG_ERROR     ? "Error"
                    : m.level == taMisc::MSG_WARNING ? "Warning"
                    : m.level == taMisc::MSG_CONSOLE ? "Output"
                                                     : "Info";
  QString line = QTime::currentTime().toString("HH:mm:ss") + "  " + lev + ": " + toQ(m.text);
  if (!m.obj_path.empty() && !m.text.contains(m.obj_path)) line += "  (" + toQ(m.obj_path) + ")";
  if (!m.where.empty()) line += "  at " + toQ(m.where);
  line.replace('\n', "  ");
  return line;
}

void iMessagePane::AddMessage(const taMessage& m) {
  // a script's own output lines come too: what a user reads while a program runs
  const QString line = Line(m);
  const int level = m.level;
  if (QThread::currentThread() == thread()) {
    AddLine(level, line);
    return;
  }
  QPointer<iMessagePane> self(this);
  // The line was made above, so its time is that of the report, not of its turn in the queue; the
  // lambda holds copies because m need not outlive this call.
  QMetaObject::invokeMethod(this, [self, level, line] { if (self) self->AddLine(level, line); }, Qt::QueuedConnection);
}

void iMessagePane::AddLine(int level, const QString& line) {
  QTextCharFormat fmt;
  if (level == taMisc::MSG_ERROR) fmt.setForeground(QColor(180, 0, 0));
  else if (level == taMisc::MSG_WARNING) fmt.setForeground(QColor(150, 90, 0));
  QTextCursor c(view_->document());
  c.movePosition(QTextCursor::End);
  // An empty document already has one block: the first line goes into it, and no blank line is
  // left at the top.
  if (!view_->document()->isEmpty()) c.insertBlock();
  c.insertText(line, fmt);
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
  // Counts the reports added since the last Clear, so it goes on past kMaxLines while the view
  // drops its oldest lines.
  ++count_;
}

QString iMessagePane::text() const { return view_->toPlainText(); }

void iMessagePane::Clear() {
  view_->clear();
  count_ = 0;
}
