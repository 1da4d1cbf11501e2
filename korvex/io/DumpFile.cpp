#include "DumpFile.h"
#include "taFiler.h"
#include "DumpFileCvtList.h"
#include "TypeDef.h"
#include "taArray_impl.h"
#include "taBase.h"
#include "taGroup_impl.h"
#include "taList_impl.h"
#include "taMisc.h"
#include "taMatrix.h"
#include "taSmartRef.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

thread_local const taBase* g_save_top = nullptr;

// ---------------------------------------------------------------- parse tree

struct DNode;

struct DItem {
  enum Kind { MEMBER_VAL, MEMBER_OBJ, ELEMENT, LINK, COUNT, EXTRA, KEPT };
  Kind kind = MEMBER_VAL;
  taString name;    // member name
  taString val;     // value text (unquoted when quoted), link path, extra block text
  bool quoted = false;
  int count = 0;
  int line = 0;
  std::unique_ptr<DNode> node;   // MEMBER_OBJ and ELEMENT
};

struct DNode {
  taString type;
  taString name;
  int line = 0;
  TypeDef* td = nullptr;   // resolved when checked
  std::vector<DItem> items;
};

// ---------------------------------------------------------------- parser

class Parser {
 public:
  Parser(const taString& text) : s_(text.str()) {}

  taString err;

  // the file's one top record
  std::unique_ptr<DNode> ParseFile() {
    SkipWs();
    if (p_ >= s_.size()) return Fail("the file holds no object record");
    auto top = std::make_unique<DNode>();
    taString type;
    if (!ReadIdent(type)) return Fail("expected a type name at the start of the object record");
    if (!ParseRecordAfterType(*top, type)) return nullptr;
    SkipWs();
    if (p_ < s_.size()) return Fail("unexpected text after the end of the object record");
    return top;
  }

 private:
  const std::string& s_;
  size_t p_ = 0;
  int line_ = 1;
  int depth_ = 0;
  // far above any real file (a project nests some twenty records deep), far below what
  // the recursive parse, check, load and teardown of the tree can take on a thread's stack
  static constexpr int kMaxDepth = 256;

  std::unique_ptr<DNode> Fail(const taString& msg) {
    if (err.empty()) err = "line " + taString(line_) + ": " + msg;
    return nullptr;
  }
  bool FailB(const taString& msg) {
    Fail(msg);
    return false;
  }
  int Peek() const { return p_ < s_.size() ? (unsigned char)s_[p_] : -1; }
  int Get() {
    if (p_ >= s_.size()) return -1;
    char c = s_[p_++];
    if (c == '\n') ++line_;
    return (unsigned char)c;
  }
  void SkipWs() {
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
        continue;
      }
      if (!std::isspace((unsigned char)c)) break;
      Get();
    }
  }
  static bool IdentStart(int c) { return c >= 0 && (std::isalpha(c) || c == '_'); }
  static bool IdentChar(int c) { return c >= 0 && (std::isalnum(c) || c == '_' || c == ':'); }
  bool ReadIdent(taString& out) {
    out.clear();
    if (!IdentStart(Peek())) return false;
    while (IdentChar(Peek())) out += (char)Get();
    return true;
  }
  bool ReadQuoted(taString& out) {
    out.clear();
    if (Peek() != '"') return FailB("expected a quoted string");
    Get();
    int c;
    while ((c = Get()) != '"') {
      if (c < 0) return FailB("a quoted string runs to the end of the file");
      if (c == '\\') {
        int d = Get();
        if (d < 0) return FailB("a quoted string runs to the end of the file");
        out += d == 'n' ? '\n' : d == 't' ? '\t' : d == 'r' ? '\r' : (char)d;
      } else {
        out += (char)c;
      }
    }
    return true;
  }
  bool Expect(char c, const taString& what) {
    SkipWs();
    if (Peek() != c) {
      taString got = Peek() < 0 ? taString("the end of the file") : "'" + taString((char)Peek()) + "'";
      return FailB(taString("expected '") + c + "' " + what + ", got " + got);
    }
    Get();
    return true;
  }
  // a balanced {...} block, quotes respected; the text includes the braces
  bool ReadBraced(taString& out) {
    out.clear();
    int depth = 0;
    bool inq = false;
    int start_line = line_;
    while (true) {
      int c = Get();
      if (c < 0) {
        err = "line " + taString(start_line) + ": a '{' block is not closed before the end of the file";
        return false;
      }
      out += (char)c;
      if (inq) {
        if (c == '\\') {
          int d = Get();
          if (d < 0) continue;
          out += (char)d;
        } else if (c == '"') {
          inq = false;
        }
        continue;
      }
      if (c == '"') inq = true;
      else if (c == '{') ++depth;
      else if (c == '}' && --depth == 0) return true;
    }
  }
  // value text up to ';' at depth 0
  bool ReadRawValue(taString& out) {
    out.clear();
    while (true) {
      SkipWsInline();
      int c = Peek();
      if (c < 0) return FailB("a value runs to the end of the file");
      if (c == ';') return true;
      if (c == '}') return FailB("expected ';' after a value, got '}'");
      if (c == '{') {
        taString b;
        if (!ReadBraced(b)) return false;
        out += b;
      } else if (c == '"') {
        taString q;
        if (!ReadQuoted(q)) return false;
        out += q.quoted();
      } else {
        if (c == '\n') return FailB("expected ';' at the end of a value line");
        out += (char)Get();
      }
    }
  }
  void SkipWsInline() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r')) ++p_;
  }

  // after the type name: an optional quoted name, then the body in braces and ';'
  bool ParseRecordAfterType(DNode& nd, const taString& type) {
    nd.type = type;
    nd.line = line_;
    if (depth_ >= kMaxDepth) {
      err = "nested too deeply (line " + taString(line_) + ")";
      return false;
    }
    SkipWs();
    if (Peek() == '"' && !ReadQuoted(nd.name)) return false;
    if (!Expect('{', "to open the record of " + type)) return false;
    ++depth_;
    bool ok = ParseBody(nd);
    --depth_;
    if (!ok) return false;
    return Expect(';', "after the '}' that closes the record of " + type);
  }

  bool ParseBody(DNode& nd) {
    while (true) {
      SkipWs();
      int c = Peek();
      if (c < 0) {
        err = "line " + taString(line_) + ": unexpected end of the file: the record of " + nd.type +
              " opened at line " + taString(nd.line) + " is not closed";
        return false;
      }
      if (c == '}') {
        Get();
        return true;
      }
      DItem it;
      it.line = line_;
      if (c == '[') {
        Get();
        taString num;
        while (Peek() >= 0 && std::isdigit(Peek())) num += (char)Get();
        if (num.empty() || !Expect(']', "after an element count")) return FailB("malformed element count");
        it.kind = DItem::COUNT;
        it.count = num.toInt();
        if (!Expect(';', "after an element count")) return false;
      } else if (c == '&' || c == '$') {
        Get();
        it.kind = DItem::LINK;
        if (!ReadQuoted(it.val)) return false;
        it.name = taString((char)c);
        if (!Expect(';', "after a linked element")) return false;
      } else if (c == '~') {
        // an element an undo record leaves as it is: its name
        Get();
        it.kind = DItem::KEPT;
        if (!ReadQuoted(it.val)) return false;
        if (!Expect(';', "after a kept element")) return false;
      } else if (c == '{') {
        it.kind = DItem::EXTRA;
        if (!ReadBraced(it.val)) return false;
        SkipWs();
        if (Peek() == ';') Get();
      } else if (IdentStart(c)) {
        taString word;
        ReadIdent(word);
        SkipWs();
        int d = Peek();
        if (d == '=') {
          Get();
          it.name = word;
          SkipWs();
          size_t save_p = p_;
          int save_line = line_;
          taString type;
          bool obj = false;
          if (ReadIdent(type)) {
            // an object member is "Type {" or "Type "name" {"; anything else is a value
            SkipWs();
            if (Peek() == '{') {
              obj = true;
            } else if (Peek() == '"') {
              taString nm;
              if (ReadQuoted(nm)) {
                SkipWs();
                obj = Peek() == '{';
              }
              err.clear();
            }
          }
          p_ = save_p;
          line_ = save_line;
          if (obj) {
            ReadIdent(type);
            it.kind = DItem::MEMBER_OBJ;
            it.node = std::make_unique<DNode>();
            if (!ParseRecordAfterType(*it.node, type)) return false;
          } else {
            it.kind = DItem::MEMBER_VAL;
            if (Peek() == '"') {
              // a plain quoted value is kept unquoted; anything more stays raw text
              size_t qp = p_;
              int ql = line_;
              if (!ReadQuoted(it.val)) return false;
              SkipWsInline();
              if (Peek() == ';') {
                it.quoted = true;
              } else {
                p_ = qp;
                line_ = ql;
                if (!ReadRawValue(it.val)) return false;
              }
            } else if (!ReadRawValue(it.val)) {
              return false;
            }
            if (!it.quoted) it.val = it.val.trim();
            if (!Expect(';', "after the value of " + word)) return false;
          }
        } else if (d == '{' || d == '"') {
          it.kind = DItem::ELEMENT;
          it.node = std::make_unique<DNode>();
          if (!ParseRecordAfterType(*it.node, word)) return false;
        } else {
          taString got = d < 0 ? taString("the end of the file") : "'" + taString((char)d) + "'";
          return FailB("expected '=' or '{' after '" + word + "', got " + got);
        }
      } else {
        return FailB("unexpected character '" + taString((char)c) + "' in the record of " + nd.type);
      }
      nd.items.push_back(std::move(it));
    }
  }
};

// checks type names and element counts over the whole tree before anything changes
bool CheckNode(DNode& nd, taString& err) {
  nd.td = DumpFile::FindType(nd.type);
  if (!nd.td || !nd.td->IsClass()) {
    err = "line " + taString(nd.line) + ": unknown type: " + nd.type;
    return false;
  }
  int count = -1, els = 0, count_line = 0;
  for (DItem& it : nd.items) {
    if (it.kind == DItem::COUNT) {
      count = it.count;
      count_line = it.line;
    } else if (it.kind == DItem::ELEMENT || it.kind == DItem::LINK || it.kind == DItem::KEPT) {
      ++els;
    }
    if (it.node && !CheckNode(*it.node, err)) return false;
    if (it.kind == DItem::ELEMENT && !it.node->td->factory) {
      err = "line " + taString(it.line) + ": type " + it.node->type + " cannot be made (it is abstract)";
      return false;
    }
  }
  if (count >= 0 && count != els) {
    err = "line " + taString(count_line) + ": the list in the record of " + nd.type + " announces " +
          taString(count) + " elements but holds " + taString(els);
    return false;
  }
  if (els > 0 && count < 0) {
    err = "line " + taString(nd.line) + ": elements in the record of " + nd.type + " without an element count";
    return false;
  }
  if (els > 0 && !nd.td->IsList()) {
    err = "line " + taString(nd.line) + ": the record of " + nd.type + " holds elements but the type is not a list";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- loader

struct Fixup {
  taBase* obj = nullptr;
  MemberDef* md = nullptr;     // null for a linked list element
  taString path;
  bool from_root = false;
  int link_idx = -1;           // position of a linked element
  int line = 0;
};

class Loader {
 public:
  Loader(taBase* top, const taString& src) : top_(top), src_(src) {}

  ~Loader() {
    // the holds keep objects that a hook removed alive until here; let go of the newest
    // first: an inline object is held after the object it lies in, which takes it along
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) {
      if (*it == top_) taBase::unRef(*it);
      else taBase::unRefDone(*it);
    }
  }

  void Apply(const DNode& nd, taBase* obj) {
    Hold(obj);
    const DItem* count = nullptr;
    std::vector<const DItem*> els;
    for (const DItem& it : nd.items) {
      switch (it.kind) {
        case DItem::MEMBER_VAL: SetMember(obj, it); break;
        case DItem::MEMBER_OBJ: SetObjMember(obj, it); break;
        case DItem::COUNT: count = &it; break;
        case DItem::ELEMENT:
        case DItem::LINK:
        case DItem::KEPT: els.push_back(&it); break;
        case DItem::EXTRA: extras_.push_back({obj, it.val}); break;
      }
    }
    if (count && obj->GetTypeDef()->IsList()) SyncList(static_cast<taList_impl*>(obj), els);
  }

  void Resolve() {
    for (Fixup& f : fixups_) {
      taBase* tgt = nullptr;
      bool ok = true;
      if (!f.path.empty() || !f.from_root) {
        taBase* base = f.from_root ? tabMisc::root : top_;
        MemberDef* md = nullptr;
        tgt = base ? base->FindFromPath(f.path, md) : nullptr;
        ok = tgt != nullptr;
      }
      if (!ok) {
        Warn(f.line, "could not resolve the reference", (f.from_root ? "$" : "&") + f.path.quoted(),
             f.md ? "of member " + f.md->name : taString("of a linked element"));
        continue;
      }
      if (f.md) {
        if (!f.md->SetValVar(Variant(tgt), f.obj))
          Warn(f.line, "the reference", f.path.quoted(), "names a", tgt->GetTypeDef()->name,
               "which does not fit member", f.md->name);
      } else {
        auto* l = static_cast<taList_impl*>(f.obj);
        if (l->Link_(tgt) && f.link_idx >= 0 && f.link_idx < l->size - 1) l->MoveIdx(l->size - 1, f.link_idx);
      }
    }
  }

  // group links and leaf counts, children first, so that the extra blocks see whole groups
  void FixGroups() {
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) {
      taBase* o = *it;
      if (Attached(o) && o->InheritsFrom(taGroup_impl::StatTypeDef())) FixGroup(static_cast<taGroup_impl*>(o));
    }
  }

  void RunExtras() {
    std::stable_sort(extras_.begin(), extras_.end(), [](const auto& a, const auto& b) {
      return a.first->Dump_Load_Value_Pass() < b.first->Dump_Load_Value_Pass();
    });
    for (auto& [obj, text] : extras_) {
      std::istringstream is(text.str());
      obj->Dump_Load_Value(is);
    }
  }

  void Post() {
    // children come after their owners in load order: reverse it. Objects that a
    // Dump_Load_Value hook cut loose are left alone.
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) {
      taBase* o = *it;
      if (!Attached(o)) continue;
      if (o->InheritsFrom(taGroup_impl::StatTypeDef())) FixGroup(static_cast<taGroup_impl*>(o));
      o->UpdateAfterEdit_NoGui();
    }
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
      if (Attached(*it)) (*it)->Dump_Load_post();
  }

 private:
  taBase* top_;
  taString src_;
  std::vector<taBase*> loaded_;
  std::vector<Fixup> fixups_;
  std::vector<std::pair<taBase*, taString>> extras_;

  void Hold(taBase* o) {
    taBase::Ref(o);
    loaded_.push_back(o);
  }
  bool Attached(const taBase* o) const {
    return o == top_ || (!o->isDestroying() && o->GetOwner() && (o->IsChildOf(top_)));
  }

  template <class... P> void Warn(int line, const P&... p) {
    taMisc::Warning("Load: " + (src_.empty() ? taString() : src_ + ": ") + "line " + taString(line) + ":", taString(p)...);
  }
  template <class... P> void Error(int line, const P&... p) {
    taMisc::Error("Load: " + (src_.empty() ? taString() : src_ + ": ") + "line " + taString(line) + ":", taString(p)...);
  }

  void FixGroup(taGroup_impl* g) {
    // sub-groups were filled before they knew their super-group: set the links and counts
    int leaves = g->size;
    for (int i = 0; i < g->gp.size; ++i) {
      taGroup_impl* sg = g->gp.FastEl(i);
      sg->super_gp = g;
      leaves += sg->leaves;
    }
    g->leaves = leaves;
  }

  MemberDef* Member(taBase* obj, const DItem& it) {
    MemberDef* md = DumpFile::FindMember(obj->GetTypeDef(), it.name);
    if (!md) {
      Warn(it.line, "unknown member", it.name, "of type", obj->GetTypeDef()->name, "skipped");
      return nullptr;
    }
    if (md->is_static || md->HasOption("NO_SAVE")) return nullptr;
    return md;
  }

  static bool ParseRef(const taString& v, taString& path, bool& from_root) {
    if (v.length() >= 3 && (v[0] == '&' || v[0] == '$') && v[1] == '"' && v.lastchar() == '"') {
      from_root = v[0] == '$';
      taString q = v.after(0);
      // undo the escapes of the quoted path
      path.clear();
      for (int i = 1; i < q.length() - 1; ++i) {
        char c = q[i];
        if (c == '\\' && i + 1 < q.length() - 1) c = q[++i];
        path += c;
      }
      return true;
    }
    return false;
  }

  void SetMember(taBase* obj, const DItem& it) {
    if (it.name == "matrix_data" && obj->GetTypeDef()->IsMatrix() && !obj->FindMemberName(it.name)) {
      if (!static_cast<taMatrix*>(obj)->SetDataFromText(it.val))
        Warn(it.line, "bad matrix data for", obj->GetTypeDef()->name, obj->GetDisplayName(), "skipped");
      return;
    }
    MemberDef* md = Member(obj, it);
    if (!md) return;
    TypeDef* mt = md->type;
    switch (mt->kind) {
      case TypeDef::TK_PTR:
      case TypeDef::TK_SMARTREF: {
        if (mt->kind == TypeDef::TK_PTR && md->HasOption("OWN_POINTER")) {
          // an owned object comes as a record; a reference would make the member own an
          // object that another owner frees
          if (it.val == "NULL") {
            taBase::OwnPointer(static_cast<taBase**>(md->GetOff(obj)), (taBase*)nullptr, obj);
          } else {
            Warn(it.line, "member", md->name, "of type", obj->GetTypeDef()->name,
                 "owns its object and takes no reference: skipped");
          }
          return;
        }
        if (it.val == "NULL") {
          md->SetValVar(Variant((taBase*)nullptr), obj);
          return;
        }
        Fixup f;
        if (!ParseRef(it.val, f.path, f.from_root)) {
          Warn(it.line, "bad reference", it.val, "for member", md->name, "skipped");
          return;
        }
        f.obj = obj;
        f.md = md;
        f.line = it.line;
        fixups_.push_back(f);
        return;
      }
      case TypeDef::TK_CLASS: {
        auto* sub = static_cast<taBase*>(md->GetOff(obj));
        if (!sub->SetValStr(it.val)) Warn(it.line, "bad value", it.val, "for member", md->name);
        Hold(sub);
        return;
      }
      case TypeDef::TK_VARIANT: {
        auto* var = static_cast<Variant*>(md->GetOff(obj));
        if (it.quoted) {
          *var = Variant(it.val);
          return;
        }
        int colon = it.val.index(':');
        taString tn = colon > 0 ? it.val.before(colon) : taString();
        taString rest = colon > 0 ? it.val.after(colon).trim() : it.val;
        if (rest.length() >= 2 && rest[0] == '"' && rest.lastchar() == '"') {
          std::istringstream is(rest.str());
          is.get();
          taMisc::read_till_end_quote(is);
          rest = taMisc::LexBuf;
        }
        for (int t = 0; t <= Variant::T_MaxType; ++t) {
          if (Variant::TypeName((Variant::VarType)t) == tn) {
            *var = t == Variant::T_Invalid ? Variant() : Variant::FromString((Variant::VarType)t, rest);
            return;
          }
        }
        *var = Variant(rest);
        return;
      }
      case TypeDef::TK_OTHER:
        return;
      default:
        if (!md->SetValStr(it.val, obj))
          Warn(it.line, "bad value", it.val.quoted(), "for member", md->name, "of type", obj->GetTypeDef()->name, "skipped");
    }
  }

  void SetObjMember(taBase* obj, const DItem& it) {
    MemberDef* md = Member(obj, it);
    if (!md) return;
    if (md->type->kind == TypeDef::TK_PTR && md->HasOption("OWN_POINTER")) {
      LoadOwnedPointer(obj, md, it);
      return;
    }
    if (md->type->kind != TypeDef::TK_CLASS) {
      Warn(it.line, "member", md->name, "of type", obj->GetTypeDef()->name, "is not an object: skipped");
      return;
    }
    Apply(*it.node, static_cast<taBase*>(md->GetOff(obj)));
  }

  // the object an OWN_POINTER member owns: loaded in place when it has the file's type,
  // else replaced by a new one of that type
  void LoadOwnedPointer(taBase* obj, MemberDef* md, const DItem& it) {
    TypeDef* td = it.node->td;
    if (md->type->pointee && !td->InheritsFrom(md->type->pointee)) {
      Warn(it.line, "an object of type", td->name, "does not fit member", md->name, "of type",
           obj->GetTypeDef()->name, ": skipped");
      return;
    }
    auto** ptr = static_cast<taBase**>(md->GetOff(obj));
    taBase* cur = *ptr;
    if (!cur || cur->GetTypeDef() != td || cur->GetOwner() != obj) {
      if (!td->factory) {
        Warn(it.line, "type", td->name, "of member", md->name, "cannot be made (it is abstract): skipped");
        return;
      }
      taBase::OwnPointer(ptr, td->MakeToken(), obj);
      cur = *ptr;
    }
    Apply(*it.node, cur);
  }

  // moves the owned element named nm (of type td, any type when null) from pos or later to
  // pos; false when there is none
  static bool BringNamed(taList_impl* l, int pos, const taString& nm, TypeDef* td) {
    if (nm.empty()) return false;
    for (int j = pos; j < l->size; ++j) {
      taBase* el = l->FastEl_(j);
      if (!l->IsOwned(el) || el->GetName() != nm || (td && el->GetTypeDef() != td)) continue;
      if (j != pos) l->MoveIdx(j, pos);
      return true;
    }
    return false;
  }

  void SyncList(taList_impl* l, const std::vector<const DItem*>& els) {
    // linked elements come back from their paths; owned ones are loaded in place when the
    // type matches, else made anew
    for (int i = l->size - 1; i >= 0; --i)
      if (!l->IsOwned(l->FastEl_(i))) l->RemoveIdx(i);
    int pos = 0;       // owned elements placed so far
    int n_links = 0;   // links before this element: they are put back at their own places
    std::vector<taString> names;   // of the record's own elements
    if (taMisc::is_undo_loading) {
      for (const DItem* it : els) {
        if (it->kind == DItem::KEPT) names.push_back(it->val);
        else if (it->kind == DItem::ELEMENT && !it->node->name.empty()) names.push_back(it->node->name);
      }
    }
    for (const DItem* it : els) {
      if (it->kind == DItem::LINK) {
        Fixup f;
        f.obj = l;
        f.path = it->val;
        f.from_root = it->name == "$";
        f.link_idx = pos + n_links++;
        f.line = it->line;
        fixups_.push_back(f);
        continue;
      }
      if (it->kind == DItem::KEPT) {
        // the element stays as it is, at this place: found by its name, or (renamed since)
        // the one at this place; none left there: it is gone since, nothing to keep
        if (BringNamed(l, pos, it->val, nullptr) || pos < l->size) ++pos;
        continue;
      }
      TypeDef* td = it->node->td;
      // an undo puts the record back into the same objects: an element that moved or lost
      // a neighbour is found by its name, so references to it from outside stay good
      if (taMisc::is_undo_loading) BringNamed(l, pos, it->node->name, td);
      if (!l->ElTypeFits(td)) {
        // checked before anything is made: a wrong type here would be taken for the right
        // one by every walk over the list
        Error(it->line, "an element of type", td->name, "does not fit a list of", l->ReqElType()->name + ":",
              "the record is refused");
        continue;
      }
      taBase* cur = pos < l->size ? l->FastEl_(pos) : nullptr;
      taBase* el = cur;
      // an undo does not turn an element the record names elsewhere into this one: this one
      // is made again (an element renamed since is loaded in place)
      bool other = cur && taMisc::is_undo_loading && cur->GetName() != it->node->name &&
                   std::find(names.begin(), names.end(), cur->GetName()) != names.end();
      if (!cur || cur->GetTypeDef() != td || other) {
        el = td->MakeToken();
        bool added = cur && !other ? l->ReplaceIdx_(pos, el) : l->Insert_(el, pos);
        if (!added) {
          Warn(it->line, "an element of type", td->name, "does not fit the list", l->GetDisplayName(), ": skipped");
          taBase::Ref(el);
          taBase::unRefDone(el);
          continue;
        }
      }
      if (auto* sg = dynamic_cast<taSubGroup*>(l)) {
        // a sub-group made anew takes its group's element types, as NewGp gives them
        auto* g = static_cast<taGroup_impl*>(el);
        auto* owner = dynamic_cast<taGroup_impl*>(sg->GetOwner());
        if (owner && owner->el_base && (!g->el_base || owner->el_base->InheritsFrom(g->el_base))) {
          g->el_base = owner->el_base;
          g->el_typ = owner->el_typ;
        }
      }
      Apply(*it->node, el);
      ++pos;
    }
    while (l->size > pos) l->RemoveIdx(l->size - 1);
  }
};

void write_indent(std::ostream& strm, int indent) {
  // an undo record is read by the loader only: without the indentation it is a third
  // smaller and a step is saved and compressed that much faster
  if (taMisc::is_undo_saving) return;
  for (int i = 0; i < indent; ++i) strm << "  ";
}

taString variant_text(const Variant& v) {
  if (v.isBaseType() || v.isPtrType()) return "Invalid:\"\"";
  return Variant::TypeName(v.type()) + ":" + v.toString().quoted();
}

}  // namespace

// ---------------------------------------------------------------- names

TypeDef* DumpFile::FindType(const taString& nm) { return TypeDef::FindTypeNameOrAlias(nm); }

MemberDef* DumpFile::FindMember(const TypeDef* td, const taString& nm) {
  if (MemberDef* md = td->FindMemberName(nm)) return md;
  taString aka = "AKA_" + nm;
  for (MemberDef* md : td->members()) if (md->HasOption(aka)) return md;
  return nullptr;
}

// ---------------------------------------------------------------- versions

taString DumpFile::VersionLine() {
  return "// calvetra dump v" + taString(kFormatVersion) + " app=" + taMisc::app_name + " version=" + taMisc::version;
}

bool DumpFile::ParseVersionLine(const taString& line, int& format, taVersion& app_version) {
  const taString pre = "// calvetra dump v";
  taString l = line.trim();
  if (!l.startsWith(pre)) return false;
  taString rest = l.from(pre.length());
  int sp = rest.index(' ');
  bool ok = false;
  format = (sp < 0 ? rest : rest.before(sp)).toInt(&ok);
  if (!ok) return false;
  app_version.Clear();
  int vp = rest.index("version=");
  if (vp >= 0) {
    taString v = rest.after(vp + 7);
    if (v.contains(' ')) v = v.before(' ');
    app_version.setFromString(v);
  }
  return true;
}

namespace {
taString first_line(const taString& text) {
  int p = 0;
  while (p < text.length() && std::isspace((unsigned char)text[p])) ++p;
  int e = text.index('\n', p);
  return e < 0 ? text.from(p) : text.at(p, e - p);
}
}  // namespace

bool DumpFile::IsOlderFile(const taString& text, taVersion* file_version) {
  int fmt = 0;
  taVersion v;
  bool ours = ParseVersionLine(first_line(text), fmt, v);
  if (file_version) *file_version = ours ? v : taVersion();
  if (!ours) return true;
  return v < taVersion(taMisc::version);
}

// ---------------------------------------------------------------- saving

void DumpFile::SaveRecord(std::ostream& strm, const taBase* obj, int indent) {
  write_indent(strm, indent);
  strm << obj->GetTypeDef()->name;
  taString nm = obj->GetName();
  if (!nm.empty()) strm << " " << nm.quoted();
  strm << " {\n";
  const_cast<taBase*>(obj)->Dump_Save_Value(strm, indent + 1);
  write_indent(strm, indent);
  strm << "};\n";
}

void DumpFile::SaveMembers(std::ostream& strm, const taBase* obj, int indent) {
  taBase* o = const_cast<taBase*>(obj);
  for (MemberDef* md : obj->GetTypeDef()->members()) {
    if (md->is_static || md->HasOption("NO_SAVE")) continue;
    TypeDef* mt = md->type;
    if (mt->kind == TypeDef::TK_OTHER || mt->kind == TypeDef::TK_VOID) continue;
    if (!o->Dump_QuerySaveMember(md)) continue;
    const void* addr = md->GetOff(obj);
    switch (mt->kind) {
      case TypeDef::TK_CLASS: {
        const taBase* sub = static_cast<const taBase*>(addr);
        write_indent(strm, indent);
        if (mt->IsArray() || mt->HasOption("DUMP_VALSTR")) {
          strm << md->name << " = " << sub->GetValStr() << ";\n";
        } else {
          strm << md->name << " = " << sub->GetTypeDef()->name << " {\n";
          const_cast<taBase*>(sub)->Dump_Save_Value(strm, indent + 1);
          write_indent(strm, indent);
          strm << "};\n";
        }
        break;
      }
      case TypeDef::TK_PTR: {
        const taBase* tgt = *static_cast<taBase* const*>(addr);
        write_indent(strm, indent);
        if (tgt && md->HasOption("OWN_POINTER") && tgt->GetOwner() == obj) {
          // an object the member owns is part of this record, not a reference
          strm << md->name << " = " << tgt->GetTypeDef()->name << " {\n";
          const_cast<taBase*>(tgt)->Dump_Save_Value(strm, indent + 1);
          write_indent(strm, indent);
          strm << "};\n";
        } else {
          strm << md->name << " = " << RefText(tgt) << ";\n";
        }
        break;
      }
      case TypeDef::TK_SMARTREF:
        write_indent(strm, indent);
        strm << md->name << " = " << RefText(static_cast<const taSmartRef*>(addr)->ptr()) << ";\n";
        break;
      case TypeDef::TK_STRING:
      case TypeDef::TK_CHAR:
        write_indent(strm, indent);
        strm << md->name << " = " << mt->GetValStr(addr).quoted() << ";\n";
        break;
      case TypeDef::TK_VARIANT:
        write_indent(strm, indent);
        strm << md->name << " = " << variant_text(*static_cast<const Variant*>(addr)) << ";\n";
        break;
      default:
        write_indent(strm, indent);
        strm << md->name << " = " << mt->GetValStr(addr) << ";\n";
    }
  }
}

void DumpFile::SaveElements(std::ostream& strm, const taList_impl* list, int indent) {
  write_indent(strm, indent);
  strm << "[" << list->size << "];\n";
  for (int i = 0; i < list->size; ++i) {
    taBase* el = list->FastEl_(i);
    if (list->IsOwned(el)) {
      el->Dump_Save_impl(strm, const_cast<taList_impl*>(list), indent);
    } else {
      write_indent(strm, indent);
      taString r = RefText(el);
      // a link that cannot be written still takes its place, as a path that names nothing
      strm << (r == "NULL" ? taString("&\"(unsaved link)\"") : r) << ";\n";
    }
  }
}

void DumpFile::SaveKeptPlace(std::ostream& strm, const taBase* obj, int indent) {
  write_indent(strm, indent);
  strm << "~" << obj->GetName().quoted() << ";\n";
}

taString DumpFile::RefText(const taBase* target) {
  if (!target) return "NULL";
  const taBase* top = g_save_top;
  if (top && (target == top || target->IsChildOf(top))) return "&" + target->GetPath(top).quoted();
  taBase* root = tabMisc::root;
  if (root && target != root && target->IsChildOf(root)) return "$" + target->GetPath(root).quoted();
  taMisc::Warning("Save: a reference to", target->GetTypeDef()->name, target->GetDisplayName(),
                  "lies outside the saved object and is saved as NULL");
  return "NULL";
}

bool DumpFile::Save(std::ostream& strm, const taBase* obj) {
  if (!obj) return false;
  const taBase* prev_top = g_save_top;
  bool prev_saving = taMisc::is_saving;
  g_save_top = obj;
  taMisc::is_saving = true;
  strm << VersionLine() << "\n";
  const_cast<taBase*>(obj)->Dump_Save_impl(strm, nullptr, 0);
  g_save_top = prev_top;
  taMisc::is_saving = prev_saving;
  strm.flush();
  if (!strm.good()) {
    // a file written aside reports its failed write when it is committed
    if (!taFiler::AtomicOut::OwnsStream(strm)) taMisc::Error("Save: writing the object", obj->GetDisplayName(), "failed");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- loading

namespace {

std::unique_ptr<DNode> parse_checked(taString& text, const taString& src, taVersion& file_version) {
  int fmt = 0;
  taVersion v;
  bool ours = DumpFile::ParseVersionLine(first_line(text), fmt, v);
  taString where = src.empty() ? taString() : src + ":";
  if (ours && fmt > DumpFile::kFormatVersion) {
    taMisc::Error("Load:", where, "the file is in dump format v" + taString(fmt) + ", newer than this program reads (v" +
                  taString(DumpFile::kFormatVersion) + ")", "-- nothing was loaded");
    return nullptr;
  }
  file_version = ours ? v : taVersion();
  if (!ours || v < taVersion(taMisc::version)) taMisc::file_converters().ConvertOlder(text);
  Parser ps(text);
  std::unique_ptr<DNode> top = ps.ParseFile();
  taString err = ps.err;
  if (top && !CheckNode(*top, err)) top.reset();
  if (!top) {
    taMisc::Error("Load:", where, err, "-- nothing was loaded");
    return nullptr;
  }
  return top;
}

bool run_load(const DNode& nd, taBase* obj, const taString& src, const taVersion& file_version) {
  // the loading state is restored however the load ends (lack of memory throws through it)
  struct LoadState {
    bool prev_loading = taMisc::is_loading;
    taVersion prev_version = taMisc::loading_version;
    taBase* obj;
    explicit LoadState(taBase* o, const taVersion& v) : obj(o) {
      taMisc::is_loading = true;
      taMisc::loading_version = v;
      obj->StructUpdate(true);
    }
    ~LoadState() {
      taMisc::is_loading = prev_loading;
      taMisc::loading_version = prev_version;
      obj->StructUpdate(false);
    }
  };
  {
    LoadState st(obj, file_version);
    Loader ld(obj, src);
    ld.Apply(nd, obj);
    ld.Resolve();
    ld.FixGroups();
    ld.RunExtras();
    ld.Post();
  }
  obj->SigEmitUpdated();
  return true;
}

}  // namespace

bool DumpFile::LoadText(const taString& text_in, taBase* obj, const taString& src) {
  if (!obj) return false;
  try {
    return LoadText_impl(text_in, obj, src);
  } catch (const std::bad_alloc&) {
    taMisc::Error("Load:", src.empty() ? taString() : src + ":", "not enough memory to load", obj->GetTypeDef()->name,
                  obj->GetDisplayName(), "-- the load stopped part way");
    return false;
  }
}

bool DumpFile::LoadText_impl(const taString& text_in, taBase* obj, const taString& src) {
  taString text = text_in;
  taVersion fv;
  std::unique_ptr<DNode> top = parse_checked(text, src, fv);
  if (!top) return false;
  TypeDef* ot = obj->GetTypeDef();
  if (!top->td->InheritsFrom(ot) && !ot->InheritsFrom(top->td)) {
    taMisc::Error("Load:", src.empty() ? taString() : src + ":", "the file holds a", top->td->name,
                  "which cannot be loaded into a", ot->name, "-- nothing was loaded");
    return false;
  }
  return run_load(*top, obj, src, fv);
}

bool DumpFile::Load(std::istream& strm, taBase* obj, const taString& src) {
  std::string text((std::istreambuf_iterator<char>(strm)), std::istreambuf_iterator<char>());
  if (strm.bad()) {
    taMisc::Error("Load:", src, "reading the stream failed -- nothing was loaded");
    return false;
  }
  return LoadText(taString(std::move(text)), obj, src);
}

taBase* DumpFile::LoadNew(std::istream& strm, const taString& src) {
  std::string raw((std::istreambuf_iterator<char>(strm)), std::istreambuf_iterator<char>());
  taString text(std::move(raw));
  taVersion fv;
  std::unique_ptr<DNode> top;
  try {
    top = parse_checked(text, src, fv);
  } catch (const std::bad_alloc&) {
    taMisc::Error("Load:", src, "not enough memory to read the file -- nothing was loaded");
    return nullptr;
  }
  if (!top) return nullptr;
  if (!top->td->factory) {
    taMisc::Error("Load:", src, "type", top->td->name, "cannot be made (it is abstract)");
    return nullptr;
  }
  bool prev_loading = taMisc::is_loading;
  taVersion prev_version = taMisc::loading_version;
  taMisc::is_loading = true;
  taMisc::loading_version = fv;
  taBase* obj = top->td->MakeToken();
  taMisc::is_loading = prev_loading;
  taMisc::loading_version = prev_version;
  try {
    run_load(*top, obj, src, fv);
  } catch (const std::bad_alloc&) {
    taMisc::Error("Load:", src, "not enough memory to load", top->td->name, "-- nothing was loaded");
    taBase::Ref(obj);
    taBase::unRefDone(obj);
    return nullptr;
  }
  return obj;
}
