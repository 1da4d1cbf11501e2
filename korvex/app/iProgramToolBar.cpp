/*
 * Checks the toolbox pointer, then hands over to AddDragSource, which checks the section and type
 * itself.
 */
#include "iProgramToolBar.h"
#include "iToolBoxDockViewer.h"
#include "taMisc.h"

void iProgramToolBar::ptbp_add_widget(iToolBoxDockViewer* tb, int sec, TypeDef* type) {
  if (!tb) {
    taMisc::Error("iProgramToolBar::ptbp_add_widget:", "no toolbox given");
    return;
  }
  tb->AddDragSource(sec, type);
}
