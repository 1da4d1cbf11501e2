/*
 * Fills the program editor's toolbox with the built-in program elements, grouped into sections.
 * ProgramToolBoxFill obtains each section by name and adds one widget per element type, using the
 * type's static TypeDef, so no element has to exist yet. The registrar object at the end hands the
 * function over when the library loads.
 */
#include "ProgramToolBox.h"
#include "AssignExpr.h"
#include "DataLoop.h"
#include "ForLoop.h"
#include "If.h"
#include "IfGuiPrompt.h"
#include "MethodCall.h"
#include "PrintExpr.h"
#include "Program.h"
#include "ProgramCall.h"
#include "StaticMethodCall.h"
#include "ToolBoxRegistrar.h"
#include "UserScript.h"
#include "WhileLoop.h"
#include "iProgramToolBar.h"
#include "iToolBoxDockViewer.h"

void ProgramToolBoxFill(iToolBoxDockViewer* tb) {
  if (!tb) return;
  // The section number is reused: each AssertSection call redirects the widgets added after it, so
  // a new element belongs below the call for its section.
  int sec = tb->AssertSection("Statements");
  iProgramToolBar::ptbp_add_widget(tb, sec, UserScript::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, AssignExpr::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, PrintExpr::StatTypeDef());
  sec = tb->AssertSection("Control");
  iProgramToolBar::ptbp_add_widget(tb, sec, If::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, IfGuiPrompt::StatTypeDef());
  tb->AddSeparator(sec);
  iProgramToolBar::ptbp_add_widget(tb, sec, ForLoop::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, WhileLoop::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, DataLoop::StatTypeDef());
  sec = tb->AssertSection("Calls");
  iProgramToolBar::ptbp_add_widget(tb, sec, MethodCall::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, StaticMethodCall::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, ProgramCall::StatTypeDef());
}

static ToolBoxRegistrar program_toolbox_registrar(ProgramToolBoxFill);
