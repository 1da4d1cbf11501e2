#pragma once
// The escape a character takes inside a quoted text item, or nullptr where it stands as itself.
// One table for taString::quoted() and the savers' buffered text, so that both read back alike.

inline const char* taQuoteEscape(char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: return nullptr;
  }
}
