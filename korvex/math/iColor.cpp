/*
 * Converts 8-bit colours to and from float channels and hexadecimal text. Integer input is clipped
 * through set and float input through FloatTo8, so out-of-range channels saturate instead of
 * wrapping around.
 */
#include "iColor.h"
#include "taColor.h"

#include <cmath>
#include <cstdio>

namespace {
int Clip8(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
uint8_t FloatTo8(float v) {
  if (!(v > 0.0f)) return 0;   // NaN too
  if (v >= 1.0f) return 255;
  // Rounds to the nearest level: 0.5 * 255 = 127.5 becomes 128.
  return (uint8_t)std::lround(v * 255.0f);
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// A colour that does not use its alpha channel becomes fully opaque, whatever its a holds.
iColor::iColor(const taColor& c) { *this = fromFloat(c.r, c.g, c.b, c.no_a ? 1.0f : c.a); }

iColor iColor::fromFloat(float rr, float gg, float bb, float aa) {
  iColor c;
  c.r = FloatTo8(rr);
  c.g = FloatTo8(gg);
  c.b = FloatTo8(bb);
  c.a = FloatTo8(aa);
  return c;
}

void iColor::set(int rr, int gg, int bb, int aa) {
  r = (uint8_t)Clip8(rr);
  g = (uint8_t)Clip8(gg);
  b = (uint8_t)Clip8(bb);
  a = (uint8_t)Clip8(aa);
}

void iColor::toTaColor(taColor& c) const { c.Set(redf(), greenf(), bluef(), alphaf()); }

taString iColor::toString() const {
  // Six digits and the terminating zero need 7 bytes.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", r, g, b);
  return taString(buf);
}

bool iColor::fromString(const taString& s) {
  std::string t = s.trim().str();
  if (!t.empty() && t[0] == '#') t.erase(0, 1);
  if (t.size() != 6 && t.size() != 8) return false;
  // Parsed into a local array so that a bad digit further on leaves the colour untouched; alpha
  // stays 255 when only six digits are given.
  int v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < t.size(); i += 2) {
    int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
    if (hi < 0 || lo < 0) return false;
    v[i / 2] = hi * 16 + lo;
  }
  set(v[0], v[1], v[2], v[3]);
  return true;
}
