/*
 * Hands an atlas's labels and colours to a dialog and writes edited ones back. setSource comes
 * first, since it picks the atlas from the dialog's owner and the getters keep what they first
 * read; with no atlas they fall back on a default file through FromDefaultFile. The setters do
 * nothing without an atlas, so the default file is never edited.
 */
#include "BrainAtlasRegexpPopulator.h"

#include <memory>

#include "BrainAtlas.h"
#include "BrainAtlasFactory.h"
#include "BrainAtlasUtils.h"
#include "FSLBrainAtlas.h"
#include "Layer.h"
#include "Network.h"
#include "taBrainAtlas.h"
#include "taMisc.h"

namespace {
QString Q(const taString& s) { return QString::fromStdString(s.str()); }
QString Quoted(const taString& s) { return "\"" + Q(s) + "\""; }
}  // namespace

BrainAtlasRegexpPopulator::~BrainAtlasRegexpPopulator() = default;

void BrainAtlasRegexpPopulator::Register() {
  iDialogRegexpPopulator::Register("BrainAtlasRegexpPopulator", [] { return new BrainAtlasRegexpPopulator; });
}

QStringList BrainAtlasRegexpPopulator::getHeadings(bool color, int& extra_cols) {
  extra_cols = 0;
  if (headings.isEmpty()) headings = QStringList{"Hemisphere", "Lobe", "Gyrus", "Tissue Type", "Cell Type"};
  // the colour column is asked for per dialog, so a populator shared between a field and
  // the editor gives each its own columns
  QStringList out = headings;
  if (color) {
    out.append("Color");
    extra_cols = 1;
  }
  return out;
}

template <class Get>
auto BrainAtlasRegexpPopulator::FromDefaultFile(Get get) {
  // A filename set beforehand is used in place of the Talairach file; the default is worked out
  // once and kept.
  if (filename.isEmpty()) filename = Q(taMisc::app_dir) + "/data/atlases/Talairach.xml";
  std::unique_ptr<BrainAtlas> tmp(BrainAtlasFactory::CreateInstance(filename));
  // decltype does not evaluate get(*tmp), so a null tmp is not dereferenced here. The empty list
  // made now is what a failed read returns.
  decltype(get(*tmp)) out{};
  auto* fsl = dynamic_cast<FSLBrainAtlas*>(tmp.get());
  // An FSL atlas object can exist although its file was not loaded, so Loaded() is asked as well.
  if (!tmp || (fsl && !fsl->Loaded())) {
    taMisc::Warning("No brain atlas is chosen and the default atlas", taString(filename.toStdString()),
                    "cannot be read -- choose the network's brain_atlas, or put the default atlas file there");
    return out;
  }
  out = get(*tmp);
  return out;
}

QStringList BrainAtlasRegexpPopulator::getLabels() {
  // An empty result is not remembered: the next call reads again.
  if (labels.isEmpty()) {
    if (atlas) {
      if (BrainAtlas* a = atlas->Atlas()) labels = BrainAtlasUtils::Labels(*a, ".*");
    } else {
      labels = FromDefaultFile([](BrainAtlas& a) { return BrainAtlasUtils::Labels(a, ".*"); });
    }
  }
  return labels;
}

QList<QColor> BrainAtlasRegexpPopulator::getColors() {
  if (colors.isEmpty()) {
    if (atlas) {
      if (BrainAtlas* a = atlas->Atlas()) colors = BrainAtlasUtils::Colors(*a, ".*");
    } else {
      colors = FromDefaultFile([](BrainAtlas& a) { return BrainAtlasUtils::Colors(a, ".*"); });
    }
  }
  return colors;
}

void BrainAtlasRegexpPopulator::setLabels(const QStringList& list) {
  if (!atlas) return;
  if (BrainAtlas* a = atlas->Atlas()) BrainAtlasUtils::SetLabels(*a, list);
}

void BrainAtlasRegexpPopulator::setColors(const QList<QColor>& list) {
  if (!atlas) return;
  if (BrainAtlas* a = atlas->Atlas()) BrainAtlasUtils::SetColors(*a, list);
}

void BrainAtlasRegexpPopulator::setSource(const taBase* owner) {
  if (!owner) return;
  taBase* obj = const_cast<taBase*>(owner);
  if (auto* at = dynamic_cast<taBrainAtlas*>(obj)) {
    labels.clear();
    atlas = at;
    return;
  }
  // A layer is swapped for its network and falls through to the network case below. An owner of
  // another type changes nothing.
  if (auto* lay = dynamic_cast<Layer*>(obj)) {
    if (!lay->own_net) return;
    obj = lay->own_net;
  }
  if (auto* net = dynamic_cast<Network*>(obj)) {
    labels.clear();
    atlas = net->brain_atlas.ptr();
  }
}

// The parts add up from the inside out: a layer "V1" in network "Net" gives: in layer "V1" in
// network "Net" using atlas "A". The atlas part is left out when the network has none.
void BrainAtlasRegexpPopulator::adjustTitle(QString& title, const taBase* owner) {
  if (!owner) return;
  taBase* obj = const_cast<taBase*>(owner);
  if (auto* at = dynamic_cast<taBrainAtlas*>(obj)) {
    title += " atlas " + Quoted(at->name);
    return;
  }
  if (auto* lay = dynamic_cast<Layer*>(obj)) {
    title += " in layer " + Quoted(lay->name);
    if (!lay->own_net) return;
    obj = lay->own_net;
  }
  if (auto* net = dynamic_cast<Network*>(obj)) {
    title += " in network " + Quoted(net->name);
    if (taBrainAtlas* a = net->brain_atlas.ptr()) title += " using atlas " + Quoted(a->name);
  }
}
