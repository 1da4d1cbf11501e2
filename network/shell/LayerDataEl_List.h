#pragma once
// LayerDataEl_List: the owned list of layer data elements of a writer (or reader). Its
// base type stays LayerDataEl; an owner may make a derived type the one New creates.
// The Find* calls match names exactly; the FindMake* calls append a new element of the
// list's element type when nothing matches.

#include "taList.h"
#include "LayerDataEl.h"

class LayerDataEl_List : public taList<LayerDataEl> {
 public:
  // SetDataNetwork of every element, in list order
  virtual void SetDataNetwork(DataTable* data, Network* network);
  virtual LayerDataEl* FindColName(const taString& col_nm);
  virtual LayerDataEl* FindMakeColName(const taString& col_nm, bool& made);
  virtual LayerDataEl* FindLayerName(const taString& lay_nm);
  virtual LayerDataEl* FindMakeLayerName(const taString& lay_nm, bool& made);
  virtual LayerDataEl* FindLayerData(const taString& col_nm, const taString& lay_nm);
  virtual LayerDataEl* FindMakeLayerData(const taString& col_nm, const taString& lay_nm, bool& made);

  TA_BASEFUNS_NOCOPY(LayerDataEl_List, taList<LayerDataEl>);

 protected:
  // the list's check is that of its elements
  void CheckChildConfig_impl(bool quiet, bool& rval) override;

 private:
  void Initialize() { SetBaseType(LayerDataEl::StatTypeDef()); }
  void Destroy() {}
};
