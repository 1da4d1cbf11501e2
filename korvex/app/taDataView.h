#pragma once
// taDataView: a view of one data object. It is a client of the object's signal link: value
// changes, the end of structure and data updates arrive as the SigRecv* hooks, and when the
// object is destroyed the view survives with no data and resets (DataDestroying). Views form
// a tree through their owners (parent()); the work of showing data runs as actions over the
// tree, each view first, then its children (DoActions):
//   RESET_IMPL   drop what was built (children first)     Reset()
//   RENDER_PRE   build the nodes of the view               |
//   RENDER_IMPL  fill them from the data (values, colours)  | Render()
//   RENDER_POST  attach them, finish                       |
// This base knows nothing of windows; the 3D views (T3DataView, korvex_gui) build scene
// graphs in these steps.

#include "taNBase.h"
#include "taSigLink.h"

class TypeDef;
class taTransform;

class taDataView : public taNBase, public ISigLinkClient {
 public:
  enum DataViewAction {
    CONSTR_POST = 0x01,   // finish construction (after the data is set)
    CLEAR_IMPL = 0x02,    // clear the display, keep the structure
    RENDER_PRE = 0x04,
    RENDER_IMPL = 0x08,
    RENDER_POST = 0x10,
    RESET_IMPL = 0x20,
    UNBIND_IMPL = 0x40,   // forget the data (the whole tree)
    RENDER_ALL = RENDER_PRE | RENDER_IMPL | RENDER_POST,
  };

  taBase* data() const { return m_data; }
  // binds the view to ta (null unbinds); a view of a type that ta is not (GetDataTypeDef)
  // refuses it with a report
  virtual void SetData(taBase* ta);
  // the type of data this view shows (taBase: anything)
  virtual TypeDef* GetDataTypeDef() const;
  taDataView* parent() const;   // the nearest taDataView owner
  // the nearest owner (or this) of that type
  taDataView* GetParentOfType(TypeDef* td) const;

  // the frame this view is shown in (the nearest frame owner, or this when it is one)
  taDataView* GetFrameView() const;
  virtual bool isFrame() const { return false; }
  // the transform that places a top-level view in its frame (null for others)
  virtual taTransform* GetViewTransform() { return nullptr; }
  // asks for a redraw of the view (rebuild: from scratch), done when its display can; a
  // frame redraws all its views
  virtual void ScheduleRender(bool rebuild = false) {}

  virtual void DoActions(int acts);
  void Render() { DoActions(RENDER_ALL); }
  void Reset() { DoActions(RESET_IMPL); }
  void Unbind() { DoActions(UNBIND_IMPL); }
  // builds the child views for the data (structure), then renders
  virtual void BuildAll() {}
  // once the project that holds a loaded view has loaded: bind it to its data again and
  // build it (a frame does this for its views and shows itself in the GUI)
  virtual void RebuildAfterLoad() {}
  virtual bool isMapped() const { return false; }   // the view has built its display
  // signals of the data are ignored while this is set (the view changes the data itself;
  // a view kind may ignore them for good reasons of its own)
  virtual bool ignoreSigEmit() const { return m_ignore_sig; }
  void setIgnoreSigEmit(bool v) { m_ignore_sig = v; }

  // ISigLinkClient
  void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) override;
  void SigLinkDestroying(taSigLink* dl) override;

  void CutLinks() override;
  TA_BASEFUNS(taDataView, taNBase);
 public:
  void Copy_(const taDataView& cp);
 protected:
  virtual void DoActionChildren_impl(int acts) {}
  virtual void Render_pre() {}
  virtual void Render_impl() {}
  virtual void Render_post() {}
  virtual void Reset_impl() {}
  virtual void Clear_impl() {}
  virtual void Unbind_impl() { SetData(nullptr); }
  // the data's own values changed (UpdateAfterEdit, SigEmitUpdated)
  virtual void SigRecvUpdateAfterEdit_impl() { SigRecvUpdateView_impl(); }
  // the end of an outermost structure update of the data: the default rebuilds
  virtual void SigRecvStructUpdateEnd_impl() { Reset(); BuildAll(); Render(); }
  // other changes (the end of a data update, list changes): the default redraws
  virtual void SigRecvUpdateView_impl() { DoActions(RENDER_IMPL); }
  // the data is going: the view stays, empty
  virtual void DataDestroying() { Reset(); }
  taBase* m_data = nullptr;
  TypeDef* data_base = nullptr;   // GetDataTypeDef: null = taBase
  bool m_ignore_sig = false;
 private:
  void Initialize() {}
  void Destroy();
};
