// Network weights files and saved weight sets: thin entry points over WeightsFile, which
// owns the format, its readers and writers.

#include "Network.h"
#include "WeightsFile.h"

bool Network::SaveWeights_strm(std::ostream& strm, WtSaveFormat fmt) {
  return WeightsFile::SaveNetwork(this, strm, fmt);
}

bool Network::LoadWeights_strm(std::istream& strm, bool quiet) {
  return WeightsFile::LoadNetwork(this, strm, quiet);
}

bool Network::SaveWeights(const taString& fname, WtSaveFormat fmt) {
  return WeightsFile::SaveNetworkFile(this, fname, fmt);
}

bool Network::LoadWeights(const taString& fname, bool quiet) {
  return WeightsFile::LoadNetworkFile(this, fname, quiet);
}

void Network::SaveToWeights(Weights* wts) { WeightsFile::SaveToWeights(this, wts, &weights); }

bool Network::LoadFmWeights(Weights* wts, bool quiet) { return WeightsFile::LoadFmWeights(this, wts, quiet); }

void Network::SaveToFirstWeights() { WeightsFile::SaveToFirstWeights(this, weights); }

bool Network::LoadFmFirstWeights() { return WeightsFile::LoadFmFirstWeights(this, weights); }
