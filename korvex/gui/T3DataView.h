#pragma once
// T3DataView: a view that shows its data as a Coin3D node (T3Node) in a 3D frame (T3Panel).
// Render_pre makes the node (subclasses: setNode), Render_impl fills it from the data,
// Render_post hangs it into the parent view's child nodes; Reset_impl takes it out and
// drops it. Changes of the data do not redraw at once: the frame collects them and redraws
// once the GUI is idle (or before it takes an image in a batch run), so a script that adds
// many rows redraws once.

#include "taDataView.h"
#include "taTransform.h"
#include "iColor.h"

class SbBox3f;
class SbRotation;
class T3Node;
class T3Panel;
class T3ExaminerViewer;
class iT3Panel;

class T3DataView : public taDataView {
 public:
  // the path of the data from its project (or the root), written when the view is saved;
  // the frame binds the view to it again once its project has loaded (T3Panel::RebuildAfterLoad)
  taString data_path;
  T3Node* node_so() const { return node_so_; }
  // the view's own transform (relative to its parent), made on first use when asked
  taTransform* transform(bool auto_create = false);
  T3Panel* GetFrame() const;
  T3ExaminerViewer* GetViewer() const;   // null without a window
  bool isMapped() const override { return node_so_ != nullptr; }
  virtual bool isVisible() const;        // in a frame that shows on screen
  // the background this view asks of its frame (ok: it asks one); the first view that asks
  // colours the frame
  virtual iColor bgColor(bool& ok) const { ok = false; return iColor(); }
  virtual bool hasViewProperties() const { return false; }
  // framing by the frame (View All, and images while its camera was never placed): the box
  // to fit for this view, in the coordinates its node sits in (false: its node's whole
  // extent), and the way a camera new to the frame looks at it (false: along -z). A world
  // fits its bodies, not a floor that runs on for 100 m, and is seen from a little above.
  virtual bool frameBox(SbBox3f& box) { return false; }
  virtual bool frameLook(SbRotation& orient) const { return false; }
  // the frame's window was made (or is going: null); the view may connect to it
  void OnWindowBind(iT3Panel* vw);
  // schedules a redraw by the frame (acts: RENDER_IMPL, or the whole rebuild)
  void ScheduleRender(bool rebuild = false) override;
  // the frame's put-off value update (T3Panel::ScheduleValues): the data's current values
  // into the nodes the view has; a view that has no lighter way redraws (RENDER_IMPL)
  virtual void RenderValues() { DoActions(RENDER_IMPL); }

  // the node leaves the scene before the view goes (a pick must not find a dead view)
  void CutLinks() override;
  int Dump_Save_Value(std::ostream& strm, int indent) override;
  // the project (or the root) whose path data_path is
  taBase* DataPathTop() const;
  TA_BASEFUNS(T3DataView, taDataView);
 public:
  void Copy_(const T3DataView& cp);
 protected:
  friend class T3DataViewPar;
  // an edit of the view's settings (in its panel or the property editor) redraws it
  void UpdateAfterEdit_impl() override;
  void setNode(T3Node* node);   // takes a reference; replaces and drops an old node
  void Render_post() override;
  void Reset_impl() override;
  void SigRecvUpdateView_impl() override { ScheduleRender(false); }
  void SigRecvStructUpdateEnd_impl() override { ScheduleRender(true); }
  virtual void OnWindowBind_impl(iT3Panel* vw) {}
  T3Node* node_so_ = nullptr;
  taTransform* m_transform = nullptr;
 private:
  void Initialize() {}
  void Destroy();
};
