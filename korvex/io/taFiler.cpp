#include "taFiler.h"
#include "taMisc.h"
#include "taParallelGzip.h"

#include <zlib.h>

#include <algorithm>
#include <vector>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dirent.h>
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

namespace {
// the inflated size a gzip file's last four bytes give (0: none)
double GzipSizeHint(const taString& fname, off_t file_size) {
  if (file_size < 18) return 0;
  const int fd = ::open(fname.chars(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned char b[4];
  const bool got = ::pread(fd, b, 4, file_size - 4) == 4;
  ::close(fd);
  if (!got) return 0;
  return (double)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}
}  // namespace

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
  // a plain file past the most a text may hold is refused before it is read (a gzip one
  // while it is inflated, below)
  if ((unsigned long long)st.st_size > taString::kMaxLength) {
    unsigned char magic[2] = {0, 0};
    if (FILE* f = std::fopen(fname.chars(), "rb")) {
      if (std::fread(magic, 1, 2, f) != 2) magic[0] = 0;
      std::fclose(f);
    }
    if (magic[0] != 0x1f || magic[1] != 0x8b) {
      if (err) *err = "cannot read file: " + fname + " -- it holds more than " + taString((long long)taString::kMaxLength) +
                      " characters, the most a text may have";
      return false;
    }
  }
  gzFile gz = gzopen(fname.chars(), "rb");
  if (!gz) {
    if (err) *err = "cannot open file: " + fname + " -- " + std::strerror(errno);
    return false;
  }
  // one text the size of the file (inflated, a gzip one): it must fit in memory, checked as it
  // grows; a plain file's is made at once, so that it is not copied as it grows
  const auto no_memory = [&](double bytes) {
    if (err) *err = "not enough memory to load " + fname + ": its text takes " + taMisc::MemText(bytes) + " or more";
    gzclose_r(gz);
    out.clear();
    out.shrink_to_fit();
    return false;
  };
  try {
    if (!gzdirect(gz)) {
      // (gzdirect reads the header) a gzip file's trailer gives its inflated size (modulo
      // 2^32; a deflate stream inflates at most 1032 times): taken as a first size, so that a
      // large text is not copied as it grows -- the checks below still hold as it is read
      const double hint = std::min(GzipSizeHint(fname, st.st_size), (double)st.st_size * 1032.0);
      if (hint > 0 && taMisc::FitsInMemory(hint)) {
        try {
          out.reserve((size_t)hint);
        } catch (const std::bad_alloc&) {
          // only a first size: grown as it is read
        }
      }
    } else if (st.st_size <= 0) {
    } else if (!taMisc::FitsInMemory((double)st.st_size)) {
      return no_memory((double)st.st_size);
    } else {
      out.reserve((size_t)st.st_size);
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
      // positions in a text are ints: a file past that is refused, not misread
      if (out.size() + size_t(n) > taString::kMaxLength) {
        if (err) *err = "cannot read file: " + fname + " -- it holds more than " + taString((long long)taString::kMaxLength) +
                        " characters, the most a text may have";
        gzclose_r(gz);
        out.clear();
        return false;
      }
      if (out.size() + size_t(n) > out.capacity() && !taMisc::FitsInMemory(double(out.size() + size_t(n))))
        return no_memory(double(out.size() + size_t(n)));
      out.append(buf, n);
    }
  } catch (const std::bad_alloc&) {
    return no_memory(double(out.size()));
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

taString dir_of(const taString& fname) {
  int slash = fname.index('/', -1);
  return slash > 0 ? fname.before(slash) : slash == 0 ? taString("/") : taString(".");
}
}  // namespace

// the stream buffer of an AtomicOut: a fixed block, written out to the file (or handed to
// the parallel gzip writer) whenever it fills; the first failure is kept and later writes
// are dropped
struct taFiler::AtomicOut::Impl : std::streambuf {
  static constexpr size_t kBlock = size_t(1) << 18;
  taString fname;
  std::string tmpl;
  int fd = -1;
  std::unique_ptr<taParallelGzip> gz;
  taString failed;   // why the file cannot be written, once it cannot
  bool done = false;
  std::vector<char> block;
  std::ostream os;

  Impl(const taString& nm, bool gzip) : fname(nm), block(kBlock), os(this) {
    setp(block.data(), block.data() + block.size());
    if (fname.empty()) {
      failed = "no file name given";
      return;
    }
    taFiler::RemoveStaleTemps(fname);
    tmpl = fname.str() + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX";
    fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
      failed = std::strerror(errno);
      tmpl.clear();
      return;
    }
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
      const int out_fd = fd;
      gz = std::make_unique<taParallelGzip>([out_fd](const char* p, size_t n) { return write_all(out_fd, p, n); });
    }
  }
  ~Impl() override { Drop(); }

  // writes what the block holds
  bool Drain() {
    const size_t n = size_t(pptr() - pbase());
    setp(block.data(), block.data() + block.size());
    if (!failed.empty()) return false;
    if (n == 0) return true;
    errno = 0;
    if (gz) {
      // the block goes to the compressor whole; an emptied buffer of earlier use comes back
      block.resize(n);
      const bool ok = gz->Write(block);
      block.resize(kBlock);
      setp(block.data(), block.data() + block.size());
      if (!ok) {
        failed = gz->error();
        return false;
      }
    } else if (!write_all(fd, block.data(), n)) {
      failed = std::strerror(errno);
      return false;
    }
    return true;
  }
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize left = n;
    while (left > 0) {
      if (pptr() == epptr() && !Drain()) return n - left;
      const std::streamsize room = std::min<std::streamsize>(left, epptr() - pptr());
      std::memcpy(pptr(), s, size_t(room));
      pbump(int(room));
      s += room;
      left -= room;
    }
    return n;
  }
  int sync() override { return Drain() ? 0 : -1; }

  // the temporary file closed and removed (nothing happens once committed)
  void Drop() {
    gz.reset();   // waits for blocks still being compressed
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!tmpl.empty() && !done) ::unlink(tmpl.c_str());
    tmpl.clear();
  }

  bool Fail(taString* err, const taString& why) {
    Drop();
    if (err) *err = "cannot write file: " + fname + " -- " + why + "; the previous file is unchanged";
    return false;
  }

  bool Commit(taString* err) {
    if (fname.empty()) {
      if (err) *err = "no file name given";
      return false;
    }
    if (!Drain() || !os.good()) return Fail(err, failed.empty() ? taString("the text could not be formed") : failed);
    if (gz) {
      errno = 0;
      const bool ok = gz->Finish();
      const taString why = gz->error();
      gz.reset();
      if (!ok) return Fail(err, why.empty() ? taString("compression failed") : why);
    }
    if (::fsync(fd) != 0) return Fail(err, std::strerror(errno));
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) return Fail(err, std::strerror(errno));
    if (::rename(tmpl.c_str(), fname.chars()) != 0) return Fail(err, std::strerror(errno));
    done = true;
    tmpl.clear();
    // the rename itself is made durable through the directory
    int dfd = ::open(dir_of(fname).chars(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    return true;
  }
};

taFiler::AtomicOut::AtomicOut(const taString& fname, bool gzip) : p_(std::make_unique<Impl>(fname, gzip)) {}
taFiler::AtomicOut::~AtomicOut() = default;
std::ostream& taFiler::AtomicOut::strm() { return p_->os; }
bool taFiler::AtomicOut::ok() const { return p_->failed.empty() && p_->os.good(); }
bool taFiler::AtomicOut::Commit(taString* err) { return p_->Commit(err); }
bool taFiler::AtomicOut::OwnsStream(const std::ostream& s) { return dynamic_cast<const Impl*>(s.rdbuf()) != nullptr; }

int taFiler::RemoveStaleTemps(const taString& fname) {
  if (fname.empty()) return 0;
  const taString dir = dir_of(fname);
  const int slash = fname.index('/', -1);
  const std::string pre = (slash >= 0 ? fname.after(slash) : fname).str() + ".tmp";
  DIR* d = ::opendir(dir.chars());
  if (!d) return 0;
  int removed = 0;
  const time_t now = ::time(nullptr);
  while (struct dirent* e = ::readdir(d)) {
    const std::string nm = e->d_name;
    if (nm.size() <= pre.size() || nm.compare(0, pre.size(), pre) != 0) continue;
    const std::string rest = nm.substr(pre.size());
    const std::string path = dir.str() + "/" + nm;
    bool stale = false;
    if (rest.size() == 6) {
      // the name of earlier versions, with no process in it: stale once a minute old
      struct stat st;
      stale = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > 60;
    } else if (rest.size() > 8 && rest[0] == '-') {
      char* end = nullptr;
      const long pid = std::strtol(rest.c_str() + 1, &end, 10);
      stale = pid > 0 && end && *end == '-' && std::strlen(end) == 7 && pid != long(::getpid()) &&
              ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    }
    if (stale && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

taFiler::LineRead taFiler::GetLine(std::istream& is, std::string& line, taString* why) {
  line.clear();
  std::streambuf* sb = is.rdbuf();
  if (!sb || !is.good()) {
    is.setstate(std::ios::failbit);
    return END;
  }
  const auto too_long = [&](const taString& w) {
    if (why) *why = w;
    line.clear();
    line.shrink_to_fit();
    is.setstate(std::ios::failbit);
    return TOO_LONG;
  };
  bool any = false;
  size_t allowed = 0;   // the length up to which the line was checked against the limits
  try {
    for (;;) {
      const int c = sb->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        is.setstate(std::ios::eofbit);
        if (!any) is.setstate(std::ios::failbit);
        return any ? LINE : END;
      }
      any = true;
      if (c == '\n') return LINE;
      if (c == '\r') {
        if (sb->sgetc() == '\n') sb->sbumpc();
        return LINE;
      }
      if (line.size() >= allowed) {
        // the line is refused where it passes a limit, before it is taken whole (as the text
        // of a file is): the next stretch it may grow by, smaller as it nears the limit
        const size_t n = line.size();
        if (n >= taString::kMaxLength)
          return too_long("the line holds more than " + taString((long long)taString::kMaxLength) +
                          " characters, the most a text may have");
        size_t next = 0;
        for (size_t step : {std::max<size_t>(n, 256), n / 2, n / 8, n / 64, size_t(1) << 16})
          if (step > 0 && taMisc::FitsInMemory(double(n + step))) {
            next = n + step;
            break;
          }
        if (next == 0)
          return too_long("not enough memory for the line: it goes on past " + taMisc::MemText(double(n)) +
                          ", more than the memory limit (max_alloc_mb) allows");
        allowed = std::min(next, size_t(taString::kMaxLength));
      }
      line.push_back(char(c));
    }
  } catch (const std::bad_alloc&) {
    return too_long("not enough memory for the line: it goes on past " + taMisc::MemText(double(line.size())) +
                    ", more than the process can take");
  }
}

bool taFiler::WriteFileAtomic(const taString& fname, const std::string& data, bool gzip, taString* err) {
  AtomicOut out(fname, gzip);
  out.strm().write(data.data(), (std::streamsize)data.size());
  return out.Commit(err);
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
  // a temporary file that cannot be made is reported by Close, as a failed write
  out_ = std::make_unique<AtomicOut>(fname, compress && IsGzName(fname));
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
  const bool ok = out_->Commit(&err);
  out_.reset();
  if (!ok) taMisc::Error("taFiler:", err);
  return ok;
}

void taFiler::Cancel() {
  out_.reset();
  in_.str(std::string());
  mode_ = CLOSED;
}
