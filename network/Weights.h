#pragma once
// Weights: one saved set of a network's weights, kept in memory as the complete text of a
// text-format weights file together with the network's batch and epoch counters when it
// was taken. A set lives in its network's `weights` list; it can also be written to and
// read from a file, and reloaded from `load_file` while its project loads. The weights
// text is not saved with the project.

#include "taNBase.h"

class Network;

class Weights : public taNBase {
 public:
  int batch;              // the network's batch counter when the set was taken
  int epoch;              // the network's epoch counter when the set was taken
  bool auto_load;         // reload wt_file from load_file when the project is loaded
  bool quiet_load;        // apply to the network without the reader's warnings
  taString load_file;     // the file auto_load reads
  taString wt_file;       // the weights: a complete text-format weights file (not saved)

  virtual bool HasWeights(bool err = true);
  virtual void WeightsFmNet();
  virtual bool WeightsToNet();
  virtual bool SaveWeights(const taString& fname);
  virtual bool LoadWeights(const taString& fname);

  Network* own_net() const;

  TA_SIMPLE_BASEFUNS(Weights, taNBase);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
