#pragma once
// SomLayerSpec: self-organizing map -- the unit nearest the input wins and a kernel of
// offsets around it gets fixed activations.

#include "NeighborEl_List.h"
#include "SoLayerSpec.h"

class SomLayerSpec : public SoLayerSpec {
 public:
  NeighborEl_List neighborhood;   // neighborhood kernel function
  bool wrap;                      // wrap the neighborhood around the layer

  void Compute_Act_post(SoLayer* lay, Network* net) override;

  virtual void KernelEllipse(int half_width, int half_height, int ctr_x, int ctr_y);
  virtual void KernelRectangle(int width, int height, int ctr_x, int ctr_y);
  virtual void StepKernelActs(float val = 1.0f);
  virtual void LinearKernelActs(float scale = 1.0f);
  virtual void GaussianKernelActs(float scale = 1.0f, float sigma = 1.0f);

  int WrapClip(int coord, int max_coord) const;

  void CutLinks() override;

  TA_BASEFUNS(SomLayerSpec, SoLayerSpec);
 public:
  void Copy_(const SomLayerSpec& cp) {
    neighborhood = cp.neighborhood;
    wrap = cp.wrap;
  }
 private:
  void AddEl(int x, int y);
  // a kernel of more elements than any map holds would only exhaust memory: refused
  bool KernelTooBig(const char* fun, long long width, long long height);
  void Initialize() {
    netin_type = MIN_NETIN_WINS;
    wrap = false;
  }
  void Destroy() {}
};
