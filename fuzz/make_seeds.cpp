// Writes the fuzz targets' first inputs with the project's own save functions:
//   make_seeds <out-dir> [script.zsc ...]
// <out-dir>/dump: a project (network, program, table), and the network, the program and the
// table alone, two undo records of the project that leave a network out, and projects whose
// networks build as they load, connected by projection scripts and a program; weights: the
// network's weights as text and binary; table: a typed table file and CSV/TSV text; zsc: the
// scripts given; prefs: a preferences file; sound: short sounds in each format taSound
// writes; nifti: small label volumes, plain and gzipped, of each integer voxel type; image:
// small images in the formats Qt writes (PNG, JPEG, BMP, PPM) and a GIF.
#include "DataTable.h"
#include "DumpFile.h"
#include "FuzzEnv.h"
#include "Network.h"
#include "ProjectBase.h"
#include "ProgramPrjnSpec.h"
#include "Projection.h"
#include "ScriptPrjnSpec.h"
#include "Layer.h"
#include "taRootBase.h"
#include "UserScript.h"
#include "taPreferences.h"
#include "taMisc.h"
#include "taSound.h"

#include <QImage>
#include <nifti1_io.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_seeds <out-dir> [script.zsc ...]\n";
    return 1;
  }
  fs::path out = fs::absolute(argv[1]);
  std::vector<fs::path> scripts;
  for (int i = 2; i < argc; ++i) scripts.push_back(fs::absolute(argv[i]));
  for (const char* d : {"dump", "weights", "table", "zsc", "prefs", "sound", "nifti", "image"}) fs::create_directories(out / d);
  FuzzEnv::Init();
  Network* net = FuzzEnv::SmallNetwork();
  auto* prj = static_cast<ProjectBase*>(net->GetOwner(ProjectBase::StatTypeDef()));
  bool ok = true;

  DataTable* dt = prj->GetNewInputDataTable("Patterns");
  dt->NewCol(taBase::VT_STRING, "name");
  dt->NewColMatrix(taBase::VT_FLOAT, "Input", 2, 2, 2);
  dt->NewCol(taBase::VT_INT, "count");
  for (int r = 0; r < 3; ++r) {
    dt->AddBlankRow();
    dt->SetValAsString("p" + taString(r), 0, r);
    for (int k = 0; k < 4; ++k) dt->SetValAsFloatM(0.25f * (r + k), 1, r, k);
    dt->SetValAsInt(r * 7, 2, r);
  }
  dt->data_flags |= DataTable::SAVE_ROWS;

  Program* prog = prj->programs.New(1, Program::StatTypeDef(), "Startup");
  prog->vars.New(1, nullptr, "n")->SetInt(3);
  static_cast<UserScript*>(prog->prog_code.New(1, UserScript::StatTypeDef()))->script =
      "for (int i = 0; i < n; i++) {\n  String s = \"x\" + i;\n  n = n;\n}\n";
  prog->SetProgFlag(Program::STARTUP_RUN);

  // uncompressed, as the fuzzer mutates the text (a project is saved with gzip otherwise)
  for (auto [obj, nm] : {std::pair<taBase*, const char*>{prj, "project.proj"}, {net, "network.net"},
                         {dt, "table.dtbl"}, {prog, "program.prog"}}) {
    std::ofstream os(out / "dump" / nm, std::ios::binary);
    ok &= DumpFile::Save(os, obj);
  }

  // a connection group's index of its partner group set past the groups there, in the
  // network saved with its units: the reader refuses its block (it once walked into another
  // unit's memory)
  {
    std::ostringstream os;
    const bool had = net->HasNetFlag(Network::SAVE_UNITS);
    net->SetNetFlag(Network::SAVE_UNITS);
    ok &= DumpFile::Save(os, net);
    net->SetNetFlagState(Network::SAVE_UNITS, had);
    std::string t = os.str();
    const size_t at = t.find("other_idx = 0;");
    if (at == std::string::npos) {
      std::cerr << "make_seeds: the network has no connection group with other_idx 0\n";
      ok = false;
    } else {
      for (const char* v : {"1", "2147483647"}) {
        std::string m = t;
        m.replace(at, 14, std::string("other_idx = ") + v + ";");
        std::ofstream(out / "dump" / (std::string("network_other_idx_") + v + ".net"), std::ios::binary) << m;
      }
    }
  }

  // undo records of the project, as the undo history saves them: a change of the table leaves
  // both networks out (a kept place, "~" and its name, that the loader keeps as it is); a
  // change of the second network keeps the first and saves the second
  Network* net2 = prj->GetNewNetwork(nullptr);
  net2->SetName("net2");
  for (auto [mod, nm] : {std::pair<taBase*, const char*>{dt, "undo_kept_network.proj"}, {net2, "undo_one_of_two.proj"}}) {
    const bool was = taMisc::is_undo_saving;
    taMisc::is_undo_saving = true;
    tabMisc::cur_undo_save_owner = nullptr;
    tabMisc::cur_undo_mod_obj = mod;
    std::ostringstream os;
    ok &= DumpFile::Save(os, prj);
    taMisc::is_undo_saving = was;
    tabMisc::cur_undo_mod_obj = nullptr;
    if (os.str().find("~\"net\";") == std::string::npos) {
      std::cerr << "make_seeds: the undo record of " << nm << " keeps no network\n";
      ok = false;
    }
    std::ofstream(out / "dump" / nm, std::ios::binary) << os.str();
  }
  prj->networks.RemoveEl(net2);

  // projects whose networks build as they load, connected by the projects' own code: a
  // projection script (one that connects one-to-one, one that builds its own network again)
  // and a projection program
  {
    auto* root = static_cast<taRootBase*>(tabMisc::root);
    auto* cp = static_cast<ProjectBase*>(root->projects.New(1, ProjectBase::StatTypeDef()));
    cp->SetName("Coded");
    Network* cn = cp->GetNewNetwork(nullptr);
    cn->SetName("coded");
    cn->auto_build = Network::AUTO_BUILD;
    cn->layers.SetSize(3);
    for (int i = 0; i < 3; ++i) cn->layers.Leaf(i)->SetLayerUnitGeom(3, 1);
    cn->layers.Leaf(1)->ConnectFrom(cn->layers.Leaf(0));
    cn->layers.Leaf(2)->ConnectFrom(cn->layers.Leaf(1));
    Projection* p1 = cn->layers.Leaf(1)->projections.Leaf(0);
    Projection* p2 = cn->layers.Leaf(2)->projections.Leaf(0);
    p1->spec.type = ScriptPrjnSpec::StatTypeDef();
    p1->spec.GetSpecOfType(false);
    auto* sp = static_cast<ScriptPrjnSpec*>(p1->spec.SPtr());
    sp->s_args.Add("0.5");
    const char* one_to_one =
        "float w = s_args[0];\nfor (int i = 0; i < prjn->layer->units.leaves; i++) {\n"
        "  Unit* ru = prjn->layer->units.Leaf(i);\n  Unit* su = prjn->from->units.Leaf(i);\n"
        "  ru->RecvConsPreAlloc(1, prjn);\n  su->SendConsPreAlloc(1, prjn);\n"
        "  ru->ConnectFrom(su, prjn, false, false, true, w);\n}\n";
    Program* wire = cp->GetNewProgram("Wire");
    wire->args.New(1, nullptr, "prjn")->SetObjectType(Projection::StatTypeDef());
    static_cast<UserScript*>(wire->prog_code.New(1, UserScript::StatTypeDef()))->script =
        taString(one_to_one).repl("s_args[0]", "0.25");
    p2->spec.type = ProgramPrjnSpec::StatTypeDef();
    p2->spec.GetSpecOfType(false);
    static_cast<ProgramPrjnSpec*>(p2->spec.SPtr())->prog = wire;
    for (const char* pre : {"", "prjn->layer->own_net->Build();\n"}) {
      sp->script_string = taString(pre) + one_to_one;
      std::ofstream os(out / "dump" / (*pre ? "prjn_script_rebuilds.proj" : "prjn_script.proj"), std::ios::binary);
      ok &= DumpFile::Save(os, cp);
    }
    root->projects.RemoveEl(cp);
  }

  for (auto [fmt, nm] : {std::pair{Network::TEXT, "text.wts"}, std::pair{Network::BINARY, "binary.wts"}}) {
    std::ofstream os(out / "weights" / nm, std::ios::binary);
    ok &= net->SaveWeights_strm(os, fmt);
  }

  ok &= dt->SaveData((out / "table" / "typed.dat").c_str());
  std::ofstream(out / "table" / "plain.csv") << "name,x,y\n\"a, b\",1,2.5\nc,,3\n";
  std::ofstream(out / "table" / "plain.tsv") << "name\tx\ty\na\t1\t2.5\n\"q\"\"t\"\t4\t-1e3\n";
  // fields of the fuzz target's matrix columns, by either of their element names
  std::ofstream(out / "table" / "cells.tsv") << "Name\tInput_0\tInput_1\tInput_2\tInput_3\tv\tb[0]\tb[1]\tb[2]\n"
                                             << "p\t0.5\t-1\t0\t1e-3\tx\t1\t2\t255\n";

  for (const fs::path& s : scripts) fs::copy_file(s, out / "zsc" / s.filename(), fs::copy_options::overwrite_existing);
  std::ofstream(out / "zsc" / "chains.zsc")
      << "String s = \"abc\";\nint t = 1 + 2 * 3 - (4 % 3);\ns = s.trim() + s.after(\"a\");\n"
         "int_Array a;\na.SetSize(3);\nfor (int i = 0; i < a.size; i++) a[i] = i * t;\n"
         "if (a[2] > 1 && !s.empty()) taMisc::Info(s, a[2]); else taMisc::Warning(\"no\");\n";

  ok &= taPreferences::Save((out / "prefs" / "prefs").c_str());

  taSound snd;
  ok &= snd.InitBuffer(64, 16000, 2);
  for (int i = 0; i < 128; ++i) taSound::WriteFloatAtIdx(0.5f * std::sin(0.3f * i), snd.SampleData(), i, 1, 16);
  for (const char* ext : {"wav", "aiff", "au", "flac"})
    ok &= snd.SaveSound((out / "sound" / (std::string("two.") + ext)).c_str());

  // label volumes: 4 x 3 x 2 voxels of values 0 .. 5, with an sform
  for (int dt : {DT_UINT8, DT_INT16, DT_INT32, DT_UINT16}) {
    int dims[8] = {3, 4, 3, 2, 1, 1, 1, 1};
    nifti_image* nim = nifti_make_new_nim(dims, dt, 1);
    for (size_t i = 0; i < nim->nvox; ++i) {
      const int v = int(i % 6);
      if (dt == DT_UINT8) static_cast<unsigned char*>(nim->data)[i] = (unsigned char)v;
      else if (dt == DT_INT16) static_cast<short*>(nim->data)[i] = (short)v;
      else if (dt == DT_UINT16) static_cast<unsigned short*>(nim->data)[i] = (unsigned short)v;
      else static_cast<int*>(nim->data)[i] = v;
    }
    nim->sform_code = 1;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) nim->sto_xyz.m[r][c] = r == c ? 1.0f : 0.0f;
    nim->nifti_type = NIFTI_FTYPE_NIFTI1_1;
    for (const char* ext : {".nii", ".nii.gz"}) {
      const std::string p = (out / "nifti" / ("dt" + std::to_string(dt) + ext)).string();
      nifti_set_filenames(nim, p.c_str(), 0, 1);
      nifti_image_write(nim);
    }
    nifti_image_free(nim);
  }

  QImage img(5, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) img.setPixel(x, y, qRgb(40 * x, 60 * y, 100));
  for (const char* ext : {"png", "jpg", "bmp", "ppm", "pgm"})
    ok &= img.save(QString::fromStdString((out / "image" / (std::string("small.") + ext)).string()));
  // a 2 x 2 GIF (Qt reads GIF, it does not write it)
  static const unsigned char gif[] = {
      'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2c, 0, 0, 0, 0, 2, 0, 2, 0, 0,
      2, 3, 0x44, 0x34, 0x05, 0, 0x3b};
  std::ofstream(out / "image" / "small.gif", std::ios::binary).write(reinterpret_cast<const char*>(gif), sizeof gif);

  if (!ok) std::cerr << "make_seeds: a save failed\n";
  return ok ? 0 : 1;
}
