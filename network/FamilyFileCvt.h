#pragma once
// The conversion table that each simple model family (backpropagation "Bp", constraint
// satisfaction "Cs", self-organizing "So") registers for project files of the older
// generation: the family's network, layer, projection, project and wizard types, and view
// and environment objects that no longer exist. The pairs run in this order, so that the
// rows that follow a broad one ("Project", "Network") restore the longer names it touched.

#include "taString.h"

class DumpFileCvt;

// a new converter for family (key type "<family>Unit"); the "Layer" row only with layer_row
DumpFileCvt* MakeFamilyFileCvt(const taString& family, bool layer_row);
// appends the family's converter to taMisc::file_converters, once
void RegisterFamilyFileCvt(const taString& family, bool layer_row);
