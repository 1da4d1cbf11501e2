// Model files: models written for these tests load and run as they imply; the reader's
// messages, its limits and what a bad file leaves behind.

#include "actr_fixture.h"
#include "ActrDeclarativeModule.h"
#include "ActrModelReader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

taString DataFile(const char* nm) { return taString(CALVETRA_SOURCE_DIR) + "/tests/data/actr/" + nm; }

// a model file written into the test's temporary folder
struct TmpFile {
  taString path;
  TmpFile(const char* nm, const std::string& text) {
    path = taString(testing::TempDir().c_str()) + nm;
    std::ofstream(path.chars(), std::ios::binary) << text;
  }
  ~TmpFile() { std::remove(path.chars()); }
};

struct FileFixture : ActrFixture {
  ActrDeclarativeModule* dm() const { return model->DeclarativeModule(); }
  bool Load(const taString& path) { return model->LoadActrFile(path); }
  // the log rows of an action, as (time, target) pairs
  std::vector<std::pair<float, std::string>> Rows(const char* act) const {
    std::vector<std::pair<float, std::string>> r;
    for (int i = 0; i < log->rows; ++i) {
      if (Cell("action", i) == act) r.emplace_back(log->GetVal("time", i).toFloat(), Cell("target", i).str());
    }
    return r;
  }
  std::vector<std::string> Outputs(const taMsgCapture& cap) const {
    std::vector<std::string> out;
    for (auto& m : cap.msgs) {
      if (m.level == taMisc::MSG_CONSOLE) out.push_back(m.text.str());
    }
    return out;
  }
};

// the whole model as text: types, memory, global chunks, goal, productions and parameters
taString Describe(ActrModel* m) {
  taString s = m->name + "\n";
  for (ActrChunkType* ct : m->chunk_types) {
    s += ct->name + ":";
    for (ActrSlotType* st : ct->slots) s += " " + st->name;
    s += "\n";
  }
  ActrDeclarativeModule* dm = m->DeclarativeModule();
  for (ActrChunk* ck : dm->init_chunks) s += ck->PrintStr() + "\n";
  for (ActrChunk* ck : m->chunks) s += ck->PrintStr() + "\n";
  for (ActrChunk* ck : m->GoalModule()->init_chunk) s += "goal " + ck->PrintStr() + "\n";
  FOREACH_LEAF(ActrProduction, p, m->ProceduralModule()->productions) {
    s += "p " + p->name + "\n";
    for (ActrCondition* c : p->conds) s += "  " + c->GetDesc() + "\n";
    for (ActrAction* a : p->acts) s += "  " + a->GetDesc() + " [" + a->val + "|" + a->params + "]\n";
  }
  s += taString::format("esc %d lf %g\n", (int)m->params.enable_sub_symbolic, dm->ret.time_gain);
  return s;
}

}  // namespace

TEST(ActrFiles, CountingModelRunsAsItImplies) {
  FileFixture f;
  taMsgCapture cap;
  ASSERT_TRUE(f.Load(DataFile("count.actr")));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  // names as read: "-" becomes "_"
  EXPECT_EQ(f.model->name, "count");
  ActrChunkType* ct = f.model->chunk_types.FindName("count_order");
  ASSERT_NE(ct, nullptr);
  EXPECT_EQ(ct->slots.size, 2);
  EXPECT_NE(f.dm()->init_chunks.FindName("first_goal"), nullptr);
  ASSERT_EQ(f.goal()->init_chunk.size, 1);
  EXPECT_EQ(f.goal()->init_chunk.FastEl(0)->name, "first_goal");
  // the log table kept by the model is the one given before the load
  EXPECT_EQ(f.model->log_table.ptr(), f.log);

  f.model->Run();
  EXPECT_EQ(f.model->run_state, ActrModel::DONE);
  const auto sel = f.Rows("PRODUCTION_SELECTED");
  const char* order[] = {"START", "INCREMENT", "INCREMENT", "INCREMENT", "STOP"};
  ASSERT_EQ(sel.size(), 5u);
  for (size_t i = 0; i < sel.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sel[i].second, order[i]);
    EXPECT_NEAR(sel[i].first, 0.05 * i, 1e-5);   // retrievals take no time
  }
  EXPECT_EQ(f.Outputs(cap), (std::vector<std::string>{"2", "3", "4", "5"}));
  // three count facts found, then none after the end
  EXPECT_EQ(f.CountRows("START_RETRIEVAL"), 4);
  EXPECT_EQ(f.CountRows("RETRIEVED_CHUNK"), 3);
  const auto fail = f.Rows("RETRIEVAL_FAILURE");
  ASSERT_EQ(fail.size(), 1u);
  EXPECT_NEAR(fail[0].first, 0.2, 1e-5);
  // the last row says why the run stopped; the cleared goal went into memory whole
  EXPECT_EQ(f.Cell("module", f.log->rows - 1), "------");
  EXPECT_EQ(f.Cell("action", f.log->rows - 1), "Stopped because no events left to process");
  ActrChunk* last_goal = f.dm()->active.FastEl(f.dm()->active.size - 1);
  EXPECT_TRUE(last_goal->InheritsFromCTName("count_from"));
  EXPECT_EQ(last_goal->GetSlotValLiteral("count"), "5");
}

TEST(ActrFiles, AdditionModelSumsByCounting) {
  struct Row { int a, b; };
  const Row rows[] = {{3, 4}, {0, 0}, {5, 0}, {0, 6}, {7, 9}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " + " << r.b);
    FileFixture f;
    taMsgCapture cap;
    ASSERT_TRUE(f.Load(DataFile("addition.actr")));
    ActrChunk* g = f.goal()->init_chunk.FastEl(0);
    g->SetSlotVal("addend1", taString(r.a));
    g->SetSlotVal("addend2", taString(r.b));
    f.model->Run();
    EXPECT_EQ(f.Outputs(cap), std::vector<std::string>{std::to_string(r.a + r.b)});
    // one production to begin, two per unit of the second addend, one to finish
    EXPECT_EQ(f.CountRows("PRODUCTION_SELECTED"), 2 * r.b + 2);
    EXPECT_NEAR(f.model->cur_time, 0.05 * (2 * r.b + 2), 1e-4);
    EXPECT_EQ(cap.errors(), 0) << cap.Last();
  }
}

TEST(ActrFiles, RetrievalLatencyFollowsActivation) {
  FileFixture f;
  taMsgCapture cap;
  ASSERT_TRUE(f.Load(DataFile("recall.actr")));
  f.model->Run();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  const double F = 0.4, fe = 1.5, d = 0.5, tau = -1.2;
  const auto starts = f.Rows("START_RETRIEVAL");
  const auto done = f.Rows("RETRIEVED_CHUNK");
  const auto fail = f.Rows("RETRIEVAL_FAILURE");
  const auto sel = f.Rows("PRODUCTION_SELECTED");
  ASSERT_EQ(starts.size(), 3u);
  ASSERT_EQ(done.size(), 2u);
  ASSERT_EQ(fail.size(), 1u);
  // presentations of the pair one-uno before each request: it entered memory at 0; the
  // first retrieval adds one, and so does the merge back when the next production
  // harvests the retrieval buffer
  const double n_before[] = {1.0, 3.0};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const double t = starts[i].first;
    const double A = std::log(n_before[i] / (1.0 - d)) - d * std::log(t);
    EXPECT_NEAR(done[i].first - t, F * std::exp(-fe * A), 1e-4);
  }
  EXPECT_NEAR(fail[0].first - starts[2].first, F * std::exp(-fe * tau), 1e-4);
  // the next production is chosen the moment each retrieval ends
  ASSERT_EQ(sel.size(), 4u);
  EXPECT_NEAR(sel[1].first, done[0].first, 1e-5);
  EXPECT_NEAR(sel[2].first, done[1].first, 1e-5);
  EXPECT_NEAR(sel[3].first, fail[0].first, 1e-5);
  EXPECT_EQ(sel[3].second, "GIVE_UP");
}

TEST(ActrFiles, ReadingTwiceGivesTheSameModel) {
  FileFixture f;
  ASSERT_TRUE(f.Load(DataFile("count.actr")));
  const taString once = Describe(f.model);
  ASSERT_TRUE(f.Load(DataFile("count.actr")));
  EXPECT_EQ(Describe(f.model), once);
  EXPECT_EQ(f.model->modules.size, 6);
  EXPECT_EQ(f.model->buffers.size, 8);
  // and what is read runs: the modules point at this model after the replacement
  for (ActrModule* m : f.model->modules) EXPECT_EQ(m->Model(), f.model);
}

TEST(ActrFiles, SavingIsNotAvailable) {
  FileFixture f;
  ASSERT_TRUE(f.Load(DataFile("count.actr")));
  const taString path = taString(testing::TempDir().c_str()) + "saved.actr";
  taMsgCapture cap;
  EXPECT_FALSE(f.model->SaveActrFile(path));
  EXPECT_TRUE(cap.Contains("saving model files (.lisp, .actr) is not available"));
  EXPECT_FALSE(std::ifstream(path.chars()).good());
}

TEST(ActrFiles, ReaderMessagesNameTheFileAndPlace) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;   // a piece of the one error, or null when there is none
    const char* warning;   // a piece of a warning, or null
  };
  const Case cases[] = {
      {"skipped defun", "(chunk-type a x)\n(defun foo (x) (bar x))\n(chunk-type b y)\n", nullptr,
       "Skip skipping over lisp code that cannot be imported:"},
      {"type without slots", "(chunk-type a x)\n(chunk-type empty)\n",
       "syntax error, unexpected ')', expecting AP_NAME line: 2: column: 18 file: ", nullptr},
      {"missing goal chunk", "(chunk-type a x)\n(add-dm (b isa a x 1))\n(goal-focus g)\n",
       "goal-focus cannot find declarative init chunk: g -- file: ", nullptr},
      {"missing type, reported by the model", "(add-dm (b isa nope))\n",
       "chunk type named: nope not found -- file: ", nullptr},
      {"lone carriage returns and pairs count as line ends", "(chunk-type a x)\r\n(chunk-type b y)\r(chunk-type)\n",
       "syntax error, unexpected ')', expecting AP_NAME line: 3: ", nullptr},
      {"a comment ends at a lone carriage return", ";; a note\r(chunk-type a x)\r(chunk-type)\r",
       "syntax error, unexpected ')', expecting AP_NAME line: 3: ", nullptr},
      {"buffer query in a buffer test", "(chunk-type a x)\n(p q =goal> isa a buffer full ==> -goal>)\n",
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileFixture f;
    TmpFile file("msg.actr", c.text);
    taMsgCapture cap;
    const bool ok = f.Load(file.path);
    EXPECT_EQ(ok, c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(cap.errors(), 1) << cap.Last();
      EXPECT_TRUE(cap.Last(taMisc::MSG_ERROR).contains(c.message)) << cap.Last(taMisc::MSG_ERROR);
      EXPECT_TRUE(cap.Last(taMisc::MSG_ERROR).contains(file.path)) << cap.Last(taMisc::MSG_ERROR);
    }
    if (c.warning) {
      EXPECT_TRUE(cap.Contains(c.warning));
    }
  }
  // the form of a syntax error: the line so far, and a caret one past the token's start
  FileFixture f;
  TmpFile file("caret.actr", "(chunk-type a x)\n(chunk-type\tempty)\n");
  taMsgCapture cap;
  f.Load(file.path);
  const taString msg = cap.Last(taMisc::MSG_ERROR);
  EXPECT_TRUE(msg.endsWith("\n(chunk-type empty)\n" + taString(std::string(18, ' ').c_str()) + "^")) << msg;
  // the warning of a buffer query goes through the same form; nothing is tested for it
  FileFixture g;
  TmpFile q("query.actr", "(chunk-type a x)\n(p q =goal> isa a buffer full ==> -goal>)\n");
  taMsgCapture cap2;
  EXPECT_TRUE(g.Load(q.path));
  EXPECT_TRUE(cap2.Contains("Warning: use of 'buffer' state query in =buffer (BUFFER_EQ) tests not supported line: 2:"));
}

TEST(ActrFiles, WhatTheReaderBuildsFromForms) {
  FileFixture f;
  TmpFile file("forms.actr",
               "(sgp :esc t :lf .05 :rt -1.5)\n"
               "(chunk-type count-from start count end)\n(chunk-type count-order first second)\n"
               "(add-dm (x isa count-order first 1.0 second 0.25) (y isa count-order first 1e-5 second nil))\n"
               "(p start =goal> isa count-from start =num1 count nil\n"
               "   ?retrieval> state free - buffer full\n"
               "   !eval! (launch-missiles)\n"
               "==> =goal> count =num1 +retrieval> isa count-order first =num1 :recently-retrieved nil\n"
               "   -goal> !output! (=num1) !eval! (shell \"rm -rf /\"))\n"
               "(spp start :u 3.5)\n");
  taMsgCapture cap;
  f.Load(file.path);
  ActrDeclarativeModule* dm = f.dm();
  EXPECT_TRUE(f.model->params.enable_sub_symbolic);
  EXPECT_FLOAT_EQ(dm->ret.time_gain, 0.05f);
  EXPECT_FLOAT_EQ(dm->ret.thresh, -1.5f);
  // numbers as %lg
  EXPECT_EQ(dm->init_chunks.FindName("x")->GetSlotValLiteral("first"), "1");
  EXPECT_EQ(dm->init_chunks.FindName("x")->GetSlotValLiteral("second"), "0.25");
  EXPECT_EQ(dm->init_chunks.FindName("y")->GetSlotValLiteral("first"), "1e-05");
  ActrProduction* p = f.proc()->productions.Leaf(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "start");
  EXPECT_FLOAT_EQ(p->util.init, 3.5f);
  ASSERT_EQ(p->conds.size, 2);
  ActrCondition* c0 = p->conds.FastEl(0);
  EXPECT_EQ(c0->cond_src, ActrCondition::BUFFER_EQ);
  EXPECT_EQ(c0->src.ptr(), f.goal_buf());
  EXPECT_EQ(c0->cmp_chunk.GetSlotValLiteral("start"), "=num1");
  EXPECT_EQ(c0->cmp_chunk.GetSlotValLiteral("count"), "nil");
  EXPECT_EQ(p->conds.FastEl(1)->cmp_val, "state free; buffer full-");
  EXPECT_TRUE(cap.Contains("Warning: use of !eval! expression not supported for conditions"));
  // what is skipped is quoted whole, with its production and that production's first line
  const taString first_line = "in production \"start\", whose first line is \"(p start =goal> isa count-from start =num1 count nil\"";
  EXPECT_TRUE(cap.Contains("the !eval! expression \"(launch-missiles)\" " + first_line)) << cap.Last();
  EXPECT_TRUE(cap.Contains("the !eval! expression \"(shell \"rm -rf /\")\" " + first_line)) << cap.Last();
  ASSERT_EQ(p->acts.size, 5);
  EXPECT_EQ(p->acts.FastEl(0)->action, ActrAction::UPDATE);
  EXPECT_EQ(p->acts.FastEl(1)->action, ActrAction::REQUEST);
  EXPECT_EQ(p->acts.FastEl(1)->params, "recently_retrieved nil");
  EXPECT_EQ(p->acts.FastEl(2)->action, ActrAction::CLEAR);   // a clear after an action with values
  EXPECT_EQ(p->acts.FastEl(3)->action, ActrAction::OUTPUT);
  EXPECT_EQ(p->acts.FastEl(3)->val, "=num1");
  // nothing of a file runs: the evaluation is an action that stays off, its text kept
  EXPECT_TRUE(p->acts.FastEl(4)->IsOff());
  EXPECT_EQ(p->acts.FastEl(4)->val, "shell \"rm -rf /\"");
}

TEST(ActrFiles, SecondTestOfASlotGoesToAFurtherCondition) {
  FileFixture f;
  TmpFile file("range.actr",
               "(chunk-type n v)\n(add-dm (g isa n v 3))\n(goal-focus g)\n"
               "(p in-range =goal> isa n > v 1 < v 5 ==> -goal> !output! (inside))\n");
  taMsgCapture cap;
  ASSERT_TRUE(f.Load(file.path));
  ActrProduction* p = f.proc()->productions.Leaf(0);
  ASSERT_EQ(p->conds.size, 2);
  EXPECT_EQ(p->conds.FastEl(1)->src.ptr(), f.goal_buf());
  EXPECT_EQ(p->conds.FastEl(0)->cmp_chunk.FindSlot("v")->rel, Relation::GREATERTHAN);
  EXPECT_EQ(p->conds.FastEl(1)->cmp_chunk.FindSlot("v")->rel, Relation::LESSTHAN);
  f.model->Run();
  EXPECT_EQ(f.CountRows("PRODUCTION_SELECTED"), 1);
  EXPECT_EQ(f.CountRows("BUFFER_READ_ACTION"), 1);   // the buffer is read once for both tests
  // out of range, it does not fire
  f.goal()->init_chunk.FastEl(0)->SetSlotVal("v", "5");
  f.model->Init();
  f.model->Run();
  EXPECT_EQ(f.CountRows("PRODUCTION_SELECTED"), 0);
}

TEST(ActrFiles, ABadFileLeavesTheModelAsItWas) {
  FileFixture f;
  ASSERT_TRUE(f.Load(DataFile("count.actr")));
  const taString before = Describe(f.model);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"cut off inside a production", "(chunk-type a x)\n(p foo =goal> isa a x 1 ==> =goal> x"},
      {"unterminated string", "(chunk-type a x)\n(p foo \"never ends"},
      {"unterminated skipped form", "(defun foo (x) (((("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmpFile file("bad.actr", c.text);
    taMsgCapture cap;
    EXPECT_FALSE(f.Load(file.path));
    EXPECT_TRUE(cap.Contains("could not be read to its end -- the model was left as it was"));
    EXPECT_EQ(Describe(f.model), before);
  }
  {
    taMsgCapture cap;
    EXPECT_FALSE(f.Load("/no/such/model.actr"));
    EXPECT_TRUE(cap.Contains("cannot open model file: /no/such/model.actr"));
    EXPECT_FALSE(f.Load(testing::TempDir().c_str()));
    EXPECT_TRUE(cap.Contains("is a folder, not a model file"));
  }
  {
    const size_t keep = ActrModel::max_model_file_bytes;
    ActrModel::max_model_file_bytes = 100;
    TmpFile file("big.actr", std::string(101, ' '));
    taMsgCapture cap;
    EXPECT_FALSE(f.Load(file.path));
    EXPECT_TRUE(cap.Contains("is larger than"));
    ActrModel::max_model_file_bytes = keep;
  }
  EXPECT_EQ(Describe(f.model), before);
  // and the model still runs as before
  taMsgCapture cap;
  f.model->Run();
  EXPECT_EQ(f.CountRows("PRODUCTION_SELECTED"), 5);
}

TEST(ActrFiles, HostileBytesAreReportedNeverFatal) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"NUL bytes", std::string("(chunk-type a\0 x)\n(chunk-type b y)\n", 34)},
      {"invalid UTF-8", "(chunk-type \xff\xfe x)\n(add-dm (\xc3( isa a x \x80))\n"},
      {"number out of range", "(chunk-type a x)\n(add-dm (b isa a x 1e999999))\n(sgp :lf 1e400)\n"},
      {"deep nesting in skipped code", "(defun f " + std::string(200000, '(') + std::string(200000, ')') + ")\n"},
      {"deep nesting outside", std::string(100000, '(') + std::string(100000, ')')},
      {"stray forms", "(run 10)\n(chunk-type a x)\n))))\n"},
      {"bang at the end", "(p x =goal> isa a ==> !output! ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileFixture f;
    TmpFile file("hostile.actr", c.text);
    taMsgCapture cap;
    f.Load(file.path);   // ends, with its reports; the test is that it ends
    for (const taMessage& m : cap.msgs) {
      if (m.level == taMisc::MSG_ERROR && m.text.startsWith("syntax error")) {
        EXPECT_TRUE(m.text.contains("file: " + file.path)) << m.text;
      }
    }
  }
  // a number out of range is read as 0, with an error
  FileFixture f;
  TmpFile file("range.actr", "(chunk-type a x)\n(add-dm (b isa a x 1e999))\n");
  taMsgCapture cap;
  EXPECT_FALSE(f.Load(file.path));
  EXPECT_TRUE(cap.Contains("number out of range: 1e999 -- read as 0 line: 2:"));
  EXPECT_EQ(f.dm()->init_chunks.FindName("b")->GetSlotValLiteral("x"), "0");
}

namespace {
// loads a second model from inside the first load's first report
class LoadingSink : public taMsgSink {
 public:
  ActrModel* other = nullptr;
  taString path;
  bool loaded = false, result = false;
  taMsgSink* prev = taMisc::GetMsgSink();
  void Message(const taMessage& m) override {
    if (!loaded && other) {
      loaded = true;
      result = other->LoadActrFile(path);
    }
  }
};
}  // namespace

TEST(ActrFiles, ALoadStartedDuringALoadKeepsBothApart) {
  FileFixture a, b;
  LoadingSink sink;
  sink.other = b.model;
  sink.path = DataFile("addition.actr");
  taMisc::SetMsgSink(&sink);
  // the skip warnings of count.actr come while it is being read
  const bool ok = a.Load(DataFile("count.actr"));
  taMisc::SetMsgSink(sink.prev);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(sink.loaded);
  EXPECT_TRUE(sink.result);
  EXPECT_EQ(a.model->name, "count");
  EXPECT_EQ(b.model->name, "addition");
  EXPECT_NE(a.model->chunk_types.FindName("count_from"), nullptr);
  EXPECT_EQ(a.model->chunk_types.FindName("sum_task"), nullptr);
  EXPECT_NE(b.model->chunk_types.FindName("sum_task"), nullptr);
  EXPECT_EQ(b.dm()->init_chunks.size, 21);
}
