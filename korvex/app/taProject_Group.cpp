/*
 * Registers the project group's type, with no members or methods of its own.
 */
#include "taProject_Group.h"

TA_TYPE_REG(taProject_Group, taGroup_impl, "a group of projects", "") {}
