/*
 * Turns script text into a list of tokens in one pass from left to right, and words those tokens
 * for error messages. At each position Tokenize skips blanks and comments, then tries a name, a
 * number, a quoted literal and last an operator. Nothing is thrown: the first thing it cannot read
 * becomes a T_ERROR token that holds the message, and the scan stops there. The list therefore
 * ends in exactly one T_END or T_ERROR, and a reader must stop at either.
 */
#include "ZscLexer.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Words a kind without a token at hand, as needed to say what was expected; Describe words a token
// that was found.
taString ZscToken::KindText(Kind k) {
  switch (k) {
    case T_END: return "end of script";
    case T_IDENT: return "a name";
    case T_INT: return "an integer";
    case T_FLOAT: return "a number";
    case T_STRING: return "a string";
    case T_CHAR: return "a character";
    case T_LPAREN: return "'('";
    case T_RPAREN: return "')'";
    case T_LBRACE: return "'{'";
    case T_RBRACE: return "'}'";
    case T_LBRACKET: return "'['";
    case T_RBRACKET: return "']'";
    case T_SEMI: return "';'";
    case T_COMMA: return "','";
    case T_DOT: return "'.'";
    case T_ARROW: return "'->'";
    case T_SCOPE: return "'::'";
    case T_QUEST: return "'?'";
    case T_COLON: return "':'";
    case T_PLUS: return "'+'";
    case T_MINUS: return "'-'";
    case T_STAR: return "'*'";
    case T_SLASH: return "'/'";
    case T_PERCENT: return "'%'";
    case T_INC: return "'++'";
    case T_DEC: return "'--'";
    case T_ASSIGN: return "'='";
    case T_PLUS_EQ: return "'+='";
    case T_MINUS_EQ: return "'-='";
    case T_STAR_EQ: return "'*='";
    case T_SLASH_EQ: return "'/='";
    case T_PERCENT_EQ: return "'%='";
    case T_EQ: return "'=='";
    case T_NE: return "'!='";
    case T_LT: return "'<'";
    case T_LE: return "'<='";
    case T_GT: return "'>'";
    case T_GE: return "'>='";
    case T_NOT: return "'!'";
    case T_ANDAND: return "'&&'";
    case T_OROR: return "'||'";
    case T_AMP: return "'&'";
    case T_PIPE: return "'|'";
    case T_CARET: return "'^'";
    case T_TILDE: return "'~'";
    case T_SHL: return "'<<'";
    case T_SHR: return "'>>'";
    case T_ERROR: return "an invalid character";
  }
  // Reached only for a value that no case lists, such as a kind added without its text.
  return "?";
}

// Shows what the script wrote where the kind alone says too little. A T_ERROR token's text is
// already a whole message and is given unchanged; operators fall back to their fixed text.
taString ZscToken::Describe() const {
  switch (kind) {
    case T_END: return "end of script";
    case T_IDENT: return "'" + text + "'";
    case T_INT: case T_FLOAT: return "number " + text;
    case T_STRING: return "string " + text.quoted();
    case T_CHAR: return "character '" + text + "'";
    case T_ERROR: return text;
    default: return KindText(kind);
  }
}

namespace {

struct Op { const char* s; ZscToken::Kind k; };
// longest first, so that "<<" wins over "<" and "->" over "-"
const Op kOps[] = {
  {"<<", ZscToken::T_SHL}, {">>", ZscToken::T_SHR}, {"->", ZscToken::T_ARROW},
  {"::", ZscToken::T_SCOPE}, {"++", ZscToken::T_INC}, {"--", ZscToken::T_DEC},
  {"+=", ZscToken::T_PLUS_EQ}, {"-=", ZscToken::T_MINUS_EQ}, {"*=", ZscToken::T_STAR_EQ},
  {"/=", ZscToken::T_SLASH_EQ}, {"%=", ZscToken::T_PERCENT_EQ}, {"==", ZscToken::T_EQ},
  {"!=", ZscToken::T_NE}, {"<=", ZscToken::T_LE}, {">=", ZscToken::T_GE},
  {"&&", ZscToken::T_ANDAND}, {"||", ZscToken::T_OROR},
  {"(", ZscToken::T_LPAREN}, {")", ZscToken::T_RPAREN}, {"{", ZscToken::T_LBRACE},
  {"}", ZscToken::T_RBRACE}, {"[", ZscToken::T_LBRACKET}, {"]", ZscToken::T_RBRACKET},
  {";", ZscToken::T_SEMI}, {",", ZscToken::T_COMMA}, {".", ZscToken::T_DOT},
  {"?", ZscToken::T_QUEST}, {":", ZscToken::T_COLON}, {"+", ZscToken::T_PLUS},
  {"-", ZscToken::T_MINUS}, {"*", ZscToken::T_STAR}, {"/", ZscToken::T_SLASH},
  {"%", ZscToken::T_PERCENT}, {"=", ZscToken::T_ASSIGN}, {"<", ZscToken::T_LT},
  {">", ZscToken::T_GT}, {"!", ZscToken::T_NOT}, {"&", ZscToken::T_AMP},
  {"|", ZscToken::T_PIPE}, {"^", ZscToken::T_CARET}, {"~", ZscToken::T_TILDE},
};

// decodes one escape after the backslash at s[i]; advances i past it
char Escape(const std::string& s, size_t& i) {
  // A backslash may be the last character of the text. It then stands for itself, and i moves one
  // past the size, which ends the caller's loop and gets the literal reported as unterminated.
  char c = i < s.size() ? s[i] : '\\';
  ++i;
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '0': return '\0';
    default: return c;   // \" \\ \' and anything else stand for themselves
  }
}

}  // namespace

std::vector<ZscToken> ZscLexer::Tokenize(const taString& text) {
  std::vector<ZscToken> out;
  const std::string& s = text.str();
  size_t i = 0, n = s.size();
  int line = 1;
  // a byte-order mark, as some editors write at the start of a UTF-8 file, is no text
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  // a line ends in LF, CR LF or a lone CR (the old Mac editors' form): a CR before an LF
  // is blank, any other CR ends its line
  auto line_end = [&](size_t at) { return s[at] == '\n' || (s[at] == '\r' && (at + 1 >= n || s[at + 1] != '\n')); };
  // Takes the line from the scanner's counter at the moment of the call, so the counter must be
  // right before it is used.
  auto err = [&](const taString& what) {
    ZscToken t;
    t.kind = ZscToken::T_ERROR;
    t.text = what;
    t.line = line;
    out.push_back(t);
  };
  while (i < n) {
    char c = s[i];
    if (line_end(i)) { ++line; ++i; continue; }
    // The cast matters here and in the tests below: the ctype functions are undefined for negative
    // values, which a plain char can hold for bytes above 127.
    if (std::isspace((unsigned char)c)) { ++i; continue; }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
      // The line end itself is left unread, so that the test at the top of the loop counts it.
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      // The counter moves on inside the comment. If the end never comes, the error should point at
      // the line that opened it, not at the last line of the script.
      int start_line = line;
      i += 2;
      while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/')) {
        if (line_end(i)) ++line;
        ++i;
      }
      if (i >= n) {
        line = start_line;
        err("an unterminated /* comment");
        return out;
      }
      i += 2;
      continue;
    }
    ZscToken t;
    t.line = line;
    if (std::isalpha((unsigned char)c) || c == '_') {
      size_t st = i;
      while (i < n && (std::isalnum((unsigned char)s[i]) || s[i] == '_')) ++i;
      // Keywords come out as T_IDENT too; telling them from names is left to the reader of the
      // tokens.
      t.kind = ZscToken::T_IDENT;
      t.text = s.substr(st, i - st);
      out.push_back(t);
      continue;
    }
    // A dot starts a number only when a digit follows: ".5" is a number, while ".projects" gives a
    // dot and a name.
    if (std::isdigit((unsigned char)c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)s[i + 1]))) {
      size_t st = i;
      bool is_flt = false;
      if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        while (i < n && std::isxdigit((unsigned char)s[i])) ++i;
      } else {
        while (i < n && std::isdigit((unsigned char)s[i])) ++i;
        if (i < n && s[i] == '.') {
          is_flt = true;
          ++i;
          while (i < n && std::isdigit((unsigned char)s[i])) ++i;
        }
        if (i < n && (s[i] == 'e' || s[i] == 'E')) {
          // Looks ahead with j, so that i moves only when the exponent has digits. "1e-3" is read
          // whole; in "2e" the e stays unread and is reported below as part of a malformed number.
          size_t j = i + 1;
          if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
          if (j < n && std::isdigit((unsigned char)s[j])) {
            is_flt = true;
            i = j;
            while (i < n && std::isdigit((unsigned char)s[i])) ++i;
          }
        }
      }
      std::string num = s.substr(st, i - st);
      t.text = num;
      // The suffix is skipped but not put in the token's text. Only one letter is taken, so "10UL"
      // stops at the L and is malformed.
      if (i < n && (s[i] == 'f' || s[i] == 'F')) { is_flt = true; t.is_float32 = true; ++i; }
      else if (i < n && (s[i] == 'L' || s[i] == 'l' || s[i] == 'u' || s[i] == 'U')) ++i;
      // Without this test "12abc" would split into a number and a name. It is reported as '12a',
      // the digits and the first character that does not fit.
      if (i < n && (std::isalnum((unsigned char)s[i]) || s[i] == '_')) {
        t.line = line;
        err("a malformed number '" + taString(num) + s[i] + "'");
        return out;
      }
      if (is_flt) {
        t.kind = ZscToken::T_FLOAT;
        t.fval = std::strtod(num.c_str(), nullptr);
      } else {
        t.kind = ZscToken::T_INT;
        // a number past 64 bits is no number of the script (it read as -1); hex gives the
        // bits of one, decimal a value up to the largest long
        const bool hex = num.size() > 1 && (num[1] == 'x' || num[1] == 'X');
        errno = 0;
        // Base 0 lets the prefix choose, as in C: 0x10 is 16 and 010 is 8. errno is cleared first
        // because strtoull sets it on overflow but never resets it.
        const unsigned long long u = std::strtoull(num.c_str(), nullptr, 0);
        // Decimal 9223372036854775808 is refused, one past the largest long. 0xFFFFFFFFFFFFFFFF is
        // accepted and becomes -1 in the cast below. A minus sign is a token of its own and plays
        // no part here.
        if (errno == ERANGE || (!hex && u > (unsigned long long)LLONG_MAX)) {
          err("the number " + taString(num) + ": it is past the range of a long (" + taString(LLONG_MAX) + " at most)");
          return out;
        }
        t.ival = (long long)u;
      }
      out.push_back(t);
      continue;
    }
    if (c == '"' || c == '\'') {
      char q = c;
      ++i;
      std::string val;
      bool closed = false;
      while (i < n) {
        char d = s[i];
        if (d == q) { closed = true; ++i; break; }
        // A literal cannot run over a line end, so a forgotten quote is reported on its own line.
        if (d == '\n' || d == '\r') break;
        if (d == '\\') { ++i; val += Escape(s, i); continue; }
        val += d;
        ++i;
      }
      if (!closed) {
        err(q == '"' ? "an unterminated string" : "an unterminated character literal");
        return out;
      }
      if (q == '\'') {
        // Counts bytes after the escapes are decoded: '\n' is one, while '' and a letter that
        // takes two bytes in UTF-8 are refused.
        if (val.size() != 1) {
          err("a character literal that is not one character");
          return out;
        }
        t.kind = ZscToken::T_CHAR;
        // Going through unsigned char keeps the value between 0 and 255.
        t.ival = (unsigned char)val[0];
      } else {
        t.kind = ZscToken::T_STRING;
      }
      t.text = val;
      out.push_back(t);
      continue;
    }
    bool found = false;
    for (const Op& op : kOps) {
      size_t len = std::char_traits<char>::length(op.s);
      // The first match wins, so a longer operator must stay ahead of its own beginning in the
      // table: "<=" before "<".
      if (s.compare(i, len, op.s) == 0) {
        t.kind = op.k;
        t.text = op.s;
        i += len;
        found = true;
        break;
      }
    }
    if (!found) {
      // As a signed char, a byte above 127 would be negative and pass for a control byte.
      const unsigned char uc = (unsigned char)c;
      if (uc < 0x20 || uc == 0x7f) {
        // a control byte: most often a binary file (a compressed project) given as a script
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", uc);
        err(taString("the byte ") + hex + ", which is no text: is this a script file? (a project file ends in .proj)");
      } else {
        err("the character '" + taString(c) + "'");
      }
      return out;
    }
    out.push_back(t);
  }
  ZscToken end;
  end.kind = ZscToken::T_END;
  // The end carries the last line, so an error about a script that stops too early has a place to
  // point at.
  end.line = line;
  out.push_back(end);
  return out;
}
