#pragma once
// NamedURL: a web address with the name it is shown under (help links of the application).

#include "taString.h"

class NamedURL {
 public:
  taString name;
  taString url;

  NamedURL() = default;
  NamedURL(const taString& nm, const taString& u) : name(nm), url(u) {}
  void Set(const taString& nm, const taString& u) { name = nm; url = u; }
  bool empty() const { return url.empty(); }
};
