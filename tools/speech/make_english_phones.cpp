// make_english_phones: turns the authored phone table (tools/speech/english_phones.tsv: one
// line per phone, its reasoning, its 15 control targets in raw units, duration, transition
// and stressed duration) into the vocal tract's "PhonLibrary" table, saved in the project
// dump format for the library's resource ":/VocalTractEnglishPhones.dtbl": each phone, then
// its stressed twin (the symbol with "'" appended, the same targets, the stressed duration).
// qssa and qssb, which the synthesizer carries but does not read, hold half the transition.
//
//   make_english_phones PHONES.tsv OUT.dtbl

#include "DataCol.h"
#include "DataTable.h"
#include "DumpFile.h"
#include "float_Matrix.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_english_phones PHONES.tsv OUT.dtbl\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_english_phones: cannot read " << argv[1] << "\n";
    return 1;
  }
  DataTable dt;
  dt.name = "PhonLibrary";
  DataCol* pc = dt.NewCol(taBase::VT_STRING, "phone");
  pc->desc = "phone name";
  DataCol* dc = dt.NewColMatrix(taBase::VT_FLOAT, "phone_data", 1, 15);
  dt.NewCol(taBase::VT_FLOAT, "duration");
  dt.NewCol(taBase::VT_FLOAT, "transition");
  dt.NewCol(taBase::VT_FLOAT, "qssa");
  dt.NewCol(taBase::VT_FLOAT, "qssb");
  std::string line;
  bool header = true;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (line.empty() || (line[0] == '#' && line.find('\t') == std::string::npos)) continue;
    if (header) {   // the column names
      header = false;
      continue;
    }
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    if (f.size() != 21) {
      std::cerr << "make_english_phones: line " << lineno << " has " << f.size() << " fields, not 21\n";
      return 1;
    }
    float ctrl[15];
    for (int i = 0; i < 15; ++i) ctrl[i] = std::strtof(f[3 + i].c_str(), nullptr);
    const float dur = std::strtof(f[18].c_str(), nullptr), trans = std::strtof(f[19].c_str(), nullptr);
    const float sdur = std::strtof(f[20].c_str(), nullptr);
    for (int twin = 0; twin < 2; ++twin) {
      dt.AddBlankRow();
      dt.SetValAsString((f[0] + (twin ? "'" : "")).c_str(), "phone", -1);
      float* d = static_cast<float_Matrix*>(dc->AR())->el + dc->FlatIdx(-1, 0);
      for (int i = 0; i < 15; ++i) d[i] = ctrl[i];
      dt.SetValAsFloat(twin ? sdur : dur, "duration", -1);
      dt.SetValAsFloat(trans, "transition", -1);
      dt.SetValAsFloat(trans * 0.5f, "qssa", -1);
      dt.SetValAsFloat(trans * 0.5f, "qssb", -1);
    }
  }
  dt.data_flags |= DataTable::SAVE_ROWS;
  std::ofstream os(argv[2], std::ios::binary);
  if (!os || !DumpFile::Save(os, &dt)) {
    std::cerr << "make_english_phones: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "make_english_phones: " << dt.rows << " rows\n";
  return dt.rows == 130 ? 0 : 1;
}
