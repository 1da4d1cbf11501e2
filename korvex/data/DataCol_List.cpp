/*
 * Registers the column list's type; its behaviour comes from taList.
 */
#include "DataCol_List.h"

TA_TYPE_REG(DataCol_List, taList_impl, "the columns of a data table", "") {}
