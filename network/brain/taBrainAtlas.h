#pragma once
// taBrainAtlas: one atlas file as a reflected object, for programs and the GUI: label,
// colour and voxel queries, colour edits, and loading and saving the atlas. It owns the
// in-memory atlas, made from filepath on first use (Atlas()).
//
// Every operation that needs the in-memory atlas checks for it and reports when there is
// none (a path that does not end in ".xml") or when its file could not be read. filepath
// follows the file last loaded, so a save after LoadAtlas writes where the atlas came from.

#include "taNBase.h"
#include "taSmartRef.h"

class BrainAtlas;
struct BrainAtlasInfo;
class String_Matrix;
class int_Matrix;
class float_Matrix;
class ColorScale;
class taColor_List;

class taBrainAtlas : public taNBase {
 public:
  taString filepath;         // path to the atlas .xml file
  taString description;      // where the atlas came from, what areas it holds
  taString image_filepath;   // the label volume whose voxel values index the labels

  explicit taBrainAtlas(const BrainAtlasInfo& info);

  // the in-memory atlas, made on first use; null (reported) when it cannot be made
  BrainAtlas* Atlas();

  virtual taString Label(int index);
  virtual int Index(const taString& label);
  // colours as "#rrggbb" text
  virtual taString ColorForIndex(int index);
  virtual taString ColorForLabel(const taString& label);
  // empties the list, then one colour per matching label, in label order
  virtual void Colors(taColor_List* colors, const taString& labels_regexp = ".*");
  virtual void Labels(String_Matrix* labels, const taString& labels_regexp = ".*");
  virtual void Indexes(int_Matrix* indexes, const taString& labels_regexp = ".*");
  virtual void VoxelCoordinates(float_Matrix* voxels, const taString& label_regexp);
  // the colour scale's colour for val, then as SetColor
  virtual void SetColorValue(const taString& labels_regexp, float val, ColorScale* color_scale);
  virtual void SetColorString(const taString& labels_regexp, const taString& color);
  // colours the first label of every index that the expression selects
  virtual void SetColor(const taString& labels_regexp, const taString& color);
  virtual void EditAtlas();
  virtual bool SaveAtlas();
  virtual bool SaveAtlasAs(const taString& file_name);
  virtual bool RevertAtlas();
  virtual bool LoadAtlas(const taString& file_name);

  // the atlas editor dialog, set by the GUI library; null in batch runs
  static void (*edit_atlas_hook)(taBrainAtlas* atlas);

  TA_BASEFUNS(taBrainAtlas, taNBase);
  void Copy_(const taBrainAtlas& cp);
 private:
  bool has_atlas;      // the atlas object was made, or its making was tried
  BrainAtlas* atlas;   // owned
  void Initialize();
  void Destroy();
  void DropAtlas();
  // the in-memory atlas made from a path, reported when that fails
  BrainAtlas* MakeAtlas(const taString& path);
};

using taBrainAtlasRef = taSmartRefT<taBrainAtlas>;
// holds a reference count: the atlas lives while a pointer holds it
using taBrainAtlasPtr = taSmartPtrT<taBrainAtlas>;
