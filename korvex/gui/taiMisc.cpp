#include "taiMisc.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include "taInterrupt.h"
#include "taiRegexpMember.h"
#include "taiCodeMember.h"
#include "taiMethodMember.h"
#include "taiTableViews.h"
#include "DataTable.h"
#include "TypeDef.h"
#include "iDialogObjChooser.h"
#include "iDialogSink.h"
#include "taEventPoll.h"
#include "iT3Panel.h"
#include "iGuiDialog.h"
#include "iMainWindow.h"
#include "taBase.h"
#include "taGuiDialog.h"
#include "taMisc.h"
#include "taRootBase.h"
#include "taiMiscCore.h"
#include "taiQt.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

iMainWindow* taiMisc::main_window = nullptr;
void (*taiMisc::app_gui_init)() = nullptr;

namespace {
bool g_main_loop_runs = false;   // RunGui's event loop is running

taBase* choose_object(taBase* start, const taString& caption) {
  iDialogObjChooser dlg(start ? start : tabMisc::root, nullptr, caption, taiMisc::main_window);
  return dlg.exec() == QDialog::Accepted ? dlg.chosen() : nullptr;
}

void delayed_browser_call(taBase* obj, const taString& fun) {
  // the object may be gone when the GUI gets to it: follow it with a smart reference
  auto ref = std::make_shared<taSmartRef>();
  ref->set(obj);
  QTimer::singleShot(0, [ref, fun] {
    if (taBase* o = ref->ptr()) {
      if (taiMisc::main_window) taiMisc::main_window->BrowserAction(o, fun);
    }
  });
}

bool start_hook(taString& why) { return taiMisc::StartGui(why); }
bool run_hook() { return taiMisc::RunGui(); }
}  // namespace

void taiMisc::Install() {
  taRootBase::gui_hooks.start = &start_hook;
  taRootBase::gui_hooks.run = &run_hook;
  taRootBase::obj_chooser = &choose_object;
  tabMisc::delayed_fun_gui = &delayed_browser_call;
  taMisc::process_events_gui = [] { QApplication::processEvents(); };
  taEventPoll::SetEventsThread();
  taEventPoll::run_ended_gui = &iT3Panel::DrawPutOff;
  // Only a running main loop is told. Qt's quit outside it ends nothing and leaves every
  // later event loop -- each dialog's -- returning at once, until the main loop starts and
  // forgets it; so a quit asked for earlier waits for RunGui, which ends on it at once.
  taiMiscCore::gui_quit = [] {
    if (g_main_loop_runs && QApplication::instance())
      QTimer::singleShot(0, QApplication::instance(), &QApplication::quit);
  };
  iGuiDialog::InstallHooks();
  static bool editors_added = false;
  if (!editors_added) {
    taiMember::AddMemberEditor(new taiRegexpMember);
    taiMember::AddMemberEditor(new taiCodeMember);
    taiMember::AddMemberEditor(new taiMethodMember);
  }
  editors_added = true;
  taiTableViews::Install();
}

QLabel* taiMisc::NewLabel(const QString& text, QWidget* parent, int font_size) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  const int sz = std::clamp(font_size, 0, 2);
  f.setPointSizeF(f.pointSizeF() * (sz == 0 ? 0.85 : sz == 2 ? 1.2 : 1.0));
  l->setFont(f);
  return l;
}

int taiMisc::button_height(int size) {
  const int sz = std::clamp(size, 0, 2);
  return sz == 0 ? 22 : sz == 1 ? 26 : 32;
}

int taiMisc::maxButtonWidth(int size) {
  const int sz = std::clamp(size, 0, 2);
  return sz == 0 ? 120 : sz == 1 ? 160 : 220;
}

bool taiMisc::CanOpenDisplay(taString& why) {
  const char* plat = std::getenv("QT_QPA_PLATFORM");
  if (plat && (taString(plat) == "offscreen" || taString(plat) == "minimal")) return true;
  const char* disp = std::getenv("DISPLAY");
  if (!disp || !*disp) {
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if (wl && *wl) return true;
    why = "cannot open a display: DISPLAY is not set";
    return false;
  }
  // The probe's connection stays open to the end of the process. An X server whose last
  // client leaves resets, and refuses connections while it does: closing the probe would
  // leave the application's own connection, made a moment later, to that race (a fresh
  // virtual display has no other client).
  static struct Probe {
    xcb_connection_t* c = nullptr;
    ~Probe() { if (c) xcb_disconnect(c); }
  } probe;
  if (probe.c && !xcb_connection_has_error(probe.c)) return true;
  if (probe.c) xcb_disconnect(probe.c);
  probe.c = xcb_connect(nullptr, nullptr);
  if (!probe.c || xcb_connection_has_error(probe.c)) {
    if (probe.c) xcb_disconnect(probe.c);
    probe.c = nullptr;
    why = taString("cannot open the display ") + disp;
    return false;
  }
  return true;
}

namespace {
QString& LastFileFolder() {
  static QString dir;
  return dir;
}
QString StartIn(const QString& start) {
  if (start.isEmpty()) return taiMisc::FileFolder();
  if (!start.contains('/')) return QDir(taiMisc::FileFolder()).filePath(start);
  return start;
}
}  // namespace

QString taiMisc::FileFolder() {
  const QString& d = LastFileFolder();
  return d.isEmpty() || !QFileInfo(d).isDir() ? QDir::currentPath() : d;
}

void taiMisc::FileChosen(const QString& file) {
  if (!file.isEmpty()) LastFileFolder() = QFileInfo(file).absolutePath();
}

QString taiMisc::GetOpenFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
  const QString f = QFileDialog::getOpenFileName(parent, caption, StartIn(start), filter);
  FileChosen(f);
  return f;
}

QString taiMisc::GetSaveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
  const QString f = QFileDialog::getSaveFileName(parent, caption, StartIn(start), filter);
  FileChosen(f);
  return f;
}

bool taiMisc::StartGui(taString& why) {
  if (!QApplication::instance()) {
    if (!CanOpenDisplay(why)) return false;
    static int argc = 1;
    static std::string name = taMisc::app_name.empty() ? std::string("korvex") : taMisc::app_name.str();
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
  }
  QApplication::setApplicationName(toQ(taMisc::app_name));
  QApplication::setWindowIcon(AppIcon());
  // without windows the reports stay in the terminal: no box waits for a click
  if (!taMisc::gui_no_win) iDialogSink::InstallGlobal();
  if (app_gui_init) app_gui_init();
  return true;
}

bool taiMisc::RunGui() {
  auto* root = dynamic_cast<taRootBase*>(tabMisc::root);
  if (!root || !QApplication::instance()) return false;
  if (!main_window) main_window = new iMainWindow(root);
  main_window->show();
  main_window->ShowFrames();   // views that scripts made before the window was there
  if (root->projects.size > 0) main_window->SelectObject(root->projects.FastEl(0));
  main_window->MarkOpenedClean();   // the projects of the command line, as they were opened
  // a SIGINT or SIGTERM stops a running program between statements; an idle window ends on
  // it too (the exit code says which signal), without a question no one is there to answer
  QTimer sig_watch;
  QObject::connect(&sig_watch, &QTimer::timeout, [] {
    if (taInterrupt::Signal()) QApplication::quit();
  });
  sig_watch.start(100);
  // a quit asked for before the loop ran (a start-up script's last line) ends it once it starts
  if (taiMiscCore::quitting()) QTimer::singleShot(0, QApplication::instance(), &QApplication::quit);
  g_main_loop_runs = true;
  QApplication::exec();
  g_main_loop_runs = false;
  delete main_window;
  main_window = nullptr;
  return true;
}

QIcon taiMisc::AppIcon() {
  // a small network: three layers of units joined by their connections
  QPixmap pm(64, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(38, 70, 120));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(2, 2, 60, 60, 12, 12);
  const int ys[3] = {48, 32, 16};
  const int xs[3][3] = {{16, 32, 48}, {22, 42, 0}, {32, 0, 0}};
  const int n[3] = {3, 2, 1};
  p.setPen(QPen(QColor(170, 200, 235), 2));
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < n[l]; ++i)
      for (int j = 0; j < n[l + 1]; ++j) p.drawLine(xs[l][i], ys[l], xs[l + 1][j], ys[l + 1]);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 190, 60));
  for (int l = 0; l < 3; ++l)
    for (int i = 0; i < n[l]; ++i) p.drawEllipse(QPoint(xs[l][i], ys[l]), 6, 6);
  p.end();
  return QIcon(pm);
}

QLabel* taiMisc::MakeTitleLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.2);
  l->setFont(f);
  return l;
}

QString taiMisc::ToolTipPreProcess(const taString& text) {
  if (text.empty()) return QString();
  return "<qt>" + toQ(text).toHtmlEscaped() + "</qt>";
}

bool taiMisc::HasOpt(const MemberDef* md, const char* op) { return md && md->HasOption(op); }

bool taiMisc::IsListLike(const TypeDef* td) {
  return td && (td->IsList() || td->IsArray() || td->IsMatrix() || td->InheritsFromName("DataTable"));
}

bool taiMisc::ShowMember(const MemberDef* md) {
  if (!md || md->is_static) return false;
  if (md->HasOption("HIDDEN") || md->HasOption("NO_SHOW") || md->HasOption("NO_SHOW_EDIT")) return false;
  if (md->HasOption("OWN_POINTER")) return false;
  const TypeDef* t = md->type;
  if (!t) return false;
  if (t->kind == TypeDef::TK_CLASS) return !IsListLike(t);
  if (t->kind == TypeDef::TK_PTR || t->kind == TypeDef::TK_SMARTREF) return t->pointee != nullptr;
  return t->ops.get_str != nullptr && t->kind != TypeDef::TK_OTHER && t->kind != TypeDef::TK_VOID;
}

bool taiMisc::ShowInline(const MemberDef* md) {
  return ShowMember(md) && !md->HasOption("HIDDEN_INLINE") && !md->HasOption("EXPERT");
}

bool taiMisc::EvalCondition(const taString& cond, const taBase* obj, const PendingVals* pending) {
  if (!obj) return true;
  taString mname = cond.contains(':') ? cond.before(':') : cond;
  taString vals = cond.contains(':') ? cond.after(':') : taString();
  MemberDef* md = nullptr;
  Variant v = obj->GetValFromPath(mname, md, false);
  if (!md) return true;   // a condition on a member that is not there does not hide anything
  if (pending)
    for (const auto& pv : *pending)
      if (pv.first == mname) v = pv.second;
  if (vals.empty()) return v.toBool();
  const TypeDef* t = md->type;
  const int iv = v.toInt();
  for (const QString& q : toQ(vals).split(',', Qt::SkipEmptyParts)) {
    const taString want = fromQ(q.trimmed());
    if (t->IsEnum()) {
      bool ok = false;
      const int wv = t->IsBitFlags() ? t->GetFlagsVal(want, &ok) : t->GetEnumVal(want, &ok);
      if (ok && (t->IsBitFlags() ? (iv & wv) != 0 : iv == wv)) return true;
      if (!ok && fromQ(QString::number(iv)) == want) return true;
    } else if (t->kind == TypeDef::TK_BOOL) {
      const bool w = (want == "true" || want == "1");
      if (v.toBool() == w) return true;
    } else if (v.toString() == want) {
      return true;
    } else if (t->IsNumeric()) {
      bool ok = false;
      double wd = q.trimmed().toDouble(&ok);
      if (ok && v.toDouble() == wd) return true;
    }
  }
  return false;
}

bool taiMisc::CondShow(const MemberDef* md, const taBase* obj, const PendingVals* pending) {
  taString c = md->OptionAfter("CONDSHOW_ON_");
  if (!c.empty()) return EvalCondition(c, obj, pending);
  c = md->OptionAfter("CONDSHOW_OFF_");
  if (!c.empty()) return !EvalCondition(c, obj, pending);
  return true;
}

bool taiMisc::CondEdit(const MemberDef* md, const taBase* obj, const PendingVals* pending) {
  taString c = md->OptionAfter("CONDEDIT_ON_");
  if (!c.empty()) return EvalCondition(c, obj, pending);
  c = md->OptionAfter("CONDEDIT_OFF_");
  if (!c.empty()) return !EvalCondition(c, obj, pending);
  return true;
}

bool taiMisc::DiffersFromDefault(const MemberDef* md, const taBase* obj) {
  if (!md || !obj || !md->options.HasPrefix("DEF_")) return false;
  const taString def = md->GetDefault();
  const taString cur = md->GetValStr(obj);
  if (cur == def) return false;
  bool ok1 = false, ok2 = false;
  const double a = toQ(cur).toDouble(&ok1), b = toQ(def).toDouble(&ok2);
  if (ok1 && ok2) return a != b;
  if (md->type->kind == TypeDef::TK_BOOL) return (cur == "true") != (def == "true" || def == "1");
  return true;
}

bool taiMisc::MethodEnabled(const MethodDef* mth, const taBase* obj) {
  taString c = mth->options.After("ENABLE_ON_");
  if (!c.empty()) return EvalCondition(c, obj);
  c = mth->options.After("GHOST_ON_");
  if (!c.empty()) return !EvalCondition(c, obj);
  c = mth->options.After("GHOST_OFF_");
  if (!c.empty()) return EvalCondition(c, obj);
  return true;
}
