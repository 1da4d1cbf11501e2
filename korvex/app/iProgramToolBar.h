#pragma once
// iProgramToolBar: helpers that put program elements into the toolbox.

class iToolBoxDockViewer;
class TypeDef;

class iProgramToolBar {
 public:
  // adds one drag source that creates an element of type to section sec of the viewer
  static void ptbp_add_widget(iToolBoxDockViewer* tb, int sec, TypeDef* type);
};
