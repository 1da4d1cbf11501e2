#include "ImageProcCall.h"
#include "TypeDef.h"
#include "taImageProc.h"

TA_TYPE_REG(ImageProcCall, StaticMethodCall, "call a taImageProc function",
            "EDIT_INLINE SCOPE_Program CAT_Program NO_TOKEN_CHOOSER DIFF_STRING EXPAND_PROG DEF_CHILD_meth_args NO_EXPAND") {}

void ImageProcCall::Initialize() {
  min_type = taImageProc::StatTypeDef();
  object_type = taImageProc::StatTypeDef();
}

bool ImageProcCall::CanCvtFmCode(const taString& code, ProgEl*) const {
  if (!code.contains("::") || !code.contains("(")) return false;
  taString head = code.before('(');
  if (head.contains("=")) head = head.after('=').trim();
  const taString cls = head.before("::");
  return TypeDef::FindGlobalTypeName(cls) != nullptr && cls == "taImageProc";
}
