#pragma once
// iToolBoxDockViewer: the program editor's toolbox as named sections of drag sources and
// separators. This is the toolbox's content; the GUI shows it as a dock of button bars, and
// without a GUI it can be filled and listed all the same (ToolBoxRegistrar::ListSections).

#include "taString.h"

#include <vector>

class TypeDef;

class iToolBoxDockViewer {
 public:
  struct Item {
    bool separator = false;
    TypeDef* type = nullptr;   // the element type a drag source creates
  };
  struct Section {
    taString name;
    std::vector<Item> items;
  };

  // index of the section of that name, made at the end when there is none
  int AssertSection(const taString& name);
  int FindSection(const taString& name) const;   // -1 when none
  void AddSeparator(int sec);
  void AddDragSource(int sec, TypeDef* type);

  int n_sections() const { return (int)sections_.size(); }
  const Section* GetSection(int sec) const;      // null out of range
  // one line per section: "Name: A B | C" (types by name, | for separators)
  taString SectionsText() const;

 private:
  std::vector<Section> sections_;
};
