#pragma once
// NewViewHelper: what every "new view of this object" does first: find or make the frame
// the view goes into, then show it. isValid makes a frame when none was given (in the
// object's project, named after the object), and with chk_exists asks, in the GUI, before
// adding a second view of an object that already has one of this kind; showFrame shows and
// renders the frame (a tab of the main window, or just the scene in a batch run). With a
// GUI and frames in the project already, isValid without a frame asks where the view goes:
// a new frame or one of those (Cancel: not valid).

#include "taString.h"

class T3Panel;
class taBase;
class TypeDef;

class NewViewHelper {
 public:
  NewViewHelper(T3Panel*& fr, taBase* obj, const taString& view_name);
  // false when there is no object, or the user declined a second view
  bool isValid(bool chk_exists = false);
  void showFrame();
  // the first view of obj of that type in any frame of its project (or of no project)
  static class T3DataView* FindViewOf(taBase* obj, TypeDef* view_type);

 private:
  T3Panel*& fr_;
  taBase* obj_;
  taString view_name_;
};
