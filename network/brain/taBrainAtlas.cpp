/*
 * Offers one atlas file to programs and the GUI as a reflected object. Queries and colour edits go
 * through Atlas(), which builds the in-memory atlas from filepath once and keeps the outcome,
 * failure included, until DropAtlas clears it. Labels are picked by index or regular expression
 * through BrainAtlasUtils, and results are copied into the caller's matrix or list. Colour edits
 * stay in memory until SaveAtlas or SaveAtlasAs writes them. LoadAtlas builds and checks the new
 * atlas before it drops the current one, so a refused file changes nothing.
 */
#include "taBrainAtlas.h"
#include "SmartRefReg.h"

#include <QColor>
#include <QFileInfo>

#include "BrainAtlas.h"
#include "BrainAtlasFactory.h"
#include "BrainAtlasInfo.h"
#include "BrainAtlasUtils.h"
#include "FSLBrainAtlas.h"
#include "ColorScale.h"
#include "String_Matrix.h"
#include "float_Matrix.h"
#include "int_Matrix.h"
#include "taColor_List.h"
#include "taMisc.h"

void (*taBrainAtlas::edit_atlas_hook)(taBrainAtlas* atlas) = nullptr;

TA_SMARTREF_REG(taBrainAtlasRef, "NO_INSTANCE SMART_POINTER");
TA_SMARTREF_REG(taBrainAtlasPtr, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(taBrainAtlas, taNBase,
            " a single brain atlas, with methods to access and manipulate the associated labels, colors, and voxels", "") {
  reg.Member(&taBrainAtlas::filepath, "filepath", "FILE_DIALOG_LOAD FILETYPE_BrainAtlas EXT_xml", "path to the brain atlas .xml file");
  reg.Member(&taBrainAtlas::description, "description", "EDIT_DIALOG",
             "description of this atlas -- where did it come from, what areas does it contain?");
  reg.Member(&taBrainAtlas::image_filepath, "image_filepath", "FILE_DIALOG_LOAD FILETYPE_BrainAtlas EXT_nii",
             "path to the nifti brain image that contains indexes into the .xml brain atlas file");
  const char* cat = "CAT_BrainAtlas";
  reg.Method(&taBrainAtlas::Label, "Label", cat, "the label text of an index", {"index"});
  reg.Method(&taBrainAtlas::Index, "Index", cat, "the index of a label (exact text)", {"label"});
  reg.Method(&taBrainAtlas::ColorForIndex, "ColorForIndex", cat, "the colour of an index, as #rrggbb", {"index"});
  reg.Method(&taBrainAtlas::ColorForLabel, "ColorForLabel", cat, "the colour of a label, as #rrggbb", {"label"});
  // The default ".*" repeats the default argument in the header, here and in the next two entries,
  // so both places must change together.
  reg.Method(&taBrainAtlas::Colors, "Colors", cat, "the colours of the labels that match the expression, in label order",
             {"colors", "labels_regexp"}, {"", ".*"});
  reg.Method(&taBrainAtlas::Labels, "Labels", cat, "the texts of the labels that match the expression",
             {"labels", "labels_regexp"}, {"", ".*"});
  reg.Method(&taBrainAtlas::Indexes, "Indexes", cat, "the indexes of the labels that match the expression",
             {"indexes", "labels_regexp"}, {"", ".*"});
  reg.Method(&taBrainAtlas::VoxelCoordinates, "VoxelCoordinates", cat,
             "world coordinates (3 x n) of every voxel of the labels that match the expression",
             {"voxels", "label_regexp"});
  reg.Method(&taBrainAtlas::SetColorValue, "SetColorValue", cat,
             "colour the labels that match the expression with the colour scale's colour for a value",
             {"labels_regexp", "val", "color_scale"});
  reg.Method(&taBrainAtlas::SetColorString, "SetColorString", cat,
             "colour the labels that match the expression (#rrggbb or a colour name)", {"labels_regexp", "color"});
  reg.Method(&taBrainAtlas::EditAtlas, "EditAtlas", "CAT_BrainAtlas BUTTON NO_BUSY", "edit the labels and their colours");
  reg.Method(&taBrainAtlas::SaveAtlas, "SaveAtlas", "CAT_BrainAtlas BUTTON CONFIRM", "save the atlas to its file");
  reg.Method(&taBrainAtlas::SaveAtlasAs, "SaveAtlasAs", "CAT_BrainAtlas BUTTON FILE_DIALOG_SAVE FILETYPE_BrainAtlas EXT_xml",
             "save the atlas to a new file, which becomes its file", {"file_name"});
  reg.Method(&taBrainAtlas::RevertAtlas, "RevertAtlas", "CAT_BrainAtlas BUTTON CONFIRM", "read the atlas again from its file");
  reg.Method(&taBrainAtlas::LoadAtlas, "LoadAtlas", "CAT_BrainAtlas BUTTON FILE_DIALOG_LOAD FILETYPE_BrainAtlas EXT_xml",
             "load the atlas from another file, which becomes its file", {"file_name"});
}

namespace {
// Both conversions go through UTF-8, so paths and labels with non-ASCII letters keep their text.
QString Q(const taString& s) { return QString::fromStdString(s.str()); }
taString T(const QString& s) { return taString(s.toStdString()); }
}  // namespace

// Only the four texts are taken from info; the atlas itself is built later, by the first call of
// Atlas().
taBrainAtlas::taBrainAtlas(const BrainAtlasInfo& info) : taBrainAtlas() {
  filepath = T(info.atlas_filename);
  description = T(info.description);
  image_filepath = T(info.image_filename);
  name = T(info.name);
}

// The two fields are read together: null with has_atlas false means not tried yet, null with
// has_atlas true means tried and failed.
void taBrainAtlas::Initialize() {
  has_atlas = false;
  atlas = nullptr;
}

void taBrainAtlas::Destroy() { DropAtlas(); }

// The atlas pointer is left out because each object deletes its own; a shared one would be deleted
// twice. Unsaved colour edits therefore do not travel with a copy.
void taBrainAtlas::Copy_(const taBrainAtlas& cp) {
  filepath = cp.filepath;
  description = cp.description;
  image_filepath = cp.image_filepath;
}

// Clearing has_atlas as well lets the next Atlas() call build again from filepath.
void taBrainAtlas::DropAtlas() {
  delete atlas;
  atlas = nullptr;
  has_atlas = false;
}

// Takes the path as an argument, not from filepath, so LoadAtlas can try a file without touching
// the current state. The caller owns the result.
BrainAtlas* taBrainAtlas::MakeAtlas(const taString& path) {
  BrainAtlas* a = BrainAtlasFactory::CreateInstance(Q(path));
  if (!a) {
    taMisc::Error("Brain atlas", name, ": its file", "\"" + path + "\"",
                  "does not end in \".xml\"; atlases are .xml files -- choose one with LoadAtlas");
    return nullptr;
  }
  // The factory can hand back an object whose file was not read, so a non-null pointer is not
  // enough here; Loaded() decides for the FSL kind.
  if (auto* f = dynamic_cast<FSLBrainAtlas*>(a); f && !f->Loaded()) {
    taMisc::Error("Brain atlas", name, ": the file", "\"" + path + "\"",
                  "could not be read as an atlas .xml file (missing, unreadable or not well-formed XML)");
    delete a;
    return nullptr;
  }
  return a;
}

BrainAtlas* taBrainAtlas::Atlas() {
  if (!has_atlas) {
    atlas = MakeAtlas(filepath);
    // Set even when MakeAtlas gave null, so a bad path is reported once and not again by every
    // later query. A change to filepath alone does not trigger a rebuild either.
    has_atlas = true;
  }
  return atlas;
}

taString taBrainAtlas::Label(int index) {
  BrainAtlas* a = Atlas();
  return a ? T(BrainAtlasUtils::Label(*a, unsigned(index))) : taString();
}

int taBrainAtlas::Index(const taString& label) {
  BrainAtlas* a = Atlas();
  return a ? int(BrainAtlasUtils::Index(*a, Q(label))) : 0;
}

taString taBrainAtlas::ColorForIndex(int index) {
  BrainAtlas* a = Atlas();
  if (!a) return taString();
  const QColor c = BrainAtlasUtils::Color(*a, unsigned(index));
  // An invalid QColor still gives the name "#000000", so without this test an index with no colour
  // would look black.
  return c.isValid() ? T(c.name()) : taString();
}

// The text is resolved to an index first, so labels that share an index get the same colour.
taString taBrainAtlas::ColorForLabel(const taString& label) { return ColorForIndex(Index(label)); }

void taBrainAtlas::Colors(taColor_List* colors, const taString& labels_regexp) {
  BrainAtlas* a = Atlas();
  // Without an atlas the caller's list keeps its old contents, since the reset comes after this
  // test.
  if (!colors || !a) return;
  colors->Reset();
  for (const QColor& c : BrainAtlasUtils::Colors(*a, Q(labels_regexp))) {
    taColor* tc = colors->New(1, nullptr, "(default name)");
    if (tc) tc->Set(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
  }
}

void taBrainAtlas::Labels(String_Matrix* labels, const taString& labels_regexp) {
  BrainAtlas* a = Atlas();
  if (!labels || !a) return;
  const QStringList l = BrainAtlasUtils::Labels(*a, Q(labels_regexp));
  // The matrix must have its n elements before the flat writes below; when sizing fails nothing is
  // written.
  if (!labels->SetGeom(1, l.size())) return;
  for (int i = 0; i < l.size(); ++i) labels->FastEl_Flat(i) = T(l[i]);
}

void taBrainAtlas::Indexes(int_Matrix* indexes, const taString& labels_regexp) {
  BrainAtlas* a = Atlas();
  if (!indexes || !a) return;
  const QList<int> l = BrainAtlasUtils::IndexList(*a, Q(labels_regexp));
  if (!indexes->SetGeom(1, l.size())) return;
  for (int i = 0; i < l.size(); ++i) indexes->FastEl_Flat(i) = l[i];
}

void taBrainAtlas::VoxelCoordinates(float_Matrix* voxels, const taString& label_regexp) {
  BrainAtlas* a = Atlas();
  if (!voxels || !a) return;
  const QList<taVector3f> v = a->VoxelCoordinates(Q(label_regexp));
  // Three coordinates per voxel lie next to each other in flat order: voxel 2 fills elements 6, 7
  // and 8.
  if (!voxels->SetGeom(2, 3, v.size())) return;
  for (int i = 0; i < v.size(); ++i) {
    voxels->FastEl_Flat(3 * i) = v[i].x;
    voxels->FastEl_Flat(3 * i + 1) = v[i].y;
    voxels->FastEl_Flat(3 * i + 2) = v[i].z;
  }
}

void taBrainAtlas::SetColorValue(const taString& labels_regexp, float val, ColorScale* color_scale) {
  if (TestError(!color_scale, "SetColorValue", "no colour scale given: pass the ColorScale whose colour for",
                taString(val), "the labels should take"))
    return;
  float sc_val = 0.0f;
  const iColor c = color_scale->GetColor(val, sc_val);
  // QColor reads hex digits as a colour only after a "#"; bare digits would be looked up as a
  // colour name.
  SetColor(labels_regexp, "#" + c.toString());
}

// The registered entry for programs; SetColor itself is not registered above.
void taBrainAtlas::SetColorString(const taString& labels_regexp, const taString& color) {
  SetColor(labels_regexp, color);
}

void taBrainAtlas::SetColor(const taString& labels_regexp, const taString& color) {
  BrainAtlas* a = Atlas();
  if (!a) return;
  const QColor c(Q(color));
  for (int idx : BrainAtlasUtils::IndexList(*a, Q(labels_regexp))) BrainAtlasUtils::SetColor(*a, c, unsigned(idx));
}

void taBrainAtlas::EditAtlas() {
  // Builds the atlas before the hook runs, so the editor is not opened on an object without one.
  if (!Atlas()) return;
  if (edit_atlas_hook) edit_atlas_hook(this);
}

bool taBrainAtlas::SaveAtlas() { return SaveAtlasAs(filepath); }

bool taBrainAtlas::SaveAtlasAs(const taString& file_name) {
  // the atlas is made from the current file first, so a new name never gets an empty atlas
  BrainAtlas* a = Atlas();
  if (!a) return false;
  // The comparison is case-sensitive: "a.XML" is refused.
  if (!Q(file_name).endsWith(".xml")) {
    taMisc::Error("Brain atlas", name, ": cannot save to", "\"" + file_name + "\"", "-- atlas files end in \".xml\"");
    return false;
  }
  if (!a->Save(Q(file_name))) {
    taMisc::Error("Brain atlas", name, ": could not write", "\"" + file_name + "\"",
                  "(check that the folder exists and is writable); the previous file is unchanged");
    return false;
  }
  // Moves only after a successful write, so after a failed save SaveAtlas still aims at the
  // earlier file.
  filepath = file_name;
  SigEmitUpdated();
  return true;
}

// Since it goes through LoadAtlas, a file that can no longer be read leaves the edited atlas in
// memory.
bool taBrainAtlas::RevertAtlas() { return LoadAtlas(filepath); }

bool taBrainAtlas::LoadAtlas(const taString& file_name) {
  if (file_name.contains('\0')) {
    taMisc::Error("Brain atlas", name, ": LoadAtlas was given a file name that holds a NUL character, which no file",
                  "name can -- the atlas in memory stays as it was");
    return false;
  }
  BrainAtlas* a = MakeAtlas(file_name);
  if (!a) return false;   // the atlas in memory stays as it was
  // an atlas is its labels and its label volume: one without the other is no atlas to load
  if (auto* f = dynamic_cast<FSLBrainAtlas*>(a)) {
    QString why;
    // Only loading checks the label volume; Atlas() does not, so an atlas built on first use can
    // answer label queries even when its volume is missing.
    if (!f->CheckVolume(why)) {
      if (!why.isEmpty())
        taMisc::Error("Brain atlas", name, ": the atlas", "\"" + file_name + "\"", "is not loaded:", T(why),
                      "-- the atlas in memory stays as it was");
      // The new atlas has not been stored yet, so it must be deleted here.
      delete a;
      return false;
    }
  }
  // Must come before the assignment below: afterwards it would delete the new atlas.
  DropAtlas();
  atlas = a;
  has_atlas = true;
  // RevertAtlas passes filepath itself as file_name, so filepath must not be altered before this
  // line, where that case is a harmless self-assignment.
  filepath = file_name;
  description = T(a->Description());
  image_filepath = T(a->ImageFilename());
  // Sent last, so listeners see the atlas and its three texts already in agreement.
  SigEmitUpdated();
  return true;
}
