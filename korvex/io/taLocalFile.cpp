/*
 * Refuses a name by its spelling first, then by what the file system says, and gives the first
 * reason met.
 */
#include "taLocalFile.h"

#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

bool taLocalFile::IsUrl(const taString& fname) {
  const taString s = fname.trim();
  int n = s.length();
  int i = 0;
  if (n == 0 || !std::isalpha((unsigned char)s[0])) return false;
  while (i < n && (std::isalnum((unsigned char)s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
  // At least two scheme characters are needed, so "C:/x" (i = 1) counts as local and "file:x" (i =
  // 4) as a URL.
  return i >= 2 && i < n && s[i] == ':';
}

bool taLocalFile::CheckReadable(const taString& fname, taString* why) {
  auto fail = [why](const char* w) { if (why) *why = w; return false; };
  if (fname.empty()) return fail("no file name given");
  if (IsUrl(fname)) return fail("is a URL: only local files are read");
  struct stat st;
  if (::stat(fname.chars(), &st) != 0) return fail("not found");
  // stat follows symbolic links, so a link to a regular file passes; a directory or FIFO does not.
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
  if (::access(fname.chars(), R_OK) != 0) return fail("is not readable");
  return true;
}
