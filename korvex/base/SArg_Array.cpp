/*
 * Registers the script argument list with its labels as a member.
 */
#include "SArg_Array.h"

TA_TYPE_REG(SArg_Array, String_Array, "string arguments for a script, with labels", "") {
  reg.Member(&SArg_Array::labels, "labels", "", "labels for the arguments, one per argument");
}
