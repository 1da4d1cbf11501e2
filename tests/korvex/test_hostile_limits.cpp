// Limits a crafted project or script must not get past: chains of programs calling each other
// nested past the stack, lists and arrays grown past memory, numbers past the range of the
// type they are read into (text, indexes, literals), and values a float member cannot hold.
// Each is refused with a report that names it, and what was there stays as it was.
#include <gtest/gtest.h>

#include "DataTable_Group.h"
#include "DumpFile.h"
#include "DumpLoadFaults.h"
#include "float_Matrix.h"
#include "Program.h"
#include "ProgramCall.h"
#include "Program_Group.h"
#include "String_Array.h"
#include "UserScript.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "int_Array.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <sstream>

namespace {

struct MemLimit {
  int prev = taMisc::max_alloc_mb;
  explicit MemLimit(int mb) { taMisc::max_alloc_mb = mb; }
  ~MemLimit() { taMisc::max_alloc_mb = prev; }
};

// n programs, each calling the next: through ProgramCall elements (Init initialises the whole
// chain from inside itself) or through a script that calls the program its variable names
// (each one is initialised when it is first called, so only the runs nest)
void MakeChain(Program_Group& grp, int n, bool by_script) {
  Program* prev = nullptr;
  for (int i = 0; i < n; ++i) {
    Program* p = grp.New(1, Program::StatTypeDef(), "p" + taString(i));
    p->vars.New(1, nullptr, "ran")->SetInt(0);
    if (by_script) p->vars.New(1, nullptr, "next")->SetObjectType(Program::StatTypeDef());
    if (prev && by_script) {
      prev->FindVarName("next")->SetObject(p);
    } else if (prev) {
      static_cast<ProgramCall*>(prev->prog_code.New(1, ProgramCall::StatTypeDef()))->target = p;
    }
    prev = p;
  }
  for (int i = 0; i < grp.size; ++i) {
    Program* p = grp.FastEl(i);
    auto* us = static_cast<UserScript*>(p->prog_code.New(1, UserScript::StatTypeDef()));
    us->script = by_script ? "ran = 1;\nif (next) next.Call(this);" : "ran = 1;";
  }
}

int Ran(Program_Group& grp) {
  int n = 0;
  for (int i = 0; i < grp.size; ++i) n += grp.FastEl(i)->GetVar("ran").toInt();
  return n;
}

}  // namespace

// 3000 programs calling each other ended the process by SIGSEGV as soon as the first ran; a
// chain is bounded, in its Init and in its run, with one report, and nothing of it runs past
// the bound
TEST(HostileProgram, CallChainsPastTheBoundAreOneErrorAndRunNothingPastIt) {
  const int kMax = Program::kMaxCallDepth;
  struct Case {
    const char* what;
    int n;
    bool by_script;
    int rv;        // what the first program's Run gives
    int ran;       // how many programs ran their code
    const char* msg;
  } cases[] = {
      {"the deepest chain of calls there may be", kMax, false, Program::RV_OK, kMax, ""},
      {"one past it, initialised from inside each other", kMax + 1, false, Program::RV_INIT_ERR, 0,
       "program p100 was not initialised -- programs calling each other nest more than 100 deep here (the chain "
       "starts at p0; p99 calls p100) -- a chain of calls that deep is not supported: shorten it"},
      {"3000, initialised from inside each other", 3000, false, Program::RV_INIT_ERR, 0,
       "program p100 was not initialised -- programs calling each other nest more than 100 deep"},
      {"the deepest chain of runs", kMax, true, Program::RV_OK, kMax, ""},
      {"3000, each run from the one before", 3000, true, Program::RV_RUNTIME_ERR, kMax,
       "program p100 was not run -- programs calling each other nest more than 100 deep here (the chain starts at "
       "p0; p99 calls p100)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program_Group grp;
    MakeChain(grp, c.n, c.by_script);
    Program* first = grp.FastEl(0);
    taMsgCapture cap;
    EXPECT_EQ(first->Run(), c.rv) << cap.Last();
    EXPECT_EQ(Ran(grp), c.ran);
    if (*c.msg == 0) {
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
      continue;
    }
    EXPECT_TRUE(cap.Contains(c.msg)) << cap.Last();
    // the callers end without a report each: the one that says why, and the outermost
    // program's own failure
    EXPECT_LE(cap.errors(), 2) << cap.Last();
    for (int i = 0; i < grp.size; ++i) EXPECT_FALSE(grp.FastEl(i)->IsRunning()) << grp.FastEl(i)->name;
    // the same programs run again once the chain is short enough
    if (c.by_script) grp.FastEl(kMax - 1)->FindVarName("next")->SetObject(nullptr);
    else grp.FastEl(kMax - 1)->prog_code.RemoveIdx(0);
    cap.Clear();
    EXPECT_EQ(first->Run(), Program::RV_OK) << cap.Last();
  }
}

