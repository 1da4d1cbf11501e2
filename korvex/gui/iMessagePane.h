#pragma once
// iMessagePane: the main window's record of every report of the session (infos, warnings,
// errors), one line each with its time, its level and the object or script line it came
// from, so that a message that went by in the status bar or a closed box can be read again.
// Reports from other threads arrive queued, in order, on the GUI thread. Reports made before
// the window is there (a script run from the command line, which runs before the window
// opens) are held and shown first by the pane made next.

#include "taMsgSink.h"

#include <QWidget>

class QPlainTextEdit;

class iMessagePane : public QWidget {
  Q_OBJECT
 public:
  explicit iMessagePane(QWidget* parent = nullptr);
  // adds one report (any thread)
  void AddMessage(const taMessage& m);
  // keeps a report made while there is no pane, for the next one (any thread; the most
  // recent kMaxLines are kept)
  static void Hold(const taMessage& m);
  static constexpr int kMaxLines = 10000;
  // the text shown, one report a line
  QString text() const;
  int count() const { return count_; }
 public slots:
  void Clear();
 private:
  void AddLine(int level, const QString& line);
  static QString Line(const taMessage& m);   // the report's line, timed now
  QPlainTextEdit* view_;
  int count_ = 0;
};
