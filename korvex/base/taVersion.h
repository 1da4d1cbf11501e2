#pragma once
// taVersion: a version number major.minor.step.build, parsed from "8.2.0" and compared.

#include "taString.h"

class taVersion {
 public:
  int major = 0;
  int minor = 0;
  int step = 0;
  int build = 0;

  taVersion() = default;
  taVersion(int mj, int mn, int st = 0, int bld = 0) : major(mj), minor(mn), step(st), build(bld) {}
  explicit taVersion(const taString& txt) { setFromString(txt); }

  void Clear() { major = minor = step = build = 0; }
  void Set(int mj, int mn, int st = 0, int bld = 0) { major = mj; minor = mn; step = st; build = bld; }
  // reads "M", "M.m", "M.m.s" or "M.m.s.b", an optional leading 'v' and trailing text after
  // a non-digit; returns false (and clears) when no number starts the text or a part has
  // more than 9 digits
  bool setFromString(taString txt);
  taString toString() const;
  bool isZero() const { return major == 0 && minor == 0 && step == 0 && build == 0; }
  int Compare(const taVersion& o) const;
  bool GtEq(int mj, int mn, int st = 0) const { return Compare(taVersion(mj, mn, st)) >= 0; }
  bool Gt(int mj, int mn, int st = 0) const { return Compare(taVersion(mj, mn, st)) > 0; }
  bool Lt(int mj, int mn, int st = 0) const { return Compare(taVersion(mj, mn, st)) < 0; }
  bool operator==(const taVersion& o) const { return Compare(o) == 0; }
  bool operator<(const taVersion& o) const { return Compare(o) < 0; }
};
