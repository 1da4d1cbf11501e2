#pragma once
// taFiler: opens a file by name for reading or writing. Reading takes the whole file into
// memory and inflates gzip data whatever the name (zlib reads plain files as they are).
// Writing streams the text to a temporary file in the same directory as it is written (gzip
// when the name ends in ".gz" and compression is allowed), so a save holds no copy of the
// file in memory; Close() syncs it to the disk and renames it over the target, so a failed
// save leaves the previous file whole. On any failure the temporary file is removed and the
// failure is reported. Temporary files are named <target>.tmp-<pid>-XXXXXX: a save that
// begins removes those of earlier saves of the same target whose process is gone.
//
// Without a GUI an empty file name cannot bring up a chooser: it is reported as an error.

#include "taString.h"

#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>

class taFiler {
 public:
  enum Mode { CLOSED, READING, WRITING };

  taString fname;            // the file, with the default extension added when it had none
  taString ext;              // default extensions, comma-separated ("" = none)
  bool compress = true;      // gzip allowed: used when fname ends in ".gz"

  taFiler() = default;
  taFiler(const taString& exts, bool compress_ok) : ext(exts), compress(compress_ok) {}
  ~taFiler();
  taFiler(const taFiler&) = delete;
  taFiler& operator=(const taFiler&) = delete;

  // the name with the first default extension added when its last path element has none
  static taString AddDefaultExt(const taString& fname, const taString& exts);
  static bool IsGzName(const taString& fname) { return fname.endsWith(".gz"); }

  bool OpenRead(const taString& fname);    // reports and returns false when it cannot
  bool OpenWrite(const taString& fname);
  bool isOpen() const { return mode_ != CLOSED; }
  Mode mode() const { return mode_; }
  std::istream* istrm() { return mode_ == READING ? &in_ : nullptr; }
  std::ostream* ostrm() { return mode_ == WRITING ? &out_->strm() : nullptr; }
  // writing: commits the text to the file; returns false (and keeps the old file) on failure
  bool Close();
  void Cancel();   // writing: drops the text, the file stays as it was

  // whole-file helpers; err gets the reason on failure (nothing is reported)
  static bool ReadFile(const taString& fname, std::string& out, taString* err);
  static bool WriteFileAtomic(const taString& fname, const std::string& data, bool gzip,
                              taString* err);

  // a file written aside and renamed over the target by Commit: what is written to strm()
  // goes to the temporary file through a fixed buffer. Without a Commit (or when it fails)
  // the temporary file is removed and the target stays as it was.
  class AtomicOut {
   public:
    AtomicOut(const taString& fname, bool gzip);
    ~AtomicOut();
    AtomicOut(const AtomicOut&) = delete;
    AtomicOut& operator=(const AtomicOut&) = delete;
    std::ostream& strm();
    bool ok() const;   // the temporary file was made and every write so far went through
    bool Commit(taString* err);   // false: err says why ("cannot write file: ...")
    // the stream is an AtomicOut's: its failed writes are reported by the Commit
    static bool OwnsStream(const std::ostream& s);
    struct Impl;
   private:
    std::unique_ptr<Impl> p_;
  };

  // one line of a text stream into line, without its end: a line ends in LF, CR LF or a CR
  // alone (as older tools write them). END: the stream had no more text; TOO_LONG: the line
  // passes the most a text may hold or the memory limit (why says which; the stream is left
  // inside the line)
  enum LineRead { LINE, END, TOO_LONG };
  static LineRead GetLine(std::istream& is, std::string& line, taString* why);

  // removes the temporary files that interrupted saves of fname left beside it (those whose
  // process is gone); the number removed
  static int RemoveStaleTemps(const taString& fname);

 private:
  Mode mode_ = CLOSED;
  std::istringstream in_;
  std::unique_ptr<AtomicOut> out_;
};
