#include "taFiler.h"
#include "taMisc.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

taFiler::~taFiler() {
  if (mode_ == WRITING) Cancel();
}

taString taFiler::AddDefaultExt(const taString& fname, const taString& exts) {
  if (fname.empty() || exts.empty()) return fname;
  taString first = exts.contains(',') ? exts.before(',') : exts;
  first = first.trim();
  if (first.empty()) return fname;
  if (first[0] != '.') first = "." + first;
  int slash = fname.index('/', -1);
  taString base = slash >= 0 ? fname.after(slash) : fname;
  if (base.contains('.')) return fname;
  return fname + first;
}

bool taFiler::ReadFile(const taString& fname, std::string& out, taString* err) {
  out.clear();
  struct stat st;
  if (::stat(fname.chars(), &st) != 0) {
    if (err) *err = "cannot open file: " + fname + " -- " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    if (err) *err = "cannot read file: " + fname + " -- it is a directory";
    return false;
  }
  gzFile gz = gzopen(fname.chars(), "rb");
  if (!gz) {
    if (err) *err = "cannot open file: " + fname + " -- " + std::strerror(errno);
    return false;
  }
  char buf[65536];
  while (true) {
    int n = gzread(gz, buf, sizeof(buf));
    if (n < 0) {
      int zerr = 0;
      const char* msg = gzerror(gz, &zerr);
      if (err) *err = "error reading file: " + fname + " -- " + msg;
      gzclose_r(gz);
      out.clear();
      return false;
    }
    if (n == 0) break;
    out.append(buf, n);
  }
  // a cut gzip stream shows only at the end
  int zerr = Z_OK;
  const char* msg = gzerror(gz, &zerr);
  taString zmsg = msg ? msg : "";
  int rc = gzclose_r(gz);
  if (zerr != Z_OK || rc != Z_OK) {
    if (err) *err = "error reading file: " + fname + " -- " + (zmsg.empty() ? taString("compressed data is damaged") : zmsg);
    out.clear();
    return false;
  }
  return true;
}

namespace {
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= (size_t)w;
  }
  return true;
}
}  // namespace

bool taFiler::WriteFileAtomic(const taString& fname, const std::string& data, bool gzip, taString* err) {
  if (fname.empty()) {
    if (err) *err = "no file name given";
    return false;
  }
  std::string tmpl = fname.str() + ".tmpXXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    if (err) *err = "cannot write file: " + fname + " -- " + std::strerror(errno);
    return false;
  }
  auto fail = [&](const taString& why) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmpl.c_str());
    if (err) *err = "cannot write file: " + fname + " -- " + why + "; the previous file is unchanged";
    return false;
  };
  // keep the mode of the file being replaced; a new file gets the usual 0666 less umask
  struct stat st;
  mode_t mode;
  if (::stat(fname.chars(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t um = ::umask(0);
    ::umask(um);
    mode = 0666 & ~um;
  }
  ::fchmod(fd, mode);
  if (gzip) {
    int dfd = ::dup(fd);
    gzFile gz = dfd >= 0 ? gzdopen(dfd, "wb") : nullptr;
    if (!gz) {
      if (dfd >= 0) ::close(dfd);
      return fail("cannot start compression");
    }
    size_t off = 0;
    bool ok = true;
    while (off < data.size()) {
      unsigned chunk = (unsigned)std::min<size_t>(data.size() - off, 1u << 20);
      int w = gzwrite(gz, data.data() + off, chunk);
      if (w <= 0) { ok = false; break; }
      off += (size_t)w;
    }
    int rc = gzclose_w(gz);
    if (!ok || rc != Z_OK) return fail(errno ? std::strerror(errno) : "compression failed");
  } else if (!write_all(fd, data.data(), data.size())) {
    return fail(std::strerror(errno));
  }
  if (::fsync(fd) != 0) return fail(std::strerror(errno));
  if (::close(fd) != 0) {
    fd = -1;
    return fail(std::strerror(errno));
  }
  fd = -1;
  if (::rename(tmpl.c_str(), fname.chars()) != 0) return fail(std::strerror(errno));
  // the rename itself is made durable through the directory
  int slash = fname.index('/', -1);
  taString dir = slash > 0 ? fname.before(slash) : slash == 0 ? taString("/") : taString(".");
  int dfd = ::open(dir.chars(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool taFiler::OpenRead(const taString& nm) {
  if (mode_ == WRITING) Cancel();
  mode_ = CLOSED;
  if (nm.empty()) {
    taMisc::Error("taFiler: no file name given to read (no file chooser without a GUI)");
    return false;
  }
  fname = nm;
  std::string data;
  taString err;
  if (!ReadFile(fname, data, &err)) {
    // a name given without its extension may still name a file that has it
    taString alt = AddDefaultExt(nm, ext);
    if (alt == nm || !ReadFile(alt, data, nullptr)) {
      taMisc::Error("taFiler:", err);
      return false;
    }
    fname = alt;
  }
  in_.clear();
  in_.str(std::move(data));
  mode_ = READING;
  return true;
}

bool taFiler::OpenWrite(const taString& nm) {
  if (mode_ == WRITING) Cancel();
  mode_ = CLOSED;
  if (nm.empty()) {
    taMisc::Error("taFiler: no file name given to write (no file chooser without a GUI)");
    return false;
  }
  fname = AddDefaultExt(nm, ext);
  out_.clear();
  out_.str(std::string());
  mode_ = WRITING;
  return true;
}

bool taFiler::Close() {
  if (mode_ == READING) {
    in_.str(std::string());
    mode_ = CLOSED;
    return true;
  }
  if (mode_ != WRITING) return true;
  mode_ = CLOSED;
  taString err;
  bool ok = out_.good() && WriteFileAtomic(fname, out_.str(), compress && IsGzName(fname), &err);
  if (!ok && err.empty()) err = "cannot write file: " + fname + " -- the text could not be formed";
  out_.str(std::string());
  if (!ok) taMisc::Error("taFiler:", err);
  return ok;
}

void taFiler::Cancel() {
  out_.str(std::string());
  in_.str(std::string());
  mode_ = CLOSED;
}
