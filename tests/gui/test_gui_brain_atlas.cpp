// The regular-expression dialog over atlas labels (a layer's brain_area field) and the atlas
// label editor with its colour column, on an atlas file the test writes.
#include "gui_fixture.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <set>

#include "BrainAtlas.h"
#include "BrainAtlasRegexpPopulator.h"
#include "BrainAtlasUtils.h"
#include "ColorScaleColor_List.h"
#include "ColorScaleSpec.h"
#include "Layer.h"
#include "Network.h"
#include "iBrainViewEditDialog.h"
#include "iDialogRegexp.h"
#include "iPropertyEditor.h"
#include "taBrainAtlas.h"
#include "taBrainAtlas_List.h"
#include "taMsgSink.h"
#include "taiWidgetFieldRegexp.h"

namespace {

const char* kLabels[] = {
    "Left Cerebrum/Frontal Lobe/Precentral Gyrus/Gray Matter/Brodmann area 4",
    "Left Cerebrum/Frontal Lobe/Middle Frontal Gyrus/Gray Matter/Brodmann area 6",
    "Left Cerebrum/Temporal Lobe/Fusiform Gyrus/Gray Matter/Brodmann area 37",
    "Left Cerebrum/Limbic Lobe/Parahippocampal Gyrus/Gray Matter/Hippocampus",
    "Right Cerebrum/Frontal Lobe/Precentral Gyrus/Gray Matter/Brodmann area 4",
    "Right Cerebrum/Temporal Lobe/Fusiform Gyrus/Gray Matter/Brodmann area 37",
    "Right Cerebrum/Limbic Lobe/Parahippocampal Gyrus/Gray Matter/Hippocampus",
    "Right Cerebrum/Occipital Lobe/Cuneus/Gray Matter/Brodmann area 17",
    "Left Cerebellum/Anterior Lobe/Culmen/*/*",
    "Inter-Hemispheric/*/*/*/*",
};
constexpr int kN = 10;

QColor InitialColor(int i) { return QColor(QColor::fromHsv(i * 36, 200, 200).name()); }

struct AtlasFixture : guitest::RootFixture {
  QTemporaryDir dir;
  taBrainAtlas_List atlases;
  taBrainAtlas* atlas = nullptr;
  Network* net = nullptr;
  Layer* lay = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    QString xml = "<?xml version='1.0' encoding='UTF-8'?>\n<atlas version=\"1.0\"><header><name>Test Atlas</name>"
                  "<images><imagefile>/t_1mm.nii</imagefile></images></header><data>\n";
    for (int i = 0; i < kN; ++i)
      xml += QString("<label index=\"%1\" x=\"0\" y=\"0\" z=\"0\" color=\"%2\">%3</label>\n")
                 .arg(i + 1).arg(InitialColor(i).name(), kLabels[i]);
    xml += "</data></atlas>\n";
    QFile f(dir.filePath("t.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    f.close();
    atlas = new taBrainAtlas(BrainAtlasUtils::ParseAtlasHeader(dir.filePath("t.xml")));
    atlases.Add(atlas);
    net = static_cast<Network*>(prj->networks.New(1));
    net->SetName("Net");
    net->brain_atlas = atlas;
    lay = net->layers.New(1);
    lay->SetName("Hidden");
  }
  void TearDown() override {
    net->brain_atlas = nullptr;
    iBrainViewEditDialog::get_color_hook = saved_color;
    iBrainViewEditDialog::choose_scale_hook = saved_scale;
    RootFixture::TearDown();
  }
  QColor (*saved_color)(const QColor&, QWidget*) = iBrainViewEditDialog::get_color_hook;
  ColorScaleSpec* (*saved_scale)(const QString&, QWidget*) = iBrainViewEditDialog::choose_scale_hook;
};

QPushButton* Button(QDialog* d, const QString& text) {
  for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons())
    if (b->text().remove('&') == text) return static_cast<QPushButton*>(b);
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

TEST_F(AtlasFixture, BrainAreaFieldOpensTheDialogOverTheNetworksAtlas) {
  iPropertyEditor ed;
  ed.resize(700, 600);
  ed.show();
  ed.SetObject(lay);
  auto* field = dynamic_cast<taiWidgetFieldRegexp*>(ed.MemberWidget("brain_area"));
  ASSERT_NE(field, nullptr) << "brain_area is edited as a regular expression";
  ASSERT_NE(field->regexpPopulator(), nullptr);

  // OK writes the expression into the field, Cancel leaves it; Apply of the panel stores it
  struct Case { const char* typed; const char* press; const char* field_after; };
  for (const Case& c : {Case{"Temporal", "OK", "Temporal"}, Case{"Occipital", "Cancel", "Temporal"}}) {
    SCOPED_TRACE(c.press);
    bool seen = false;
    guitest::WhenModal("Regular Expression Editor", [&](QWidget* w) {
      auto* dlg = static_cast<iDialogRegexp*>(w);
      seen = true;
      EXPECT_TRUE(dlg->windowTitle().endsWith(" in layer \"Hidden\" in network \"Net\" using atlas \"Test Atlas\""))
          << dlg->windowTitle().toStdString();
      QStandardItemModel* m = dlg->sourceModel();
      EXPECT_EQ(m->rowCount(), kN);
      ASSERT_EQ(m->columnCount(), 7);   // number, label, five parts: no colour column here
      EXPECT_EQ(m->horizontalHeaderItem(2)->text(), "Hemisphere");
      EXPECT_EQ(m->horizontalHeaderItem(6)->text(), "Cell Type");
      EXPECT_EQ(m->item(3, 4)->text(), "Parahippocampal Gyrus");
      EXPECT_FALSE(m->item(3, 4)->isEditable());
      dlg->regexpEdit()->setText("Left Cerebrum");
      EXPECT_EQ(dlg->matchCount(), 4);
      dlg->regexpEdit()->setText("left");   // case-sensitive
      EXPECT_EQ(dlg->matchCount(), 0);
      dlg->regexpEdit()->setText("Gyrus/(Gray|White)");
      EXPECT_EQ(dlg->matchCount(), 7);
      dlg->regexpEdit()->setText("Lobe/(");
      EXPECT_EQ(dlg->matchCount(), 0);
      EXPECT_TRUE(dlg->statusLabel()->text().startsWith("Invalid regular expression"));
      dlg->regexpEdit()->setText(c.typed);
      EXPECT_EQ(dlg->statusLabel()->text(), c.press == std::string("OK") ? "2 of 10 labels match" : "1 of 10 labels match");
      Button(dlg, c.press)->click();
    });
    field->editButton()->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(field->text().toStdString(), c.field_after);
  }
  EXPECT_TRUE(ed.Apply());
  EXPECT_EQ(lay->brain_area, "Temporal");

  // an expression that is not valid would match nothing: refused with the reason
  field->setText("Lobe/(");
  EXPECT_FALSE(ed.Apply());
  EXPECT_EQ(lay->brain_area, "Temporal");
  EXPECT_TRUE(field->GetRep()->toolTip().contains("not a valid regular expression"));
  ed.SetObject(nullptr);
}

TEST_F(AtlasFixture, PopulatorHeadingsSourcesAndTitles) {
  BrainAtlasRegexpPopulator pop;
  int extra = -1;
  EXPECT_EQ(pop.getHeadings(true, extra).size(), 6);
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(pop.getHeadings(false, extra).size(), 5);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(pop.getSeparator(), "/");

  QString title = "T";
  pop.adjustTitle(title, atlas);
  EXPECT_EQ(title, "T atlas \"Test Atlas\"");
  pop.setSource(lay);
  EXPECT_EQ(pop.atlas, atlas);
  EXPECT_EQ(pop.getLabels().size(), kN);

  // a layer in a network without an atlas: the default atlas file of the application
  // folder, and one message naming that path when it is missing
  net->brain_atlas = nullptr;
  BrainAtlasRegexpPopulator none;
  none.setSource(lay);
  EXPECT_EQ(none.atlas, nullptr);
  const taString old_app = taMisc::app_dir;
  taMisc::app_dir = dir.filePath("app").toStdString();
  taMsgCapture cap;
  EXPECT_TRUE(none.getLabels().isEmpty());
  EXPECT_TRUE(cap.Contains((dir.filePath("app") + "/data/atlases/Talairach.xml").toStdString()));
  QDir(dir.path()).mkpath("app/data/atlases");
  QFile::copy(dir.filePath("t.xml"), dir.filePath("app/data/atlases/Talairach.xml"));
  EXPECT_EQ(none.getLabels().size(), kN);
  taMisc::app_dir = old_app;
  // a layer outside any network changes nothing
  Layer loose;
  none.setSource(&loose);
  EXPECT_EQ(none.getLabels().size(), kN);
}

// the editor, opened from the atlas: colour column, colours from a scale on the filtered
// rows, the colour dialog through its hook, and Apply into the atlas
TEST_F(AtlasFixture, LabelEditorColoursTheFilteredRowsAndAppliesIntoTheAtlas) {
  ColorScaleSpec spec;
  spec.SetName("TestScale");
  spec.SetKeyColors({iColor(255, 0, 0), iColor(0, 0, 255)});
  static ColorScaleSpec* chosen;
  chosen = &spec;
  iBrainViewEditDialog::choose_scale_hook = [](const QString&, QWidget*) { return chosen; };
  static QColor answer;
  static int color_asks;
  color_asks = 0;
  iBrainViewEditDialog::get_color_hook = [](const QColor&, QWidget*) { ++color_asks; return answer; };

  bool seen = false;
  guitest::WhenModal("Label Editor", [&](QWidget* w) {
    seen = true;
    auto* dlg = static_cast<iBrainViewEditDialog*>(w);
    EXPECT_EQ(dlg->tableView()->horizontalHeader()->toolTip(), "Double-click on Color to edit with a color editor dialog");
    QStandardItemModel* m = dlg->sourceModel();
    const int cc = dlg->colorColumn();
    ASSERT_EQ(cc, 7);
    EXPECT_EQ(m->horizontalHeaderItem(cc)->text(), "Color");
    EXPECT_EQ(dlg->matchCount(), kN);   // the editor starts with every label
    for (int r = 0; r < kN; ++r) EXPECT_EQ(dlg->rowColor(r), InitialColor(r)) << r;
    EXPECT_FALSE(m->item(0, cc)->isEditable());

    // 3 of 10 rows pass the filter: ColorsFromScale recolours those, in displayed order
    dlg->regexpEdit()->setText("Frontal Lobe/Precentral|Occipital");
    ASSERT_EQ(dlg->matchCount(), 3);
    ColorScaleColor_List ref;
    spec.GenColors(&ref, 3);
    Button(dlg, "ColorsFromScale")->click();
    const int rows[] = {0, 4, 7};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(dlg->rowColor(rows[i]).name().toStdString(), "#" + ref.SafeEl(i)->main().toString()) << i;
    for (int r : {1, 2, 3, 5, 6, 8, 9}) EXPECT_EQ(dlg->rowColor(r), InitialColor(r)) << r;

    // RandomColors uses each of the first n colours exactly once
    Button(dlg, "RandomColors")->click();
    std::set<QString> got, want;
    for (int i = 0; i < 3; ++i) {
      got.insert(dlg->rowColor(rows[i]).name());
      want.insert(QString::fromStdString("#" + ref.SafeEl(i)->main().toString().str()));
    }
    EXPECT_EQ(got, want);
    // a cancelled chooser leaves the table as it was
    chosen = nullptr;
    const QColor before = dlg->rowColor(0);
    Button(dlg, "ColorsFromScale")->click();
    EXPECT_EQ(dlg->rowColor(0), before);

    // double-click: outside the colour column nothing happens; on it the colour dialog
    // sets the colour, and its cancel (an invalid colour) keeps the old one
    QTableView* tv = dlg->tableView();
    // (proxy row 1 = source row 4)
    emit tv->doubleClicked(tv->model()->index(1, 3));
    EXPECT_EQ(color_asks, 0);
    answer = QColor("#00ff00");
    emit tv->doubleClicked(tv->model()->index(1, cc));
    EXPECT_EQ(color_asks, 1);
    EXPECT_EQ(m->item(4, cc)->text(), "#00ff00");
    EXPECT_EQ(m->item(4, cc)->background().color(), QColor("#00ff00"));
    answer = QColor();
    emit tv->doubleClicked(tv->model()->index(1, cc));
    EXPECT_EQ(m->item(4, cc)->text(), "#00ff00");

    // an edited label part; Apply writes all rows' colours and the labels to the atlas
    m->item(9, 3)->setText("Midline");
    const QList<QColor> shown = [&] { QList<QColor> l; for (int r = 0; r < kN; ++r) l.append(dlg->rowColor(r)); return l; }();
    Button(dlg, "Apply")->click();
    EXPECT_EQ(BrainAtlasUtils::Colors(*atlas->Atlas(), ".*"), shown);
    EXPECT_EQ(atlas->Label(10), "Inter-Hemispheric/Midline/*/*/*");
    EXPECT_EQ(atlas->Label(1), kLabels[0]);
    Button(dlg, "Cancel")->click();
  });
  atlas->EditAtlas();
  EXPECT_TRUE(seen);
  EXPECT_EQ(atlas->ColorForIndex(5), "#00ff00");
  EXPECT_EQ(atlas->ColorForIndex(2), InitialColor(1).name().toStdString());
}

}  // namespace
