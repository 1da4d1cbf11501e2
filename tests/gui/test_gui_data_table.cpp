// Giving a model its patterns and keeping its weights in the window: a table's rows in its
// Data tab (typed, pasted from a spreadsheet, rows added and removed, each an undo step), the
// standard input table reading its own export back while a file of other columns is refused,
// and Save asking about trained weights it would leave out.
#include "gui_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest/QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Layer.h"
#include "Program.h"
#include "Wizard.h"
#include "iDataTablePanel.h"
#include "iDialogSink.h"
#include "taFiler.h"
#include "taMsgSink.h"

namespace {

// the demo's pattern-association task: name, 10 input values, 10 output values a row
const char* const kPatterns[] = {
    "apple\t0\t0\t0\t0\t0\t0\t0\t1\t1\t1\t0\t0\t0\t1\t0\t0\t0\t1\t1\t0",
    "brick\t0\t0\t1\t0\t0\t0\t0\t1\t1\t0\t0\t1\t1\t0\t0\t0\t0\t0\t0\t1",
    "cloud\t0\t0\t1\t0\t1\t0\t0\t1\t0\t0\t1\t1\t0\t0\t0\t0\t0\t0\t1\t0",
    "drum\t0\t0\t0\t0\t0\t0\t1\t1\t0\t1\t1\t0\t1\t0\t0\t0\t0\t0\t0\t1",
    "eagle\t1\t1\t0\t0\t0\t0\t0\t0\t1\t0\t1\t0\t0\t1\t0\t0\t0\t0\t1\t0",
    "flute\t1\t0\t0\t0\t0\t0\t0\t1\t0\t1\t0\t0\t0\t1\t0\t1\t0\t1\t0\t0",
    "grape\t0\t0\t0\t1\t1\t0\t0\t0\t1\t0\t1\t1\t0\t0\t0\t0\t0\t1\t0\t0",
    "harp\t0\t0\t0\t0\t1\t0\t1\t1\t0\t0\t0\t1\t0\t0\t1\t0\t0\t0\t1\t0",
};

// fields [first, first + n) of every pattern, as a spreadsheet copies a block of cells
QString Block(int first, int n) {
  QString out;
  for (const char* row : kPatterns) out += QString(row).split('\t').mid(first, n).join('\t') + "\r\n";
  return out;
}

std::string ReadAll(const std::string& f) {   // (a project file is compressed)
  std::string text;
  taFiler::ReadFile(f.c_str(), text, nullptr);
  return text;
}

std::string Dump(taBase* obj) {
  std::ostringstream os;
  obj->Save_strm(os);
  return os.str();
}

struct DataTabTest : guitest::LeabraProjectFixture {
  DataTable* in = nullptr;
  iDataTablePanel* panel = nullptr;
  void SetUp() override {
    LeabraProjectFixture::SetUp();
    if (HasFatalFailure()) return;
    QApplication::processEvents();   // the wizard's own selections first
    in = Table("StdInputData");
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(win->SelectObject(in));
    panel = win->dataPanel();
    QApplication::processEvents();
  }
  QTableView* view() const { return panel->view(); }
  int GridRows() const { return view()->model()->rowCount(); }
  int Col(const char* title) const { return panel->gridColumnOf(title); }
  taUndoMgr& undo() { return lp->undo_mgr; }
  // the network as the demo has it: 10 input and 10 output units, the table's cells to match
  void MakeDemoShape() {
    net->layers.Leaf(0)->SetLayerUnitGeom(5, 2);
    net->layers.Leaf(1)->SetLayerUnitGeom(5, 4);
    net->layers.Leaf(2)->SetLayerUnitGeom(5, 2);
    net->Build();
    ASSERT_TRUE(static_cast<Wizard*>(lp->wizards.FastEl(0))->UpdateInputDataFmNet(net, in));
    QApplication::processEvents();
  }
  void Shot(const char* nm) {
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_TRUE(win->grab().save(QString::fromStdString(guitest::shot_dir + "/" + nm)));
  }
  // types text into a grid cell as a user does: the cell's editor, then Return
  void Type(int row, int gc, const QString& text) {
    const QModelIndex idx = view()->model()->index(row, gc);
    view()->setCurrentIndex(idx);
    view()->edit(idx);
    auto* ed = qobject_cast<QLineEdit*>(view()->indexWidget(idx));   // the cell's open editor
    ASSERT_NE(ed, nullptr);
    ed->setText(text);
    QTest::keyClick(ed, Qt::Key_Return);
    QApplication::processEvents();
  }
};

}  // namespace

TEST_F(DataTabTest, ABlockPastedFromASpreadsheetTrainsTheDemoNetwork) {
  MakeDemoShape();
  ASSERT_EQ(win->centerTabs()->currentWidget(), panel);   // a table shows its rows
  ASSERT_EQ(panel->table(), in);
  ASSERT_EQ(panel->gridColumns(), 21);
  in->ResetData();
  QApplication::processEvents();
  ASSERT_EQ(GridRows(), 1);   // only the row that adds one

  // the 8 x 10 input block into the new row's Input_0 with Ctrl+V, then the outputs and names
  taMsgCapture cap;
  QApplication::clipboard()->setText(Block(1, 10));
  view()->setCurrentIndex(view()->model()->index(0, Col("Input_0")));
  QTest::keySequence(view(), QKeySequence::Paste);
  ASSERT_EQ(in->rows, 8);
  EXPECT_EQ(undo().UndoText(), "Paste");
  ASSERT_TRUE(panel->PasteBlock(0, Col("Output_0"), Block(11, 10)));
  ASSERT_TRUE(panel->PasteBlock(0, Col("Name"), Block(0, 1)));
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  EXPECT_EQ(in->rows, 8);
  EXPECT_EQ(GridRows(), 9);
  EXPECT_EQ(in->GetValAsString("Name", 7), "harp");
  EXPECT_EQ(in->GetValAsFloatM("Input", 0, 7), 1.0f);
  EXPECT_EQ(in->GetValAsFloatM("Output", 7, 8), 1.0f);
  EXPECT_EQ(view()->model()->data(view()->model()->index(4, Col("Input_1"))).toString(), "1");
  Shot("data_tab_pasted.png");

  Program* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  auto* epc = Table("EpochOutputData");
  ASSERT_TRUE(train && epc);
  ASSERT_TRUE(train->SetVar("max_epoch", 40));
  train->Init();
  EXPECT_EQ(train->Run(), Program::RV_OK) << cap.Last();
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
  ASSERT_GT(epc->rows, 1);
  EXPECT_LT(epc->GetValAsFloat("sum_sse", -1), epc->GetValAsFloat("sum_sse", 0));
}

TEST_F(DataTabTest, TypedCellsAndRowsAreUndoSteps) {
  in->ResetData();
  QApplication::processEvents();
  const int in3 = Col("Input_3");
  ASSERT_GT(in3, 0);
  const int steps = undo().n_undo();

  // a value typed into the row marked * adds the row
  Type(0, in3, "0.5");
  ASSERT_EQ(in->rows, 1);
  EXPECT_EQ(in->GetValAsFloatM("Input", 0, 3), 0.5f);
  EXPECT_EQ(undo().UndoText(), "Edit Cell");
  Type(0, Col("Name"), "first");
  EXPECT_EQ(in->GetValAsString("Name", 0), "first");

  // what is not a value of the column is refused with a message, and no step is taken
  {
    taMsgCapture cap;
    const int n = undo().n_undo();
    Type(0, in3, "half");
    ASSERT_EQ(cap.errors(), 1);
    EXPECT_EQ(cap.Last(2), "Edit Cell: row 0, Input_3: \"half\" is not a float value -- the cell keeps its value");
    EXPECT_EQ(in->GetValAsFloatM("Input", 0, 3), 0.5f);
    EXPECT_EQ(undo().n_undo(), n);
    // a block wider than the columns from where it starts
    EXPECT_FALSE(panel->PasteBlock(0, panel->gridColumns() - 2, "1\t2\t3"));
    EXPECT_TRUE(cap.Last(2).contains("the block is 3 values wide, but from Output_23 the table StdInputData has 2 columns"))
        << cap.Last(2);
    EXPECT_FALSE(panel->PasteBlock(0, in3, "1\tx"));
    EXPECT_TRUE(cap.Last(2).contains("row 0, Input_4: \"x\" is not a float value -- nothing was pasted")) << cap.Last(2);
    EXPECT_EQ(in->GetValAsFloatM("Input", 0, 4), 0.0f);
    EXPECT_EQ(undo().n_undo(), n);
  }

  // one value over a selection fills it
  QApplication::clipboard()->setText("0.25\n");
  view()->selectionModel()->select(QItemSelection(view()->model()->index(0, in3 + 1), view()->model()->index(0, in3 + 3)),
                                   QItemSelectionModel::ClearAndSelect);
  panel->Paste();
  EXPECT_EQ(in->GetValAsFloatM("Input", 0, 6), 0.25f);
  EXPECT_EQ(in->GetValAsFloatM("Input", 0, 7), 0.0f);

  panel->button("Add Row")->click();
  panel->button("Add Row")->click();
  ASSERT_EQ(in->rows, 3);
  EXPECT_EQ(undo().UndoText(), "Add Row");
  view()->selectionModel()->select(view()->model()->index(1, in3), QItemSelectionModel::ClearAndSelect);
  view()->selectionModel()->select(view()->model()->index(2, 0), QItemSelectionModel::Select);
  panel->button("Remove Rows")->click();
  ASSERT_EQ(in->rows, 1);
  EXPECT_EQ(undo().UndoText(), "Remove Rows");
  EXPECT_EQ(GridRows(), 2);
  Shot("data_tab_typed.png");

  // Edit > Undo takes the steps back one by one, the grid following
  const std::vector<std::pair<int, float>> back = {{3, 0.25f}, {2, 0.25f}, {1, 0.25f}, {1, 0.0f}};
  for (const auto& [rows, v6] : back) {
    win->editUndo();
    QApplication::processEvents();
    ASSERT_EQ(in->rows, rows);
    EXPECT_EQ(GridRows(), rows + 1);
    EXPECT_EQ(in->GetValAsFloatM("Input", 0, 6), v6);
  }
  win->editUndo();   // the name
  win->editUndo();   // the first value, and the row it made
  QApplication::processEvents();
  EXPECT_EQ(in->rows, 0);
  EXPECT_EQ(undo().n_undo(), steps);

  // a change made elsewhere shows once the window is idle
  in->AddRows(4);
  in->SetValAsFloatM(0.75f, "Input", 3, 3);
  in->WriteClose();
  QApplication::processEvents();
  EXPECT_EQ(GridRows(), 5);
  EXPECT_EQ(view()->model()->data(view()->model()->index(3, in3)).toString(), "0.75");
}

TEST_F(DataTabTest, TheInputTableReadsItsExportBackAndRefusesAFileOfOtherColumns) {
  in->EnforceRows(3);
  for (int r = 0; r < 3; ++r) {
    in->SetValAsString("p" + taString(r), "Name", r);
    for (int k = 0; k < 25; ++k) in->SetValAsFloatM((k + r) % 4 == 0 ? 1.0f / (k + 1) : 0.0f, "Input", r, k);
  }
  const std::string before = Dump(in);
  const std::string csv = guitest::shot_dir + "/data_tab_export.csv";
  const std::string tsv = guitest::shot_dir + "/data_tab_demo.tsv";
  taMsgCapture cap;
  ASSERT_TRUE(in->ExportData(csv.c_str()));
  ASSERT_TRUE(in->ImportData(csv.c_str()));
  EXPECT_EQ(cap.msgs.size(), 0u) << cap.Last();
  EXPECT_EQ(Dump(in), before);

  // the demo's file: 10 inputs and outputs a row, where this network has 25
  {
    std::ofstream os(tsv, std::ios::binary);
    os << "Name";
    for (const char* c : {"Input", "Output"})
      for (int k = 0; k < 10; ++k) os << '\t' << c << '_' << k;
    os << '\n';
    for (const char* row : kPatterns) os << row << '\n';
  }
  EXPECT_FALSE(in->LoadAnyData(tsv.c_str()));
  ASSERT_EQ(cap.errors(), 1);
  const taString msg = cap.Last(2);
  for (const char* piece : {"the table StdInputData is used by", "(variable input_data)", "LayerWriter",
                            "the file has 10 fields for Input (float, Input_0 ... Input_24)", "nothing was imported"})
    EXPECT_TRUE(msg.contains(piece)) << piece << " in: " << msg;
  EXPECT_EQ(Dump(in), before);
}

TEST_F(DataTabTest, SaveAsksWhatToDoWithTrainedWeightsItWouldLeaveOut) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(guitest::shot_dir) / "save_weights";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_FALSE(net->HasNetFlag(Network::SAVE_UNITS));   // the wizard's network saves no units
  ASSERT_GT(net->n_cons, 0);

  // untrained: nothing to ask
  {
    taMsgCapture cap;
    ASSERT_TRUE(win->SaveProject(lp, (dir / "fresh.proj").string().c_str()));
    EXPECT_TRUE(cap.questions.empty());
    EXPECT_EQ(cap.warnings(), 0) << cap.Last();
  }
  net->epoch = 3;   // as a train program leaves it
  const struct {
    const char* what;
    int answer;          // Save Weights With Project, To File..., Without Weights, Cancel
    bool saved, units, wts_file;
  } cases[] = {
      {"with the project", 0, true, true, false},
      {"to a weights file", 1, true, false, true},
      {"without them", 2, true, false, false},
      {"cancel", 3, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    net->ClearNetFlag(Network::SAVE_UNITS);
    const fs::path proj = dir / (std::string("p") + std::to_string(c.answer) + ".proj");
    const fs::path wts = dir / "chosen.wts.gz";
    fs::remove(wts);
    QString offered;
    if (c.answer == 1)
      guitest::WhenModal("Save Weights of", [&](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        offered = fd->selectedFiles().value(0);
        fd->selectFile(QString::fromStdString(wts.string()));
        static_cast<QDialog*>(fd)->accept();
      });
    taMsgCapture cap;
    cap.choice_default = c.answer;
    EXPECT_EQ(win->SaveProject(lp, proj.string().c_str()), c.saved);
    ASSERT_EQ(cap.questions.size(), 1u);
    EXPECT_TRUE(cap.questions[0].contains("The network " + net->name + " has been trained")) << cap.questions[0];
    EXPECT_EQ(cap.warnings(), 0) << cap.Last();   // asked once, not warned as well
    EXPECT_EQ(fs::exists(proj), c.saved);
    EXPECT_EQ(net->HasNetFlag(Network::SAVE_UNITS), c.units);
    if (c.saved) {
      EXPECT_EQ(ReadAll(proj.string()).find("con_alloc") != std::string::npos, c.units);
    }
    EXPECT_EQ(fs::exists(wts), c.wts_file);
    if (c.wts_file) {
      EXPECT_TRUE(offered.endsWith("/save_weights/" + QString(net->name.chars()) + ".wts.gz")) << offered.toStdString();
      EXPECT_TRUE(net->LoadWeights(wts.string().c_str()));
    }
  }

  // the question as the window asks it
  net->ClearNetFlag(Network::SAVE_UNITS);
  iDialogSink dialogs;
  taMsgSink* prev = taMisc::GetMsgSink();
  taMisc::SetMsgSink(&dialogs);
  QStringList buttons;
  guitest::WhenModal("", [&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) return (void)w->close();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    box->grab().save(QString::fromStdString(guitest::shot_dir + "/save_trained_question.png"));
    box->buttons().value(0)->click();
  });
  EXPECT_TRUE(win->SaveProject(lp, (dir / "dialog.proj").string().c_str()));
  taMisc::SetMsgSink(prev);
  EXPECT_EQ(buttons, QStringList({"Save Weights With Project", "Save Weights To File...", "Save Without Weights", "Cancel"}));
  EXPECT_TRUE(net->HasNetFlag(Network::SAVE_UNITS));

  // a batch save asks nothing and warns as it always has
  net->ClearNetFlag(Network::SAVE_UNITS);
  taMsgCapture cap;
  EXPECT_TRUE(lp->SaveAs((dir / "batch.proj").string().c_str()));
  EXPECT_TRUE(cap.questions.empty());
  ASSERT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Last(1).contains("its trained weights will be lost")) << cap.Last(1);
}

#include "LayerWriter.h"
#include "LayerWriterEl.h"
#include "iProgramPanel.h"

// a table whose cells no longer fit their layers (Input and Output made 5 x 2 and built, the
// table's cells still 5 x 5): Init says so, naming the table, the column, both shapes, the
// layer and the remedy; the wizard's remedy keeps the values that still fit and is one undo
// step; a smaller patch, or one written at an offset inside the layer, is no fault
TEST_F(DataTabTest, CellsThatDoNotFitTheirLayerAreSaidAtInitAndTheWizardKeepsWhatFits) {
  guitest::FillTask(in, 0.0f, 1.0f);
  Program* train = static_cast<Program*>(lp->programs.FindLeafName_("LeabraTrain"));
  Program* apply = static_cast<Program*>(lp->programs.FindLeafName_("ApplyInputs"));
  ASSERT_NE(train, nullptr);
  ASSERT_NE(apply, nullptr);
  auto* lw = dynamic_cast<LayerWriter*>(apply->objs.FindName("LayerWriter_0"));
  ASSERT_NE(lw, nullptr);
  auto* in_el = dynamic_cast<LayerWriterEl*>(lw->layer_data.FindColName("Input"));
  ASSERT_NE(in_el, nullptr);
  Layer* lin = net->FindLayer("Input");
  Layer* lout = net->FindLayer("Output");
  lin->SetLayerUnitGeom(5, 2);
  lout->SetLayerUnitGeom(5, 2);
  net->Build();
  auto misfits = [](const taMsgCapture& cap) {
    std::vector<taString> out;
    for (const taMessage& m : cap.msgs)
      if (m.level == taMisc::MSG_WARNING && m.text.contains("do not fit the layer")) out.push_back(m.text);
    return out;
  };
  {
    taMsgCapture cap;
    ASSERT_EQ(train->Init(), Program::RV_OK);
    const std::vector<taString> w = misfits(cap);
    ASSERT_EQ(w.size(), 2u);   // Input and Output
    for (const char* piece : {"column Input", "table StdInputData", "[5,5]", "layer Input", "5 x 2 units", "15 of the values",
                              "UpdateInputDataFmNet"})
      EXPECT_TRUE(w[0].contains(piece)) << piece << " not in: " << w[0];
    EXPECT_TRUE(w[1].contains("layer Output")) << w[1];
    // and the program's state line says the Init warned
    ASSERT_TRUE(win->SelectObject(train));
    QApplication::processEvents();
    EXPECT_TRUE(win->programPanel()->runState().contains("warning: ")) << win->programPanel()->runState().toStdString();
  }
  // the wizard fits the table: the values of the rows that still fit are kept, one step
  const int steps = undo().n_undo();
  ASSERT_TRUE(static_cast<Wizard*>(lp->wizards.FastEl(0))->UpdateInputDataFmNet(net, in));
  QApplication::processEvents();
  EXPECT_EQ(undo().n_undo(), steps + 1);
  ASSERT_EQ(in->FindColName("Input")->cell_geom.ToString(), taString("[5,2]"));
  ASSERT_EQ(in->rows, 5);
  for (int p = 0; p < 5; ++p)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(testing::Message() << "row " << p << " at " << x << "," << y);
        EXPECT_EQ(in->GetValAsFloatM("Input", p, y * 5 + x), y == p ? 1.0f : 0.0f);
        EXPECT_EQ(in->GetValAsFloatM("Output", p, y * 5 + x), x == p ? 1.0f : 0.0f);
      }
  {
    taMsgCapture cap;
    ASSERT_EQ(train->Init(), Program::RV_OK);
    EXPECT_TRUE(misfits(cap).empty()) << misfits(cap)[0];
  }
  // a 5 x 2 patch in a 5 x 5 layer, at the origin or at an offset inside it, is no fault; past
  // its edge it is, and the warning says where it was written from
  lin->SetLayerUnitGeom(5, 5);
  net->Build();
  for (int oy : {0, 3, 4}) {
    SCOPED_TRACE(oy);
    in_el->offset.y = oy;
    taMsgCapture cap;
    ASSERT_EQ(train->Init(), Program::RV_OK);
    const std::vector<taString> w = misfits(cap);
    ASSERT_EQ(w.size(), oy == 4 ? 1u : 0u);
    if (!w.empty()) {
      EXPECT_TRUE(w[0].contains("from offset 0,4") && w[0].contains("5 of the values")) << w[0];
    }
  }
  in_el->offset.y = 0;
  // undone: the table's 5 x 5 cells with every value as it was
  ASSERT_TRUE(undo().Undo());
  QApplication::processEvents();
  DataTable* back = Table("StdInputData");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->FindColName("Input")->cell_geom.ToString(), taString("[5,5]"));
  for (int p = 0; p < 5; ++p)
    for (int k = 0; k < 25; ++k) {
      ASSERT_EQ(back->GetValAsFloatM("Input", p, k), k / 5 == p ? 1.0f : 0.0f) << p << " " << k;
    }
}
