#pragma once
// taRemedy: the command that mends what an error just reported, such as a network whose
// layers changed and "Needs the 'Build' command". The window offers it as a button of the
// dialog that shows the operation's reports; a batch run has no one to offer it to.

class taBase;

class taRemedy {
 public:
  // method: the name of a method of obj's type that takes no arguments it cannot default
  static void Offer(taBase* obj, const char* method);
  static void (*offer_gui)(taBase* obj, const char* method);   // set by the GUI
};
