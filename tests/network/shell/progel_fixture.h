#pragma once
// A program for the network program elements: the variables the elements' text names
// ("network", "trial", an input table) and a helper that lays generated lines out with
// their flags, so the tests compare text, flags and indentation in one string.

#include <gtest/gtest.h>

#include "DataTable.h"
#include "Program.h"
#include "ProgLine.h"
#include "net_fixture.h"

struct ProgElFixture {
  NetFixture nf;
  Program prog;
  DataTable tbl;
  ProgVar* net_var = nullptr;
  ProgVar* data_var = nullptr;
  ProgVar* trial_var = nullptr;

  ProgElFixture() {
    prog.name = "TrainTest";
    tbl.name = "input_data";
    net_var = prog.args.New(1, nullptr, "network");
    net_var->SetObject(nf.net);
    data_var = prog.args.New(1, nullptr, "input_data");
    data_var->SetObject(&tbl);
    trial_var = prog.vars.New(1, nullptr, "trial");
    trial_var->SetInt(0);
  }

  template <class T> T* Add(ProgEl_List* list = nullptr) {
    ProgEl_List& l = list ? *list : prog.prog_code;
    return static_cast<T*>(l.New(1, T::StatTypeDef()));
  }

  // one line per script line: "M " for the main line, "T " for a trace line (its code left
  // out), "  " otherwise; then two blanks per indentation level and the code
  taString Layout() {
    prog.GenScript();
    taString out;
    for (const ProgLine& ln : prog.main_lines()) {
      bool trace = (ln.flags & ProgLine::PL_TRACE) != 0;
      out += trace ? "T " : (ln.IsMainLine() ? "M " : "  ");
      for (int i = 0; i < ln.indent; ++i) out += "  ";
      out += trace ? taString("") : ln.code;
      out += "\n";
    }
    return out;
  }
  // the code of the trace lines, in order
  std::vector<taString> Traces() {
    prog.GenScript();
    std::vector<taString> r;
    for (const ProgLine& ln : prog.main_lines())
      if (ln.flags & ProgLine::PL_TRACE) r.push_back(ln.code);
    return r;
  }
};
