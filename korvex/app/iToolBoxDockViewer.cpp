/*
 * Stores the toolbox as a vector of named sections, each with an ordered list of items. Callers
 * get an index from AssertSection and pass it to the Add calls, which report a bad index and add
 * nothing. Sections are only ever appended, so an index stays valid for the viewer's life.
 */
#include "iToolBoxDockViewer.h"
#include "TypeDef.h"
#include "taMisc.h"

int iToolBoxDockViewer::FindSection(const taString& name) const {
  for (int i = 0; i < (int)sections_.size(); ++i)
    if (sections_[i].name == name) return i;
  return -1;
}

int iToolBoxDockViewer::AssertSection(const taString& name) {
  int i = FindSection(name);
  if (i >= 0) return i;
  sections_.push_back(Section{name, {}});
  return (int)sections_.size() - 1;
}

// The pointer goes into the vector, so do not keep it across an AssertSection call, which may
// reallocate the sections.
const iToolBoxDockViewer::Section* iToolBoxDockViewer::GetSection(int sec) const {
  return (sec >= 0 && sec < (int)sections_.size()) ? &sections_[sec] : nullptr;
}

void iToolBoxDockViewer::AddSeparator(int sec) {
  if (sec < 0 || sec >= (int)sections_.size()) {
    taMisc::Error("iToolBoxDockViewer::AddSeparator:", "no section", taString(sec));
    return;
  }
  Item it;
  it.separator = true;
  sections_[sec].items.push_back(it);
}

void iToolBoxDockViewer::AddDragSource(int sec, TypeDef* type) {
  if (sec < 0 || sec >= (int)sections_.size()) {
    taMisc::Error("iToolBoxDockViewer::AddDragSource:", "no section", taString(sec));
    return;
  }
  if (!type) {
    taMisc::Error("iToolBoxDockViewer::AddDragSource:", "no element type given for section",
                  sections_[sec].name);
    return;
  }
  Item it;
  it.type = type;
  sections_[sec].items.push_back(it);
}

taString iToolBoxDockViewer::SectionsText() const {
  taString out;
  for (const Section& s : sections_) {
    out += s.name + ":";
    // A separator has no type, so its flag must be tested before the name is read. Section "Ctrl"
    // with A, a separator and B gives "Ctrl: A | B".
    for (const Item& it : s.items) out += it.separator ? taString(" |") : " " + it.type->name;
    out += "\n";
  }
  return out;
}
