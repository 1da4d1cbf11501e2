#pragma once
// T3DataViewPar: a 3D view with child views (children), whose nodes hang in its node's
// childNodes. Actions run on the view, then on each child in order.

#include "T3DataView.h"
#include "T3DataView_List.h"

class T3DataViewPar : public T3DataView {
 public:
  T3DataView_List children;   // the child views

  // adds v as the last child (the list owns it)
  virtual void AddChildView(T3DataView* v);
  virtual void RemoveChildView(T3DataView* v);
  // the first child showing obj, or null
  T3DataView* FindChildViewOf(taBase* obj) const;
  // a frame's top view saves its views; the others make their children from their data
  bool Dump_QuerySaveMember(MemberDef* md) override;

  TA_BASEFUNS_NOCOPY(T3DataViewPar, T3DataView);
 protected:
  virtual void ChildAdding(T3DataView* child) {}
  virtual void ChildRemoving(T3DataView* child) {}
  void DoActionChildren_impl(int acts) override;
 private:
  void Initialize() {}
  void Destroy() {}
};
