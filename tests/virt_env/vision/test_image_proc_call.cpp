// The image-processing program line: which typed lines it takes, the line it writes for the
// chosen operation, and a program that runs it.
#include <gtest/gtest.h>

#include "ImageProcCall.h"
#include "Program.h"
#include "float_Matrix.h"
#include "taImageProc.h"
#include "taMsgSink.h"

// A typed line is taken when a call on taImageProc with an opening parenthesis follows an optional
// assignment. Spaces after the equals sign and a final semicolon do no harm, but a space before
// the double colon, a bare method name, another class or an unknown type makes the answer false.
TEST(ImageProcCall, AcceptsTypedLinesOfTaImageProcOnly) {
  ImageProcCall el;
  EXPECT_EQ(el.GetToolbarName(), "img proc()");
  EXPECT_EQ(el.object_type, taImageProc::StatTypeDef());
  struct Case { const char* code; bool ok; };
  const Case cases[] = {
      {"taImageProc::RenderBorder_float(img)", true},
      {"ok = taImageProc::RenderBorder_float(img)", true},
      {"ok =   taImageProc::Blur(img, 3);", true},
      {"taImageProc::RenderBorder_float", false},
      {"taImage::LoadImage(fn)", false},
      {"RenderBorder_float(img)", false},
      {"taImageProc ::Foo()", false},
      {"NoSuchType::Foo()", false},
  };
  for (const Case& c : cases) EXPECT_EQ(el.CanCvtFmCode(c.code, nullptr), c.ok) << c.code;
}

TEST(ImageProcCall, WritesTheCallAndTheProgramRunsIt) {
  Program prog;
  prog.name = "Blurrer";
  float_Matrix img;
  img.SetGeom(2, 5, 5);
  img.InitVals(0.0f);
  // One cell of 9 in a field of zeros makes the blur checkable by hand: a window 3 wide around (1,
  // 1) averages nine cells to 9 / 9 = 1, while the window around (0, 0) does not reach (2, 2) and
  // stays 0.
  img.FastEl2d(2, 2) = 9.0f;
  ProgVar* iv = prog.vars.New(1, nullptr, "img");
  iv->SetObjectType(float_Matrix::StatTypeDef());
  iv->SetObject(&img);
  // Starts false, so a true value after the run can only have come from the call's result.
  prog.vars.New(1, nullptr, "ok")->SetBool(false);
  auto* el = static_cast<ImageProcCall*>(prog.prog_code.New(1, ImageProcCall::StatTypeDef()));
  ASSERT_TRUE(el->CvtFmCode("ok = taImageProc::Blur(img, 3)"));
  EXPECT_EQ(el->method, "Blur");
  ASSERT_EQ(el->meth_args.size, 2);
  EXPECT_EQ(el->meth_args[1]->expr, "3");
  EXPECT_EQ(el->result_var.ptr(), prog.vars.FindName("ok"));
  prog.GenScript();
  ASSERT_FALSE(prog.main_lines().empty());
  EXPECT_EQ(prog.main_lines()[0].code, "ok = taImageProc::Blur(img, 3);");
  EXPECT_EQ(prog.Run(), Program::RV_OK);
  EXPECT_NEAR(img.FastEl2d(1, 1), 1.0f, 1e-6);
  EXPECT_NEAR(img.FastEl2d(0, 0), 0.0f, 1e-6);
  EXPECT_TRUE(prog.vars.FindName("ok")->GetVar().toBool());

  // defaults stand in for trailing arguments left empty; a method that is not there is
  // written as an error line and fails the check
  ASSERT_TRUE(el->CvtFmCode("taImageProc::BlobBlurOcclude(img, 0.5)"));
  prog.GenScript();
  EXPECT_EQ(prog.main_lines()[0].code, "taImageProc::BlobBlurOcclude(img, 0.5);");
  // Arguments are positional, so filling the fifth one forces the two empty ones before it to be
  // written with their defaults, 0.05 each. Before this, the line could simply end after 0.5.
  el->meth_args[4]->expr = "taImageProc::WRAP";
  prog.GenScript();
  EXPECT_EQ(prog.main_lines()[0].code, "taImageProc::BlobBlurOcclude(img, 0.5, 0.05, 0.05, taImageProc::WRAP);");
  el->method = "NoSuchOp";
  prog.GenScript();
  EXPECT_TRUE(prog.main_lines()[0].code.contains("ERROR"));
  taMsgCapture cap;
  EXPECT_FALSE(el->CheckConfig(false));
}
