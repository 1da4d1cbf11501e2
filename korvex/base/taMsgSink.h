#pragma once
// taMsgSink: where reports go. The default writes to stderr; the GUI installs dialogs;
// tests install taMsgCapture to check the exact texts. Calls arrive serialised (taMisc holds
// a lock), so a sink needs no locking of its own.

#include "taString.h"
#include <vector>

struct taMessage {
  int level = 0;        // taMisc::MsgLevel
  taString text;        // the joined pieces
  taString obj_path;    // path of the object that reported, when there is one
  taString obj_type;    // its type name
  taString where;       // "file:line" of the script statement that led to it, when there is one
};

class taMsgSink {
 public:
  virtual ~taMsgSink() = default;
  virtual void Message(const taMessage& m) = 0;
  // questions: the chosen index (0 = first); without a user the sink's default answer
  virtual int Choice(const taString& text, const std::vector<taString>& labels) { return choice_default; }
  // taMisc::Confirm: Ok (0) or Cancel (1)
  virtual int Confirm(const taString& text) { return Choice(text, {"Ok", "Cancel"}); }
  virtual void Busy(bool busy) {}
  int choice_default = 0;
};

class taStderrSink : public taMsgSink {
 public:
  void Message(const taMessage& m) override;
  // no one to ask: a confirmation (often a wizard's note of what is left to do by hand) is
  // printed with the answer taken, so a batch run's output says what it was told
  int Confirm(const taString& text) override;
};

// Collects every report while it is installed; restores the previous sink when it goes.
class taMsgCapture : public taMsgSink {
 public:
  taMsgCapture();
  ~taMsgCapture() override;
  void Message(const taMessage& m) override { msgs.push_back(m); }
  int Choice(const taString& text, const std::vector<taString>& labels) override {
    questions.push_back(text);
    return choice_default;
  }
  int Count(int level) const;
  int errors() const { return Count(2); }
  int warnings() const { return Count(1); }
  taString Last(int level = -1) const;   // the last text of that level (-1 = any)
  bool Contains(const taString& piece) const;
  void Clear() { msgs.clear(); questions.clear(); }

  std::vector<taMessage> msgs;
  std::vector<taString> questions;
 private:
  taMsgSink* prev_;
};
