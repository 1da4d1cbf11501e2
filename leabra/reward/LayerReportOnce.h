#pragma once
// LayerReportOnce: the layers of a shared spec whose run-time problem has been reported, so a
// problem that persists is said once per layer rather than every cycle, and again only after
// it went away and came back. Layer-level steps run on the calling thread: no locking.

#include <algorithm>
#include <vector>

class Layer;

class LayerReportOnce {
 public:
  // true when lay's problem is new (and from now on counts as reported)
  bool First(const Layer* lay) {
    if (std::find(layers_.begin(), layers_.end(), lay) != layers_.end()) return false;
    layers_.push_back(lay);
    return true;
  }
  // lay works again
  void Clear(const Layer* lay) {
    if (!layers_.empty()) layers_.erase(std::remove(layers_.begin(), layers_.end(), lay), layers_.end());
  }

 private:
  std::vector<const Layer*> layers_;
};
