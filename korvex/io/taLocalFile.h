#pragma once
// taLocalFile: checks on file names that come from data (tables, project members) before a
// reader opens them. Such names may only name local files: a URL ("http://...", "file:...",
// "data:...") is refused, so that no reader is steered to the network or to an embedded
// payload by a data file.

#include "taString.h"

class taLocalFile {
 public:
  // the name starts with a URL scheme ("scheme:" with a scheme of two or more letters)
  static bool IsUrl(const taString& fname);
  // a local, existing, regular and readable file; else false with the reason in *why
  static bool CheckReadable(const taString& fname, taString* why = nullptr);
};
