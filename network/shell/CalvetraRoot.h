#pragma once
// CalvetraRoot: the root of calvetra's object tree. Its projects are ProjectBase or derived
// projects of the model families.

#include "taRootBase.h"

class CalvetraRoot : public taRootBase {
 public:
  void About() override;
  // the object browser, starting at init_path (the root when it names nothing); null
  // without a GUI or when the user cancels
  taBase* Browse(const char* init_path);
  // the script-callable form: scripts pass text, not a char pointer
  taBase* Browse_str(const taString& init_path);

  TA_BASEFUNS(CalvetraRoot, taRootBase);
 public:
  void Copy_(const CalvetraRoot&) {}
 private:
  void Initialize();
  void Destroy() {}
};
