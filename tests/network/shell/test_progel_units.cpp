// Named input units: the unit-names table, the dynamic enums made from it, and the text of
// the unit setters; and the network section of the program toolbox.

#include "progel_fixture.h"

#include "DynEnumType.h"
#include "InitNamedUnits.h"
#include "NetworkToolBox.h"
#include "SetUnitsLit.h"
#include "SetUnitsVar.h"
#include "ToolBoxRegistrar.h"
#include "iToolBoxDockViewer.h"
#include "taMsgSink.h"

namespace {

// the input table of the cases: Name (string), Input (5 x 5), Output (2 x 2 x 3 x 3)
void MakeInput(DataTable& t) {
  t.FindMakeCol("Name", taBase::VT_STRING);
  // The number after the type is the count of dimensions and the sizes follow, so Input has 5 x 5
  // = 25 cells. Column order matters here: the generated code compared below addresses Name as
  // column 0 and Input as column 1.
  t.FindMakeColMatrix("Input", taBase::VT_FLOAT, 2, 5, 5);
  t.FindMakeColMatrix("Output", taBase::VT_FLOAT, 4, 2, 2, 3, 3);
  t.AddBlankRow();
}

// a unit-names column Input with cell 0 = cat and cell 7 = dog, and its enum type I_...
DynEnumType* MakeInputEnum(ProgElFixture& f, DataTable& names) {
  EXPECT_TRUE(InitNamedUnits::InitUnitNamesFmInputData(&names, &f.tbl));
  DataCol* col = names.FindColName("Input");
  EXPECT_TRUE(col);
  // Row -1 is the last row, here the only one, and the final argument is the flat cell index,
  // which is why cell 7 later becomes the value of I_dog.
  col->SetValAsStringM("cat", -1, 0);
  col->SetValAsStringM("dog", -1, 7);
  // The enum type has to bear the name of the input column. SetUnitsLit finds the column to write
  // through it, and a type named otherwise is reported, as the Hidden case below shows.
  DynEnumType* de = static_cast<DynEnumType*>(f.prog.types.New(1, DynEnumType::StatTypeDef(), "Input"));
  EXPECT_TRUE(InitNamedUnits::InitDynEnumFmUnitNames(de, col, "I"));
  return de;
}

// Generates the script anew on each call, so the text follows whatever was last set on the
// elements. Main lines are marked with M, which lets one string comparison check both the code and
// the flags.
taString Codes(Program& prog) {
  prog.GenScript();
  taString r;
  for (const ProgLine& ln : prog.main_lines()) r += taString(ln.IsMainLine() ? "M " : "  ") + ln.code + "\n";
  return r;
}

}  // namespace

TEST(ProgElUnits, NamesTableAndEnumsFromInputColumns) {
  ProgElFixture f;
  MakeInput(f.tbl);
  DataTable names;
  DynEnumType* de = MakeInputEnum(f, names);
  ASSERT_EQ(names.cols(), 2);   // Name is no matrix: no column
  EXPECT_LT(names.FindColNameIdx("Name"), 0);
  EXPECT_EQ(names.rows, 1);
  DataCol* in = names.FindColName("Input");
  DataCol* out = names.FindColName("Output");
  ASSERT_TRUE(in && out);
  EXPECT_EQ(in->valtype, taBase::VT_STRING);
  EXPECT_EQ(in->cell_dims(), 2);
  EXPECT_EQ(in->cell_size(), 25);
  // Output keeps its four dimensions instead of being flattened. Dimension 2, counted from zero in
  // 2 x 2 x 3 x 3, is the first of the 3s, and the cells multiply to 36.
  EXPECT_EQ(out->cell_dims(), 4);
  EXPECT_EQ(out->GetCellGeom(2), 3);
  EXPECT_EQ(out->cell_size(), 36);

  // Only named cells become items: 23 of the 25 are blank, which leaves cat, dog and one closing
  // item for the cell count.
  ASSERT_EQ(de->enums.size, 3);
  // Starts at a value no lookup here should give, so the 0 of I_cat has to come from the enum.
  int v = -1;
  EXPECT_TRUE(de->FindNameVal("I_cat", v)); EXPECT_EQ(v, 0);
  EXPECT_TRUE(de->FindNameVal("I_dog", v)); EXPECT_EQ(v, 7);
  EXPECT_TRUE(de->FindNameVal("I_NInput", v)); EXPECT_EQ(v, 25);

  // a second pass reuses the columns and rebuilds the items from scratch
  names.FindColName("Input")->SetValAsStringM("", -1, 0);
  EXPECT_TRUE(InitNamedUnits::InitUnitNamesFmInputData(&names, &f.tbl));
  EXPECT_EQ(names.cols(), 2);
  EXPECT_EQ(names.rows, 1);
  EXPECT_TRUE(InitNamedUnits::InitDynEnumFmUnitNames(de, names.FindColName("Input"), "I"));
  // With cat blanked, I_dog and I_NInput remain. The dog name set before the second pass is still
  // there, so that pass keeps the cells already filled in.
  EXPECT_EQ(de->enums.size, 2);

  taMsgCapture cap;
  EXPECT_FALSE(InitNamedUnits::InitUnitNamesFmInputData(nullptr, &f.tbl));
  EXPECT_TRUE(cap.Contains("null args -- should not happen -- report bug!"));
}

TEST(ProgElUnits, SetUnitsLitText) {
  ProgElFixture f;
  MakeInput(f.tbl);
  DataTable names;
  DynEnumType* de = MakeInputEnum(f, names);
  SetUnitsLit* su = f.Add<SetUnitsLit>();
  su->input_data_var = f.data_var;
  su->unit_1.enum_type = de;
  ASSERT_TRUE(su->unit_1.SetNameVal("I_dog"));
  // Units left unset show as ? in the header and give no code. For the one set, the first line
  // turns on its cell in the last row and the second adds its name to the Name column, joined by
  // an underscore: a row named cat would become cat_dog.
  EXPECT_EQ(Codes(f.prog),
            taString("M // set units lit: unit_1=I_dog unit_2=? unit_3=? unit_4=? \n"
                     "  input_data.SetValAsFloatM(1.0, 1, -1, I_dog);\n"
                     "  { String nm = input_data.GetValAsString(0, -1); if(!nm.empty()) nm += \"_\"; nm += \"dog\"; "
                     "input_data.SetValAsString(nm, 0, -1); }\n"));
  // A literal offset is written as a number in front of the item name, and clearing set_nm drops
  // the whole line that extends the row name.
  su->offset = 25;
  su->set_nm = false;
  EXPECT_EQ(Codes(f.prog), taString("M // set units lit: unit_1=I_dog unit_2=? unit_3=? unit_4=? \n"
                                    "  input_data.SetValAsFloatM(1.0, 1, -1, 25+I_dog);\n"));

  // a unit whose enum names no input column is reported and skipped; the others are written
  DynEnumType* other = static_cast<DynEnumType*>(f.prog.types.New(1, DynEnumType::StatTypeDef(), "Hidden"));
  other->AddEnum("H_x", 0);
  // Copied before unit_1 is changed, so unit_2 keeps I_dog. The other way round both would point
  // at Hidden and no valid unit would be left to test.
  su->unit_2 = su->unit_1;
  su->unit_1.enum_type = other;
  su->unit_1.SetNameVal("H_x");
  taMsgCapture cap;
  taString txt = Codes(f.prog);
  EXPECT_TRUE(cap.Contains("data table column: Hidden not found in input data table: input_data")) << cap.Last();
  // Searches for the name with its closing bracket because the header line may still mention H_x;
  // only a write using it would be wrong.
  EXPECT_FALSE(txt.contains("H_x);"));
  EXPECT_TRUE(txt.contains("input_data.SetValAsFloatM(1.0, 1, -1, 25+I_dog);")) << txt;
}

// Here the unit is a variable whose value is known only when the program runs, so the range test
// and the name lookup must be in the generated code itself.
TEST(ProgElUnits, SetUnitsVarGuardsNegativeFirstItem) {
  ProgElFixture f;
  MakeInput(f.tbl);
  DynEnumType* de = static_cast<DynEnumType*>(f.prog.types.New(1, DynEnumType::StatTypeDef(), "Input"));
  // A negative first item lets the variable stand for no unit. Without the guard, stim = -1 and
  // off = 25 would address cell 24, a cell nobody chose.
  de->AddEnum("I_none", -1);
  de->AddEnum("I_dog", 7);
  ProgVar* uv = f.prog.vars.New(1, nullptr, "stim");
  uv->var_type = ProgVar::T_DynEnum;
  uv->dyn_enum_val.enum_type = de;
  ProgVar* ov = f.prog.vars.New(1, nullptr, "off");
  ov->SetInt(25);
  SetUnitsVar* su = f.Add<SetUnitsVar>();
  su->input_data_var = f.data_var;
  su->unit_1 = uv;
  su->offset = ov;
  // The offset appears as the variable's name, not as 25, so later changes to it take effect. The
  // row name is cut from the item name at run time: I_dog gives dog after its first underscore.
  EXPECT_EQ(Codes(f.prog),
            taString("M // set units var: unit_1=stim unit_2=? unit_3=? unit_4=? \n"
                     "  if(stim >= 0) {\n"
                     "  input_data.SetValAsFloatM(1.0, 1, -1, off+stim);\n"
                     "  { String nm = input_data.GetValAsString(0, -1); if(!nm.empty()) nm += \"_\"; String nwnm = stim; "
                     "nwnm = nwnm.after(\"_\"); nm += nwnm; input_data.SetValAsString(nm, 0, -1); }\n"
                     "  }\n"));
  f.prog.GenScript();
  EXPECT_EQ(f.prog.main_lines()[2].indent, 1);   // the guarded lines sit inside the block
  EXPECT_EQ(f.prog.main_lines()[4].indent, 0);

  // a unit variable that is no dynamic enum fails the check
  uv->SetInt(0);
  taMsgCapture cap;
  // Begins as true because the check reports failure by clearing it.
  bool ok = true;
  su->CheckThisConfig_impl(false, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(cap.Contains("unit_1 is not a DynEnum variable -- must be one associated with layer unit names!"));
}

TEST(ProgElUnits, EditWithoutTableMakesInputDataAndReports) {
  Program prog;
  prog.name = "P";
  InitNamedUnits* iu = static_cast<InitNamedUnits*>(prog.init_code.New(1, InitNamedUnits::StatTypeDef()));
  taMsgCapture cap;
  iu->UpdateAfterEdit();
  ProgVar* v = prog.args.FindName("input_data");
  ASSERT_TRUE(v);
  EXPECT_EQ(iu->input_data_var.ptr(), v);
  EXPECT_EQ(v->var_type, ProgVar::T_Object);
  EXPECT_EQ(v->object_type, DataTable::StatTypeDef());
  EXPECT_TRUE(cap.Contains("could not find input_data table")) << cap.Last();
  ASSERT_TRUE(prog.vars.FindName("unit_names"));   // made, though no project holds a table
  prog.GenScript();
  ASSERT_EQ(prog.init_lines().size(), 1u);
  EXPECT_EQ(prog.init_lines()[0].code, taString("// InitNamedUnits: no action taken"));
  EXPECT_TRUE(prog.init_lines()[0].IsMainLine());
}

// the unit setters find or make the same table argument as InitNamedUnits, typed as a table
TEST(ProgElUnits, UnitSettersMakeATableTypedInputData) {
  for (TypeDef* td : {SetUnitsLit::StatTypeDef(), SetUnitsVar::StatTypeDef()}) {
    // A fresh program for each type, so the argument count at the end covers this setter alone and
    // the second type can't find the first one's argument.
    Program prog;
    prog.name = "P";
    ProgEl* el = static_cast<ProgEl*>(prog.prog_code.New(1, td));
    el->UpdateAfterEdit();
    ProgVar* v = prog.args.FindName("input_data");
    ASSERT_TRUE(v) << td->name;
    EXPECT_EQ(v->var_type, ProgVar::T_Object);
    EXPECT_EQ(v->object_type, DataTable::StatTypeDef()) << td->name;
    el->UpdateAfterEdit();   // found again, not made twice
    EXPECT_EQ(prog.args.size, 1) << td->name;
  }
}

TEST(ProgElUnits, NetworkToolBoxSection) {
  iToolBoxDockViewer tb;
  // Made first so that the section count below is two: this one and Network.
  tb.AssertSection("Misc");
  NetworkToolBoxFill(&tb);
  const char* nine =
      "InitNamedUnits SetUnitsLit SetUnitsVar | NetCounterInit NetCounterIncr NetUpdateView WtInitPrompt | "
      "NetDataLoop NetGroupedDataLoop";
  EXPECT_TRUE(tb.SectionsText().contains(taString("Network: ") + nine)) << tb.SectionsText();
  // a second fill adds to the same section
  NetworkToolBoxFill(&tb);
  EXPECT_EQ(tb.n_sections(), 2);
  // One fill adds nine elements and two separators, 11 items. The second fill appends them all
  // again without dropping duplicates, giving 22.
  EXPECT_EQ(tb.GetSection(tb.FindSection("Network"))->items.size(), 22u);
  // the registrar put the fill function in at library load
  EXPECT_TRUE(ToolBoxRegistrar::ListSections().contains(taString("Network: ") + nine)) << ToolBoxRegistrar::ListSections();
}

TEST(ProgElUnits, LabelNetworkNamesTheUnitsOfLayersWithColumns) {
  ProgElFixture f;
  Layer* in = f.nf.AddLayer("Input", 5, 5);
  f.nf.AddLayer("Hidden", 2, 2);
  // The layer's units must exist before they can be given names, so the network is built first.
  f.nf.net->Build();
  MakeInput(f.tbl);
  DataTable names_tbl;
  ProgVar* nv = f.prog.vars.New(1, nullptr, "unit_names");
  // The variable already holds a table, so InitNamesTable fills that one; the pointer comparison
  // below confirms that no other took its place.
  nv->SetObject(&names_tbl);
  auto* inu = f.Add<InitNamedUnits>();
  inu->input_data_var = f.data_var;
  inu->unit_names_var = nv;
  ASSERT_TRUE(inu->InitNamesTable());
  DataTable* names = InitNamedUnits::VarTable(inu->unit_names_var);
  ASSERT_EQ(names, &names_tbl);
  names->FindColName("Input")->SetValAsStringM("cat", -1, 0);
  names->FindColName("Input")->SetValAsStringM("dog", -1, 7);

  // Succeeds although Hidden has no column in the names table: such a layer is passed over, not
  // treated as a failure.
  EXPECT_TRUE(inu->LabelNetwork());
  EXPECT_EQ(in->units.Leaf(0)->name, "cat");
  EXPECT_EQ(in->units.Leaf(7)->name, "dog");
  EXPECT_EQ(in->units.Leaf(1)->name, "");
  // the names stay with the layer, so a rebuild keeps them
  EXPECT_EQ(in->unit_names.SafeElAsStr_Flat(7), "dog");

  // a table without rows is refused with the network's message
  taMsgCapture cap;
  DataTable empty;
  EXPECT_FALSE(f.nf.net->SetUnitNamesFromDataTable(&empty));
  EXPECT_EQ(cap.Last(2), "SetUnitNamesFromDataTable null unit names table or doesn't have 1 or more rows!");
}

TEST(ProgElUnits, LabelNetworkWithoutANetworkIsReported) {
  ProgElFixture f;
  MakeInput(f.tbl);
  f.net_var->SetObject(nullptr);
  // Clearing the variable's object is not enough, since LabelNetwork also looks for a network by
  // itself. Both the object and the argument go, so the search comes up empty.
  f.prog.args.RemoveName("network");
  DataTable names_tbl;
  ProgVar* nv = f.prog.vars.New(1, nullptr, "unit_names");
  nv->SetObject(&names_tbl);
  auto* inu = f.Add<InitNamedUnits>();
  inu->input_data_var = f.data_var;
  inu->unit_names_var = nv;
  ASSERT_TRUE(inu->InitNamesTable());
  taMsgCapture cap;
  EXPECT_FALSE(inu->LabelNetwork());
  EXPECT_TRUE(cap.Contains("network variable is not set and could not find one -- please set and try again"));
}
