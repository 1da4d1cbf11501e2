#pragma once
// taAudioProc: basic audio operations for programs. Text-to-speech is not offered on this
// platform: SpeakText says what it would have said and returns false.

#include "taNBase.h"

class taAudioProc : public taNBase {
 public:
  static bool SpeakText(const taString& text);

  TA_SIMPLE_BASEFUNS(taAudioProc, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
