/*
 * Adds the network program elements to the editor's toolbox, grouped by separators into unit
 * setting, counters with view and weight prompts, and data loops. The fill function is handed to a
 * static registrar and does its work when called with a toolbox.
 */
#include "NetworkToolBox.h"
#include "InitNamedUnits.h"
#include "NetCounterIncr.h"
#include "NetCounterInit.h"
#include "NetDataLoop.h"
#include "NetGroupedDataLoop.h"
#include "NetUpdateView.h"
#include "SetUnitsLit.h"
#include "SetUnitsVar.h"
#include "ToolBoxRegistrar.h"
#include "WtInitPrompt.h"
#include "iProgramToolBar.h"
#include "iToolBoxDockViewer.h"

void NetworkToolBoxFill(iToolBoxDockViewer* tb) {
  if (!tb) return;
  int sec = tb->AssertSection("Network");
  iProgramToolBar::ptbp_add_widget(tb, sec, InitNamedUnits::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, SetUnitsLit::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, SetUnitsVar::StatTypeDef());
  tb->AddSeparator(sec);
  iProgramToolBar::ptbp_add_widget(tb, sec, NetCounterInit::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, NetCounterIncr::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, NetUpdateView::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, WtInitPrompt::StatTypeDef());
  tb->AddSeparator(sec);
  iProgramToolBar::ptbp_add_widget(tb, sec, NetDataLoop::StatTypeDef());
  iProgramToolBar::ptbp_add_widget(tb, sec, NetGroupedDataLoop::StatTypeDef());
}

// Constructed during static initialization, so including the header and linking this object is
// enough; no explicit setup call is made here.
static ToolBoxRegistrar network_toolbox_registrar(NetworkToolBoxFill);
