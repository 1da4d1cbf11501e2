#include "CalvetraGui.h"
#include "Layer.h"
#include "LayerView.h"
#include "iPropertyEditor.h"
#include "BaseSpec_Group.h"
#include "BrainAtlasRegexpPopulator.h"
#include "iBrainViewEditDialog.h"
#include "taBrainAtlas.h"
#include "iMainWindow.h"
#include "iProgramPanel.h"
#include "Network.h"
#include "ProgVar.h"
#include "Program.h"
#include "taiMisc.h"
#include "taiSpecMember.h"

#include <QApplication>

QIcon CalvetraGui::AppIcon() { return taiMisc::AppIcon(); }

void CalvetraGui::Install() {
  static bool done = false;
  if (done) return;
  done = true;
  taiMisc::Install();
  taiMember::AddMemberEditor(new taiSpecMember);
  // atlas labels for the brain_area fields, and the atlas editor
  BrainAtlasRegexpPopulator::Register();
  taBrainAtlas::edit_atlas_hook = &iBrainViewEditDialog::EditAtlas;
  taiMisc::app_gui_init = [] { QApplication::setWindowIcon(CalvetraGui::AppIcon()); };
  // pinned specs open in the main window's panel
  BaseSpec_Group::open_edit_panel = [](taBase* obj) {
    if (taiMisc::main_window) taiMisc::main_window->SelectObject(obj);
  };
  // a layer whose geometry changed since its network was built says so in its panel
  iPropertyEditor::notice_fn = [](taBase* obj) { return LayerView::UnbuiltNotice(dynamic_cast<Layer*>(obj)); };
  // a Build (the remedy a failed run's box offers) made connections without weights: the
  // next run of a program whose Init initialises its network's weights Inits first, so that
  // the new connections train (its Init asks first when the weights were trained or loaded)
  iProgramPanel::init_before_run = [](Program* prog) {
    ProgVar* v = prog->FindVarName("network");
    auto* net = v ? dynamic_cast<Network*>(v->GetObject()) : nullptr;
    if (!net || !net->cons_need_init) return false;
    prog->GenScript();
    return prog->init_script().contains("Init_Weights(");
  };
}
