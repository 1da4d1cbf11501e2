#pragma once
// SoLayerSpec: base layer spec of the self-organizing family. After the threaded pass it
// imposes the layer-wide constraint (Compute_Act_post); the base only averages.

#include "LayerSpec.h"

class SoLayer;
class SoUnit;
class Network;

class SoLayerSpec : public LayerSpec {
 public:
  enum NetInType {
    MAX_NETIN_WINS = 0,   // maximum net input wins (like dot product)
    MIN_NETIN_WINS = 1,   // minimum net input wins (like distance)
  };

  NetInType netin_type;   // type of netinput measure for computing winner

  virtual SoUnit* FindMaxNetIn(SoLayer* lay);
  virtual SoUnit* FindMinNetIn(SoLayer* lay);
  virtual SoUnit* FindWinner(SoLayer* lay);
  virtual void Compute_Act_post(SoLayer* lay, Network* net);
  virtual void Compute_AvgAct(SoLayer* lay, Network* net);

  void InitLinks() override;

  TA_BASEFUNS(SoLayerSpec, LayerSpec);
 public:
  void Copy_(const SoLayerSpec& cp) { netin_type = cp.netin_type; }
 protected:
  // reset every non-lesioned unit to the range minimum while searching for the extreme net
  SoUnit* FindExtremeNetIn(SoLayer* lay, bool want_max);
 private:
  void Initialize();
  void Destroy() {}
};

TA_SPECPTR_DECL(SoLayerSpec)
