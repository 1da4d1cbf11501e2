#pragma once
// MatrixUnitSpec: the unit spec of Matrix units -- a Leabra unit spec with the defaults of
// basal-ganglia units and a MatrixBiasSpec bias.

#include "LeabraUnitSpec.h"

class MatrixUnitSpec : public LeabraUnitSpec {
 public:
  void InitLinks() override;

  TA_BASEFUNS_NOCOPY(MatrixUnitSpec, LeabraUnitSpec);
 protected:
  void Defaults_impl() override;
 private:
  void Defaults_init();
  void Initialize();
  void Destroy() {}
};
