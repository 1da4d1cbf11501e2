#pragma once
// FilterDisplayTable: the table a filter display (graph or grid of kernels, filter spacing)
// writes into: the one given, else a new analysis table of the object's project. An object
// that belongs to no project gets no table, with a message saying to pass one.

#include "taString.h"

class DataTable;
class taBase;

class FilterDisplayTable {
 public:
  // null (reported, naming fun) when no table is given and obj has no project
  static DataTable* Get(const taBase* obj, DataTable* table, const taString& table_name, const char* fun);
};
