#pragma once
// LayerWriterEl: a layer data element that writes its column of the table's current read
// row into the network: as external input, target or comparison values of a layer's
// units, or as the network's trial_name or group_name. With use_layer_type on, the flags
// follow the layer's type at every apply (and ext_flags keeps the last value used).

#include "LayerDataEl.h"
#include "RandomSpec.h"
#include "Unit.h"

class LayerWriterEl : public LayerDataEl {
 public:
  bool use_layer_type;       // ext_flags from the layer's layer_type
  bool quiet;                // no warning about writing into a HIDDEN layer
  bool na_by_range;          // values outside the unit spec's activation range are not applied
  Unit::ExtType ext_flags;   // how units and layer are flagged
  RandomSpec noise;          // added to the values as they are applied

  // applies this element's column of data's current read row; true on success
  virtual bool ApplyInputData(DataTable* data, Network* net);

  void InitLinks() override;
  void CutLinks() override;

  TA_BASEFUNS(LayerWriterEl, LayerDataEl);
 public:
  void Copy_(const LayerWriterEl& cp);

 protected:
  void CheckThisConfig_impl(bool quiet, bool& rval) override;

 private:
  void Initialize();
  void Destroy() {}
};
