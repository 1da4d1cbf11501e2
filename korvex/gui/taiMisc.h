#pragma once
// taiMisc: the GUI library's entry and its shared helpers. Install() hooks the GUI into the
// toolkit (start-up and run loop, report dialogs, the object chooser, scripted dialogs, browser
// actions); nothing opens a display until the start-up asks for the GUI. The helpers decide
// what editors show: which members, under which conditions (CONDSHOW_/CONDEDIT_ directives).

#include "Variant.h"
#include "taString.h"

#include <QString>

#include <utility>
#include <vector>

class MemberDef;
class MethodDef;
class QIcon;
class TypeDef;
class iMainWindow;
class taBase;

class taiMisc {
 public:
  // hooks the GUI into the toolkit; idempotent. Called by the application before start-up.
  static void Install();
  // the display check: true when a window system can be reached; else why not
  static bool CanOpenDisplay(taString& why);
  // makes the Qt application object when there is none (after CanOpenDisplay) and turns the
  // toolkit's GUI mode on: reports as dialogs, interactive questions
  static bool StartGui(taString& why);
  // the main window over the root, shown; then the event loop until the user quits
  static bool RunGui();
  static iMainWindow* main_window;
  // run at the end of StartGui: the application's own GUI set-up (its window icon ...)
  static void (*app_gui_init)();
  // the application's window icon (an application may set its own before the GUI starts)
  static QIcon AppIcon();
  // file boxes: they start in the folder of the file last chosen in one (at first the working
  // folder); start empty is that folder, a bare file name is proposed in it
  static QString FileFolder();
  static void FileChosen(const QString& file);
  static QString GetOpenFileName(class QWidget* parent, const QString& caption, const QString& start = QString(),
                                 const QString& filter = QString());
  static QString GetSaveFileName(class QWidget* parent, const QString& caption, const QString& start = QString(),
                                 const QString& filter = QString());

  // the bold heading of a panel
  static class QLabel* MakeTitleLabel(class QWidget* parent);
  // --- panel widgets in three sizes (0 small, 1 medium, 2 big: the font and the buttons)
  static class QLabel* NewLabel(const QString& text, class QWidget* parent = nullptr, int font_size = 1);
  static int button_height(int size);
  static int maxButtonWidth(int size);
  static constexpr int hsep_c = 4;    // the small spacing between widgets
  static constexpr int vsep_c = 10;   // the spacing between groups of widgets
  // a help text as a tool tip (rich text, so that long texts wrap)
  static QString ToolTipPreProcess(const taString& text);

  // --- what the editors show
  static bool IsListLike(const TypeDef* td);   // lists, groups, arrays, matrices, tables
  // an editor row is made for md (not HIDDEN, NO_SHOW, a type an editor can show)
  static bool ShowMember(const MemberDef* md);
  // shown inside an inline row (also not HIDDEN_INLINE)
  static bool ShowInline(const MemberDef* md);
  static bool IsExpert(const MemberDef* md) { return HasOpt(md, "EXPERT"); }
  // values an editor shows but has not applied yet, by member name: a condition on such a
  // member reads the shown value, so a row follows a choice made a moment ago
  using PendingVals = std::vector<std::pair<taString, Variant>>;
  // CONDSHOW_ON_/CONDSHOW_OFF_ and CONDEDIT_ON_/CONDEDIT_OFF_ against obj's current values
  static bool CondShow(const MemberDef* md, const taBase* obj, const PendingVals* pending = nullptr);
  static bool CondEdit(const MemberDef* md, const taBase* obj, const PendingVals* pending = nullptr);
  // "member:v1,v2" holds on obj: the member's value is one of the values (bit flags: any set
  // bit; no values: the member is true or non-zero)
  static bool EvalCondition(const taString& cond, const taBase* obj, const PendingVals* pending = nullptr);
  // the member's value differs from its DEF_ default (false without a default)
  static bool DiffersFromDefault(const MemberDef* md, const taBase* obj);
  // ENABLE_ON_/GHOST_ON_ of a method: whether its button is enabled on obj
  static bool MethodEnabled(const MethodDef* mth, const taBase* obj);

 private:
  static bool HasOpt(const MemberDef* md, const char* op);
};
