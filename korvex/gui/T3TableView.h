#pragma once
// T3TableView: the base of the views that draw a whole data table (graph, grid): its node
// holds one separator that Draw fills from scratch on every render, so a row added or a
// column changed shows at the next redraw.

#include "T3DataViewMain.h"

class DataTable;
class SoSeparator;

class T3TableView : public T3DataViewMain {
 public:
  DataTable* dataTable() const;
  void BuildAll() override {}

  TA_BASEFUNS_NOCOPY(T3TableView, T3DataViewMain);
 protected:
  void Render_pre() override;
  void Render_impl() override;
  void Reset_impl() override;
  // draws the table into sep (empty); exact colours: sep starts with a base-colour light model
  virtual void Draw(SoSeparator* sep) {}
  // the frame's window shows the view's settings in a tab ("Graph", "Grid")
  void OnWindowBind_impl(iT3Panel* vw) override;
  virtual const char* PanelTitle() const { return "Table"; }
 private:
  void Initialize();
  void Destroy() {}
  SoSeparator* draw_sep_ = nullptr;
};
