#pragma once
// Shared pieces of the GUI tests: a root with one project, and a way to play the user in a
// modal dialog (the handler runs once a modal window with that title is up).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "CalvetraRoot.h"
#include "iMainWindow.h"
#include "taiMisc.h"
#include "DataTable.h"
#include "Network.h"
#include "ProjectBase.h"
#include "T3Panel.h"
#include "TypeDef.h"
#include "iObjectBrowser.h"
#include "taMisc.h"

namespace guitest {

// the folder the screenshots go to (--shot-dir=)
extern std::string shot_dir;

// runs fn on the first modal window whose title contains title (any title when empty)
inline void WhenModal(const QString& title, std::function<void(QWidget*)> fn) {
  auto* t = new QTimer;
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t, title, fn] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || (!title.isEmpty() && !w->windowTitle().contains(title))) return;
    t->stop();
    t->deleteLater();
    fn(w);
  });
  t->start();
}

// the first view of type V in the project's frames
template <class V> V* FindView(taProject* p) {
  for (int f = 0; f < p->viewers.size; ++f)
    if (auto* fr = dynamic_cast<T3Panel*>(p->viewers.FastEl_(f)))
      for (int i = 0; i < fr->ViewCount(); ++i)
        if (auto* v = dynamic_cast<V*>(fr->View(i))) return v;
  return nullptr;
}

// a root (as tabMisc::root, so paths resolve) with one project
struct RootFixture : ::testing::Test {
  CalvetraRoot* root = nullptr;
  ProjectBase* prj = nullptr;
  taBase* old_root = nullptr;
  bool was_gui = taMisc::gui_active;
  void SetUp() override {
    old_root = tabMisc::root;
    root = new CalvetraRoot;
    taBase::Ref(root);
    root->SetName("root");
    tabMisc::root = root;
    prj = static_cast<ProjectBase*>(root->projects.New(1));
    prj->SetName("demo");
  }
  void TearDown() override {
    taMisc::gui_active = was_gui;
    tabMisc::root = old_root;
    taBase::unRefDone(root);
  }
};

// an open main window over root, known to the system as in a session
inline iMainWindow* OpenMainWindow(CalvetraRoot* root) {
  taMisc::gui_active = true;
  auto* win = new iMainWindow(root);
  taiMisc::main_window = win;
  win->resize(1400, 900);
  win->show();
  QApplication::processEvents();
  return win;
}
inline void CloseMainWindow(iMainWindow*& win) {
  taiMisc::main_window = nullptr;
  delete win;
  win = nullptr;
}

// that root in an open main window
struct WindowFixture : RootFixture {
  iMainWindow* win = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    win = OpenMainWindow(root);
  }
  void TearDown() override {
    CloseMainWindow(win);
    RootFixture::TearDown();
  }
};

// the small task of the standard projects: pattern p lights row p of the input and column p
// of the output (the standard layers are 5 x 5)
inline void FillTask(DataTable* dt, float off, float on) {
  dt->EnforceRows(5);
  for (int p = 0; p < 5; ++p) {
    dt->SetValAsString(taString("p") + taString(p), "Name", p);
    for (int k = 0; k < 25; ++k) {
      dt->SetValAsFloatM(k / 5 == p ? on : off, "Input", p, k);
      dt->SetValAsFloatM(k % 5 == p ? on : off, "Output", p, k);
    }
  }
}

// that window with a new Leabra project made by File > New Project (its standard network,
// tables and programs), and the browser
struct LeabraProjectFixture : WindowFixture {
  ProjectBase* lp = nullptr;
  Network* net = nullptr;
  iObjectBrowser* br = nullptr;
  void SetUp() override {
    WindowFixture::SetUp();
    lp = static_cast<ProjectBase*>(win->NewProject(TypeDef::FindGlobalTypeName("LeabraProject"), "Build", true));
    ASSERT_NE(lp, nullptr);
    net = lp->networks.Leaf(0);
    br = win->browser();
  }
  DataTable* Table(const char* nm) { return static_cast<DataTable*>(lp->data.FindLeafName_(nm)); }
};

}  // namespace guitest
