// The lexer helpers that file readers share. Each reads from the stream, leaves the text it
// read in taMisc::LexBuf and returns the character that stopped it (EOF at the end of the
// stream). That character is consumed unless peek is set. Reads that look for a closing
// character skip over double-quoted strings and, for the brace readers, over nested braces.

#include "taMisc.h"

#include <cctype>
#include <istream>

namespace {

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_word(int c) { return c != EOF && (std::isalnum(c) || c == '_'); }
// a "alnum" run ends at white space or the punctuation of dump and script text
bool is_alnum_run(int c) {
  if (c == EOF || is_white(c)) return false;
  switch (c) {
    case ';': case '=': case '{': case '}': case '(': case ')': case '[': case ']': case ',':
    case '"':
      return false;
    default:
      return true;
  }
}

int finish(std::istream& strm, int c, bool peek) {
  if (!peek && c != EOF) strm.get();
  return c;
}

// reads up to one of the stop characters at brace depth 0 (braces counted when nest)
int read_till(std::istream& strm, bool peek, const char* stops, bool nest) {
  taMisc::LexBuf.clear();
  int depth = 0;
  bool inq = false;
  while (true) {
    int c = strm.peek();
    if (c == EOF) return EOF;
    if (inq) {
      strm.get();
      taMisc::LexBuf += (char)c;
      if (c == '\\') {
        int d = strm.get();
        if (d == EOF) return EOF;
        taMisc::LexBuf += (char)d;
      } else if (c == '"') {
        inq = false;
      }
      continue;
    }
    if (depth == 0) {
      for (const char* s = stops; *s; ++s) if (c == *s) return finish(strm, c, peek);
    }
    if (c == '"') inq = true;
    else if (nest && c == '{') ++depth;
    else if (nest && c == '}' && depth > 0) --depth;
    strm.get();
    taMisc::LexBuf += (char)c;
  }
}

}  // namespace

int taMisc::skip_white(std::istream& strm, bool peek) {
  int c;
  while (is_white(c = strm.peek())) strm.get();
  return finish(strm, c, peek);
}

int taMisc::skip_white_noeol(std::istream& strm, bool peek) {
  int c;
  while ((c = strm.peek()) == ' ' || c == '\t' || c == '\r') strm.get();
  return finish(strm, c, peek);
}

int taMisc::skip_till_start_quote_or_semi(std::istream& strm, bool peek) {
  int c;
  while ((c = strm.peek()) != EOF && c != '"' && c != ';') strm.get();
  return finish(strm, c, peek);
}

int taMisc::read_word(std::istream& strm, bool peek) {
  LexBuf.clear();
  int c = skip_white(strm, true);
  while (is_word(c)) {
    LexBuf += (char)strm.get();
    c = strm.peek();
  }
  return finish(strm, c, peek);
}

int taMisc::read_alnum(std::istream& strm, bool peek) {
  LexBuf.clear();
  int c = skip_white(strm, true);
  while (is_alnum_run(c)) {
    LexBuf += (char)strm.get();
    c = strm.peek();
  }
  return finish(strm, c, peek);
}

int taMisc::read_alnum_noeol(std::istream& strm, bool peek) {
  LexBuf.clear();
  int c = skip_white_noeol(strm, true);
  while (is_alnum_run(c)) {
    LexBuf += (char)strm.get();
    c = strm.peek();
  }
  return finish(strm, c, peek);
}

int taMisc::read_till_eol(std::istream& strm, bool peek) {
  LexBuf.clear();
  int c;
  while ((c = strm.peek()) != EOF && c != '\n' && c != '\r') LexBuf += (char)strm.get();
  // the line end: LF, CR LF, or a CR alone (consumed whole, and given as '\n')
  if (c == '\r' && !peek) {
    strm.get();
    if (strm.peek() == '\n') strm.get();
    return '\n';
  }
  return finish(strm, c, peek);
}

int taMisc::read_till_semi(std::istream& strm, bool peek) { return read_till(strm, peek, ";", false); }
int taMisc::read_till_lbracket(std::istream& strm, bool peek) { return read_till(strm, peek, "{", false); }
int taMisc::read_till_lb_or_semi(std::istream& strm, bool peek) { return read_till(strm, peek, "{;", false); }
int taMisc::read_till_rbracket(std::istream& strm, bool peek) { return read_till(strm, peek, "}", true); }
int taMisc::read_till_rb_or_semi(std::istream& strm, bool peek) { return read_till(strm, peek, "};", true); }

int taMisc::read_till_quote(std::istream& strm, bool peek) {
  LexBuf.clear();
  int c;
  while ((c = strm.peek()) != EOF && c != '"') LexBuf += (char)strm.get();
  return finish(strm, c, peek);
}

int taMisc::read_till_end_quote(std::istream& strm, bool peek) {
  // the opening quote has been read: the text up to the closing one, escapes undone
  LexBuf.clear();
  int c;
  while ((c = strm.peek()) != EOF && c != '"') {
    strm.get();
    if (c == '\\') {
      int d = strm.get();
      if (d == EOF) return EOF;
      LexBuf += d == 'n' ? '\n' : d == 't' ? '\t' : d == 'r' ? '\r' : (char)d;
    } else {
      LexBuf += (char)c;
    }
  }
  return finish(strm, c, peek);
}

int taMisc::skip_past_err(std::istream& strm, bool peek) {
  // past the rest of a malformed item: to its ';', or to the '}' that closes the block
  int c = read_till(strm, true, ";}", true);
  if (c == EOF) return EOF;
  return finish(strm, c, peek);
}

int taMisc::skip_past_err_rb(std::istream& strm, bool peek) {
  // past the rest of the current block: to its closing '}' and a ';' right after it
  int c = read_till(strm, true, "}", true);
  if (c == EOF || peek) return c;
  strm.get();
  int d;
  while ((d = strm.peek()) == ' ' || d == '\t') strm.get();
  if (strm.peek() == ';') strm.get();
  return c;
}

taMisc::ReadTagStatus taMisc::read_tag(std::istream& strm, taString& tag, taString& val) {
  tag.clear();
  val.clear();
  LexBuf.clear();
  int c = skip_white(strm, true);
  if (c == EOF) return TAG_EOF;
  if (c != '<') return TAG_NONE;
  strm.get();
  bool end = false;
  if (strm.peek() == '/') {
    strm.get();
    end = true;
  }
  // the tag line runs to '>'; a line end or the end of the stream before it is malformed
  while ((c = strm.peek()) != EOF && c != '>' && c != '\n' && c != '\r') LexBuf += (char)strm.get();
  if (c != '>') return c == EOF ? TAG_EOF : TAG_NONE;
  strm.get();
  // through the line end (LF, CR LF or a CR alone), so that binary records start on the next byte
  while ((c = strm.peek()) != EOF && c != '\n' && c != '\r') strm.get();
  if (c == '\r') {
    strm.get();
    c = strm.peek();
  }
  if (c == '\n') strm.get();
  taString body = LexBuf;
  if (end) {
    tag = body.trim();
    return TAG_END;
  }
  int sp = body.index(' ');
  if (sp < 0) {
    tag = body;
  } else {
    tag = body.before(sp);
    val = body.after(sp);
  }
  return tag.empty() ? TAG_NONE : TAG_GOT;
}
