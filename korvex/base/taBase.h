#pragma once
// taBase: the root of every reflected object. It carries the reference count, the base
// flags, the signal link through which views and smart references follow the object, the
// standard per-class operations (from TA_BASEFUNS) and the report calls.
//
// Lifetime: objects made with new are owned by a list, group or pointer that Refs them;
// unRefDone deletes an object when its count reaches 0. Inline object members are owned by
// the object that contains them (their owner is set when it is constructed; Own also runs
// InitLinks). Removal and destruction run CutLinks, then Destroy. Derived classes use single,
// non-virtual inheritance: member offsets are taken from the object's start.

#include "taString.h"
#include "Variant.h"
#include "TypeRegistry.h"

#include <cstdint>
#include <iosfwd>

class taFiler;
class taSigLink;
class ISigLinkClient;
class MemberDef;
class UserDataItem;
class UserDataItemBase;
class UserDataItem_List;
class ControlPanel;

// Signals sent to the clients of an object's signal link.
enum SigLinkSignal {
  SLS_ITEM_UPDATED = 1,        // the object's values changed
  SLS_ITEM_UPDATED_ND = 2,     // values changed, not a "dirty" change
  SLS_ITEM_DELETING = 3,       // the object is being destroyed
  SLS_STRUCT_UPDATE_BEGIN = 10,
  SLS_STRUCT_UPDATE_ALL = 11,
  SLS_STRUCT_UPDATE_END = 12,  // end of an outermost StructUpdate: rebuild what shows it
  SLS_DATA_UPDATE_BEGIN = 13,
  SLS_DATA_UPDATE_END = 14,
  SLS_UPDATE_VIEWS = 15,       // a program asks the views to show the current values
  SLS_LIST_INIT = 20,
  SLS_LIST_ITEM_INSERT = 21,   // op1 = the item
  SLS_LIST_ITEM_REMOVE = 22,   // op1 = the item
  SLS_LIST_ITEM_UPDATE = 23,
  SLS_LIST_ORDER = 24,
  SLS_GROUP_INSERT = 30,
  SLS_GROUP_REMOVE = 31,
  SLS_GROUP_ITEM_INSERT = 32,
  SLS_GROUP_ITEM_REMOVE = 33,
  SLS_USER_DATA_UPDATED = 40,
  SLS_USER = 50,               // first code free for applications
};

class taBase {
 public:
  enum BaseFlags {
    BF_NONE = 0,
    THIS_INVALID = 0x0001,       // a configuration check failed on this object
    CHILDREN_INVALID = 0x0002,
    COPYING = 0x0004,            // a Copy is in progress: children skip network updates
    DESTROYING = 0x0008,         // in the destructor chain
    DESTROYED = 0x0010,
    NAME_READONLY = 0x0020,
    BF_READ_ONLY = 0x0040,
    BF_GUI_READ_ONLY = 0x0080,
    INLINE_OWNED = 0x0100,       // a member object of its owner
    HEAP_MADE = 0x0200,          // made by the type factory: the last reference deletes it
    BF_MISC1 = 0x1000,
    BF_MISC2 = 0x2000,
    BF_MISC3 = 0x4000,
    BF_MISC4 = 0x8000,
    // 0x1000000 and up are free for the classes that own them
  };

  // value types of data cells, table columns and matrices
  enum ValType { VT_STRING = 0, VT_INT, VT_FLOAT, VT_DOUBLE, VT_VARIANT, VT_BYTE, VT_VOIDPTR };
  // the value type that stores values of td (VT_VARIANT for anything else)
  static ValType ValTypeForType(const TypeDef* td) {
    if (!td) return VT_VARIANT;
    switch (td->kind) {
      case TypeDef::TK_STRING: return VT_STRING;
      case TypeDef::TK_BOOL: case TypeDef::TK_INT: case TypeDef::TK_UINT: case TypeDef::TK_ENUM:
      case TypeDef::TK_CHAR: return VT_INT;
      case TypeDef::TK_FLOAT: return VT_FLOAT;
      case TypeDef::TK_DOUBLE: case TypeDef::TK_INT64: case TypeDef::TK_UINT64: return VT_DOUBLE;
      case TypeDef::TK_BYTE: return VT_BYTE;
      case TypeDef::TK_PTR: return VT_VOIDPTR;
      default: return VT_VARIANT;
    }
  }

  // --- type information
  static TypeDef* StatTypeDef();
  virtual TypeDef* GetTypeDef() const { return StatTypeDef(); }
  bool InheritsFrom(const TypeDef* td) const { return GetTypeDef()->InheritsFrom(td); }
  bool InheritsFrom(const TypeDef& td) const { return GetTypeDef()->InheritsFrom(&td); }
  bool InheritsFromName(const taString& nm) const { return GetTypeDef()->InheritsFromName(nm); }
  virtual taString GetTypeDecoKey() const { return taString(); }

  // --- construction and copying (the macro adds the class-specific forms)
  taBase() = default;
  taBase(const taBase&) : refn_(0), base_flags_(0), sig_link_(nullptr) {}
  taBase& operator=(const taBase&) { return *this; }
  virtual ~taBase();
  virtual taBase* MakeToken() const { return nullptr; }
  virtual taBase* Clone() const { return nullptr; }
  // copies src when it is of this type or derived from it; else copies the common part when
  // this type derives from src's; returns whether anything was copied; then UpdateAfterEdit
  virtual bool CopyFrom(const taBase* src);
  virtual bool CanCopy(const taBase* src, bool quiet = true) const;
  virtual void UnSafeCopy(const taBase* src) {}
  virtual void CastCopyTo(taBase* dst) const {}
  void Copy(const taBase& cp) { Copy_impl(cp); }
  void Copy_impl(const taBase&) {}
  void Copy_(const taBase&) {}

  // --- reference counting and ownership
  int GetRefn() const { return refn_; }
  static void Ref(taBase& obj) { ++obj.refn_; }
  static void Ref(taBase* obj) { if (obj) ++obj->refn_; }
  static void unRef(taBase* obj) { if (obj) --obj->refn_; }
  static void Done(taBase* obj) { if (obj && obj->refn_ <= 0) delete obj; }
  static void unRefDone(taBase* obj) { if (obj && --obj->refn_ <= 0) delete obj; }
  // member object: sets the owner, refs once, runs InitLinks
  static void Own(taBase& obj, taBase* owner);
  // pointed object: refs, sets the owner, runs InitLinks
  static void Own(taBase* obj, taBase* owner);
  // *ptr = new_val with ref counting (the old target is unRefDone)
  static void SetPointer(taBase** ptr, taBase* new_val);
  static void OwnPointer(taBase** ptr, taBase* new_val, taBase* owner);
  static void DelPointer(taBase** ptr);
  template <class T> static void SetPointer(T** ptr, T* v) { SetPointer(reinterpret_cast<taBase**>(ptr), v); }
  template <class T> static void OwnPointer(T** ptr, T* v, taBase* owner) { OwnPointer(reinterpret_cast<taBase**>(ptr), v, owner); }
  template <class T> static void DelPointer(T** ptr) { DelPointer(reinterpret_cast<taBase**>(ptr)); }

  virtual taBase* GetOwner() const { return nullptr; }
  virtual void SetOwner(taBase*) {}
  taBase* GetOwner(const TypeDef* td) const;  // nearest owner of that type, or null
  template <class T> T* GetMyOwner() const { return static_cast<T*>(GetOwner(T::StatTypeDef())); }
  bool IsChildOf(const taBase* obj) const;    // obj is an owner, at any depth
  bool IsParentOf(const taBase* obj) const { return obj && obj->IsChildOf(this); }
  virtual void InitLinks();    // owns the inline object members (and their children)
  virtual void CutLinks();
  virtual void UpdateAfterMove_impl(taBase* old_owner) {}
  // replaces this object, in the list that owns it, by a copy of it made as new_type, which
  // must derive from kind ("layer", "network" ... name the object in the messages); the list
  // deletes this object, so nothing of it may be used after a true result
  bool ReplaceByType(TypeDef* new_type, const TypeDef* kind, const taString& what);

  // --- names and paths
  virtual taString GetName() const { return taString(); }
  virtual bool SetName(const taString&) { return false; }
  virtual taString GetDisplayName() const;
  virtual taString GetDesc() const { return taString(); }
  // place in the owning list, for classes that keep it (lists update it on every change)
  virtual int GetIndex() const { return -1; }
  virtual void SetIndex(int) {}
  // false: a list leaves the object unnamed instead of giving it its default name
  virtual bool TakesDefaultName() const { return true; }
  // path from par_stop (or the root) down to this object: ".net.layers[1]"
  virtual taString GetPath(const taBase* par_stop = nullptr) const;
  virtual taString GetPathNames(const taBase* par_stop = nullptr) const;
  // the path element that leads from this object to the child
  virtual taString GetPathElem(const taBase* child, bool names) const;
  // follows a path from this object; ret_md is set when the last element is a member
  virtual taBase* FindFromPath(const taString& path, MemberDef*& ret_md, int start = 0) const;
  // reads or writes a member at a path of member names and list elements ("gc.i")
  Variant GetValFromPath(const taString& path, MemberDef*& ret_md, bool warn = true) const;
  bool SetValFromPath(const taString& path, const Variant& val, bool warn = true);
  // element access by name or index, for path elements: lists override
  virtual taBase* PathElem(const taString& key) const { return nullptr; }

  // --- member access by name and number
  MemberDef* FindMemberName(const taString& nm) const { return GetTypeDef()->FindMemberName(nm); }
  MemberDef* FindMemberPtr(const void* ptr) const { return GetTypeDef()->FindMemberPtr(this, ptr); }
  taString GetMemberStrVal(const taString& nm, bool warn = true) const;
  bool SetMemberStr(const taString& nm, const taString& val, bool warn = true);
  // copies one member, by its number, from src (which must have that member)
  virtual bool MemberCopyFrom(int memb_no, const taBase* src);
  // text form of the whole object: "{a=1;b=x;}" (members that are saved)
  virtual taString GetValStr() const;
  virtual bool SetValStr(const taString& val);

  // --- edits and change notification
  void UpdateAfterEdit();          // UpdateAfterEdit_impl, then notify
  void UpdateAfterEdit_NoGui();    // UpdateAfterEdit_impl only
  virtual void UpdateAfterEdit_impl() {}
  virtual void MemberUpdateAfterEdit(MemberDef* md, bool edit_dialog = false) {}
  void StructUpdate(bool begin);
  bool InStructUpdate() const;
  void DataUpdate(bool begin);
  bool InDataUpdate() const;
  virtual void SigEmit(int sls, void* op1 = nullptr, void* op2 = nullptr);
  void SigEmitUpdated() { SigEmit(SLS_ITEM_UPDATED); }
  taSigLink* GetSigLink();               // made on demand
  taSigLink* sig_link() const { return sig_link_; }
  bool AddSigClient(ISigLinkClient* c);
  bool RemoveSigClient(ISigLinkClient* c);
  // a smart reference held by this object lost its target / was signalled
  virtual void SmartRef_SigDestroying(class taSmartRef* ref, taBase* obj) {}
  virtual void SmartRef_SigEmit(class taSmartRef* ref, taBase* obj, int sls, void* op1, void* op2) {}
  virtual void UpdateAllViews() {}
  virtual void RebuildAllViews() {}

  // --- base flags
  int base_flags() const { return base_flags_; }
  bool HasBaseFlag(int f) const { return (base_flags_ & f) != 0; }
  void SetBaseFlag(int f) { base_flags_ |= f; }
  void ClearBaseFlag(int f) { base_flags_ &= ~f; }
  bool isDestroying() const { return HasBaseFlag(DESTROYING | DESTROYED); }

  // --- user data (on taOBase and below; null here)
  virtual UserDataItem_List* GetUserDataList(bool force = false) const { return nullptr; }
  bool HasUserData(const taString& key) const;
  Variant GetUserData(const taString& key) const;   // invalid when absent
  bool GetUserDataAsBool(const taString& key) const { return GetUserData(key).toBool(); }
  UserDataItemBase* GetUserDataItem(const taString& key) const;
  UserDataItem* SetUserData(const taString& key, const Variant& value, bool notify = true);
  bool RemoveUserData(const taString& key);

  // --- control panels: adds this object's member (by name, dotted paths allowed) to panel;
  // the label is extra_label + "_" + member when extra_label is given (defined in korvex/app)
  bool AddToControlPanelNm(const taString& member, ControlPanel* panel, const taString& extra_label = "",
                           const taString& sub_gp = "", const taString& desc = "",
                           bool short_label = false);

  // --- enable state and configuration checks
  virtual bool GetEnabled() const { return true; }
  virtual void SetEnabled(bool) {}
  bool CheckConfig(bool quiet = false);
  virtual void CheckThisConfig_impl(bool quiet, bool& ok) {}
  virtual void CheckChildConfig_impl(bool quiet, bool& ok) {}

  // --- dump files (written and read by korvex/io; see DumpFile.h for the format)
  // writes the items of this object's record body at indent: its saved members, then, for a
  // list, its elements; an override may add a braced block "{ ... };" of its own after them
  virtual int Dump_Save_Value(std::ostream& strm, int indent);
  // writes this object's whole record (par: the list it is an element of, null for the top
  // of the save); an element may write a kept place instead (DumpFile::SaveKeptPlace) to
  // leave itself out of an undo record
  virtual int Dump_Save_impl(std::ostream& strm, taBase* par, int indent);
  // reads one braced block that this object's Dump_Save_Value added (the stream holds the
  // block, braces included); runs after the whole file is read and references resolved.
  // Returns 1 when read, 0 after a reported error, -1 at a premature end of the stream.
  virtual int Dump_Load_Value(std::istream& strm);
  // blocks are read pass by pass (in file order within a pass), so that a block can rely on
  // every block of a lower pass having been read
  virtual int Dump_Load_Value_Pass() const { return 0; }
  virtual bool Dump_QuerySaveMember(MemberDef* md) { return true; }
  virtual bool Dump_QuerySaveChildren() { return true; }   // lists: save the elements
  // after a load, children before their owners, once every reference is resolved
  virtual void Dump_Load_post() {}
  // the whole tree below this object, with a version line; references inside the tree are
  // saved as paths relative to this object; SaveAs goes through it, so an object that must
  // prepare for its own save overrides it
  virtual bool Save_strm(std::ostream& strm);
  // loads a record of this type (or a related one) into this object; a malformed file is
  // reported and leaves the object unchanged
  bool Load_strm(std::istream& strm, const taString& src_name = "");
  // the recover file written when the program is about to die; plain Save_strm here
  virtual bool SaveRecoverFile_strm(std::ostream& strm) { return Save_strm(strm); }
  // through a file written aside and renamed; gzip for ".gz" names and COMPRESS types
  bool SaveAs(const taString& fname);
  bool Load(const taString& fname);
  // filers for a file of this object's own format; the caller closes and deletes them.
  // ext (comma-separated, the first is the default) is appended to a name without one.
  taFiler* GetSaveFiler(const taString& fname, const taString& ext = "", bool compress = true) const;
  taFiler* GetLoadFiler(const taString& fname, const taString& ext = "", bool compress = true) const;

  // --- reports: report only when test holds, and return test. The message is fun followed
  // by the non-empty pieces, joined by single spaces.
  bool TestError_impl(bool test, const char* fun, const taString& a = "", const taString& b = "",
                      const taString& c = "", const taString& d = "", const taString& e = "",
                      const taString& f = "", const taString& g = "", const taString& h = "") const;
  bool TestWarning_impl(bool test, const char* fun, const taString& a = "", const taString& b = "",
                        const taString& c = "", const taString& d = "", const taString& e = "",
                        const taString& f = "", const taString& g = "", const taString& h = "") const;
  // the pieces become strings only when there is something to report: these sit in hot paths
  template <class... P> bool TestError(bool test, const char* fun, const P&... p) const {
    if (!test) return false;
    return TestError_impl(test, fun, taString(p)...);
  }
  template <class... P> bool TestWarning(bool test, const char* fun, const P&... p) const {
    if (!test) return false;
    return TestWarning_impl(test, fun, taString(p)...);
  }

 protected:
  // sends SLS_ITEM_DELETING and clears referrers; the most-derived destructor calls it
  void SigLinkDestroying_();
  // sets this object as owner of its inline object members declared by td
  void SetInlineOwners_(const TypeDef* td);

 private:
  // private so that a class without its own fails to compile instead of running these twice
  void Initialize() {}
  void Destroy() {}

  int refn_ = 0;
  int base_flags_ = 0;
  taSigLink* sig_link_ = nullptr;
};

// The standard per-class operations. The class defines (privately or not)
// `void Initialize()`, `void Destroy()` and `void Copy_(const T& cp)`; TA_SIMPLE_BASEFUNS
// gives a Copy_ that copies the class's own reflected members.
#define TA_BASEFUNS_CORE_(T, BASE)                                                        \
 public:                                                                                  \
  using inherited = BASE;                                                                 \
  static TypeDef* StatTypeDef();                                                          \
  TypeDef* GetTypeDef() const override { return StatTypeDef(); }                         \
  T() : BASE() { SetInlineOwners_(StatTypeDef()); Initialize(); }                         \
  T(const T& cp) : BASE(cp) { SetInlineOwners_(StatTypeDef()); Initialize(); Copy_(cp); } \
  ~T() override {                                                                         \
    if (!HasBaseFlag(DESTROYING)) { SetBaseFlag(DESTROYING); SigLinkDestroying_(); }      \
    Destroy();                                                                            \
  }                                                                                       \
  T& operator=(const T& cp) { Copy(cp); return *this; }                                   \
  taBase* MakeToken() const override { return ta_reflect::FactoryOf<T>() ? ta_reflect::FactoryOf<T>()() : nullptr; } \
  taBase* Clone() const override {                                                        \
    taBase* t = MakeToken();                                                              \
    if (t) static_cast<T*>(t)->Copy(*this);                                              \
    return t;                                                                             \
  }                                                                                       \
  void Copy_impl(const T& cp) { inherited::Copy_impl(cp); Copy_(cp); }                    \
  void Copy(const T& cp) {                                                                \
    bool was_copying = HasBaseFlag(COPYING);                                              \
    SetBaseFlag(COPYING);                                                                 \
    StructUpdate(true);                                                                   \
    Copy_impl(cp);                                                                        \
    StructUpdate(false);                                                                  \
    if (!was_copying) ClearBaseFlag(COPYING);                                             \
  }                                                                                       \
  void UnSafeCopy(const taBase* src) override {                                           \
    if (src->InheritsFrom(T::StatTypeDef())) Copy(*static_cast<const T*>(src));           \
    else if (InheritsFrom(src->GetTypeDef())) src->CastCopyTo(this);                      \
  }                                                                                       \
  void CastCopyTo(taBase* dst) const override {                                           \
    T* d = static_cast<T*>(dst);                                                          \
    d->SetBaseFlag(COPYING);                                                              \
    d->Copy_impl(*this);                                                                  \
    d->ClearBaseFlag(COPYING);                                                            \
  }                                                                                       \
 private:

#define TA_BASEFUNS(T, BASE) TA_BASEFUNS_CORE_(T, BASE)

#define TA_SIMPLE_BASEFUNS(T, BASE)                                                       \
  TA_BASEFUNS_CORE_(T, BASE)                                                              \
 public:                                                                                  \
  void Copy_(const T& cp) { StatTypeDef()->CopyOnlySameType(this, &cp); }                 \
 private:

#define TA_BASEFUNS_NOCOPY(T, BASE)                                                       \
  TA_BASEFUNS_CORE_(T, BASE)                                                              \
 public:                                                                                  \
  void Copy_(const T&) {}                                                                 \
 private:

// Classes that are only ever used through a typed template (taList<T> ...) declare their
// type with this, naming the reflected class they stand for.
#define TA_TMPLT_TYPEFUNS(T, BASE)                                                        \
 public:                                                                                  \
  using inherited = BASE;                                                                 \
 private:
