// The network structure dialog run as real dialogs: the user sets the number of layers in
// step 1 and edits the layer table in step 2, and the network is built as asked; the buttons
// call the dialog's operations; closing a step with the window button is a cancel.
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>

#include "Layer.h"
#include "Network.h"
#include "StdNetWizDlg.h"
#include "Wizard.h"
#include "iDataTableEditor.h"

namespace {

void press(QWidget* w, const char* name) {
  auto* b = w->findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

void set_cell(iDataTableEditor* t, int row, const char* col, const char* val) {
  const int c = t->ColumnIndex(col);
  ASSERT_GE(c, 0) << col;
  ASSERT_LT(row, t->rowCount());
  t->item(row, c)->setText(val);
}

struct StructDialogTest : guitest::RootFixture {
  Wizard* wiz = nullptr;
  Network* net = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    taMisc::gui_active = true;
    wiz = static_cast<Wizard*>(prj->wizards.SafeEl(0));
    if (!wiz) wiz = static_cast<Wizard*>(prj->wizards.New(1, Wizard::StatTypeDef()));
    net = prj->GetNewNetwork();
    net->SetName("net");
  }
};

TEST_F(StructDialogTest, BuildsTheNetworkTheUserAsksFor) {
  guitest::WhenModal("Step 1 of 2", [](QWidget* w) {
    auto* nl = w->findChild<QSpinBox*>("n_layers");
    ASSERT_NE(nl, nullptr);
    EXPECT_EQ(nl->value(), 3);
    auto* netsel = w->findChild<QComboBox*>("Network");
    ASSERT_NE(netsel, nullptr);
    EXPECT_EQ(netsel->currentText(), "net");   // the wizard starts on the project's network
    nl->setValue(4);
    guitest::WhenModal("Step 2 of 2", [](QWidget* w2) {
      auto* t = w2->findChild<iDataTableEditor*>("NetworkStructure");
      ASSERT_NE(t, nullptr);
      ASSERT_EQ(t->rowCount(), 4);
      EXPECT_EQ(t->item(1, t->ColumnIndex("Name"))->text(), "Hidden");
      EXPECT_EQ(t->item(3, t->ColumnIndex("Type"))->text(), "TARGET");
      EXPECT_LT(t->ColumnIndex("SendPrjns"), 0);
      set_cell(t, 0, "Size_X", "7");
      set_cell(t, 1, "Name", "Assoc");
      set_cell(t, 1, "RecvPrjns", "Input");
      set_cell(t, 2, "RecvPrjns", "Assoc");
      set_cell(t, 3, "RecvPrjns", "Hidden_1");
      press(w2, "OK");
    });
    press(w, "OK");
  });
  ASSERT_TRUE(wiz->StdNetwork());
  ASSERT_EQ(net->layers.leaves, 4);
  const char* names[] = {"Input", "Assoc", "Hidden_1", "Output"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<Layer*>(net->layers.Leaf(i))->name, names[i]);
  auto* in = static_cast<Layer*>(net->layers.Leaf(0));
  EXPECT_EQ(in->un_geom.x, 7);
  EXPECT_EQ(in->layer_type, Layer::INPUT);
  EXPECT_EQ(static_cast<Layer*>(net->layers.Leaf(1))->projections.size, 1);
  EXPECT_GT(net->n_units, 0);   // built
  EXPECT_EQ(wiz->std_net_dlg->n_layers, 3);   // back to 3 after the dialog
  // the network as built is an undo point of the project
  EXPECT_EQ(prj->undo_mgr.UndoText(), taString("Wizard::StdNetwork after -- actually saves network specifically"));
  in->un_geom.x = 2;
  ASSERT_TRUE(prj->undo_mgr.Undo());
  EXPECT_EQ(in->un_geom.x, 7);
}

TEST_F(StructDialogTest, ButtonsCallTheDialogsOperations) {
  net->FindMakeLayer("A");
  net->FindMakeLayer("B");
  guitest::WhenModal("Step 1 of 2", [&](QWidget* w) {
    press(w, "NLayersFmNetwork");   // the field shows the network's two layers
    EXPECT_EQ(w->findChild<QSpinBox*>("n_layers")->value(), 2);
    press(w, "NewNetwork");          // a new network, chosen at once
    EXPECT_EQ(prj->networks.leaves, 2);
    EXPECT_EQ(w->findChild<QComboBox*>("Network")->currentIndex(),
              w->findChild<QComboBox*>("Network")->findText(static_cast<Network*>(prj->networks.Leaf(1))->name.chars()));
    guitest::WhenModal("Step 2 of 2", [](QWidget* w2) {
      auto* t = w2->findChild<iDataTableEditor*>("NetworkStructure");
      ASSERT_EQ(t->rowCount(), 2);
      set_cell(t, 0, "Name", "First");
      press(w2, "AddLayer");      // a row more; the edit made before stays
      ASSERT_EQ(t->rowCount(), 3);
      EXPECT_EQ(t->item(0, t->ColumnIndex("Name"))->text(), "First");
      set_cell(t, 2, "Name", "Third");
      press(w2, "OK");
    });
    press(w, "OK");
  });
  ASSERT_TRUE(wiz->StdNetwork());
  auto* made = static_cast<Network*>(prj->networks.Leaf(1));
  ASSERT_EQ(made->layers.leaves, 3);
  EXPECT_EQ(static_cast<Layer*>(made->layers.Leaf(0))->name, "First");
  EXPECT_EQ(static_cast<Layer*>(made->layers.Leaf(2))->name, "Third");
  EXPECT_EQ(net->layers.leaves, 2);   // the first network is left as it was
}

TEST_F(StructDialogTest, ClosingAStepIsACancelAndLeavesTheNetwork) {
  net->FindMakeLayer("Keep");
  guitest::WhenModal("Step 1 of 2", [](QWidget* w) { w->close(); });
  EXPECT_FALSE(wiz->StdNetwork());
  guitest::WhenModal("Step 1 of 2", [](QWidget* w) {
    guitest::WhenModal("Step 2 of 2", [](QWidget* w2) {
      auto* t = w2->findChild<iDataTableEditor*>("NetworkStructure");
      set_cell(t, 0, "Name", "Gone");
      press(w2, "Cancel");
    });
    press(w, "OK");
  });
  EXPECT_FALSE(wiz->StdNetwork());
  ASSERT_EQ(net->layers.leaves, 1);
  EXPECT_EQ(static_cast<Layer*>(net->layers.Leaf(0))->name, "Keep");
}

}  // namespace
