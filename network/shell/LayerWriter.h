#pragma once
// LayerWriter: applies the current read row of an input table to a network, one
// LayerWriterEl per column (the writer's child list layer_data). A program selects the row
// (ReadItem / a data loop) and calls ApplyInputData before each trial; AutoConfig builds
// the elements by matching column names with layer names.

#include "taNBase.h"
#include "LayerDataEl_List.h"
#include "LayerWriterEl.h"

class LayerWriter : public taNBase {
 public:
  DataTableRef data;           // the table with the input data to present
  NetworkRef network;          // the network to present it to
  LayerDataEl_List layer_data; // the column-to-layer mappings (LayerWriterEl)

  taString GetDisplayName() const override;
  taList_impl* children_() { return &layer_data; }

  // appends a new element
  virtual LayerDataEl* AddLayerData();
  // sets data and network, on the writer and on every element
  virtual void SetDataNetwork(DataTable* data, Network* net);
  // elements for every non-hidden layer that has a like-named column, and for the "Name"
  // and "Group" columns; with remove_unused, elements nothing matched are removed
  virtual void AutoConfig(bool remove_unused = true);
  // applies every element to the current read row; true when all succeeded
  virtual bool ApplyInputData();

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(LayerWriter, taNBase);
 public:
  void Copy_(const LayerWriter& cp);

 protected:
  void UpdateAfterEdit_impl() override;
  void CheckThisConfig_impl(bool quiet, bool& rval) override;
  void CheckChildConfig_impl(bool quiet, bool& rval) override;

 private:
  // marks the elements AutoConfig has matched; used only while it runs
  static constexpr int kMatched = BF_MISC4;
  void Initialize();
  void Destroy();
};
