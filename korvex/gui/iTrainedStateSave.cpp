/*
 * Asks what to do with trained weights that a project save would leave out, and then saves the
 * project. Ask comes first: it carries out the chosen answer and collects in quiet_ the paths of
 * objects whose loss was accepted or whose weights went to a file. Save then runs with a message
 * sink that drops the warnings for just those paths. When Ask returns false, Save is not to be
 * called.
 */
#include "iTrainedStateSave.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taProject.h"
#include "taiQt.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace {
// passes every report on but the warnings of the objects at the given paths
struct QuietSink : taMsgSink {
  // Read before the constructor body installs this sink, so prev is the sink to forward to and to
  // restore at the end.
  taMsgSink* prev = taMisc::GetMsgSink();
  // Only a reference, so the list must outlive the sink.
  const std::vector<taString>& quiet;
  explicit QuietSink(const std::vector<taString>& q) : quiet(q) { taMisc::SetMsgSink(this); }
  ~QuietSink() override { taMisc::SetMsgSink(prev); }
  void Message(const taMessage& m) override {
    // Only warnings are dropped; an error about the same object still gets through.
    if (m.level == taMisc::MSG_WARNING && std::find(quiet.begin(), quiet.end(), m.obj_path) != quiet.end()) return;
    prev->Message(m);
  }
  int Choice(const taString& text, const std::vector<taString>& labels) override { return prev->Choice(text, labels); }
  int Confirm(const taString& text) override { return prev->Confirm(text); }
  void Busy(bool busy) override { prev->Busy(busy); }
};
}  // namespace

bool iTrainedStateSave::Ask() {
  // Starts afresh, so paths from an earlier answer do not silence warnings now.
  quiet_.clear();
  const std::vector<taBase*> objs = prj_->UnsavedTrainedState();
  if (objs.empty()) return true;
  taString names;
  for (taBase* o : objs) names += (names.empty() ? "" : ", ") + o->GetDisplayName();
  const bool one = objs.size() == 1;
  const int ans = taMisc::Choice(
      (one ? "The network " + names + " has been trained, but its units are not saved with the project"
           : "The networks " + names + " have been trained, but their units are not saved with the project") +
          taString(": saving now loses the trained weights. Save them with the project (turning the network's"
                   " SAVE_UNITS on, so later saves keep them too), save them to a weights file of their own, or save"
                   " the project without them?"),
      "Save Weights With Project", "Save Weights To File...", "Save Without Weights", "Cancel");
  // The answer is the index of the label in the order given above, 0 to 2 for the three ways to
  // save; Cancel, which is 3, and any other value fall to the default.
  switch (ans) {
    case 0:
      for (taBase* o : objs) prj_->KeepTrainedStateInProject(o);
      return true;
    case 1: {
      const QString dir = QFileInfo(toQ(fname_)).absolutePath();
      for (taBase* o : objs) {
        const QString suggest = dir + "/" + QFileInfo(toQ(prj_->TrainedStateFileName(o))).fileName();
        const QString wf = QFileDialog::getSaveFileName(parent_, toQ("Save Weights of " + o->GetDisplayName()), suggest,
                                                        "Weights (*.wts *.wts.gz);;All files (*)");
        // Cancelling one dialog stops the whole save; weights files already written for earlier
        // networks stay.
        if (wf.isEmpty()) return false;
        taMisc::Busy(true);
        const bool ok = prj_->SaveTrainedStateToFile(o, fromQ(wf));
        taMisc::Busy(false);
        if (!ok) return false;   // reported; nor is the project saved as if they were kept
        taMisc::Info("Saved the weights of", o->GetDisplayName(), "to", fromQ(wf));
        // Added only once the weights file has been written, so the warning is silenced for no
        // other object.
        quiet_.push_back(o->GetPathNames());
      }
      return true;
    }
    case 2:
      for (taBase* o : objs) quiet_.push_back(o->GetPathNames());
      return true;
    default:
      return false;
  }
}

bool iTrainedStateSave::Save() {
  // Lives until the save has returned, and then puts the previous sink back.
  QuietSink sink(quiet_);
  return prj_->SaveAs(fname_);
}
