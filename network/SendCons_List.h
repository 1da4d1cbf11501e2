#pragma once
// SendCons_List: a unit's sending connection groups, one per projection, owned. A group's
// position is the projection's send_idx in every unit of the sending layer.

#include "taList.h"
#include "SendCons.h"

class SendCons_List : public taList<SendCons> {
 public:
  // a new group of prjn's sendcons_type, set up with prjn's con_type and connection spec
  virtual SendCons* NewPrjn(Projection* prjn);
  virtual int FindPrjnIdx(Projection* prjn) const;
  virtual SendCons* FindPrjn(Projection* prjn) const { return SafeEl(FindPrjnIdx(prjn)); }
  virtual int FindToIdx(Layer* to) const;
  virtual SendCons* FindTo(Layer* to) const { return SafeEl(FindToIdx(to)); }
  virtual int FindToNameIdx(const taString& to_nm) const;
  virtual SendCons* FindToName(const taString& to_nm) const { return SafeEl(FindToNameIdx(to_nm)); }
  virtual int FindTypeToIdx(TypeDef* prjn_typ, Layer* to) const;
  virtual SendCons* FindTypeTo(TypeDef* prjn_typ, Layer* to) const { return SafeEl(FindTypeToIdx(prjn_typ, to)); }
  // remove every group of prjn / to that layer; false when none matched
  virtual bool RemovePrjn(Projection* prjn);
  virtual bool RemoveTo(Layer* to);

  taString GetTypeDecoKey() const override { return "Connection"; }

  TA_BASEFUNS_NOCOPY(SendCons_List, taList<SendCons>);
 private:
  void Initialize() { SetBaseType(SendCons::StatTypeDef()); }
  void Destroy() {}
};
