// Connection groups in project files. Connection values are no reflected members, so each
// group appends its own items to its record:
//
//   RecvCons {
//     ...members...
//     { [3] };                     size item: the room the group needs on loading
//     { con_alloc = 3;             connection block (receiving groups only)
//       units = {0; 1; 2; };       leaf index of each connection's sending unit (-1: none)
//       wt = {0.5; -0.25; 1; };    one list per saved variable of the connection type
//     };
//   };
//
// Size items of every group are read before any connection block (read pass 1), so that
// the sending groups have their room when the receiving side makes the connections again.
// A block whose con_alloc does not match the room its group has is put off as user data on
// its unit until the network has loaded and connected anew (Network::Dump_Load_post).

#include "BaseCons.h"
#include "ConSpec.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "taMisc.h"
#include "taTextBuf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

void write_indent(std::ostream& strm, int indent) {
  for (int i = 0; i < indent; ++i) strm << "  ";
}

// the connection type's variables that are saved: not NO_SAVE, not pointers
bool SavedConVar(const MemberDef* md) {
  if (md->is_static || md->HasOption("NO_SAVE")) return false;
  return !(md->type->IsPointer() || md->type->IsSmartRef());
}

// The room a saved size may claim: a group connects to units of one other layer (a bias
// group only to its own unit), so a count beyond those units comes from a damaged file.
int MaxConsFor(const BaseCons& cg) {
  Projection* pj = cg.prjn;
  if (!pj) return 1;
  Layer* other = cg.IsRecv() ? pj->from.ptr() : pj->layer;
  if (!other) return 0;
  return other->units.leaves;
}

bool IsWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// as taString::trim
std::string_view TrimView(std::string_view t) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  const size_t b = t.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return t.substr(b, t.find_last_not_of(ws) - b + 1);
}

// A connection block read in place: the tokens, stopping characters and positions that
// taMisc's stream lexer (skip_white, read_word, read_till_*, skip_past_err) gives for the
// same text, without a stream call per character. Tokens are views into the text.
class BlockText {
 public:
  BlockText(const char* b, size_t n) : b_(b), p_(b), e_(b + n) {}
  size_t Used() const { return (size_t)(p_ - b_); }

  int SkipWhite(bool peek = false) {
    while (p_ < e_ && IsWhite((unsigned char)*p_)) ++p_;
    return Finish(peek);
  }
  int ReadWord(std::string_view& w) {
    SkipWhite(true);
    const char* s = p_;
    while (p_ < e_ && (std::isalnum((unsigned char)*p_) || *p_ == '_')) ++p_;
    w = std::string_view(s, (size_t)(p_ - s));
    return Finish(false);
  }
  // the text up to one of stops at brace depth 0 (braces counted when nest), quoted text
  // passed over; the stop is consumed
  int ReadTill(std::string_view& out, const char* stops, bool nest) {
    const char* s = p_;
    int depth = 0;
    bool inq = false;
    int c = EOF;
    while (p_ < e_) {
      const char ch = *p_;
      if (inq) {
        ++p_;
        if (ch == '\\') {
          if (p_ == e_) break;
          ++p_;
        } else if (ch == '"') {
          inq = false;
        }
        continue;
      }
      if (depth == 0 && IsStop(ch, stops)) {
        c = (unsigned char)ch;
        break;
      }
      if (ch == '"') inq = true;
      else if (nest && ch == '{') ++depth;
      else if (nest && ch == '}' && depth > 0) --depth;
      ++p_;
    }
    out = std::string_view(s, (size_t)(p_ - s));
    if (c != EOF) ++p_;
    return c;
  }
  // the next item of a list when it is one plain number (white space, the number, white
  // space, ';' or '}'): its stop, consumed; 0 (nothing consumed) for any other item, which
  // ReadTill then takes. An int as strtol reads it, a double as strtod rounds it (finite).
  template <class T> int ReadNumber(T& v) {
    const char* q = p_;
    while (q < e_ && IsWhite((unsigned char)*q)) ++q;
    if (q == e_ || *q == '+') return 0;
    auto r = std::from_chars(q, e_, v);
    if (r.ec != std::errc()) return 0;
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(v)) return 0;
    }
    q = r.ptr;
    while (q < e_ && IsWhite((unsigned char)*q)) ++q;
    if (q == e_ || (*q != ';' && *q != '}')) return 0;
    p_ = q + 1;
    return (unsigned char)q[0];
  }
  // past the rest of a malformed item: to its ';', or to the '}' that closes the block
  int SkipPastErr() {
    std::string_view t;
    return ReadTill(t, ";}", true);
  }
  // after the one character that ended a word: want, possibly after white space
  bool ExpectChar(int ended_by, char want) {
    int c = ended_by;
    if (c != want) c = SkipWhite();
    return c == want;
  }
  void SkipSemi() {
    if (SkipWhite(true) == ';') ++p_;
  }

 private:
  const char* b_;
  const char* p_;
  const char* e_;
  static bool IsStop(char ch, const char* stops) {
    for (const char* s = stops; *s; ++s)
      if (ch == *s) return true;
    return false;
  }
  int Finish(bool peek) {
    if (p_ >= e_) return EOF;
    const int c = (unsigned char)*p_;
    if (!peek) ++p_;
    return c;
  }
};

// (int)strtol(t, 10), as the stream reader took a unit's index: the plain form parsed here
int LeafIndexOf(std::string_view t) {
  int v = 0;
  if (!t.empty() && t[0] != '+') {
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
  }
  return (int)std::strtol(std::string(t).c_str(), nullptr, 10);
}

// (float)atof(t), as the stream reader took a value: a finite number parsed here (from_chars
// rounds to the nearest double as strtod does), anything else by atof itself
float ValueOf(std::string_view t) {
  double v = 0.0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v)) return (float)v;
  return (float)std::atof(std::string(t).c_str());
}

// The connection from a sending unit in a group as connected anew: the first one from it
// (FindConFromIdx), through a table of the group's units when the group is large
class ConFinder {
 public:
  ConFinder(const BaseCons& cg, bool use) : cg_(cg) {
    if (!use || cg.size <= 64) return;
    first_.reserve((size_t)cg.size);
    for (int i = 0; i < cg.size; ++i) first_.emplace(cg.UnIdx(i), i);
  }
  int Find(Unit* su) const {
    if (first_.empty()) return cg_.FindConFromIdx(su);
    auto it = first_.find(su->flat_idx);
    return it == first_.end() ? -1 : it->second;
  }

 private:
  const BaseCons& cg_;
  std::unordered_map<int, int> first_;
};

}  // namespace

// ---------------------------------------------------------------- saving

int BaseCons::Dump_Save_Value(std::ostream& strm, int indent) {
  if (taOBase::Dump_Save_Value(strm, indent) == 0) return 0;
  return Dump_Save_PathR(strm, this, indent);
}

int BaseCons::Dump_Save_PathR(std::ostream& strm, taBase* par, int indent) {
  if (par == this) {
    write_indent(strm, indent);
    strm << "{ [" << size << "] };\n";
  }
  return 1;
}

int BaseCons::Dump_Save_Cons(std::ostream& strm, int indent) {
  Unit* ru = GetMyOwner<Unit>();
  Network* net = ru ? ru->own_net() : nullptr;
  // the block is formed in a local buffer: a stream call per number cost more than the number
  taTextBuf line(strm);
  line.indent(indent);
  line.put("{ con_alloc = ");
  line.put_int(alloc_size);
  line.put(";\n");
  line.indent(indent + 1);
  line.put("units = {");
  for (int i = 0; i < size; ++i) {
    Unit* su = net ? Un(i, net) : nullptr;
    line.put_int(su ? su->GetMyLeafIndex() : -1);
    line.put("; ");
  }
  line.put("};\n");
  if (con_type) {
    for (MemberDef* md : con_type->members()) {
      if (!SavedConVar(md)) continue;
      line.indent(indent + 1);
      line.put(md->name.chars(), size_t(md->name.length()));
      line.put(" = {");
      for (int i = 0; i < size; ++i) {
        // owning groups hold the values; pointing groups reach them through the owner
        float v = 0.0f;
        if (OwnCons()) {
          if (md->idx < NConVars()) v = OwnCn(i, md->idx);
        } else if (net) {
          v = SafeFastCn(i, md->idx, net);
        }
        line.put_float(v);
        line.put("; ");
      }
      line.put("};\n");
    }
  }
  line.indent(indent);
  line.put("};\n");
  return 1;
}

int RecvCons::Dump_Save_Value(std::ostream& strm, int indent) {
  if (BaseCons::Dump_Save_Value(strm, indent) == 0) return 0;
  return Dump_Save_Cons(strm, indent);
}

// ---------------------------------------------------------------- loading

int BaseCons::Dump_Load_SizeItem(std::istream& strm) {
  int c = taMisc::skip_white(strm, true);
  if (c == EOF) return -1;
  if (c == ';') {
    strm.get();
    return 2;
  }
  if (c == '}') {
    strm.get();
    if (taMisc::skip_white(strm, true) == ';') strm.get();
    return 2;
  }
  if (c != '{') {
    taMisc::Error("Missing '{' in dump file for type:", GetTypeDef()->name, "\n");
    return 0;
  }
  std::streampos start = strm.tellg();
  strm.get();
  if (taMisc::skip_white(strm, true) != '[') {
    strm.clear();
    strm.seekg(start);
    return 1;
  }
  strm.get();
  taString txt;
  while ((c = strm.get()) != EOF && c != ']' && c != '}') txt += (char)c;
  if (c == EOF) return -1;
  txt = txt.trim();
  const bool closed = c == '}';
  if (closed) txt += "}";   // no closing ']': reported below
  char* end = nullptr;
  long n = std::strtol(txt.chars(), &end, 10);
  const int max_n = MaxConsFor(*this);
  // a sending group is remade from the receiving side: a count beyond its receiving layer
  // as loaded (a layer saved without its units) only asks for room that is not needed yet
  if (!IsRecv() && !txt.empty() && *end == '\0' && n > max_n) n = max_n;
  if (txt.empty() || *end != '\0' || n < 0 || n > max_n) {
    // a damaged count must not size an allocation: the group is left empty
    TestError(true, "Dump_Load_Value", "bad connection count", txt.quoted(), "for a group that can hold at most",
              max_n, "connections -- the group is left without connections");
    FreeCons();
    if (closed) return 0;
    c = taMisc::skip_past_err_rb(strm);
    return c == EOF ? -1 : 0;
  }
  FreeCons();
  AllocCons((int)n);
  c = taMisc::read_till_rbracket(strm);
  if (c == EOF) return -1;
  if (taMisc::skip_white(strm, true) == ';') strm.get();
  return 2;
}

int BaseCons::Dump_Load_Value(std::istream& strm) {
  int rval = Dump_Load_SizeItem(strm);
  if (rval == 1) return taOBase::Dump_Load_Value(strm);   // not ours: reported and skipped
  return rval;
}

int RecvCons::Dump_Load_Value(std::istream& strm) {
  int rval = Dump_Load_SizeItem(strm);
  if (rval == -1 || rval == 2 || rval == 0) return rval;
  return Dump_Load_Cons(strm, false);
}

// A block is read in place when the stream is a string's (how the loader, the put-off and
// the kept blocks hand it over), else the rest of the stream is read first. What the block
// does not take is left in the stream.
int BaseCons::Dump_Load_Cons(std::istream& strm, bool old_2nd_load) {
  std::string copy;
  std::string_view text;
  std::streamoff start = -1;
  if (strm.good()) {
    start = strm.tellg();
    auto* sb = dynamic_cast<std::stringbuf*>(strm.rdbuf());
    const std::string_view all = sb ? sb->view() : std::string_view();
    if (sb && start >= 0 && (size_t)start <= all.size()) {
      text = all.substr((size_t)start);
    } else {
      char chunk[1 << 16];
      std::streamsize got;
      while ((got = strm.rdbuf()->sgetn(chunk, sizeof chunk)) > 0) copy.append(chunk, (size_t)got);
      text = copy;
    }
  }
  size_t used = 0;
  const int rval = Dump_Load_ConsText(text.data(), text.size(), used, old_2nd_load);
  if (start >= 0) {
    strm.clear();
    strm.seekg(start + (std::streamoff)used);
  }
  if (rval == -1) strm.setstate(std::ios::eofbit);
  return rval;
}

int BaseCons::Dump_Load_ConsText(const char* text, size_t len, size_t& used, bool old_2nd_load) {
  BlockText in(text, len);
  struct SetUsed {
    const BlockText& in;
    size_t& used;
    ~SetUsed() { used = in.Used(); }
  } set_used{in, used};

  Unit* ru = GetMyOwner<Unit>();
  if (!ru) {
    TestWarning(true, "Dump_Load_Cons", "NULL own_ru -- should not happen");
    return 0;
  }
  Network* net = ru->own_net();
  // connections address units by flat index: the table must fit the units as loaded
  if (net && !ru->lay_lesioned() && net->units_flat.SafeEl(ru->flat_idx) != ru) net->BuildUnits_Threads();

  std::string_view tok;
  int c = in.ReadTill(tok, "{", false);
  if (c == EOF) return -1;
  c = in.ReadWord(tok);
  if (c == EOF) return -1;
  if (tok != "con_alloc") {
    TestWarning(true, "Dump_Load_Cons", "Expecting: 'con_alloc' in load file, got:", taString(tok), "instead");
    return 0;
  }
  if (!in.ExpectChar(c, '=')) {
    TestWarning(true, "Dump_Load_Cons", "Missing '=' in dump file for con_alloc in RecvCons");
    return 0;
  }
  c = in.ReadTill(tok, ";", false);
  if (c == EOF) return -1;
  const int n = (int)std::strtol(std::string(TrimView(tok)).c_str(), nullptr, 0);

  bool put_off = false;
  if (!prjn && n == 1) {
    // the bias group: its one connection goes to its own unit
    if (alloc_size != 1) AllocCons(1);
    if (size != 1) ConnectUnOwnCn(ru, false, false);
  } else if (!old_2nd_load) {
    // a group saved with spare room (a random projection that drew fewer senders, a removed
    // connection) gets that room back and reads its own senders: connecting anew would draw
    // another pattern and drop the values that do not match it
    if (n > alloc_size && size == 0 && n <= MaxConsFor(*this)) AllocCons(n);
    put_off = n != alloc_size;
  }
  // the second reading stores by sending unit into the connections as they are now

  std::ostringstream old;   // the text of a block that is put off
  if (put_off) old << "{ con_alloc = " << n << ";\n";

  c = in.ReadWord(tok);
  if (c == EOF) return -1;
  if (tok != "units") {
    TestWarning(true, "Dump_Load_Cons", "Expecting 'units' in load file, got:", taString(tok), "instead");
    return 0;
  }
  if (!in.ExpectChar(c, '=')) {
    TestWarning(true, "Dump_Load_Cons", "Missing '=' in dump file for unit");
    return 0;
  }
  if (in.SkipWhite() != '{') {
    TestWarning(true, "Dump_Load_Cons", "Missing '{' in dump file for unit");
    return 0;
  }
  if (put_off) old << "units = {";

  Layer* send_lay = prjn ? prjn->from.ptr() : nullptr;
  // saved position -> connection in this group (-1: its value has nowhere to go)
  std::vector<int> slot;
  // the saved positions whose connections are made after the list, and their sending units
  std::vector<int> to_make;
  std::vector<Unit*> sus;
  const int size0 = size;
  ConFinder finder(*this, old_2nd_load);
  int n_counted = 0;
  int n_unplaced = 0;
  while (true) {
    int li = 0;
    c = put_off ? 0 : in.ReadNumber(li);
    if (c == 0) {
      // not one plain number: the item as the stream reader took it
      c = in.ReadTill(tok, "};", true);
      if (c == EOF) return -1;
      const std::string_view item = TrimView(tok);
      if (c == '}' && item.empty()) break;
      if (put_off) old << item << "; ";
      if (put_off || item.empty()) {
        if (c == '}') break;
        continue;
      }
      li = LeafIndexOf(item);
    }
    {
      Unit* su = nullptr;
      if (send_lay && li >= 0) {
        su = li < send_lay->units.leaves ? send_lay->units.Leaf(li) : nullptr;
        if (!su) {
          TestWarning(true, "Dump_Load_Cons", "Connection unit not found");
          // the value saved for it is dropped rather than given to the next connection
          slot.push_back(-1);
          if (c == '}') break;
          continue;
        }
      }
      const int i = n_counted++;
      int at = -1;
      if (old_2nd_load) {
        if (su) at = finder.Find(su);
        else if (i < size) at = i;
        if (at < 0) ++n_unplaced;
      } else if (su && i >= size0) {
        // made below, in the order read: each is appended
        to_make.push_back((int)slot.size());
        sus.push_back(su);
      } else if (i < size0) {
        at = i;
      }
      slot.push_back(at);
    }
    if (c == '}') break;
  }
  if (put_off) old << "};\n";
  // the group that holds each saved position's values, and the index there
  std::vector<std::pair<const BaseCons*, int>> dst;
  if (!put_off) dst.assign(slot.size(), {nullptr, -1});
  const bool refused = !to_make.empty() && !ConnectLoaded(ru, sus, to_make, slot, dst.data());
  if (!put_off && !old_2nd_load && !refused && n_counted > alloc_size) {
    TestWarning(true, "Dump_Load_Cons", "More connections read:", n_counted, "than allocated:", alloc_size,
                "-- weights will be incomplete");
  }
  if (old_2nd_load && n_unplaced > 0) {
    TestWarning(true, "Dump_Load_Cons", n_unplaced,
                "saved connections have no match in the group as connected anew -- their values are dropped");
  }
  in.SkipSemi();

  for (size_t j = 0; j < dst.size(); ++j) {
    int i = slot[j];
    if (!dst[j].first && i >= 0 && i < size) dst[j] = {ValueOwner(i, net), i};
  }

  int rval = refused ? 0 : 1;
  while (true) {
    c = in.ReadWord(tok);
    if (c == EOF) return -1;
    if (c == '}' && tok.empty()) {
      in.SkipSemi();
      break;
    }
    const taString vnm(tok);
    MemberDef* md = con_type ? con_type->FindMemberName(vnm) : nullptr;
    if (!md) {
      TestWarning(true, "Dump_Load_Cons", "Connection member not found:", vnm);
      c = in.SkipPastErr();
      if (c == EOF) return -1;
      if (c == '}') {
        // the skip ended on the block's own closing brace
        in.SkipSemi();
        break;
      }
      continue;
    }
    if (!in.ExpectChar(c, '=')) {
      TestWarning(true, "Dump_Load_Cons", "Missing '=' in dump file for unit");
      if (in.SkipPastErr() == EOF) return -1;
      rval = 0;
      continue;
    }
    if (in.SkipWhite() != '{') {
      TestWarning(true, "Dump_Load_Cons", "Missing '{' in dump file for unit");
      if (in.SkipPastErr() == EOF) return -1;
      rval = 0;
      continue;
    }
    if (put_off) old << vnm << " = {";
    const int var = md->idx;
    size_t j = 0;
    bool skip_rest = false;
    const bool var_ok = var >= 0;
    while (true) {
      double num = 0.0;
      c = put_off || skip_rest ? 0 : in.ReadNumber(num);
      if (c != 0) {
        if (j >= dst.size()) {
          skip_rest = true;   // values beyond the saved connections are dropped
        } else if (const BaseCons* own = dst[j].first; own && var_ok && var < own->n_con_vars_) {
          own->cons_vals_[var][dst[j].second] = (float)num;
        }
        ++j;
        if (c == '}') break;
        continue;
      }
      c = in.ReadTill(tok, "};", true);
      if (c == EOF) return -1;
      const std::string_view v = TrimView(tok);
      if (c == '}' && v.empty()) break;
      if (put_off) {
        old << v << "; ";
      } else if (!skip_rest && !v.empty()) {
        if (j >= dst.size()) {
          skip_rest = true;
        } else if (const BaseCons* own = dst[j].first; own && var_ok && var < own->n_con_vars_) {
          own->cons_vals_[var][dst[j].second] = ValueOf(v);
        }
        ++j;
      }
      if (c == '}') break;
    }
    if (put_off) old << "};\n";
    in.SkipSemi();
  }

  if (prjn && prjn->GetConSpec()) {
    SetConSpec(prjn->GetConSpec());
    if (!put_off) prjn->GetConSpec()->Init_Weights_post(this, ru, net);
  }
  if (put_off && net) {
    old << "}";
    const int index = ru->recv.FindEl(static_cast<RecvCons*>(this));
    ru->SetUserData("OldLoadCons_" + taString(index), Variant(taString(old.str())), false);
    net->old_cons_pending = true;
  }
  return rval;
}

// The connections of a receiving block, from the sending units listed in it (in order) to
// the positions at of slot: each sending unit's group at other_idx must be this
// projection's and lead back to this group, or a damaged number would have every later
// walk over the connections read another unit's groups. Then all are made in one pass over
// both sides' arrays. false: the block is refused, the group left without connections.
bool BaseCons::ConnectLoaded(Unit* ru, const std::vector<Unit*>& sus, const std::vector<int>& at,
                             std::vector<int>& slot, std::pair<const BaseCons*, int>* dst) {
  const int n = (int)sus.size();
  if (!IsRecv()) {
    // not a receiving group: the unit's own way, one by one
    for (int j = 0; j < n; ++j) {
      const int before = size;
      ru->ConnectFrom(sus[j], prjn, false, false, false, 0.0f);
      slot[at[j]] = size > before ? size - 1 : -1;
    }
    return true;
  }
  if (other_idx < 0) other_idx = prjn->send_idx;
  const int oi = other_idx;
  const int my_idx = ru->recv.FindEl(static_cast<RecvCons*>(this));
  std::vector<BaseCons*> sgs(n);
  std::vector<int> fis(n);
  for (int j = 0; j < n; ++j) {
    Unit* su = sus[j];
    BaseCons* sg = oi >= 0 && oi < su->send.size ? su->send.FastEl(oi) : nullptr;
    const taString from = prjn->from.ptr() ? prjn->from->name : taString("?");
    if (!sg || sg->prjn != prjn || my_idx < 0) {
      TestError(true, "Dump_Load_Cons", "bad sending group index (other_idx) " + taString(oi) + ": unit " +
                taString(su->GetMyLeafIndex()) + " of layer " + from + " has " + taString(su->send.size) +
                " sending groups and none of this projection there -- the group is left without connections");
      RefuseLoaded(slot);
      return false;
    }
    if (sg->other_idx >= 0 && sg->other_idx != my_idx) {
      TestError(true, "Dump_Load_Cons", "bad receiving group index (other_idx) " + taString(sg->other_idx) +
                " of the sending group of unit " + taString(su->GetMyLeafIndex()) + " of layer " + from +
                ": it must lead back to this group, number " + taString(my_idx) +
                " -- the group is left without connections");
      RefuseLoaded(slot);
      return false;
    }
    sgs[j] = sg;
    fis[j] = su->flat_idx;
  }
  for (BaseCons* sg : sgs)
    if (sg->other_idx < 0) sg->other_idx = my_idx;
  const int before = size;
  const int made = ConnectFlatBulk(ru->flat_idx, fis.data(), sgs.data(), n);
  // the owner of each connection made there is known: no walk to it for the values
  const bool own_here = OwnCons();
  for (int j = 0; j < made; ++j) {
    const int i = before + j;
    slot[at[j]] = i;
    if (dst) dst[at[j]] = own_here ? std::pair<const BaseCons*, int>(this, i) : std::pair<const BaseCons*, int>(sgs[j], PtrCnIdx(i));
  }
  // what the pass could not take (a full group, a unit outside the table) goes the usual
  // way, which reports a full group
  for (int j = made; j < n; ++j) {
    const int b = size;
    ConnectUnits(ru, sus[j], sgs[j], false, false, 0.0f);
    slot[at[j]] = size > b ? size - 1 : -1;
  }
  ru->n_recv_cons += size - before;
  if (size > before && prjn->layer && prjn->layer->own_net) ++prjn->layer->own_net->struct_gen;
  return true;
}

void BaseCons::RefuseLoaded(std::vector<int>& slot) {
  FreeCons();
  other_idx = -1;
  std::fill(slot.begin(), slot.end(), -1);
}

int RecvCons::Dump_Load_Old_Cons(Unit* ru, int index) {
  if (!ru) return 0;
  const taString key = "OldLoadCons_" + taString(index);
  if (!ru->HasUserData(key)) return 0;
  std::istringstream is(ru->GetUserData(key).toString().str());
  int rval = Dump_Load_Cons(is, true);
  ru->RemoveUserData(key);
  return rval;
}
