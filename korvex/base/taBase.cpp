/*
 * Implements the common behaviour of reflected objects: ownership, paths, text form, change
 * signals, user data and checks. Most of it walks the members listed in the object's TypeDef and
 * reaches them by offset, so one routine serves each class. Owner pointers lead up the tree, and
 * embedded members, pointers and path elements lead down. Setting a value and announcing it are
 * separate steps: CopyFrom and SetValFromPath do both, while SetMemberStr and SetValStr leave the
 * update to the caller. Signals travel through a taSigLink that is made only when first asked for.
 */
#include "taBase.h"
#include "taList_impl.h"
#include "taMisc.h"
#include "taSigLink.h"
#include "taSmartRef.h"
#include "UserDataItem.h"
#include "SmartRefReg.h"
#include "taBaseRef.h"

#include <cctype>

// The descriptor is a function-local static, made on the first call, so other static initialisers
// can ask for it in whatever order they run.
TypeDef* taBase::StatTypeDef() {
  static TypeDef* td = ta_reflect::MakeClassType("taBase", nullptr, sizeof(taBase), nullptr,
                                                  "the root of all reflected objects", "");
  return td;
}
static ta_reflect::TypeRegistrar taBase_registrar(&taBase::StatTypeDef);

// If DESTROYING is already set, the clients have been told and must not be told twice. The link is
// deleted last, since the notice is sent through it.
taBase::~taBase() {
  if (!HasBaseFlag(DESTROYING)) {
    SetBaseFlag(DESTROYING);
    SigLinkDestroying_();
  }
  SetBaseFlag(DESTROYED);
  delete sig_link_;
  sig_link_ = nullptr;
}

void taBase::SigLinkDestroying_() {
  if (sig_link_) {
    // Clients get the deleting signal while the link is still intact; only then is the link told
    // that its data is going away.
    sig_link_->Emit(SLS_ITEM_DELETING, nullptr, nullptr);
    sig_link_->DataDestroying();
  }
}

// Gives embedded objects and smart references their owner, using the offsets recorded in td. The
// count is raised only from 0, so a second pass leaves it unchanged.
void taBase::SetInlineOwners_(const TypeDef* td) {
  char* self = reinterpret_cast<char*>(this);
  for (size_t off : td->InlineObjOffsets()) {
    taBase* m = reinterpret_cast<taBase*>(self + off);
    m->SetOwner(this);
    m->SetBaseFlag(INLINE_OWNED);
    if (m->refn_ == 0) m->refn_ = 1;  // never deleted through its count
  }
  for (size_t off : td->SmartRefOffsets()) reinterpret_cast<taSmartRef*>(self + off)->Init(this);
}

// ---------------------------------------------------------------- copying

bool taBase::CanCopy(const taBase* src, bool quiet) const {
  // Copying works in either direction along one line of inheritance, from base to derived or the
  // reverse, but not between siblings. A null source and the object itself are refused without a
  // message even when quiet is false.
  if (!src || src == this) return false;
  if (src->InheritsFrom(GetTypeDef()) || InheritsFrom(src->GetTypeDef())) return true;
  if (!quiet)
    taMisc::Error("Cannot copy", src->GetTypeDef()->name, "to", GetTypeDef()->name,
                  "-- the types are not related");
  return false;
}

bool taBase::CopyFrom(const taBase* src) {
  if (!CanCopy(src, false)) return false;
  // UnSafeCopy does no type check of its own here, so CanCopy has to come first. The update
  // follows once the copy is complete, so clients see the finished state.
  UnSafeCopy(src);
  UpdateAfterEdit();
  return true;
}

// ---------------------------------------------------------------- ownership

void taBase::Own(taBase& obj, taBase* owner) {
  // This overload is for objects embedded in their owner, whose storage goes with it. InitLinks
  // then does the same for their own embedded members, so one call covers the whole nested tree.
  if (obj.refn_ == 0) obj.refn_ = 1;
  obj.SetBaseFlag(INLINE_OWNED);
  obj.SetOwner(owner);
  obj.InitLinks();
}

// Takes a reference on each call, even when the owner is unchanged, so each call needs its own
// release. The old owner is read before SetOwner overwrites it, because the move update needs it;
// that update runs only if there was a different owner before.
void taBase::Own(taBase* obj, taBase* owner) {
  if (!obj) return;
  Ref(obj);
  taBase* old = obj->GetOwner();
  obj->SetOwner(owner);
  obj->InitLinks();
  if (old && old != owner) obj->UpdateAfterMove_impl(old);
}

// The new object is referenced before the old one is released. If the old object held the last
// reference to the new one, releasing it first would delete the object just stored. The pointer is
// already switched by then, so code run by the release sees the new value.
void taBase::SetPointer(taBase** ptr, taBase* new_val) {
  if (*ptr == new_val) return;
  taBase* old = *ptr;
  *ptr = new_val;
  Ref(new_val);
  unRefDone(old);
}

void taBase::OwnPointer(taBase** ptr, taBase* new_val, taBase* owner) {
  if (*ptr == new_val) return;
  taBase* old = *ptr;
  *ptr = new_val;
  if (new_val) Own(new_val, owner);
  if (old) {
    // Links are cut explicitly because the old object may live on if something else still holds a
    // reference to it.
    old->CutLinks();
    unRefDone(old);
  }
}

// The pointer is cleared before the release, so code that runs while the object goes away cannot
// reach it through here.
void taBase::DelPointer(taBase** ptr) {
  taBase* old = *ptr;
  *ptr = nullptr;
  unRefDone(old);
}

// The search starts at the direct owner, so an object is not returned as its own owner even if it
// is of type td.
taBase* taBase::GetOwner(const TypeDef* td) const {
  for (taBase* o = GetOwner(); o; o = o->GetOwner()) {
    if (o->InheritsFrom(td)) return o;
  }
  return nullptr;
}

// True at any depth below obj, but false for obj itself.
bool taBase::IsChildOf(const taBase* obj) const {
  if (!obj) return false;
  for (taBase* o = GetOwner(); o; o = o->GetOwner()) if (o == obj) return true;
  return false;
}

// Only members stored inside the object are taken over. Pointer members are left alone, and static
// ones are skipped because they have no place in the instance.
void taBase::InitLinks() {
  char* self = reinterpret_cast<char*>(this);
  for (MemberDef* md : GetTypeDef()->members()) {
    if (md->is_static || md->type->kind != TypeDef::TK_CLASS) continue;
    Own(*reinterpret_cast<taBase*>(self + md->off), this);
  }
}

// Descends into embedded objects and clears their smart references. Plain pointer members are not
// followed; they are released through OwnPointer or DelPointer.
void taBase::CutLinks() {
  char* self = reinterpret_cast<char*>(this);
  for (MemberDef* md : GetTypeDef()->members()) {
    if (md->is_static) continue;
    if (md->type->kind == TypeDef::TK_CLASS) reinterpret_cast<taBase*>(self + md->off)->CutLinks();
    else if (md->type->kind == TypeDef::TK_SMARTREF) reinterpret_cast<taSmartRef*>(self + md->off)->CutLinks();
  }
}

// Swaps this object for a new one of new_type at the same place in its list, with the name and the
// copyable contents carried over. Asking for the present type succeeds without making anything.
// After a true return with another type, the list holds the new object, and a caller that kept a
// pointer to this one has to look it up again.
bool taBase::ReplaceByType(TypeDef* new_type, const TypeDef* kind, const taString& what) {
  if (TestError(!new_type || !new_type->InheritsFrom(kind), "ChangeMyType",
                "new type must be a kind of", kind->name))
    return false;
  auto* lst = dynamic_cast<taList_impl*>(GetOwner());
  if (TestError(!lst, "ChangeMyType", "the", what, "must be in a group to change its type")) return false;
  if (new_type == GetTypeDef()) return true;
  // the list would refuse the new object only once it is made and filled
  const TypeDef* req = lst->ReqElType();
  if (TestError(!lst->ElTypeFits(new_type), "ChangeMyType", "new type", new_type->name, "does not fit a list of",
                req ? req->name : taString("?")))
    return false;
  taBase* nw = new_type->MakeToken();
  if (TestError(!nw, "ChangeMyType", "cannot make an object of type", new_type->name)) return false;
  // Calls UnSafeCopy rather than CopyFrom because old and new type may be siblings under kind,
  // which CanCopy would refuse.
  nw->UnSafeCopy(this);
  nw->SetName(GetName());
  if (lst->ReplaceIdx_(lst->FindEl_(this), nw)) return true;
  // Taking a reference and dropping it at once sends the rejected object through the normal
  // release.
  taBase::Ref(nw);   // no list took it
  taBase::unRefDone(nw);
  return false;
}

// ---------------------------------------------------------------- names and paths

taString taBase::GetDisplayName() const {
  taString n = GetName();
  return n.empty() ? GetTypeDef()->name : n;
}

// Gives the step that leads from this object to child, such as ".name", first among the members
// themselves and then among pointer members that hold an object owned by this one. An empty result
// means child was not found. Both path styles get the same step here, since names is not used.
taString taBase::GetPathElem(const taBase* child, bool names) const {
  if (MemberDef* md = FindMemberPtr(child)) return "." + md->name;
  // an object this one owns through a pointer member (a wizard's dialog ...)
  if (child && child->GetOwner() == this)
    for (MemberDef* md : GetTypeDef()->members())
      if (!md->is_static && md->type && md->type->kind == TypeDef::TK_PTR &&
          *static_cast<taBase* const*>(md->GetOff(this)) == child)
        return "." + md->name;
  return taString();
}

// Builds the path from the top down by recursion: for an object b inside a, which is inside an
// object without an owner, it gives ".a.b". The topmost object adds nothing. If par_stop is not
// among the owners, the path starts from the topmost one.
taString taBase::GetPath(const taBase* par_stop) const {
  if (this == par_stop) return taString();
  taBase* own = GetOwner();
  if (!own) return taString();
  return own->GetPath(par_stop) + own->GetPathElem(this, false);
}

taString taBase::GetPathNames(const taBase* par_stop) const {
  if (this == par_stop) return taString();
  taBase* own = GetOwner();
  if (!own) return taString();
  return own->GetPathNames(par_stop) + own->GetPathElem(this, true);
}

// Walks the path from start and reports through both the result and ret_md. For a value member it
// returns the object that holds it, with ret_md naming the member; for an embedded object or a
// pointer it returns the object itself. A list element comes back with ret_md null. An empty path
// gives this object.
taBase* taBase::FindFromPath(const taString& path, MemberDef*& ret_md, int start) const {
  ret_md = nullptr;
  // a path that names nothing must not leave the member of an earlier step behind
  auto fail = [&ret_md]() -> taBase* { ret_md = nullptr; return nullptr; };
  taBase* cur = const_cast<taBase*>(this);
  int p = start, n = path.length();
  while (p < n) {
    if (path[p] == '.' && p + 1 < n && path[p + 1] == '.') return fail();
    if (path[p] == '[') {
      // The key runs to the first closing bracket, so it cannot contain one itself. What it means,
      // an index or a name, is up to PathElem of the current object.
      int e = path.index(']', p);
      if (e < 0) return fail();
      taString key = path.at(p + 1, e - p - 1).trim();
      taBase* nx = cur->PathElem(key);
      if (!nx) return fail();
      cur = nx;
      // The result is now an element, not a member, so the member of the step before is forgotten.
      ret_md = nullptr;
      p = e + 1;
      continue;
    }
    if (path[p] == '.') ++p;
    int q = p;
    while (q < n && (std::isalnum((unsigned char)path[q]) || path[q] == '_')) ++q;
    if (q == p) return fail();
    taString nm = path.at(p, q - p);
    MemberDef* md = cur->FindMemberName(nm);
    if (!md) return fail();
    void* addr = md->GetOff(cur);
    p = q;
    switch (md->type->kind) {
      case TypeDef::TK_CLASS:
        cur = static_cast<taBase*>(addr);
        ret_md = md;
        break;
      case TypeDef::TK_PTR:
        // At the end of the path a null pointer is a valid answer: the result is null but ret_md
        // is set. Callers must test both to tell it from a path that names nothing. In mid-path a
        // null pointer fails, as there is nothing to step into.
        if (p >= n) { ret_md = md; return *static_cast<taBase**>(addr); }
        cur = *static_cast<taBase**>(addr);
        if (!cur) return fail();
        ret_md = nullptr;
        break;
      case TypeDef::TK_SMARTREF:
        if (p >= n) { ret_md = md; return static_cast<taSmartRef*>(addr)->ptr(); }
        cur = static_cast<taSmartRef*>(addr)->ptr();
        if (!cur) return fail();
        ret_md = nullptr;
        break;
      default:
        if (p < n) return fail();   // a value member has no elements below it
        ret_md = md;
        return cur;                 // the owner of the value member
    }
  }
  return cur;
}

// An invalid Variant means the path was not found; a pointer member that is null gives a valid
// Variant holding a null object.
Variant taBase::GetValFromPath(const taString& path, MemberDef*& ret_md, bool warn) const {
  taBase* obj = FindFromPath(path, ret_md);
  if (!obj && !ret_md) {
    if (warn) TestWarning(true, "GetValFromPath", "path:", path, "names nothing in", GetDisplayName());
    return Variant();
  }
  // For a value member obj is only its holder, so the value has to be read through the member. For
  // the other kinds obj is already the answer.
  if (ret_md && obj && ret_md->type->kind != TypeDef::TK_CLASS && ret_md->type->kind != TypeDef::TK_PTR &&
      ret_md->type->kind != TypeDef::TK_SMARTREF)
    return ret_md->GetValVar(obj);
  return Variant(obj);
}

bool taBase::SetValFromPath(const taString& path, const Variant& val, bool warn) {
  // resolve the owner of the last element, then set that member
  int dot = path.index('.', -1);
  // "a.b.c" splits into owner "a.b" and leaf "c". With ".x" the dot is at 0 and with "x" there is
  // none; both leave the owner path empty, so the member is looked up in this object.
  taString own_path = dot > 0 ? path.before(dot) : taString();
  taString leaf = dot >= 0 ? path.after(dot) : path;
  MemberDef* md = nullptr;
  taBase* own = own_path.empty() ? this : FindFromPath(own_path, md);
  // "rate.n" ends the owner path at a value member: FindFromPath then gives rate's owner,
  // which must not take the leaf as one of its own members
  if (own && md && !md->type->IsClass() && !md->type->IsPointer() && !md->type->IsSmartRef()) own = nullptr;
  MemberDef* lmd = own ? own->FindMemberName(leaf) : nullptr;
  if (!lmd) {
    if (warn) TestError(true, "SetValFromPath", "path:", path, "names no member of", GetDisplayName());
    return false;
  }
  if (lmd->HasOption("OWN_POINTER")) {
    if (warn) TestError(true, "SetValFromPath", "member:", path, "owns the object it points to and cannot be set");
    return false;
  }
  bool ok = lmd->SetValVar(val, own);
  if (!ok && warn) TestError(true, "SetValFromPath", "value:", val.toString(), "does not fit member", path);
  // The update goes to the object that holds the member, which for a longer path is not this one.
  if (ok) own->MemberUpdateAfterEdit(lmd, false);
  return ok;
}

// The path is resolved against the type rather than the live object, and the address is then
// worked out for this instance.
taString taBase::GetMemberStrVal(const taString& nm, bool warn) const {
  MemberPath mp = GetTypeDef()->FindMemberPathStatic(nm);
  if (!mp.valid()) {
    if (warn) TestError(true, "GetMemberStrVal", "member path:", nm, "names nothing in type", GetTypeDef()->name);
    return taString();
  }
  return mp.md->type->GetValStr(mp.GetAddr(this));
}

// Writes the value without any update, unlike SetValFromPath, so several members can be set before
// the caller calls UpdateAfterEdit once.
bool taBase::SetMemberStr(const taString& nm, const taString& val, bool warn) {
  MemberPath mp = GetTypeDef()->FindMemberPathStatic(nm);
  if (!mp.valid()) {
    if (warn) TestError(true, "SetMemberStr", "member path:", nm, "names nothing in type", GetTypeDef()->name);
    return false;
  }
  if (mp.md->HasOption("OWN_POINTER")) {
    if (warn) TestError(true, "SetMemberStr", "member:", nm, "owns the object it points to and cannot be set");
    return false;
  }
  bool ok = mp.md->type->SetValStr(val, mp.GetAddr(this));
  if (!ok && warn) TestError(true, "SetMemberStr", "value:", val, "is not valid for member", nm);
  return ok;
}

bool taBase::MemberCopyFrom(int memb_no, const taBase* src) {
  if (!src) return false;
  TypeDef* td = GetTypeDef();
  MemberDef* md = td->Member(memb_no);
  // Comparing the descriptors, not just the number, matters because the same number can mean
  // different members in two types. Members inherited from a shared base pass if both types list
  // the same descriptor there.
  if (!md || md->is_static) return false;
  // the member must be the very same one in the source's type
  if (src->GetTypeDef()->Member(memb_no) != md) return false;
  md->CopyFromSameType(this, src);
  return true;
}

// "{a=1;b={x=2;};s="text";}": the members that are saved
taString taBase::GetValStr() const {
  taString r = "{";
  for (MemberDef* md : GetTypeDef()->members()) {
    if (md->is_static || md->HasOption("NO_SAVE") || md->type->kind == TypeDef::TK_OTHER) continue;
    taString v = md->GetValStr(this);
    // Text is quoted so that a semicolon, brace or quote inside it does not end the value when
    // SetValStr reads it back.
    if (md->type->IsString() || md->type->IsVariant()) v = v.quoted();
    r += md->name + "=" + v + ";";
  }
  r += "}";
  return r;
}

namespace {
// reads one value: a quoted string, a braced block or text up to ';' or '}'
bool read_val(const taString& s, int& p, taString& out, bool& quoted) {
  // On success p is left just past a closing quote or brace, or on the character that ended a bare
  // value, so the caller can go on from there. False means a quote or brace was never closed.
  int n = s.length();
  quoted = false;
  while (p < n && std::isspace((unsigned char)s[p])) ++p;
  if (p < n && s[p] == '"') {
    quoted = true;
    ++p;
    out.clear();
    while (p < n && s[p] != '"') {
      if (s[p] == '\\' && p + 1 < n) {
        ++p;
        char c = s[p];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
      } else {
        out += s[p];
      }
      ++p;
    }
    if (p >= n) return false;
    ++p;
    return true;
  }
  if (p < n && s[p] == '{') {
    // Nested blocks are taken whole, outer braces included, for the member's own SetValStr to
    // read. In {a="}";} the brace inside the quotes is not counted, so depth goes from 1 to 0 only
    // at the last one.
    int depth = 0, st = p;
    bool inq = false;
    for (; p < n; ++p) {
      char c = s[p];
      // Skips the character after a backslash, so an escaped quote does not end the quoted part.
      if (inq) { if (c == '\\') ++p; else if (c == '"') inq = false; continue; }
      if (c == '"') inq = true;
      else if (c == '{') ++depth;
      else if (c == '}' && --depth == 0) { ++p; break; }
    }
    if (depth != 0) return false;
    out = s.at(st, p - st);
    return true;
  }
  int st = p;
  while (p < n && s[p] != ';' && s[p] != '}') ++p;
  out = s.at(st, p - st).trim();
  return true;
}
}  // namespace

// Members not named in the text keep their values. An unknown name or a value that does not fit
// makes the result false, but reading goes on with the next member. Malformed text stops it at
// once, and members set before that point stay changed.
bool taBase::SetValStr(const taString& val) {
  taString s = val.trim();
  if (s.length() < 2 || s[0] != '{' || s.lastchar() != '}') return false;
  int p = 1, n = s.length() - 1;
  bool ok = true;
  while (p < n) {
    while (p < n && (std::isspace((unsigned char)s[p]) || s[p] == ';')) ++p;
    if (p >= n) break;
    int eq = s.index('=', p);
    // n is the position of the outer closing brace, so a name without an equals sign before it is
    // an error.
    if (eq < 0 || eq >= n) return false;
    taString nm = s.at(p, eq - p).trim();
    p = eq + 1;
    taString v;
    bool quoted;
    if (!read_val(s, p, v, quoted)) return false;
    MemberDef* md = FindMemberName(nm);
    if (!md) { ok = false; continue; }
    if (!md->SetValStr(v, this)) ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------- edits and signals

void taBase::UpdateAfterEdit() {
  // The object settles its own state first, so clients that react to the signal read consistent
  // values.
  UpdateAfterEdit_impl();
  SigEmitUpdated();
}

// Does the object's own update work but sends no signal to clients.
void taBase::UpdateAfterEdit_NoGui() { UpdateAfterEdit_impl(); }

// Can return null: an object under destruction gets no new link, though one that already exists is
// still returned. Callers therefore test the result.
taSigLink* taBase::GetSigLink() {
  if (!sig_link_ && !isDestroying()) sig_link_ = new taSigLink(this);
  return sig_link_;
}

bool taBase::AddSigClient(ISigLinkClient* c) {
  taSigLink* dl = GetSigLink();
  return dl && dl->AddClient(c);
}

// Reads the link directly, since asking GetSigLink would make one just to find no client in it.
bool taBase::RemoveSigClient(ISigLinkClient* c) { return sig_link_ && sig_link_->RemoveClient(c); }

// Begin and end calls nest, and only the outermost pair signals: begin, begin, end, end sends one
// begin at the first call and one end at the last. An end without a begin is ignored, so the count
// cannot go below 0.
void taBase::StructUpdate(bool begin) {
  taSigLink* dl = GetSigLink();
  if (!dl) return;
  if (begin) {
    // The count changes before the signal goes out, so InStructUpdate is already true for clients
    // handling the begin, and already false for those handling the end.
    if (++dl->struct_updt == 1) SigEmit(SLS_STRUCT_UPDATE_BEGIN);
  } else if (dl->struct_updt > 0) {
    if (--dl->struct_updt == 0) SigEmit(SLS_STRUCT_UPDATE_END);
  }
}

bool taBase::InStructUpdate() const { return sig_link_ && sig_link_->struct_updt > 0; }

// Works like StructUpdate but with its own count, so the two kinds of update can overlap without
// closing each other.
void taBase::DataUpdate(bool begin) {
  taSigLink* dl = GetSigLink();
  if (!dl) return;
  if (begin) {
    if (++dl->data_updt == 1) SigEmit(SLS_DATA_UPDATE_BEGIN);
  } else if (dl->data_updt > 0) {
    if (--dl->data_updt == 0) SigEmit(SLS_DATA_UPDATE_END);
  }
}

bool taBase::InDataUpdate() const { return sig_link_ && sig_link_->data_updt > 0; }

void taBase::SigEmit(int sls, void* op1, void* op2) {
  // Without a link nobody has registered, and the signal is dropped.
  if (sig_link_) sig_link_->Emit(sls, op1, op2);
}

// ---------------------------------------------------------------- user data

bool taBase::HasUserData(const taString& key) const { return GetUserDataItem(key) != nullptr; }

// A missing key gives an invalid Variant, the same as a stored invalid value; HasUserData tells
// the two apart.
Variant taBase::GetUserData(const taString& key) const {
  UserDataItemBase* it = GetUserDataItem(key);
  return it ? it->valueAsVariant() : Variant();
}

UserDataItemBase* taBase::GetUserDataItem(const taString& key) const {
  UserDataItem_List* ud = GetUserDataList(false);
  return ud ? ud->FindLeafName(key) : nullptr;
}

// Adds the key if needed and returns the item, or null if the object cannot hold user data. With
// notify false the caller can set several keys and signal once itself.
UserDataItem* taBase::SetUserData(const taString& key, const Variant& value, bool notify) {
  UserDataItem_List* ud = GetUserDataList(true);
  if (TestError(!ud, "SetUserData", "this object cannot hold user data")) return nullptr;
  UserDataItem* it = dynamic_cast<UserDataItem*>(ud->FindLeafName(key));
  if (!it) {
    it = new UserDataItem;
    it->name = key;
    ud->Add(it);
  }
  it->value = value;
  // Sent after the value is stored, with the item as first operand; a removal sends the same
  // signal without one.
  if (notify) SigEmit(SLS_USER_DATA_UPDATED, it);
  return it;
}

bool taBase::RemoveUserData(const taString& key) {
  UserDataItem_List* ud = GetUserDataList(false);
  if (!ud) return false;
  bool ok = ud->RemoveName(key);
  if (ok) SigEmit(SLS_USER_DATA_UPDATED);
  return ok;
}

// ---------------------------------------------------------------- checks and reports

bool taBase::CheckConfig(bool quiet) {
  bool ok = true;
  // The child check runs even if this object's own check failed, so one call reports problems at
  // both levels. The flag is set or cleared each time and so reflects the latest check.
  CheckThisConfig_impl(quiet, ok);
  CheckChildConfig_impl(quiet, ok);
  if (ok) ClearBaseFlag(THIS_INVALID);
  else SetBaseFlag(THIS_INVALID);
  return ok;
}

bool taBase::TestError_impl(bool test, const char* fun, const taString& a, const taString& b,
                            const taString& c, const taString& d, const taString& e,
                            const taString& f, const taString& g, const taString& h) const {
  // A test that does not hold returns before taMisc is involved, so these checks can stand
  // directly in an if condition.
  if (!test) return false;
  return taMisc::TestError(this, test, fun, a, b, c, d, e, f, g, h);
}

bool taBase::TestWarning_impl(bool test, const char* fun, const taString& a, const taString& b,
                              const taString& c, const taString& d, const taString& e,
                              const taString& f, const taString& g, const taString& h) const {
  if (!test) return false;
  return taMisc::TestWarning(this, test, fun, a, b, c, d, e, f, g, h);
}

TA_SMARTREF_REG(taBaseRef, "NO_INSTANCE SMART_POINTER");
