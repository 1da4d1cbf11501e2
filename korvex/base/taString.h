#pragma once
// taString: the toolkit's text type. A thin value wrapper over std::string with the text
// operations models and scripts use (before/after/between, search, replace, case, trimming,
// number formatting and parsing). Positions are byte offsets; -1 means "not found".
// Positions and lengths are ints, so a string holds at most kMaxLength characters: an
// operation whose result would pass that throws taString::TooLong (a std::length_error, which
// scripts report as an error of the statement) and leaves the string as it was.

#include <algorithm>
#include <string>
#include <string_view>
#include <ostream>
#include <functional>
#include <stdexcept>

class taString {
 public:
  static constexpr size_t kMaxLength = 0x7fffffff;
  struct TooLong : std::length_error {
    using std::length_error::length_error;
  };
  // throws TooLong when a result of n characters would pass kMaxLength
  static void CheckLength(double n) {
    if (n > double(kMaxLength)) ThrowTooLong(n);
  }
  [[noreturn]] static void ThrowTooLong(double n);

  taString() = default;
  taString(const char* s) : str_(s ? s : "") {}
  taString(const std::string& s) : str_(s) {}
  taString(std::string&& s) : str_(std::move(s)) {}
  taString(std::string_view s) : str_(s) {}
  taString(const char* s, int len) : str_(s, len) {}
  explicit taString(char c) : str_(1, c) {}
  explicit taString(int v);
  explicit taString(unsigned int v);
  explicit taString(long v);
  explicit taString(unsigned long v);
  explicit taString(long long v);
  explicit taString(unsigned long long v);
  explicit taString(float v);     // shortest "%g"-like text that reads back to the same float
  explicit taString(double v);    // shortest text that reads back to the same double
  explicit taString(bool v) : str_(v ? "true" : "false") {}

  const std::string& str() const { return str_; }
  std::string& str() { return str_; }
  const char* chars() const { return str_.c_str(); }
  operator const std::string&() const { return str_; }
  operator std::string_view() const { return str_; }

  int length() const { return (int)str_.size(); }
  bool empty() const { return str_.empty(); }
  bool nonempty() const { return !str_.empty(); }
  char operator[](int i) const { return str_[i]; }
  char& operator[](int i) { return str_[i]; }
  char elem(int i) const { return (i >= 0 && i < length()) ? str_[i] : '\0'; }
  char lastchar() const { return str_.empty() ? '\0' : str_.back(); }
  void clear() { str_.clear(); }

  // searching: index of the first (or, with start < 0, last) occurrence, or -1
  int index(const taString& s, int start = 0) const;
  int index(char c, int start = 0) const;
  bool contains(const taString& s, int start = 0) const { return index(s, start) >= 0; }
  bool contains(char c) const { return index(c) >= 0; }
  bool startsWith(const taString& s) const;
  bool endsWith(const taString& s) const;
  bool matches(const taString& s, int pos = 0) const;  // s occurs exactly at pos
  int freq(const taString& s) const;

  // pieces: a negative start searches from the end (-1 = last occurrence)
  taString before(const taString& s, int start = 0) const;
  taString before(char c, int start = 0) const;
  taString before(int pos) const;
  taString through(const taString& s, int start = 0) const;
  taString from(const taString& s, int start = 0) const;
  taString from(int pos) const;
  taString after(const taString& s, int start = 0) const;
  taString after(char c, int start = 0) const;
  taString after(int pos) const;
  taString between(const taString& a, const taString& b) const;
  taString at(int pos, int len) const;
  taString left(int n) const { return at(0, n); }
  taString right(int n) const;
  taString elidedTo(int len) const;  // at most len chars, "..." marking a cut

  // the text as a whole file (written aside then renamed; gzip for ".gz" names), and back
  // (gzip read whatever the name); failures are reported and return false
  bool SaveToFile(const taString& fname) const;
  bool LoadFromFile(const taString& fname);

  // editing
  taString& gsub(const taString& pat, const taString& repl);
  taString& repl(const taString& pat, const taString& repl) { return gsub(pat, repl); }
  taString& del(const taString& pat, int start = 0);
  taString& del(int pos, int len);
  taString& insert(const taString& s, int pos);
  taString& prepend(const taString& s) { Grow(s.str_.size()); str_.insert(0, s.str_); return *this; }
  taString& cat(const taString& s) { Grow(s.str_.size()); str_ += s.str_; return *this; }
  taString& cat(char c) { Grow(1); str_ += c; return *this; }
  taString& truncate(int len) { if (len >= 0 && len < length()) str_.resize(len); return *this; }
  taString trimr() const;
  taString triml() const;
  taString trim() const;
  taString upcase() const;
  taString downcase() const;
  taString capitalize() const;
  taString reverse() const;
  taString repeat(int n) const;
  taString quoted() const;   // in double quotes, with \" \\ \n \t escaped
  // for a message: quoted(), or for a text past max characters its first max quoted, then
  // "... (<length> characters)", so that a hostile token does not fill the output;
  // excerpt() the same unquoted
  taString quoted_start(int max = 80) const;
  taString excerpt(int max = 80) const;

  // numbers: C rules (strtol base 0, strtod); ok tells whether all the text was a number
  int toInt(bool* ok = nullptr) const;
  long long toInt64(bool* ok = nullptr) const;
  unsigned int toUInt(bool* ok = nullptr) const;
  float toFloat(bool* ok = nullptr) const;
  double toDouble(bool* ok = nullptr) const;
  bool toBool() const;  // "true", "1", "yes", "on" (any case)
  bool isInt() const;
  bool isFloat() const;
  bool isBool() const;  // reads as a bool: true/false, yes/no, on/off (any case) or a number
  static taString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  taString& operator+=(const taString& s) { Grow(s.str_.size()); str_ += s.str_; return *this; }
  taString& operator+=(const char* s) {
    const std::string_view v(s ? s : "");
    Grow(v.size());
    str_ += v;
    return *this;
  }
  taString& operator+=(char c) { Grow(1); str_ += c; return *this; }

  friend taString operator+(const taString& a, const taString& b) { return Join(a.str_, b.str_); }
  friend taString operator+(const taString& a, const char* b) { return Join(a.str_, b ? b : ""); }
  friend taString operator+(const char* a, const taString& b) { return Join(a ? a : "", b.str_); }
  friend taString operator+(const taString& a, char b) { return Join(a.str_, std::string_view(&b, 1)); }
  friend bool operator==(const taString& a, const taString& b) { return a.str_ == b.str_; }
  friend bool operator==(const taString& a, const char* b) { return a.str_ == (b ? b : ""); }
  friend auto operator<=>(const taString& a, const taString& b) { return a.str_ <=> b.str_; }
  friend std::ostream& operator<<(std::ostream& o, const taString& s) { return o << s.str_; }

 private:
  std::string str_;
  void Grow(size_t more) const {
    if (more > kMaxLength - str_.size()) ThrowTooLong(double(str_.size()) + double(more));
  }
  static taString Join(std::string_view a, std::string_view b) {
    if (b.size() > kMaxLength - std::min(a.size(), kMaxLength)) ThrowTooLong(double(a.size()) + double(b.size()));
    std::string r;
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return taString(std::move(r));
  }
};

using String = taString;

template <> struct std::hash<taString> {
  size_t operator()(const taString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
