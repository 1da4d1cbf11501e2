#pragma once
// iDialogSink: the reports of a GUI run. Errors and warnings are message boxes, infos show in
// the main window's status bar (every report is also written to the terminal), questions
// (Confirm, Choice) are boxes with one button per answer, and Busy shows the busy cursor.
// Reports from other threads, and any report while no window can be shown, go to stderr.
// A question closed with the window's close button (or Escape) is answered with its last
// button, which is the "Cancel" or "No" of every question the system asks.

#include "taMsgSink.h"

class iDialogSink : public taMsgSink {
 public:
  void Message(const taMessage& m) override;
  int Choice(const taString& text, const std::vector<taString>& labels) override;
  void Busy(bool busy) override;
  // installs one sink for the process (the previous sink stays for other threads)
  static void InstallGlobal();
 private:
  bool OnGuiThread() const;
  taStderrSink stderr_;
  bool busy_ = false;
};
