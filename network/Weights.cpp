/*
 * Keeps a copy of a network's weights in memory as the text of a weights file, and moves that text
 * between the network, the set and disk. Taking and applying a set go through WeightsFile and need
 * the owning network. Saving and loading a file touch the text alone, so a loaded file reaches the
 * network when WeightsToNet is called. While a project loads, auto_load can fill the text from
 * load_file.
 */
#include "Weights.h"

#include <string>

#include "Network.h"
#include "WeightsFile.h"
#include "taFiler.h"

void Weights::Initialize() {
  batch = 0;
  epoch = 0;
  auto_load = false;
  quiet_load = false;
}

// Null when no network owns the set: WeightsFmNet then does nothing and WeightsToNet returns
// false.
Network* Weights::own_net() const { return GetMyOwner<Network>(); }

void Weights::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // a set saved with its weights keeps them; auto_load replaces them from load_file
  if (taMisc::is_loading && auto_load && !load_file.empty()) {
    // The is_loading test keeps this to project loading: a later edit of the set does not read the
    // file again and overwrite wt_file.
    taMisc::Info("Auto loading weights file:", load_file);
    LoadWeights(load_file);
    taMisc::Info("Done", load_file);
  }
}

bool Weights::HasWeights(bool err) {
  if (!wt_file.empty()) return true;
  TestError(err, "HasWeights", "weight file contents is empty");
  return false;
}

void Weights::WeightsFmNet() {
  if (Network* net = own_net()) WeightsFile::SaveToWeights(net, this, nullptr);
}

bool Weights::WeightsToNet() {
  Network* net = own_net();
  if (!net) return false;
  return WeightsFile::LoadFmWeights(net, this, quiet_load);
}

bool Weights::SaveWeights(const taString& fname) {
  if (!HasWeights(true)) return false;
  return WeightsFile::SaveToFile(fname, [this](std::ostream& strm) {
    strm.write(wt_file.str().data(), (std::streamsize)wt_file.str().size());
    return true;
  });
}

bool Weights::LoadWeights(const taString& fname) {
  taString text;
  // LoadFromFile returns 0 for a file it cannot open; got is set inside the callback, so it tells
  // directly whether the text was read.
  bool got = false;
  WeightsFile::LoadFromFile(fname, [&](std::istream& strm) {
    // The parentheses around the first iterator matter: without them the line would declare a
    // function instead of reading the stream.
    std::string all((std::istreambuf_iterator<char>(strm)), std::istreambuf_iterator<char>());
    text = taString(std::move(all));
    got = true;
    return (int)taMisc::TAG_END;
  });
  if (!got) return false;
  // a set must hold a whole weights file: anything else would only fail later, at apply
  taString head = text.left(64).trim();
  // Just the opening tag is tested here; the rest is parsed when the set is applied. wt_file is
  // assigned after this test, so a rejected file leaves the previous weights in place.
  if (TestError(!head.startsWith("<Fmt "), "LoadWeights", "not a weights file (no <Fmt tag at its start):", fname))
    return false;
  wt_file = text;
  SigEmitUpdated();
  return true;
}

TA_TYPE_REG(Weights, taNBase, " Saves network weights in memory for easy and fast access", "CAT_Network") {
  reg.Member(&Weights::batch, "batch", "READ_ONLY SHOW", "the network's batch counter when the weights were saved");
  reg.Member(&Weights::epoch, "epoch", "READ_ONLY SHOW", "the network's epoch counter when the weights were saved");
  reg.Member(&Weights::auto_load, "auto_load", "",
             "reload the weights from load_file when the project is loaded (in place of the weights saved with the set)");
  reg.Member(&Weights::quiet_load, "quiet_load", "",
             "load the weights into the network without the non-fatal messages of the weights reader");
  reg.Member(&Weights::load_file, "load_file", "CONDSHOW_ON_auto_load", "the file to load the weights from when auto_load is set");
  reg.Member(&Weights::wt_file, "wt_file", "HIDDEN",
             "the weights, as the complete text of a text-format weights file");

  reg.Method(&Weights::HasWeights, "HasWeights", "", "true when the set holds weights; err reports an empty set",
             {"err"}, {"true"});
  reg.Method(&Weights::WeightsFmNet, "WeightsFmNet", "BUTTON", "save the weights of the owning network into this set");
  reg.Method(&Weights::WeightsToNet, "WeightsToNet", "BUTTON", "load the weights of this set into the owning network");
  reg.Method(&Weights::SaveWeights, "SaveWeights", "MENU FILE_DIALOG_SAVE EXT_wts COMPRESS FILETYPE_Weights",
             "write the weights of this set to a file", {"fname"});
  reg.Method(&Weights::LoadWeights, "LoadWeights", "MENU FILE_DIALOG_LOAD EXT_wts COMPRESS FILETYPE_Weights",
             "read the weights of this set from a file (they are not applied to the network)", {"fname"});
}
