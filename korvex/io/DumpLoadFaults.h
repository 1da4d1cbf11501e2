#pragma once
// DumpLoadFaults: the faults of a file that a load meets -- a value that does not fit its
// member ("abc" for a float). They are the file's: the load goes on and the member keeps the
// value it had, but the objects are not what the file's author meant, so a run on them would
// not be either. Each fault is an error that names the file, the line, the member and the
// value and says what to do; likewise a matrix's data that is no geometry and values for it.
// (A member this version does not know, from an older or newer version, is no fault: the
// loader warns and skips it, so files stay readable across versions.)
//
// A Scope around a load (the root's LoadProject) collects the faults of that load and reports
// them when it ends, as one error, so the window shows them once the project is there; while
// it is open, Current() tells the load's own steps (a project's start-up programs, which run
// as it loads) that the file had faults. Without a scope a fault is reported when it is met.

#include "taString.h"

#include <vector>

class taBase;
class MemberDef;
class taMatrix;

class DumpLoadFaults {
 public:
  // val (the file's text) did not fit member md of obj, at line of file src
  static void BadValue(const taString& src, int line, const taBase* obj, const MemberDef* md, const taString& val);
  // val (the file's text) is no geometry and values for mat (all or nothing: mat keeps its own)
  static void BadMatrixData(const taString& src, int line, const taMatrix* mat, const taString& val);

  class Scope {
   public:
    Scope();
    ~Scope();   // reports what is not reported yet
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    int count() const { return count_; }   // faults met so far, reported or not
    void Report();                          // reports the faults collected, as one error
    static Scope* Current();                // the innermost open scope of this thread, or null
   private:
    friend class DumpLoadFaults;
    std::vector<taString> pending_;
    int count_ = 0;
    Scope* prev_;
  };

 private:
  static void Add(const taString& src, int line, const taString& what);   // collects or reports
};
