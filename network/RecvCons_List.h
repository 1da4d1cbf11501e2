#pragma once
// RecvCons_List: a unit's receiving connection groups, one per projection, owned. A group's
// position is the projection's recv_idx in every unit of the receiving layer.

#include "taList.h"
#include "RecvCons.h"

class RecvCons_List : public taList<RecvCons> {
 public:
  // a new group of prjn's recvcons_type, set up with prjn's con_type and connection spec
  virtual RecvCons* NewPrjn(Projection* prjn);
  virtual int FindPrjnIdx(Projection* prjn) const;
  virtual RecvCons* FindPrjn(Projection* prjn) const { return SafeEl(FindPrjnIdx(prjn)); }
  virtual int FindFromIdx(Layer* from) const;
  virtual RecvCons* FindFrom(Layer* from) const { return SafeEl(FindFromIdx(from)); }
  virtual int FindFromNameIdx(const taString& fm_nm) const;
  virtual RecvCons* FindFromName(const taString& fm_nm) const { return SafeEl(FindFromNameIdx(fm_nm)); }
  virtual int FindTypeFromIdx(TypeDef* prjn_typ, Layer* from) const;
  virtual RecvCons* FindTypeFrom(TypeDef* prjn_typ, Layer* from) const {
    return SafeEl(FindTypeFromIdx(prjn_typ, from));
  }
  // remove every group of prjn / from that layer; false when none matched
  virtual bool RemovePrjn(Projection* prjn);
  virtual bool RemoveFrom(Layer* from);

  taString GetTypeDecoKey() const override { return "Connection"; }

  TA_BASEFUNS_NOCOPY(RecvCons_List, taList<RecvCons>);
 private:
  void Initialize() { SetBaseType(RecvCons::StatTypeDef()); }
  void Destroy() {}
};
