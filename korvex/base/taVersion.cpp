/*
 * Parses dotted version text into four int parts, prints them back and orders two versions from
 * major down to build.
 */
#include "taVersion.h"
#include <cctype>

bool taVersion::setFromString(taString txt) {
  Clear();
  txt = txt.trim();
  if (txt.startsWith("v") || txt.startsWith("V")) txt = txt.from(1);
  int* parts[4] = {&major, &minor, &step, &build};
  int i = 0, p = 0, n = txt.length();
  bool any = false;
  while (i < 4 && p < n) {
    if (!std::isdigit((unsigned char)txt[p])) break;
    // a part of more than 9 digits is no version of ours (and would not fit an int)
    int v = 0, digits = 0;
    while (p < n && std::isdigit((unsigned char)txt[p])) {
      // Earlier parts may already be stored, as the 1 of "1.1234567890", so they are cleared too.
      if (++digits > 9) { Clear(); return false; }
      v = v * 10 + (txt[p] - '0');
      ++p;
    }
    *parts[i++] = v;
    any = true;
    // A trailing dot is accepted: "8." moves p to n and the loop ends with 8, 0, 0, 0.
    if (p < n && txt[p] == '.') ++p;
    else break;
  }
  if (!any) Clear();
  return any;
}

taString taVersion::toString() const {
  taString r = taString(major) + "." + taString(minor) + "." + taString(step);
  if (build) r += "." + taString(build);
  return r;
}

int taVersion::Compare(const taVersion& o) const {
  if (major != o.major) return major < o.major ? -1 : 1;
  if (minor != o.minor) return minor < o.minor ? -1 : 1;
  if (step != o.step) return step < o.step ? -1 : 1;
  if (build != o.build) return build < o.build ? -1 : 1;
  return 0;
}
