#pragma once
// taiMember: the member editor: it builds, loads and writes back the widget of one member of
// an object. Editors are chosen by bidding: every registered editor bids for a member (the
// declaration and the type that holds it), the highest bid serves it, and the next-highest
// becomes its sub_types, the ordinary editor a wrapping editor can build inside its own widget.
// The base editor bids 1 for every member and picks the widget from the member's type:
// numbers and text as fields (bounded by MIN_/MAX_), enums as choices, bit flags as boxes,
// bools as check boxes, object pointers with the chooser, sub-objects inline.
//
// The order korvex calls them in: GetArbitrateDataRep (build), GetArbitrateImage (load), and
// on apply GetArbitrateMbrValue (write back, which records through CmpOrigVal).

#include "taString.h"

#include <memory>
#include <vector>

class IWidgetHost;
class MemberDef;
class QWidget;
class TypeDef;
class taBase;
class taiWidget;

class taiMember {
 public:
  MemberDef* mbr = nullptr;          // the member served
  TypeDef* typ = nullptr;            // the type that holds it
  taiMember* sub_types = nullptr;    // the next editor in the bidding (owned), or null

  taiMember(MemberDef* md, TypeDef* td);
  taiMember();
  taiMember(const taiMember& cp);
  virtual ~taiMember();

  // the bid for md held in td; 0 = no bid
  virtual int BidForMember(MemberDef* md, TypeDef* td);
  // a new editor of this kind for md in td
  virtual taiMember* MembInst(MemberDef* md, TypeDef* td) const;
  // whether this editor may be chosen for members of this kind at all
  virtual taiWidget* GetArbitrateDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent,
                                         int flags, MemberDef* md = nullptr);
  virtual void GetArbitrateImage(taiWidget* w, const taBase* base);
  // false when the value shown was refused (err tells why); first_diff: see CmpOrigVal
  virtual bool GetArbitrateMbrValue(taiWidget* w, taBase* base, bool& first_diff, taString& err);
  // records the change of the member into the script recording (while recording is on)
  virtual void CmpOrigVal(taiWidget* w, const taBase* base, bool& first_diff);

  // the editors' registry; the highest bidder first, chained through sub_types; null when
  // no editor bids
  static void AddMemberEditor(taiMember* proto);   // takes ownership
  static std::unique_ptr<taiMember> MakeFor(MemberDef* md, TypeDef* td);

 protected:
  // the base editor's own build, load and write back
  taiWidget* GetWidgetRep_impl(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags, MemberDef* md);
  void GetImage_impl(taiWidget* w, const taBase* base);
  bool GetMbrValue_impl(taiWidget* w, taBase* base, bool& first_diff, taString& err);
  // the ordinary editor below this one: sub_types when there is one, else the base's own
  taiWidget* OrdinaryDataRep(IWidgetHost* host, taiWidget* par, QWidget* gui_parent, int flags, MemberDef* md);
  void OrdinaryImage(taiWidget* w, const taBase* base);
  bool OrdinaryMbrValue(taiWidget* w, taBase* base, bool& first_diff, taString& err);
  void Initialize() {}
 private:
  static std::vector<std::unique_ptr<taiMember>>& editors();
};
