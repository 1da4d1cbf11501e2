#pragma once
// iDialogSink: the reports of a GUI run. The errors and warnings of one operation (a click,
// a menu command, a run) are collected and shown in one box once it has ended -- its
// distinct texts in order, with a button for each remedy offered (taRemedy: "Build" for a
// network that needs it) -- while the message pane keeps every line. Infos show in the main
// window's status bar (every report is also written to the terminal), questions (Confirm,
// Choice) are boxes with one button per answer, and Busy shows the busy cursor.
// Reports from other threads, and any report while no window can be shown, go to stderr.
// A question closed with the window's close button (or Escape) is answered with its last
// button, which is the "Cancel" or "No" of every question the system asks.

#include "taMsgSink.h"
#include "taSmartRef.h"

#include <vector>

class iDialogSink : public taMsgSink {
 public:
  ~iDialogSink() override;
  void Message(const taMessage& m) override;
  int Choice(const taString& text, const std::vector<taString>& labels) override;
  void Busy(bool busy) override;
  // installs one sink for the process (the previous sink stays for other threads)
  static void InstallGlobal();
  // the most texts a box lists; the pane has the rest
  static constexpr int kMaxLines = 8;
 private:
  struct Remedy {
    taSmartRef obj;
    taString method;
  };
  bool OnGuiThread() const;
  void Offer(taBase* obj, const char* method);
  void QueueShow(int ms);
  void Show();   // the box of what was collected, once the operation has ended
  taStderrSink stderr_;
  bool busy_ = false;
  std::vector<taMessage> pending_;
  std::vector<Remedy> remedies_;
  bool show_queued_ = false;
  class QObject* guard_ = nullptr;   // the queued Show calls die with the sink
};
