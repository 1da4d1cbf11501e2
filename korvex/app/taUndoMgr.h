#pragma once
// taUndoMgr: a project's undo history. A step is taken before a change: it keeps the saved
// text of the object the change concerns (its "save top"), zlib-compressed, with the action
// text ("Rename", "Layer Move"). Undo loads that text back into the same object in place, so
// the object, its paths and the references to it from outside stay; the state it replaces
// becomes the redo step. A new step drops the redo steps.
//
// The save top, unless the caller names one: the edited object's nearest owner that is not
// a list, below the project; a type flagged UNDO_BARRIER stops the search at itself. An
// object directly in one of the project's lists (a group the change adds to or removes from)
// is saved as that list; force_proj_save saves the whole project.
//
// While a step is saved taMisc::is_undo_saving is set, with tabMisc::cur_undo_save_owner
// (undo_save_owner, or the save top when that is not the project) and cur_undo_mod_obj (the
// changed object): types that are costly to save (networks, their units) write only what
// the change concerns and leave a kept place for the rest. While a step is loaded
// taMisc::is_undo_loading is set, and the post-load rebuilds of views and projects are not run.
//
// Bounds: at most taMisc::undo_depth steps and taMisc::undo_mem_mb of records (both in the
// preferences), the oldest dropped first. The records hold smart references only: an object
// deleted since its step makes that step fail with a message, and the step is dropped.
//
// What a record leaves out must still be there, as it was, when the step is loaded: an
// object that leaves parts of itself out (a network its units and connections) notes, as
// the record is saved, what those parts hang on (NoteKept). Before a step is loaded each
// note is checked against the live objects; a step made outside the history (a script, a
// program run) that changed them is refused with the reason, nothing changed, and dropped.

#include "taSmartRef.h"
#include "taString.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class taProject;

class taUndoMgr {
 public:
  taUndoMgr() = default;
  taUndoMgr(const taUndoMgr&) = delete;
  taUndoMgr& operator=(const taUndoMgr&) = delete;
  ~taUndoMgr();

  void SetOwner(taProject* proj) { owner_ = proj; }
  taProject* owner() const { return owner_; }

  // records a step before the change of mod_obj; false (nothing recorded) without an owner,
  // for an object outside the project, while an undo or redo is loading, with undo turned
  // off (undo_depth 0), or when the record is larger than the whole memory limit. deep: the
  // change may reach anything below mod_obj (tabMisc::cur_undo_deep), as a method that
  // rebuilds or re-initialises a network reaches its connections
  bool SaveUndo(taBase* mod_obj, const String& action, taBase* save_top = nullptr,
                bool force_proj_save = false, taBase* undo_save_owner = nullptr, bool deep = false);
  // one step for a change of several parts at once (an element moved from one list to
  // another, an element deleted that others point at): the record holds every object of
  // changed and of refs (their nearest common saved owner; the project when that is the only
  // one), so that an undo brings back the element where it was and the pointers at it; the
  // nearest common owner of changed is the object the change concerns. refs that no undo
  // record holds (the views) are left out; false (no step) when changed reaches outside the
  // project.
  bool SaveUndoOfAll(const std::vector<taBase*>& changed, const std::vector<taBase*>& refs, const String& action);
  bool Undo();
  bool Redo();
  bool UndoAvailable() const { return !undo_.empty(); }
  bool RedoAvailable() const { return !redo_.empty(); }
  String UndoText() const;   // the bare action of the step Undo would take back ("" if none)
  String RedoText() const;
  void Reset();
  // for a caller that records a step before it knows what it will do: names the newest
  // step anew, or takes it back when the change turned out to be none
  void SetLastStepText(const String& action);
  void CancelLastStep();

  int n_undo() const { return (int)undo_.size(); }
  int n_redo() const { return (int)redo_.size(); }
  size_t mem_used() const { return mem_; }   // bytes held by the records

  // the object a step for a change of mod_obj saves (see above)
  static taBase* FindSaveTop(taBase* mod_obj);
  // the running program that keeps an undo from changing objects under it (null: none)
  static taBase* RunningProgram();
  // false for an object of this project that undo records leave out (a view)
  bool InUndoRecords(taBase* obj) const;

  // told after every change of any project's history (the GUI updates its Edit menu)
  static void (*changed_hook)(taUndoMgr* mgr);

  // what parts that a record leaves out hang on, checked before the record is loaded
  struct KeptNote {
    virtual ~KeptNote() = default;
    // false, with the reason (what differs, for a message), when the live objects no
    // longer fit the record
    virtual bool Fits(taString& why) const = 0;
    virtual size_t Cost() const = 0;   // bytes held
  };
  // while a record is saved: adds a note to it (ignored outside a record's save)
  static void NoteKept(std::unique_ptr<KeptNote> note);
  // the object whose record is being saved (null outside a record's save)
  static taBase* RecordTop();

 private:
  struct Rec {
    String action;
    taSmartRef top;          // the object the text is loaded back into
    taSmartRef save_owner;   // as when the step was taken, for the matching redo/undo record
    taSmartRef mod_obj;
    bool deep = false;
    std::string data;        // the compressed saved text, or the text itself while plain
    size_t raw_size = 0;
    // the newest step of either list stays plain text until another is pushed onto it: an
    // undo right after the change and a redo right after the undo load it without
    // inflating it, and a new change drops a redo step unread
    bool plain = false;
    std::vector<std::unique_ptr<KeptNote>> kept;
    size_t Cost() const {
      size_t c = data.size() + action.length() + sizeof(Rec);
      for (const auto& n : kept) c += n->Cost();
      return c;
    }
  };
  using RecList = std::deque<std::unique_ptr<Rec>>;

  std::unique_ptr<Rec> MakeRec(taBase* top, taBase* save_owner, taBase* mod_obj, const String& action, bool deep,
                               bool compress = true);
  void Compress(Rec& r, bool counted);   // counted: r is in a list, its cost in mem_
  void DropRedo();
  bool LoadRec(const Rec& r, const char* fun);
  bool KeptFits(const Rec& r, const char* fun);
  bool Step(RecList& from, RecList& to, const char* fun);
  void Push(RecList& l, std::unique_ptr<Rec> r);
  void DropOldest(RecList& l);
  void Trim();
  void Changed();

  taProject* owner_ = nullptr;
  RecList undo_;
  RecList redo_;
  size_t mem_ = 0;
  bool busy_ = false;   // an undo or redo is loading
};
