#pragma once
// iViewPanelOfVEWorld: the control panel of a world view: the view's switches (Display,
// Drag Objs, Show Joints) and dragger size, previews of the world's two cameras, and the
// world's own command buttons. A click on a switch applies at once; the size is applied with
// Apply. Applied values rebuild the view on the next panel update. The previews are
// rendered again only when the view's scene changed since they were made.

#include "iViewPanel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class VEWorldView;
class iMethodButtonMgr;

class iViewPanelOfVEWorld : public iViewPanel {
  Q_OBJECT
 public:
  explicit iViewPanelOfVEWorld(VEWorldView* v);
  VEWorldView* getWorldView() const;
  taString panel_type() const override { return "World View"; }

  QCheckBox *chkDisplay, *chkDragObjs, *chkShowJoints;
  QLineEdit* fldDragSize;
  QLabel *labcam0, *labcam1;   // the previews
  iMethodButtonMgr* world_buttons;
  bool req_full_render = false;   // applied values: the view is rebuilt on the next update
  int previews_rendered = 0;      // camera images made for the previews, in all

 protected:
  void GetValue_impl() override;
  void UpdatePanel_impl() override;
 private:
  void UpdatePreview(int camera, QLabel* lab);
};
