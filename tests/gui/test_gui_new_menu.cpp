// The browser's New menu of a list that takes many types (a program's objects take any named
// object): the types the model uses first, then every type under its category, in sub-menus
// that each fit the screen.
#include "gui_fixture.h"

#include <QMenu>
#include <QScreen>
#include <QtTest/QtTest>

#include <functional>
#include <set>

#include "Program.h"
#include "ProjectBase.h"
#include "TypeDef.h"
#include "iObjectBrowser.h"

namespace {

struct NewMenuTest : guitest::LeabraProjectFixture {};

TEST_F(NewMenuTest, TheNewMenuOfAProgramsObjectsFitsTheScreenByCategory) {
  Program* apply = static_cast<Program*>(lp->programs.FindLeafName_("ApplyInputs"));
  ASSERT_NE(apply, nullptr);
  std::unique_ptr<QMenu> menu(br->MakeContextMenu(&apply->objs, win));
  QMenu* nw = nullptr;
  for (QAction* a : menu->actions())
    if (a->menu() && a->menu()->objectName() == "New") nw = a->menu();
  ASSERT_NE(nw, nullptr);
  const std::vector<TypeDef*> all = iObjectBrowser::NewTypes(&apply->objs);
  ASSERT_GT((int)all.size(), 100);   // the program's objects take any named object
  // every menu fits the screen, and every type can be reached
  const QRect screen = win->screen()->availableGeometry();
  std::set<QString> reached;
  int n_menus = 0;
  std::function<void(QMenu*)> walk = [&](QMenu* m) {
    ++n_menus;
    int entries = 0;
    for (QAction* a : m->actions()) entries += !a->isSeparator();
    EXPECT_LE(entries, iObjectBrowser::kNewMenuMax) << m->title().toStdString();
    EXPECT_LE(m->sizeHint().height(), screen.height()) << m->title().toStdString();
    EXPECT_LE(m->sizeHint().width(), screen.width() / 2) << m->title().toStdString();
    for (QAction* a : m->actions()) {
      if (a->menu()) walk(a->menu());
      else if (!a->isSeparator()) reached.insert(a->objectName());
    }
  };
  walk(nw);
  for (TypeDef* t : all) EXPECT_TRUE(reached.count(QString::fromStdString(t->name.str()))) << t->name.str();
  // the toolkit's implementation bases are no objects to make (lists and groups made from them are)
  for (const char* internal : {"taList_impl", "taGroup_impl", "DumpFileCvt", "DumpFileCvtList"})
    EXPECT_FALSE(reached.count(internal)) << internal;
  EXPECT_TRUE(reached.count("DataTable_Group"));
  EXPECT_GT(n_menus, 5);
  // first the types the model's programs keep, then the categories, those a model needs first
  QStringList top, cats;
  for (QAction* a : nw->actions()) {
    if (a->menu()) cats << a->menu()->objectName();
    else if (!a->isSeparator()) top << a->objectName();
  }
  ASSERT_GE(top.size(), 3) << top.join(", ").toStdString();
  QStringList first2 = top.mid(0, 2);
  first2.sort();
  EXPECT_EQ(first2, (QStringList{"LayerWriter", "NetMonitor"})) << top.join(", ").toStdString();
  EXPECT_TRUE(top.contains("DataTable"));
  ASSERT_GE(cats.size(), 4);
  EXPECT_EQ(cats.mid(0, 3), (QStringList{"Data", "Network", "Specs"})) << cats.join(", ").toStdString();
  EXPECT_EQ(cats.last(), "Other");
  // the entry makes the object in the program's list
  QMenu* data = nullptr;
  for (QAction* a : nw->actions())
    if (a->menu() && a->menu()->objectName() == "Data") data = a->menu();
  ASSERT_NE(data, nullptr);
  QAction* mk = nullptr;
  for (QAction* a : data->actions())
    if (a->objectName() == "DataTable") mk = a;
  ASSERT_NE(mk, nullptr);
  const int before = apply->objs.size;
  mk->trigger();
  EXPECT_EQ(apply->objs.size, before + 1);
  // a picture of the menu as it opens
  nw->popup(win->mapToGlobal(QPoint(200, 120)));
  QTest::qWait(50);
  QTest::qWait(30);
  EXPECT_TRUE(nw->grab().save(QString::fromStdString(guitest::shot_dir + "/new_menu_program_objs.png")));
  nw->hide();
}

}  // namespace
