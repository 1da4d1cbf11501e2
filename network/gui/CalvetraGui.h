#pragma once
// CalvetraGui: hooks calvetra's GUI pieces into korvex's GUI library: the spec member editor,
// the atlas label dialogs and the application's window icon. The launcher calls Install
// before start-up; a batch run opens no display all the same.

#include <QIcon>

class CalvetraGui {
 public:
  static void Install();
  static QIcon AppIcon();
};
