#pragma once
// iTrainedStateSave: a save of a project from the window that first asks about the trained
// state the save would leave out (a network trained while its units are not saved with the
// project: its weights). One question for all of it: save the weights with the project
// (from now on, the network's SAVE_UNITS), save them to a weights file of their own (a file
// dialog for each, beside the project), save without them, or cancel. Left out on purpose
// (or kept in its own file), it is not warned about again by the save itself. A batch save
// asks nothing: it only warns, as it always has.

#include "taString.h"

#include <vector>

class QWidget;
class taProject;

class iTrainedStateSave {
 public:
  iTrainedStateSave(QWidget* parent, taProject* prj, const taString& fname)
      : parent_(parent), prj_(prj), fname_(fname) {}
  // asks when there is anything to ask (and saves the weights files chosen); false when the
  // project is not to be saved (cancelled, or a weights file not written, which is reported)
  bool Ask();
  // the project into fname, as the answer has it
  bool Save();

 private:
  QWidget* parent_;
  taProject* prj_;
  taString fname_;
  std::vector<taString> quiet_;   // paths of what the save leaves out on purpose
};
