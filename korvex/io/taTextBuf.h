#pragma once
// taTextBuf: forms text for a stream in a local buffer and writes it in pieces of a few KB.
// A save of millions of numbers (connection blocks, matrix cells) spent more time in the
// stream call per number than in forming it. Floats are written as the shortest text that
// reads back as the same float. The buffer is written out when full and when destroyed.

#include <charconv>
#include <cstddef>
#include <cstring>
#include <ostream>

#include "taQuoteEscape.h"

class taTextBuf {
 public:
  explicit taTextBuf(std::ostream& strm) : strm_(strm) {}
  ~taTextBuf() { flush(); }
  taTextBuf(const taTextBuf&) = delete;
  taTextBuf& operator=(const taTextBuf&) = delete;

  void put(const char* s, size_t k) {
    if (n_ + k > sizeof(buf_)) {
      flush();
      if (k > sizeof(buf_)) {
        strm_.write(s, std::streamsize(k));
        return;
      }
    }
    std::memcpy(buf_ + n_, s, k);
    n_ += k;
  }
  template <size_t N>
  void put(const char (&s)[N]) { put(s, N - 1); }
  void put(char c) {
    if (n_ == sizeof(buf_)) flush();
    buf_[n_++] = c;
  }
  void put_int(long long v) {
    if (n_ + 24 > sizeof(buf_)) flush();
    n_ = size_t(std::to_chars(buf_ + n_, buf_ + sizeof(buf_), v).ptr - buf_);
  }
  void put_float(float v) {
    if (n_ + 32 > sizeof(buf_)) flush();
    n_ = size_t(std::to_chars(buf_ + n_, buf_ + sizeof(buf_), v).ptr - buf_);
  }
  void indent(int n) {
    for (int i = 0; i < n; ++i) put("  ");
  }
  // s as it stands inside a quoted text item, escaped as taString::quoted() does
  void put_escaped(const char* s, size_t k) {
    for (size_t i = 0; i < k; ++i) {
      if (const char* e = taQuoteEscape(s[i])) put(e, std::strlen(e));
      else put(s[i]);
    }
  }
  void flush() {
    if (n_) strm_.write(buf_, std::streamsize(n_));
    n_ = 0;
  }

 private:
  std::ostream& strm_;
  char buf_[8192];
  size_t n_ = 0;
};
