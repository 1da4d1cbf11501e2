#pragma once
// taPreferences: the user's settings, a plain "key = value" text file at
// $XDG_CONFIG_HOME/<taMisc::app_prefs_key>/prefs (~/.config/... when XDG_CONFIG_HOME is unset).
// Each setting is bound to the variable the core reads (n_threads ->
// taMisc::thread_defaults_n_threads, undo, undo_depth, undo_mem_mb -> taMisc::undo ...); other
// parts bind theirs with Bind*. Lines starting with '#' are comments; keys the running program does not know are
// kept and written back, so settings of other versions survive. A malformed line or a bad
// value is warned about (with its line) and leaves the setting at its current value. The
// file is written aside and renamed.

#include "taString.h"

#include <vector>

class taPreferences {
 public:
  enum Kind { P_INT, P_BOOL, P_FLOAT, P_STRING };
  struct Entry {
    taString key;
    taString desc;
    Kind kind = P_INT;
    void* addr = nullptr;
    int min_int = 0;   // P_INT: smallest valid value
  };

  static taString PrefsFile();   // the file for the current app_prefs_key
  // reads the file (a missing file leaves the defaults); path "" = PrefsFile()
  static bool Load(const taString& path = "");
  static bool Save(const taString& path = "");

  static void BindInt(const taString& key, int* addr, const taString& desc, int min_val = 0);
  static void BindBool(const taString& key, bool* addr, const taString& desc);
  static void BindFloat(const taString& key, float* addr, const taString& desc);
  static void BindString(const taString& key, taString* addr, const taString& desc);
  static const Entry* FindEntry(const taString& key);
  // a key from the file that nothing is bound to ("" when absent)
  static taString UnknownValue(const taString& key);

 private:
  static std::vector<Entry>& entries();
  static std::vector<std::pair<taString, taString>>& unknown();
  static void Bind(const Entry& e);
};
