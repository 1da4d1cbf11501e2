/*
 * Implements a string class over std::string: searching, slicing, editing, number conversion and
 * escaping for display. The slices that take a text or character to look for go through index(),
 * so its rules for start hold for them too, and a failed search gives an empty string rather than
 * an error. del, gsub and insert change the string in place and return it for chaining, while the
 * slicing, trimming and case methods leave it alone and return a new one.
 */
#include "taString.h"
#include "taQuoteEscape.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

taString::taString(int v) : str_(std::to_string(v)) {}
taString::taString(unsigned int v) : str_(std::to_string(v)) {}
taString::taString(long v) : str_(std::to_string(v)) {}
taString::taString(unsigned long v) : str_(std::to_string(v)) {}
taString::taString(long long v) : str_(std::to_string(v)) {}
taString::taString(unsigned long long v) : str_(std::to_string(v)) {}

// to_chars gives the shortest text that reads back as the same value, whatever the locale. Float
// has its own overload because 0.1f widened to double would print as 0.10000000149011612 instead
// of 0.1. No terminator is written, so r.ptr marks the end.
taString::taString(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  str_.assign(buf, r.ptr);
}

taString::taString(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  str_.assign(buf, r.ptr);
}

// A negative start searches backwards, -1 from the very end. For "a.b.c" and ".", from is 5 - 1 +
// 1 - 1 = 4, the last place where a match could begin, and rfind returns 3. The result is -1 when
// nothing is found.
int taString::index(const taString& s, int start) const {
  if (start < 0) {
    int from = length() + start + 1 - s.length();
    if (from < 0) return -1;
    size_t p = str_.rfind(s.str_, from);
    return p == std::string::npos ? -1 : (int)p;
  }
  if (start > length()) return -1;
  size_t p = str_.find(s.str_, start);
  return p == std::string::npos ? -1 : (int)p;
}

int taString::index(char c, int start) const {
  if (start < 0) {
    // For a single character, -1 maps straight to the last position, length() - 1.
    int from = length() + start;
    if (from < 0) return -1;
    size_t p = str_.rfind(c, from);
    return p == std::string::npos ? -1 : (int)p;
  }
  if (start > length()) return -1;
  size_t p = str_.find(c, start);
  return p == std::string::npos ? -1 : (int)p;
}

bool taString::startsWith(const taString& s) const {
  return str_.compare(0, s.str_.size(), s.str_) == 0 && str_.size() >= s.str_.size();
}

bool taString::endsWith(const taString& s) const {
  return str_.size() >= s.str_.size() &&
         str_.compare(str_.size() - s.str_.size(), s.str_.size(), s.str_) == 0;
}

bool taString::matches(const taString& s, int pos) const {
  // The range test comes first because compare throws when pos lies past the end.
  if (pos < 0 || pos + s.length() > length()) return false;
  return str_.compare(pos, s.str_.size(), s.str_) == 0;
}

int taString::freq(const taString& s) const {
  // An empty pattern would match without moving p forward, and the loop would not end.
  if (s.empty()) return 0;
  int n = 0;
  // Each search resumes after the whole match, so overlaps are not counted: "aa" occurs twice in
  // "aaaa".
  for (size_t p = str_.find(s.str_); p != std::string::npos; p = str_.find(s.str_, p + s.str_.size())) ++n;
  return n;
}

taString taString::before(const taString& s, int start) const {
  int i = index(s, start);
  return i < 0 ? taString() : taString(str_.substr(0, i));
}
taString taString::before(char c, int start) const {
  int i = index(c, start);
  return i < 0 ? taString() : taString(str_.substr(0, i));
}
taString taString::before(int pos) const {
  if (pos <= 0) return taString();
  return taString(str_.substr(0, std::min(pos, length())));
}
taString taString::through(const taString& s, int start) const {
  int i = index(s, start);
  return i < 0 ? taString() : taString(str_.substr(0, i + s.length()));
}
taString taString::from(const taString& s, int start) const {
  int i = index(s, start);
  return i < 0 ? taString() : taString(str_.substr(i));
}
taString taString::from(int pos) const {
  if (pos < 0) pos = 0;
  if (pos >= length()) return taString();
  return taString(str_.substr(pos));
}
taString taString::after(const taString& s, int start) const {
  int i = index(s, start);
  return i < 0 ? taString() : taString(str_.substr(i + s.length()));
}
taString taString::after(char c, int start) const {
  int i = index(c, start);
  return i < 0 ? taString() : taString(str_.substr(i + 1));
}
taString taString::after(int pos) const { return from(pos + 1); }

// The closing text is looked for only after the end of the opening one, so a and b may be equal:
// between two "|" in "x|y|z" lies "y".
taString taString::between(const taString& a, const taString& b) const {
  int i = index(a);
  if (i < 0) return taString();
  int st = i + a.length();
  int j = index(b, st);
  if (j < 0) return taString();
  return taString(str_.substr(st, j - st));
}

// A negative pos counts from the end, -1 being the last character. A len that runs past the end is
// cut by substr.
taString taString::at(int pos, int len) const {
  if (pos < 0) pos += length();
  if (pos < 0 || pos >= length() || len <= 0) return taString();
  return taString(str_.substr(pos, len));
}

taString taString::right(int n) const {
  if (n <= 0) return taString();
  if (n >= length()) return *this;
  return taString(str_.substr(length() - n));
}

// The dots count towards len: ten characters elided to 8 keep 5 and add "...". At 3 or less there
// is no room for text beside the dots, so it is simply cut. A negative len means no limit.
taString taString::elidedTo(int len) const {
  if (len < 0 || length() <= len) return *this;
  if (len <= 3) return left(len);
  return left(len - 3) + "...";
}

// The result is built in out and swapped in at the end, so an exception on the way leaves the
// string unchanged. Replacements are not searched again, which lets "a" become "aa" without
// looping.
taString& taString::gsub(const taString& pat, const taString& rep) {
  if (pat.empty()) return *this;
  std::string out;
  size_t p = 0, q;
  while ((q = str_.find(pat.str_, p)) != std::string::npos) {
    // Summed in double, so that the check itself cannot overflow.
    CheckLength(double(out.size()) + double(q - p) + double(rep.str_.size()));
    out.append(str_, p, q - p);
    out += rep.str_;
    p = q + pat.str_.size();
  }
  CheckLength(double(out.size()) + double(str_.size() - p));
  out.append(str_, p, std::string::npos);
  str_.swap(out);
  return *this;
}

taString& taString::del(const taString& pat, int start) {
  int i = index(pat, start);
  if (i >= 0) str_.erase(i, pat.length());
  return *this;
}
taString& taString::del(int pos, int len) {
  if (pos >= 0 && pos < length() && len > 0) str_.erase(pos, len);
  return *this;
}
taString& taString::insert(const taString& s, int pos) {
  if (pos < 0) pos = 0;
  if (pos > length()) pos = length();
  Grow(s.str_.size());
  str_.insert(pos, s.str_);
  return *this;
}

taString taString::trimr() const {
  size_t e = str_.find_last_not_of(" \t\r\n\f\v");
  return e == std::string::npos ? taString() : taString(str_.substr(0, e + 1));
}
taString taString::triml() const {
  size_t b = str_.find_first_not_of(" \t\r\n\f\v");
  return b == std::string::npos ? taString() : taString(str_.substr(b));
}
taString taString::trim() const { return triml().trimr(); }

taString taString::upcase() const {
  std::string r = str_;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 0x7f have where char is signed.
  for (auto& c : r) c = (char)std::toupper((unsigned char)c);
  return r;
}
taString taString::downcase() const {
  std::string r = str_;
  for (auto& c : r) c = (char)std::tolower((unsigned char)c);
  return r;
}
taString taString::capitalize() const {
  std::string r = str_;
  if (!r.empty()) r[0] = (char)std::toupper((unsigned char)r[0]);
  return r;
}
taString taString::reverse() const { return std::string(str_.rbegin(), str_.rend()); }
// The length comes as a double, so even a product too large for an integer type can be shown in
// the message.
void taString::ThrowTooLong(double n) {
  char msg[160];
  std::snprintf(msg, sizeof msg, "the string would have %.0f characters, more than the %zu a string may hold", n,
                kMaxLength);
  throw TooLong(msg);
}

taString taString::repeat(int n) const {
  if (n <= 0 || str_.empty()) return taString();
  // Checked before the multiplication in size_t and the reserve below.
  CheckLength(double(str_.size()) * double(n));
  std::string r;
  r.reserve(str_.size() * size_t(n));
  for (int i = 0; i < n; ++i) r += str_;
  return r;
}

namespace {
// the text for a message: a control character (an escape sequence, a bell) would act on the
// terminal that shows it, so it stands as its escape; quote adds the quotes and the escapes of
// quoted()
std::string message_text(std::string_view s, bool quote) {
  std::string r;
  r.reserve(s.size() + 2);
  if (quote) r += '"';
  for (char c : s) {
    const unsigned char u = (unsigned char)c;
    // Without quote, only control characters are escaped here, so a quote or backslash stands as
    // itself. With quote, every entry of the table applies.
    if (const char* e = taQuoteEscape(c); e && (quote || u < 0x20)) {
      // Control characters outside the table get a hex form, such as \x1b for escape. Bytes from
      // 0x80 up pass unchanged.
      r += e;
    } else if (u < 0x20 || u == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      r += hex;
    } else {
      r += c;
    }
  }
  if (quote) r += '"';
  return r;
}
}  // namespace

// With max 3, abcdef gives "abc"... (6 characters): the cut is made before escaping, so escapes do
// not count towards max. A negative max shows everything.
taString taString::quoted_start(int max) const {
  if (max < 0 || str_.size() <= (size_t)max) return message_text(str_, true);
  return message_text(std::string_view(str_).substr(0, (size_t)max), true) + "... (" + taString((long long)str_.size()) +
         " characters)";
}

taString taString::excerpt(int max) const {
  if (max < 0 || str_.size() <= (size_t)max) return message_text(str_, false);
  return message_text(std::string_view(str_).substr(0, (size_t)max), false) + "... (" + taString((long long)str_.size()) +
         " characters)";
}

taString taString::quoted() const {
  std::string r = "\"";
  for (char c : str_) {
    if (const char* e = taQuoteEscape(c)) r += e;
    else r += c;
  }
  r += '"';
  return r;
}

// True when nothing but whitespace follows the parsed number: "12 " passes, "12x" does not.
static bool all_used(const char* s, const char* end) {
  while (*end && std::isspace((unsigned char)*end)) ++end;
  return end != s && *end == '\0';
}

// decimal, or hex after "0x": a leading zero is not octal ("010" is ten, as users mean it)
static int int_base(const char* s) {
  while (std::isspace((unsigned char)*s)) ++s;
  // The sign is stepped over so that "-0x10" is seen as hex and gives -16.
  if (*s == '+' || *s == '-') ++s;
  return (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ? 16 : 10;
}

long long taString::toInt64(bool* ok) const {
  const char* s = str_.c_str();
  char* end = nullptr;
  // strtoll reports overflow only through errno and does not reset it on success, so an old error
  // must be cleared first.
  errno = 0;
  long long v = std::strtoll(s, &end, int_base(s));
  if (ok) *ok = all_used(s, end) && errno == 0;
  return v;
}
int taString::toInt(bool* ok) const {
  long long v = toInt64(ok);
  // A value that fits 64 bits but not 32 clears ok; the returned number is then only the narrowed
  // value.
  if (v > INT32_MAX || v < INT32_MIN) {
    if (ok) *ok = false;
  }
  return (int)v;
}
unsigned int taString::toUInt(bool* ok) const {
  const char* s = str_.c_str();
  char* end = nullptr;
  unsigned long v = std::strtoul(s, &end, int_base(s));
  if (ok) *ok = all_used(s, end);
  return (unsigned int)v;
}
double taString::toDouble(bool* ok) const {
  const char* s = str_.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (ok) *ok = all_used(s, end);
  return v;
}
float taString::toFloat(bool* ok) const {
  const char* s = str_.c_str();
  char* end = nullptr;
  // Parsed directly as float, which avoids rounding twice by way of double.
  float v = std::strtof(s, &end);
  if (ok) *ok = all_used(s, end);
  return v;
}
bool taString::toBool() const {
  taString t = trim().downcase();
  return t == "true" || t == "1" || t == "yes" || t == "on";
}
bool taString::isInt() const { bool ok; toInt64(&ok); return ok; }
bool taString::isFloat() const { bool ok; toDouble(&ok); return ok; }
bool taString::isBool() const {
  taString t = trim().downcase();
  return t == "true" || t == "false" || t == "yes" || t == "no" || t == "on" || t == "off" || t.isFloat();
}

taString taString::format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char buf[256];
  va_list ap2;
  // The first vsnprintf uses up ap, so a second pass needs its own copy.
  va_copy(ap2, ap);
  int n = std::vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  taString r;
  // n leaves out the terminator, so 255 characters still fit in buf and 256 do not. A negative n
  // is a formatting error and gives an empty string.
  if (n < (int)sizeof(buf)) {
    r = taString(buf, n < 0 ? 0 : n);
  } else {
    std::string big(n + 1, '\0');
    std::vsnprintf(big.data(), n + 1, fmt, ap2);
    // Drops the extra place that held the terminator.
    big.resize(n);
    r = taString(std::move(big));
  }
  va_end(ap2);
  return r;
}
