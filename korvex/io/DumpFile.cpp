#include "DumpFile.h"
#include "taFiler.h"
#include "DumpFileCvtList.h"
#include "DumpLoadFaults.h"
#include "TypeDef.h"
#include "taArray_impl.h"
#include "taBase.h"
#include "taGroup_impl.h"
#include "taList_impl.h"
#include "taMisc.h"
#include "taMatrix.h"
#include "taSmartRef.h"
#include "TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

thread_local const taBase* g_save_top = nullptr;
// records open in the save under way, and the first object past DumpFile::kMaxDepth (once
// one is met nothing more is written)
thread_local int g_save_depth = 0;
thread_local const taBase* g_too_deep = nullptr;

// one record level of a save: false (and nothing to write) past the depth the loader reads
struct SaveDepth {
  bool ok;
  explicit SaveDepth(const taBase* obj) {
    ok = !g_too_deep && g_save_depth < DumpFile::kMaxDepth;
    if (!ok && !g_too_deep) g_too_deep = obj;
    if (ok) ++g_save_depth;
  }
  ~SaveDepth() {
    if (ok) --g_save_depth;
  }
};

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
  DNode* node = nullptr;   // MEMBER_OBJ and ELEMENT
  DItem* next = nullptr;   // the record's next item
};

struct DNode {
  taString type;
  taString name;
  int line = 0;
  TypeDef* td = nullptr;   // resolved when checked
  DItem* first = nullptr;
  DItem* last = nullptr;

  template <class I> struct Iter {
    I* p;
    I& operator*() const { return *p; }
    Iter& operator++() {
      p = p->next;
      return *this;
    }
    bool operator!=(const Iter& o) const { return p != o.p; }
  };
  template <class I> struct Range {
    I* b;
    Iter<I> begin() const { return {b}; }
    Iter<I> end() const { return {nullptr}; }
  };
  Range<DItem> Items() { return {first}; }
  Range<const DItem> Items() const { return {first}; }
  void Add(DItem* it) {
    (last ? last->next : first) = it;
    last = it;
  }
};

// objects that keep their place, made a block at a time: a file's records and items are
// made and freed together, never moved
template <class T> class Store {
 public:
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      T* p = reinterpret_cast<T*>(blocks_[b].get());
      const size_t n = b + 1 < blocks_.size() ? (kFirst << std::min<size_t>(b, kMaxShift)) : used_;
      for (size_t i = 0; i < n; ++i) p[i].~T();
    }
  }
  T* New() {
    if (used_ == size_) {
      size_ = kFirst << std::min<size_t>(blocks_.size(), kMaxShift);
      blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size_ * sizeof(T)));
      used_ = 0;
    }
    T* p = new (blocks_.back().get() + used_ * sizeof(T)) T();
    ++used_;
    return p;
  }
 private:
  static constexpr size_t kFirst = 8, kMaxShift = 5;   // blocks of 8, 16 ... 256
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t size_ = 0, used_ = 0;
};

// a parsed file: its top record and the store of all records and items below it
struct DTree {
  Store<DNode> nodes;
  Store<DItem> items;
  DNode* top = nullptr;
};

// ---------------------------------------------------------------- parser

// the character classes of the C locale, which the format is written in
enum : unsigned char { kSpace = 1, kIdStart = 2, kIdChar = 4, kDigit = 8, kPlain = 16 };
struct CharClasses {
  unsigned char c[256] = {};
  constexpr CharClasses() {
    for (int i = 0; i < 256; ++i) {
      const bool alpha = (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z');
      const bool digit = i >= '0' && i <= '9';
      unsigned char k = 0;
      if (i == ' ' || (i >= '\t' && i <= '\r')) k |= kSpace;
      if (alpha || i == '_') k |= kIdStart;
      if (alpha || digit || i == '_' || i == ':') k |= kIdChar;
      if (digit) k |= kDigit;
      // a value's characters that it takes as they are (see ReadRawValue)
      if (i != ' ' && i != '\t' && i != '\r' && i != '\n' && i != ';' && i != '}' && i != '{' && i != '"')
        k |= kPlain;
      c[i] = k;
    }
  }
};
constexpr CharClasses kCharClass{};

// One pass over the text's bytes: tokens are located in place and copied once into the
// tree, and a message's text is put together only when the parse fails.
class Parser {
 public:
  Parser(const taString& text) : b_(text.str().data()), n_(text.str().size()) {}

  taString err;

  // the file's one top record
  std::unique_ptr<DTree> ParseFile() {
    SkipWs();
    if (p_ >= n_) return Fail("the file holds no object record");
    auto tree = std::make_unique<DTree>();
    tree_ = tree.get();
    DNode* top = tree->nodes.New();
    std::string_view type;
    if (!ReadIdent(type)) return Fail("expected a type name at the start of the object record");
    if (!ParseRecordAfterType(*top, type)) return nullptr;
    SkipWs();
    if (p_ < n_) return Fail("unexpected text after the end of the object record");
    tree->top = top;
    return tree;
  }

 private:
  const char* b_;
  size_t n_;
  size_t p_ = 0;
  int line_ = 1;
  int depth_ = 0;
  DTree* tree_ = nullptr;
  static constexpr int kMaxDepth = DumpFile::kMaxDepth;

  static bool Is(int c, unsigned char k) { return c >= 0 && (kCharClass.c[c] & k); }

  std::unique_ptr<DTree> Fail(const taString& msg) {
    if (err.empty()) err = "line " + taString(line_) + ": " + msg;
    return nullptr;
  }
  bool FailB(const taString& msg) {
    Fail(msg);
    return false;
  }
  int Peek() const { return p_ < n_ ? (unsigned char)b_[p_] : -1; }
  int Get() {
    if (p_ >= n_) return -1;
    char c = b_[p_++];
    if (c == '\n') ++line_;
    return (unsigned char)c;
  }
  // the lines of the text consumed since from
  void CountLines(size_t from) { line_ += (int)std::count(b_ + from, b_ + p_, '\n'); }
  [[gnu::always_inline]] void SkipWs() {
    // most calls stand on a token already, or on the one blank before it
    if (p_ < n_) {
      const char c = b_[p_];
      if (c == ' ' || c == '\n') {
        if (p_ + 1 < n_ && !Is((unsigned char)b_[p_ + 1], kSpace) && b_[p_ + 1] != '/') {
          line_ += c == '\n';
          ++p_;
          return;
        }
      } else if (!Is((unsigned char)c, kSpace) && c != '/') {
        return;
      }
    }
    SkipWsRest();
  }
  [[gnu::noinline]] void SkipWsRest() {
    while (p_ < n_) {
      char c = b_[p_];
      if (c == '/' && p_ + 1 < n_ && b_[p_ + 1] == '/') {
        const void* e = std::memchr(b_ + p_, '\n', n_ - p_);
        p_ = e ? (size_t)(static_cast<const char*>(e) - b_) : n_;
        continue;
      }
      if (!Is((unsigned char)c, kSpace)) break;
      if (c == '\n') ++line_;
      ++p_;
    }
  }
  void SkipWsInline() {
    while (p_ < n_ && (b_[p_] == ' ' || b_[p_] == '\t' || b_[p_] == '\r')) ++p_;
  }
  bool SkipIdent() {
    if (!Is(Peek(), kIdStart)) return false;
    ++p_;
    while (p_ < n_ && Is((unsigned char)b_[p_], kIdChar)) ++p_;
    return true;
  }
  // an identifier, in place in the text
  bool ReadIdent(std::string_view& out) {
    const size_t s = p_;
    if (!SkipIdent()) return false;
    out = std::string_view(b_ + s, p_ - s);
    return true;
  }
  // past a quoted string; false (nothing reported) when it runs to the end of the text
  bool SkipQuoted() {
    const size_t s = p_++;
    bool ok = false;
    while (p_ < n_) {
      const char c = b_[p_++];
      if (c == '"') {
        ok = true;
        break;
      }
      if (c == '\\' && p_ < n_) ++p_;
    }
    if (p_ > n_) p_ = n_;
    CountLines(s);
    return ok;
  }
  bool ReadQuoted(taString& out) {
    std::string& o = out.str();
    o.clear();
    if (Peek() != '"') return FailB("expected a quoted string");
    const size_t s = ++p_;
    size_t run = s;   // start of the text not yet copied
    while (true) {
      while (p_ < n_ && b_[p_] != '"' && b_[p_] != '\\') ++p_;
      if (p_ >= n_) {
        CountLines(s);
        return FailB("a quoted string runs to the end of the file");
      }
      o.append(b_ + run, p_ - run);
      if (b_[p_] == '"') {
        ++p_;
        CountLines(s);
        return true;
      }
      if (++p_ >= n_) {
        CountLines(s);
        return FailB("a quoted string runs to the end of the file");
      }
      const char d = b_[p_++];
      o += d == 'n' ? '\n' : d == 't' ? '\t' : d == 'r' ? '\r' : d;
      run = p_;
    }
  }
  // what is expected, after what: "expected ';' after the value of x, got '}'"
  [[gnu::always_inline]] bool Expect(char c, const char* what, std::string_view subject = {}) {
    SkipWs();
    if (Peek() == c) {
      ++p_;
      return true;
    }
    return Unexpected(c, what, subject);
  }
  [[gnu::noinline]] bool Unexpected(char c, const char* what, std::string_view subject) {
    taString got = Peek() < 0 ? taString("the end of the file") : "'" + taString((char)Peek()) + "'";
    return FailB(taString("expected '") + c + "' " + what + taString(subject).excerpt() + ", got " + got);
  }
  // a balanced {...} block, quotes respected; the text includes the braces
  bool ReadBraced(taString& out) {
    const size_t s = p_;
    const int start_line = line_;
    int depth = 0;
    bool inq = false;
    while (p_ < n_) {
      const char c = b_[p_++];
      if (inq) {
        if (c == '\\') {
          if (p_ < n_) ++p_;
        } else if (c == '"') {
          inq = false;
        }
        continue;
      }
      if (c == '"') inq = true;
      else if (c == '{') ++depth;
      else if (c == '}' && --depth == 0) {
        out.str().assign(b_ + s, p_ - s);
        CountLines(s);
        return true;
      }
    }
    CountLines(s);
    err = "line " + taString(start_line) + ": a '{' block is not closed before the end of the file";
    return false;
  }
  // value text up to ';' at depth 0, with the blanks between its pieces left out
  [[gnu::always_inline]] bool ReadRawValue(taString& out) {
    // the common value: one piece ended by its ';'
    SkipWsInline();
    const size_t s = p_;
    while (p_ < n_ && Is((unsigned char)b_[p_], kPlain)) ++p_;
    if (p_ < n_ && b_[p_] == ';') {
      out.str().assign(b_ + s, p_ - s);
      return true;
    }
    p_ = s;
    return ReadRawValueRest(out);
  }
  [[gnu::noinline]] bool ReadRawValueRest(taString& out) {
    std::string& o = out.str();
    o.clear();
    while (true) {
      SkipWsInline();
      const size_t s = p_;
      while (p_ < n_ && Is((unsigned char)b_[p_], kPlain)) ++p_;
      o.append(b_ + s, p_ - s);
      int c = Peek();
      if (c < 0) return FailB("a value runs to the end of the file");
      if (c == ';') return true;
      if (c == '}') return FailB("expected ';' after a value, got '}'");
      if (c == '{') {
        taString b;
        if (!ReadBraced(b)) return false;
        o += b.str();
      } else if (c == '"') {
        taString q;
        if (!ReadQuoted(q)) return false;
        o += q.quoted().str();
      } else if (c == '\n') {
        return FailB("expected ';' at the end of a value line");
      }
      // else a blank: skipped at the top
    }
  }
  static void Trim(taString& v) {
    const std::string& s = v.str();
    if (!s.empty() && (Is((unsigned char)s.front(), kSpace) || Is((unsigned char)s.back(), kSpace))) v = v.trim();
  }

  // after the type name: an optional quoted name, then the body in braces and ';'
  bool ParseRecordAfterType(DNode& nd, std::string_view type) {
    nd.type.str().assign(type);
    nd.line = line_;
    if (depth_ >= kMaxDepth) {
      err = "nested too deeply (line " + taString(line_) + ")";
      return false;
    }
    SkipWs();
    if (Peek() == '"' && !ReadQuoted(nd.name)) return false;
    if (!Expect('{', "to open the record of ", type)) return false;
    ++depth_;
    bool ok = ParseBody(nd);
    --depth_;
    if (!ok) return false;
    return Expect(';', "after the '}' that closes the record of ", type);
  }

  bool ParseBody(DNode& nd) {
    while (true) {
      SkipWs();
      int c = Peek();
      if (c < 0) {
        err = "line " + taString(line_) + ": unexpected end of the file: the record of " + nd.type.excerpt() +
              " opened at line " + taString(nd.line) + " is not closed";
        return false;
      }
      if (c == '}') {
        ++p_;
        return true;
      }
      // made in place: a failed parse drops the whole tree
      DItem& it = *tree_->items.New();
      nd.Add(&it);
      it.line = line_;
      if (c == '[') {
        ++p_;
        const size_t s = p_;
        while (Is(Peek(), kDigit)) ++p_;
        taString num(std::string_view(b_ + s, p_ - s));
        if (num.empty() || !Expect(']', "after an element count")) return FailB("malformed element count");
        it.kind = DItem::COUNT;
        it.count = num.toInt();
        if (!Expect(';', "after an element count")) return false;
      } else if (c == '&' || c == '$') {
        ++p_;
        it.kind = DItem::LINK;
        if (!ReadQuoted(it.val)) return false;
        it.name = taString((char)c);
        if (!Expect(';', "after a linked element")) return false;
      } else if (c == '~') {
        // an element an undo record leaves as it is: its name. In a file it would drop the
        // element the list holds there, or keep whatever stands at its place
        if (!taMisc::is_undo_loading)
          return FailB("a kept element (~\"name\";) belongs in undo records only, not in a file");
        ++p_;
        it.kind = DItem::KEPT;
        if (!ReadQuoted(it.val)) return false;
        if (!Expect(';', "after a kept element")) return false;
      } else if (c == '{') {
        it.kind = DItem::EXTRA;
        if (!ReadBraced(it.val)) return false;
        SkipWs();
        if (Peek() == ';') ++p_;
      } else if (Is(c, kIdStart)) {
        std::string_view word;
        ReadIdent(word);
        SkipWs();
        int d = Peek();
        if (d == '=') {
          ++p_;
          it.name = taString(word);
          SkipWs();
          const size_t save_p = p_;
          const int save_line = line_;
          bool obj = false;
          if (SkipIdent()) {
            // an object member is "Type {" or "Type "name" {"; anything else is a value
            SkipWs();
            if (Peek() == '{') {
              obj = true;
            } else if (Peek() == '"' && SkipQuoted()) {
              SkipWs();
              obj = Peek() == '{';
            }
          }
          p_ = save_p;
          line_ = save_line;
          if (obj) {
            std::string_view type;
            ReadIdent(type);
            it.kind = DItem::MEMBER_OBJ;
            it.node = tree_->nodes.New();
            if (!ParseRecordAfterType(*it.node, type)) return false;
          } else {
            it.kind = DItem::MEMBER_VAL;
            if (Peek() == '"') {
              // a plain quoted value is kept unquoted; anything more stays raw text
              const size_t qp = p_;
              const int ql = line_;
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
            if (!it.quoted) Trim(it.val);
            if (!Expect(';', "after the value of ", word)) return false;
          }
        } else if (d == '{' || d == '"') {
          it.kind = DItem::ELEMENT;
          it.node = tree_->nodes.New();
          if (!ParseRecordAfterType(*it.node, word)) return false;
        } else {
          taString got = d < 0 ? taString("the end of the file") : "'" + taString((char)d) + "'";
          return FailB("expected '=' or '{' after '" + taString(word).excerpt() + "', got " + got);
        }
      } else {
        return FailB("unexpected character '" + taString((char)c) + "' in the record of " + nd.type.excerpt());
      }
    }
  }
};

// the types a file names, each looked up once
using TypeCache = std::unordered_map<std::string_view, TypeDef*>;

// checks type names and element counts over the whole tree before anything changes
bool CheckNode(DNode& nd, taString& err, TypeCache& types) {
  auto [ti, added] = types.try_emplace(nd.type.str(), nullptr);
  if (added) ti->second = DumpFile::FindType(nd.type);
  nd.td = ti->second;
  if (!nd.td || !nd.td->IsClass()) {
    err = "line " + taString(nd.line) + ": unknown type: " + nd.type.excerpt();
    return false;
  }
  int count = -1, els = 0, count_line = 0;
  for (DItem& it : nd.Items()) {
    if (it.kind == DItem::COUNT) {
      count = it.count;
      count_line = it.line;
    } else if (it.kind == DItem::ELEMENT || it.kind == DItem::LINK || it.kind == DItem::KEPT) {
      ++els;
    }
    if (it.node && !CheckNode(*it.node, err, types)) return false;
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

// What the loader asks of each member of a type, found once per type (and thread): whether
// it is the first member of its name (the one a search by name gives) and whether it is
// loaded at all. A record lists its members in the type's order, so each is looked for
// first after the one before.
enum : unsigned char { kFirstOfName = 1, kNotLoaded = 2 };
struct MemberInfo {
  const MemberDef* const* list = nullptr;   // the member list the flags were made for
  size_t n = 0;
  std::vector<unsigned char> flags;
};

const MemberInfo& member_info(const TypeDef* td) {
  thread_local std::unordered_map<const TypeDef*, MemberInfo> cache;
  const std::vector<MemberDef*>& m = td->members();
  MemberInfo& mi = cache[td];
  if (mi.list != m.data() || mi.n != m.size()) {
    mi.list = m.data();
    mi.n = m.size();
    mi.flags.assign(m.size(), 0);
    std::unordered_set<std::string_view> seen;
    for (size_t i = 0; i < m.size(); ++i) {
      if (seen.insert(m[i]->name.str()).second) mi.flags[i] |= kFirstOfName;
      if (m[i]->is_static || m[i]->HasOption("NO_SAVE")) mi.flags[i] |= kNotLoaded;
    }
  }
  return mi;
}

struct MemberCursor {
  const TypeDef* td;
  const MemberInfo* info = nullptr;   // made at the first member
  size_t next = 0;
  explicit MemberCursor(const TypeDef* t) : td(t) {}
};

// the common values of int and bool members, set as their own types' text conversion sets
// them (a decimal without a sign or leading zero is read the same by it); false: not one of
// those, for the type to convert
bool set_plain_value(const MemberDef* md, const taString& v, taBase* obj) {
  static const auto int_set = TypeOf<int>()->ops.set_str;
  static const auto bool_set = TypeOf<bool>()->ops.set_str;
  const TypeDef* mt = md->type;
  const std::string& s = v.str();
  if (mt->ops.set_str == int_set && mt->kind == TypeDef::TK_INT) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    const size_t nd = s.size() - i;
    if (nd == 0 || nd > 9 || (s[i] == '0' && (nd > 1 || i > 0))) return false;
    int x = 0;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      x = x * 10 + (s[i] - '0');
    }
    *static_cast<int*>(md->GetOff(obj)) = s[0] == '-' ? -x : x;
    return true;
  }
  if (mt->ops.set_str == bool_set && mt->kind == TypeDef::TK_BOOL) {
    if (s == "true") *static_cast<bool*>(md->GetOff(obj)) = true;
    else if (s == "false") *static_cast<bool*>(md->GetOff(obj)) = false;
    else return false;
    return true;
  }
  return false;
}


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
    MemberCursor cur(obj->GetTypeDef());
    const DItem* count = nullptr;
    std::vector<const DItem*> els;
    for (const DItem& it : nd.Items()) {
      switch (it.kind) {
        case DItem::MEMBER_VAL: SetMember(obj, it, cur); break;
        case DItem::MEMBER_OBJ: SetObjMember(obj, it, cur); break;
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
        Warn(f.line, "could not resolve the reference", (f.from_root ? "$" : "&") + f.path.quoted_start(),
             f.md ? "of member " + f.md->name : taString("of a linked element"));
        continue;
      }
      if (f.md) {
        if (!f.md->SetValVar(Variant(tgt), f.obj))
          Warn(f.line, "the reference", f.path.quoted_start(), "names a", tgt->GetTypeDef()->name,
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

  MemberDef* Member(taBase* obj, const DItem& it, MemberCursor& cur) {
    const std::vector<MemberDef*>& m = cur.td->members();
    if (!cur.info) cur.info = &member_info(cur.td);
    MemberDef* md = nullptr;
    // on from the member before: past those the save left out
    for (size_t j = cur.next; j < m.size(); ++j) {
      if (m[j]->name == it.name) {
        if (cur.info->flags[j] & kFirstOfName) md = m[j];
        break;
      }
    }
    if (!md) md = DumpFile::FindMember(cur.td, it.name);
    if (!md) {
      Warn(it.line, "unknown member", it.name.excerpt(), "of type", obj->GetTypeDef()->name, "skipped");
      return nullptr;
    }
    const size_t i = (size_t)md->idx;
    if (md->idx >= 0 && i < m.size() && m[i] == md) {
      cur.next = i + 1;
      return cur.info->flags[i] & kNotLoaded ? nullptr : md;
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

  void SetMember(taBase* obj, const DItem& it, MemberCursor& cur) {
    if (it.name == "matrix_data" && obj->GetTypeDef()->IsMatrix() && !obj->FindMemberName(it.name)) {
      if (!static_cast<taMatrix*>(obj)->SetDataFromText(it.val))
        DumpLoadFaults::BadMatrixData(src_, it.line, static_cast<taMatrix*>(obj), it.val);
      return;
    }
    MemberDef* md = Member(obj, it, cur);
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
          Warn(it.line, "bad reference", it.val.excerpt(), "for member", md->name, "skipped");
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
        if (!sub->SetValStr(it.val)) DumpLoadFaults::BadValue(src_, it.line, obj, md, it.val);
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
        if (!set_plain_value(md, it.val, obj) && !md->SetValStr(it.val, obj))
          DumpLoadFaults::BadValue(src_, it.line, obj, md, it.val);
    }
  }

  void SetObjMember(taBase* obj, const DItem& it, MemberCursor& cur) {
    MemberDef* md = Member(obj, it, cur);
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

  // (DumpFile::UndoLoadsInPlace foretells where this puts an undo record's elements: keep
  // the two in step)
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
      // a list narrowed since the file was saved (a Leabra layer's unit groups, once plain
      // unit groups) reads a record of a base of its element type as its element type
      if (!l->ElTypeFits(td) && l->el_typ && l->el_typ != td && l->el_typ->InheritsFrom(td) &&
          l->ElTypeFits(l->el_typ))
        td = l->el_typ;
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

bool DumpFile::UndoLoadsInPlace(const std::vector<taString>& saved, const std::vector<taString>& live,
                                 taString& clash) {
  // as SyncList goes: element k is brought from further on by its name, or else loaded into
  // the element at its place unless that one has the name of another element of the record
  std::unordered_map<std::string_view, size_t> last;   // a live name's last place
  for (size_t k = 0; k < live.size(); ++k) last[live[k].str()] = k;
  std::unordered_set<std::string_view> rec;
  for (const taString& s : saved)
    if (!s.empty()) rec.insert(s.str());
  const size_t n = std::min(saved.size(), live.size());
  for (size_t k = 0; k < n; ++k) {
    if (live[k] == saved[k]) continue;
    if (!saved[k].empty()) {
      auto it = last.find(saved[k].str());
      if (it != last.end() && it->second > k) {
        clash = saved[k];
        return false;
      }
    }
    if (rec.count(live[k].str())) {
      clash = live[k];
      return false;
    }
  }
  return true;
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
  const size_t e = text.str().find_first_of("\r\n", size_t(p));
  return e == std::string::npos ? text.from(p) : text.at(p, int(e) - p);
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
  SaveDepth d(obj);
  if (!d.ok) return;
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
          SaveDepth d(sub);
          if (!d.ok) return;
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
          SaveDepth d(tgt);
          if (!d.ok) return;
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
  for (int i = 0; i < list->size && !g_too_deep; ++i) {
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
  const int prev_depth = g_save_depth;
  const taBase* prev_deep = g_too_deep;
  g_save_top = obj;
  taMisc::is_saving = true;
  g_save_depth = 0;
  g_too_deep = nullptr;
  strm << VersionLine() << "\n";
  const_cast<taBase*>(obj)->Dump_Save_impl(strm, nullptr, 0);
  const taBase* deep = g_too_deep;
  taString deep_path = deep ? deep->GetPath(obj) : taString();
  g_save_top = prev_top;
  taMisc::is_saving = prev_saving;
  g_save_depth = prev_depth;
  g_too_deep = prev_deep;
  if (deep) {
    taMisc::Error("Save:", obj->GetTypeDef()->name, obj->GetDisplayName(), "holds objects nested more than",
                  taString(kMaxDepth), "deep (at", deep_path.quoted_start() + "), which no file can be loaded from",
                  "-- nothing was saved: flatten the nesting (groups in groups) and save again");
    return false;
  }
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

// a CR alone (the line end of older tools) made the LF the reader counts lines and ends
// comments by; CR LF stays as it is. In place: the text keeps its length.
void lone_cr_to_lf(std::string& t) {
  for (size_t p = t.find('\r'); p != std::string::npos; p = t.find('\r', p + 1))
    if (p + 1 >= t.size() || t[p + 1] != '\n') t[p] = '\n';
}

std::unique_ptr<DTree> parse_checked(taString& text, const taString& src, taVersion& file_version) {
  lone_cr_to_lf(text.str());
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
  std::unique_ptr<DTree> tree = ps.ParseFile();
  taString err = ps.err;
  TypeCache types;
  if (tree && !CheckNode(*tree->top, err, types)) tree.reset();
  if (!tree) {
    taMisc::Error("Load:", where, err, "-- nothing was loaded");
    return nullptr;
  }
  return tree;
}

thread_local unsigned long t_loads = 0;         // loads begun on this thread
thread_local unsigned long t_current_load = 0;  // the one under way

bool run_load(const DNode& nd, taBase* obj, const taString& src, const taVersion& file_version) {
  // the loading state is restored however the load ends (lack of memory throws through it)
  struct LoadState {
    bool prev_loading = taMisc::is_loading;
    taVersion prev_version = taMisc::loading_version;
    unsigned long prev_load = t_current_load;
    taBase* obj;
    explicit LoadState(taBase* o, const taVersion& v) : obj(o) {
      taMisc::is_loading = true;
      taMisc::loading_version = v;
      t_current_load = ++t_loads;
      obj->StructUpdate(true);
    }
    ~LoadState() {
      taMisc::is_loading = prev_loading;
      taMisc::loading_version = prev_version;
      t_current_load = prev_load;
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

unsigned long DumpFile::CurrentLoad() { return t_current_load; }

bool DumpFile::LoadText(taString text, taBase* obj, const taString& src) {
  if (!obj) return false;
  try {
    return LoadText_impl(text, obj, src);
  } catch (const std::bad_alloc&) {
    taMisc::Error("Load:", src.empty() ? taString() : src + ":", "not enough memory to load", obj->GetTypeDef()->name,
                  obj->GetDisplayName(), "-- the load stopped part way");
    return false;
  }
}

bool DumpFile::LoadText_impl(taString& text, taBase* obj, const taString& src) {
  taVersion fv;
  std::unique_ptr<DTree> tree = parse_checked(text, src, fv);
  if (!tree) return false;
  const DNode* top = tree->top;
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
  std::unique_ptr<DTree> tree;
  try {
    tree = parse_checked(text, src, fv);
  } catch (const std::bad_alloc&) {
    taMisc::Error("Load:", src, "not enough memory to read the file -- nothing was loaded");
    return nullptr;
  }
  if (!tree) return nullptr;
  const DNode* top = tree->top;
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
