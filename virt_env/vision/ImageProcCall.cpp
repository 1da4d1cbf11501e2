/*
 * Narrows the static-method call element to taImageProc, recognises typed code that calls that
 * class, and registers at load time a function that puts the element in the toolbox's Calls
 * section.
 */
#include "ImageProcCall.h"
#include "TypeDef.h"
#include "taImageProc.h"
#include "ToolBoxRegistrar.h"
#include "iProgramToolBar.h"
#include "iToolBoxDockViewer.h"

TA_TYPE_REG(ImageProcCall, StaticMethodCall, "call a taImageProc function",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG DEF_CHILD_meth_args NO_EXPAND") {}

void ImageProcCall::Initialize() {
  min_type = taImageProc::StatTypeDef();
  object_type = taImageProc::StatTypeDef();
}

bool ImageProcCall::CanCvtFmCode(const taString& code, ProgEl*) const {
  if (!code.contains("::") || !code.contains("(")) return false;
  // Cutting at the parenthesis first keeps an equals sign among the arguments from being taken for
  // the assignment of a result.
  taString head = code.before('(');
  if (head.contains("=")) head = head.after('=').trim();
  const taString cls = head.before("::");
  return TypeDef::FindGlobalTypeName(cls) != nullptr && cls == "taImageProc";
}

// beside korvex's other call elements in the program editor's toolbox
static void ImageProcToolBoxFill(iToolBoxDockViewer* tb) {
  if (tb) iProgramToolBar::ptbp_add_widget(tb, tb->AssertSection("Calls"), ImageProcCall::StatTypeDef());
}
static ToolBoxRegistrar image_proc_toolbox_registrar(ImageProcToolBoxFill);
