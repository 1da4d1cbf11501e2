#pragma once
// iT3Panel: the window of a 3D frame (a tab of the main window): the viewer on the left,
// the views' settings panels (RegisterPanel) in tabs on the right. It redraws the frame once
// the GUI is idle after its views asked for it (scheduleUpdate).

#include <QWidget>

class QSplitter;
class QTabWidget;
class QTimer;
class T3ExaminerViewer;
class T3Panel;
class T3DataView;
class iViewPanel;

class iT3Panel : public QWidget {
  Q_OBJECT
 public:
  explicit iT3Panel(T3Panel* frame, QWidget* parent = nullptr);
  ~iT3Panel() override;
  T3Panel* frame() const { return frame_; }
  T3ExaminerViewer* viewer() const { return viewer_; }
  // shows a view's panel beside the viewer (the tab takes the panel)
  void RegisterPanel(iViewPanel* pan);
  // a tab with the property editor of a view that has no panel of its own (once per view)
  void AddViewProperties(T3DataView* v, const QString& title);
  QTabWidget* panelTabs() const { return panels_; }
  void scheduleUpdate();
  // a run ended: every frame's put-off updates are drawn now (taEventPoll::run_ended_gui)
  static void DrawPutOff();
  // the frame is going: the window closes without touching it again
  void FrameDestroying();

 private:
  void ShowPanels();   // the first panel: the side tabs appear
  T3Panel* frame_;
  QSplitter* split_;
  T3ExaminerViewer* viewer_;
  QTabWidget* panels_;
  QTimer* timer_;
};
