#pragma once
// AggregateSpec: an Aggregate held as a parameter record of a spec or a data operation.

#include "Aggregate.h"

class AggregateSpec : public Aggregate {
 public:
  TA_SIMPLE_BASEFUNS(AggregateSpec, Aggregate);
 private:
  void Initialize() {}
  void Destroy() {}
};
