// Program variables: values as Variants, the find-or-make rule, dynamic enums.

#include <gtest/gtest.h>

#include "DataLoop.h"
#include "DataTable.h"
#include "DynEnumType.h"
#include "Program.h"
#include "UserScript.h"
#include "taMisc.h"
#include "taMsgSink.h"

// Each row sets a fresh variable once through Program::SetVar and reads it back. A refused value
// returns false, reports one error and leaves the variable at its empty value: 0, false or null.
// Numbers out of range are refused rather than wrapped: -3e9 lies below the lowest 32-bit int,
// -2147483648.
TEST(ProgVars, SetAndReadAsVariants) {
  DataTable tbl;
  Program other;
  struct Case {
    const char* what;
    ProgVar::VarType type;
    Variant in;
    bool ok;
    // The value read back afterwards, checked for refused input as well.
    Variant out;
  } cases[] = {
      {"int from int", ProgVar::T_Int, Variant(7), true, Variant(7)},
      {"int from float truncates", ProgVar::T_Int, Variant(2.9), true, Variant(2)},
      {"int from numeric text", ProgVar::T_Int, Variant("12"), true, Variant(12)},
      {"int from other text", ProgVar::T_Int, Variant("abc"), false, Variant(0)},
      {"int from numeric text past its range", ProgVar::T_Int, Variant("1e20"), false, Variant(0)},
      {"int from negative text past its range", ProgVar::T_Int, Variant("-3e9"), false, Variant(0)},
      {"int from an object", ProgVar::T_Int, Variant(&tbl), false, Variant(0)},
      {"real from text", ProgVar::T_Real, Variant("0.25"), true, Variant(0.25)},
      {"bool from int", ProgVar::T_Bool, Variant(1), true, Variant(true)},
      // text from a command line: the words of a bool or a number, nothing else
      {"bool from yes", ProgVar::T_Bool, Variant("yes"), true, Variant(true)},
      {"bool from off", ProgVar::T_Bool, Variant("OFF"), true, Variant(false)},
      {"bool from numeric text", ProgVar::T_Bool, Variant("2"), true, Variant(true)},
      {"bool from other text", ProgVar::T_Bool, Variant("maybe"), false, Variant(false)},
      {"string from number", ProgVar::T_String, Variant(3), true, Variant("3")},
      {"object of its type", ProgVar::T_Object, Variant(&tbl), true, Variant(&tbl)},
      {"object of another type", ProgVar::T_Object, Variant(&other), false, Variant((taBase*)nullptr)},
      {"hard enum by name", ProgVar::T_HardEnum, Variant("RANDOM"), true, Variant(2)},
      {"hard enum by unknown name", ProgVar::T_HardEnum, Variant("SIDEWAYS"), false, Variant(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new program for each row, so that no value is carried over from the row before.
    Program prog;
    ProgVar* v = prog.vars.New(1, nullptr, "v");
    v->var_type = c.type;
    // The type is what the table is accepted by and the Program object refused.
    if (c.type == ProgVar::T_Object) v->object_type = DataTable::StatTypeDef();
    // Names are looked up in this enum, so it must be set before SetVar; RANDOM then reads back as
    // 2.
    if (c.type == ProgVar::T_HardEnum) v->hard_enum_type = DataLoop::StatTypeDef()->FindSubType("Order");
    taMsgCapture cap;
    EXPECT_EQ(prog.SetVar("v", c.in), c.ok);
    EXPECT_EQ(cap.errors(), c.ok ? 0 : 1);
    EXPECT_TRUE(prog.GetVar("v") == c.out) << prog.GetVar("v").toString();
  }
}

// HasVar just asks and reports nothing, while SetVar and GetVar each report the missing name,
// which makes the two errors. GetVar gives an invalid Variant here, unlike the null one of an
// object variable that has lost its object.
TEST(ProgVars, MissingVariableIsReported) {
  Program prog;
  prog.name = "P";
  taMsgCapture cap;
  EXPECT_FALSE(prog.HasVar("nope"));
  EXPECT_FALSE(prog.SetVar("nope", Variant(1)));
  EXPECT_TRUE(prog.GetVar("nope").isInvalid());
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_TRUE(cap.Contains("nope"));
}

// With the same name in both lists, GetVar finds the argument and the variable stays hidden behind
// it.
TEST(ProgVars, ArgumentsComeBeforeVariables) {
  Program prog;
  prog.args.New(1, nullptr, "x")->SetInt(1);
  prog.vars.New(1, nullptr, "x")->SetInt(2);
  EXPECT_EQ(prog.GetVar("x").toInt(), 1);
}

// A variable refers to its object without keeping it alive. When the table is destroyed at the end
// of the inner block, the variable turns to null instead of holding a dangling pointer.
TEST(ProgVars, ObjectVariableEmptiesWhenObjectGoes) {
  Program prog;
  ProgVar* v = prog.vars.New(1, nullptr, "tbl");
  {
    DataTable tbl;
    v->SetObject(&tbl);
    EXPECT_EQ(v->GetObject(), &tbl);
    // No type was set beforehand, so SetObject has taken it from the table.
    EXPECT_EQ(v->object_type, DataTable::StatTypeDef());
  }
  EXPECT_EQ(v->GetObject(), nullptr);
  EXPECT_TRUE(prog.GetVar("tbl").isNull());
}

// the find-or-make rule, through the data loop's order and index variables
TEST(ProgVars, FindOrMake) {
  Program prog;
  DataLoop* dl = static_cast<DataLoop*>(prog.prog_code.New(1, DataLoop::StatTypeDef()));
  ProgVarRef ref;
  // Ties the reference to the loop that holds it before it is used.
  ref.Init(dl);
  // made: the expected name, never an automatic one, and the rest of the vars untouched
  ProgVar* made = dl->FindMakeVar(ref, "counter");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, taString("counter"));
  EXPECT_EQ(ref.ptr(), made);
  EXPECT_EQ(prog.vars.size, 1);
  // set: kept, whatever its name, unless the name must match
  ProgVar* other = prog.vars.New(1, nullptr, "other");
  ref = other;
  // ref already points to a variable, so the name counter is not looked at.
  EXPECT_EQ(dl->FindMakeVar(ref, "counter"), other);
  // With the name required to match, other is passed over. The existing counter is found and ref
  // moved to it, so the list stays at two variables instead of gaining a second counter.
  EXPECT_EQ(dl->FindMakeVar(ref, "counter", true), made);
  EXPECT_EQ(ref.ptr(), made);
  EXPECT_EQ(prog.vars.size, 2);
  // outside a program nothing is made
  DataLoop loose;
  ProgVarRef r2;
  EXPECT_EQ(loose.FindMakeVar(r2, "counter"), nullptr);
  // Even with true as second argument there is no program whose lists could take a new variable.
  EXPECT_EQ(loose.FindVarNameInScope("counter", true), nullptr);
  // in scope without making
  EXPECT_EQ(dl->FindVarNameInScope("counter"), made);
  EXPECT_EQ(dl->FindVarNameInScope("absent"), nullptr);
  EXPECT_EQ(prog.vars.size, 2);
}

// UpdateAfterEdit fills in what the loop lacks: it picks an existing data table variable, then
// makes an order variable and an index variable. The order variable's name derives from the data
// variable's, so input_data gives input_data_order.
TEST(ProgVars, DataLoopMakesItsVariablesOnEdit) {
  Program prog;
  DataTable tbl;
  ProgVar* dv = prog.args.New(1, nullptr, "input_data");
  // Has to come before UpdateAfterEdit, which picks the data variable by its type.
  dv->SetObjectType(DataTable::StatTypeDef());
  DataLoop* dl = static_cast<DataLoop*>(prog.prog_code.New(1, DataLoop::StatTypeDef()));
  dl->UpdateAfterEdit();
  EXPECT_EQ(dl->data_var.ptr(), dv);   // the first data table variable
  ASSERT_TRUE(dl->order_var.ptr());
  ProgVar* ov = dl->order_var.ptr();
  EXPECT_EQ(ov->name, taString("input_data_order"));
  EXPECT_EQ(ov->var_type, ProgVar::T_HardEnum);
  EXPECT_EQ(ov->hard_enum_type, DataLoop::StatTypeDef()->FindSubType("Order"));
  ASSERT_TRUE(dl->index_var.ptr());
  EXPECT_EQ(dl->index_var->name, taString("row_index"));
  EXPECT_EQ(dl->index_var->var_type, ProgVar::T_Int);
  // the variable decides the order
  EXPECT_TRUE(prog.SetVar("input_data_order", Variant("PERMUTED")));
  // Brings the variable's value over into the loop's own order field, which the next line reads.
  dl->GetOrderVal();
  EXPECT_EQ(dl->order, DataLoop::PERMUTED);
  // while loading nothing is made
  Program prog2;
  DataLoop* dl2 = static_cast<DataLoop*>(prog2.prog_code.New(1, DataLoop::StatTypeDef()));
  // A global flag, cleared again before the check so that later tests do not run as if loading.
  taMisc::is_loading = true;
  dl2->UpdateAfterEdit();
  taMisc::is_loading = false;
  EXPECT_EQ(prog2.vars.size, 0);
}

// The order's name may be the whole text or part of a longer one, in capitals or small letters:
// epoch_permuted gives PERMUTED. Text without a known name, the empty one included, falls back to
// SEQUENTIAL without an error.
TEST(ProgVars, StringToOrderType) {
  struct { const char* s; DataLoop::Order o; } cases[] = {
      {"SEQUENTIAL", DataLoop::SEQUENTIAL}, {"PERMUTED", DataLoop::PERMUTED},
      {"RANDOM", DataLoop::RANDOM}, {"epoch_permuted", DataLoop::PERMUTED},
      {"trial_order_random", DataLoop::RANDOM}, {"", DataLoop::SEQUENTIAL},
      {"anything", DataLoop::SEQUENTIAL},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(DataLoop::StringToOrderType(c.s), c.o);
  }
}

// Typed code binds the loop to variables that exist already and makes none. The opening words are
// accepted as two words or one and in either case.
TEST(ProgVars, CvtFmCodeSetsDataLoop) {
  Program prog;
  prog.args.New(1, nullptr, "input_data")->SetObjectType(DataTable::StatTypeDef());
  prog.vars.New(1, nullptr, "trial")->SetInt(0);
  // Its name contains the word permuted, from which the order checked below is taken.
  prog.vars.New(1, nullptr, "trial_permuted")->SetInt(0);
  DataLoop* dl = static_cast<DataLoop*>(prog.prog_code.New(1, DataLoop::StatTypeDef()));
  EXPECT_TRUE(dl->CanCvtFmCode("Data Loop: table=input_data", nullptr));
  EXPECT_TRUE(dl->CanCvtFmCode("dataloop x", nullptr));
  EXPECT_FALSE(dl->CanCvtFmCode("for(i=0;;)", nullptr));
  int nvars = prog.vars.size;
  EXPECT_TRUE(dl->CvtFmCode("data loop: table=input_data, index=trial, order_var=trial_permuted"));
  EXPECT_EQ(dl->data_var->name, taString("input_data"));
  EXPECT_EQ(dl->index_var->name, taString("trial"));
  EXPECT_EQ(dl->order, DataLoop::PERMUTED);
  // An unknown name does not make the conversion fail: it returns true and the loop keeps its
  // earlier index variable.
  EXPECT_TRUE(dl->CvtFmCode("data loop: index=nosuch"));
  EXPECT_EQ(dl->index_var->name, taString("trial"));   // unknown names change nothing
  EXPECT_EQ(prog.vars.size, nvars);
}

// I_dog has the value 7 but is second in the list, so reading 7 shows that the variable yields the
// enum's value and not its position.
TEST(ProgVars, DynEnumNamesAndValues) {
  Program prog;
  DynEnumType* et = static_cast<DynEnumType*>(prog.types.New(1, DynEnumType::StatTypeDef(), "Input"));
  et->AddEnum("I_cat", 0);
  et->AddEnum("I_dog", 7);
  ProgVar* v = prog.vars.New(1, nullptr, "unit");
  v->var_type = ProgVar::T_DynEnum;
  // The enum type comes first, because the text I_dog can be turned into a value only through it.
  v->dyn_enum_val.enum_type = et;
  EXPECT_TRUE(v->SetVar(Variant("I_dog")));
  EXPECT_EQ(v->GetVar().toInt(), 7);
  EXPECT_EQ(v->dyn_enum_val.NameVal(), taString("I_dog"));
  EXPECT_EQ(v->GetTypeName(), taString("Input"));
  taMsgCapture cap;
  // An unknown name is refused with one error, and the earlier value 7 stays.
  EXPECT_FALSE(v->dyn_enum_val.SetNameVal("I_cow"));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_EQ(v->GetVar().toInt(), 7);
  EXPECT_EQ(et->FirstItem()->name, taString("I_cat"));
}

// Copying a program has to point the references inside it to the copy's own variables and types.
// Pointers carried over unchanged would let the copy work on the source's variables and dangle
// once the source is gone.
TEST(ProgVars, CopiedProgramNamesItsOwnVariables) {
  Program src;
  ProgVar* dv = src.args.New(1, nullptr, "input_data");
  dv->SetObjectType(DataTable::StatTypeDef());
  ProgVar* iv = src.vars.New(1, nullptr, "trial");
  DataLoop* dl = static_cast<DataLoop*>(src.prog_code.New(1, DataLoop::StatTypeDef()));
  dl->data_var = dv;
  dl->index_var = iv;
  DynEnumType* et = static_cast<DynEnumType*>(src.types.New(1, DynEnumType::StatTypeDef(), "Input"));
  ProgVar* ev = src.vars.New(1, nullptr, "unit");
  ev->var_type = ProgVar::T_DynEnum;
  ev->dyn_enum_val.enum_type = et;
  Program cp;
  cp.Copy(src);
  EXPECT_EQ(cp.vars.FindName("unit")->dyn_enum_val.enum_type.ptr(), cp.types.FindName("Input"));
  // Finding the type by name is not enough: it must be a separate object from the source's.
  EXPECT_NE(cp.types.FindName("Input"), et);
  // A checked cast, since it is part of the test that the copied element is still a DataLoop.
  DataLoop* cdl = dynamic_cast<DataLoop*>(cp.prog_code.SafeEl(0));
  ASSERT_TRUE(cdl);
  EXPECT_EQ(cdl->data_var.ptr(), cp.args.FindName("input_data"));
  EXPECT_EQ(cdl->index_var.ptr(), cp.vars.FindName("trial"));
  EXPECT_NE(cdl->index_var.ptr(), iv);
  // an element that still names another program's variable fails its check
  cdl->index_var = iv;
  taMsgCapture cap;
  EXPECT_FALSE(cdl->CheckConfig(false));
  EXPECT_TRUE(cap.Contains("not in the same program"));
}
