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

#include <charconv>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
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

// after a word read by read_word: the '=' (possibly after white space) that must follow
bool ExpectChar(std::istream& strm, int ended_by, char want) {
  int c = ended_by;
  if (c != want) c = taMisc::skip_white(strm);
  return c == want;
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

int BaseCons::Dump_Load_Cons(std::istream& strm, bool old_2nd_load) {
  Unit* ru = GetMyOwner<Unit>();
  if (!ru) {
    TestWarning(true, "Dump_Load_Cons", "NULL own_ru -- should not happen");
    return 0;
  }
  Network* net = ru->own_net();
  // connections address units by flat index: the table must fit the units as loaded
  if (net && !ru->lay_lesioned() && net->units_flat.SafeEl(ru->flat_idx) != ru) net->BuildUnits_Threads();

  int c = taMisc::read_till_lbracket(strm);
  if (c == EOF) return -1;
  c = taMisc::read_word(strm);
  if (c == EOF) return -1;
  if (taMisc::LexBuf != "con_alloc") {
    TestWarning(true, "Dump_Load_Cons", "Expecting: 'con_alloc' in load file, got:", taMisc::LexBuf, "instead");
    return 0;
  }
  if (!ExpectChar(strm, c, '=')) {
    TestWarning(true, "Dump_Load_Cons", "Missing '=' in dump file for con_alloc in RecvCons");
    return 0;
  }
  c = taMisc::read_till_semi(strm);
  if (c == EOF) return -1;
  const int n = (int)std::strtol(taMisc::LexBuf.trim().chars(), nullptr, 0);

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

  c = taMisc::read_word(strm);
  if (c == EOF) return -1;
  if (taMisc::LexBuf != "units") {
    TestWarning(true, "Dump_Load_Cons", "Expecting 'units' in load file, got:", taMisc::LexBuf, "instead");
    return 0;
  }
  if (!ExpectChar(strm, c, '=')) {
    TestWarning(true, "Dump_Load_Cons", "Missing '=' in dump file for unit");
    return 0;
  }
  if (taMisc::skip_white(strm) != '{') {
    TestWarning(true, "Dump_Load_Cons", "Missing '{' in dump file for unit");
    return 0;
  }
  if (put_off) old << "units = {";

  Layer* send_lay = prjn ? prjn->from.ptr() : nullptr;
  // saved position -> connection in this group (-1: its value has nowhere to go)
  std::vector<int> slot;
  int n_counted = 0;
  int n_unplaced = 0;
  while (true) {
    c = taMisc::read_till_rb_or_semi(strm);
    if (c == EOF) return -1;
    taString item = taMisc::LexBuf.trim();
    if (c == '}' && item.empty()) break;
    if (put_off) {
      old << item << "; ";
    } else if (!item.empty()) {
      const int li = (int)std::strtol(item.chars(), nullptr, 10);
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
        if (su) at = FindConFromIdx(su);
        else if (i < size) at = i;
        if (at < 0) ++n_unplaced;
      } else if (su && i >= size) {
        // the new connection is appended here (the index ConnectFrom returns is the
        // owner's, which is the sending group when the senders own the values)
        const int before = size;
        ru->ConnectFrom(su, prjn, false, false, false, 0.0f);
        at = size > before ? size - 1 : -1;
      } else if (i < size) {
        at = i;
      }
      slot.push_back(at);
    }
    if (c == '}') break;
  }
  if (put_off) old << "};\n";
  if (!put_off && !old_2nd_load && n_counted > alloc_size) {
    TestWarning(true, "Dump_Load_Cons", "More connections read:", n_counted, "than allocated:", alloc_size,
                "-- weights will be incomplete");
  }
  if (old_2nd_load && n_unplaced > 0) {
    TestWarning(true, "Dump_Load_Cons", n_unplaced,
                "saved connections have no match in the group as connected anew -- their values are dropped");
  }
  if (taMisc::skip_white(strm, true) == ';') strm.get();

  int rval = 1;
  while (true) {
    c = taMisc::read_word(strm);
    if (c == EOF) return -1;
    if (c == '}' && taMisc::LexBuf.empty()) {
      if (taMisc::skip_white(strm, true) == ';') strm.get();
      break;
    }
    taString vnm = taMisc::LexBuf;
    MemberDef* md = con_type ? con_type->FindMemberName(vnm) : nullptr;
    if (!md) {
      TestWarning(true, "Dump_Load_Cons", "Connection member not found:", vnm);
      c = taMisc::skip_past_err(strm);
      if (c == EOF) return -1;
      if (c == '}') {
        // the skip ended on the block's own closing brace
        if (taMisc::skip_white(strm, true) == ';') strm.get();
        break;
      }
      continue;
    }
    if (!ExpectChar(strm, c, '=')) {
      TestWarning(true, "Dump_Load_Cons", "Missing '=' in dump file for unit");
      if (taMisc::skip_past_err(strm) == EOF) return -1;
      rval = 0;
      continue;
    }
    if (taMisc::skip_white(strm) != '{') {
      TestWarning(true, "Dump_Load_Cons", "Missing '{' in dump file for unit");
      if (taMisc::skip_past_err(strm) == EOF) return -1;
      rval = 0;
      continue;
    }
    if (put_off) old << vnm << " = {";
    int j = 0;
    bool skip_rest = false;
    while (true) {
      c = taMisc::read_till_rb_or_semi(strm);
      if (c == EOF) return -1;
      taString vtxt = taMisc::LexBuf.trim();
      if (c == '}' && vtxt.empty()) break;
      if (put_off) {
        old << vtxt << "; ";
      } else if (!skip_rest && !vtxt.empty()) {
        if (j >= (int)slot.size()) {
          skip_rest = true;   // values beyond the saved connections are dropped
        } else {
          const int at = slot[j];
          if (at >= 0 && at < size) {
            float& dst = SafeFastCn(at, md->idx, net);
            if (&dst != &null_rval) dst = (float)std::atof(vtxt.chars());
          }
        }
        ++j;
      }
      if (c == '}') break;
    }
    if (put_off) old << "};\n";
    if (taMisc::skip_white(strm, true) == ';') strm.get();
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

int RecvCons::Dump_Load_Old_Cons(Unit* ru, int index) {
  if (!ru) return 0;
  const taString key = "OldLoadCons_" + taString(index);
  if (!ru->HasUserData(key)) return 0;
  std::istringstream is(ru->GetUserData(key).toString().str());
  int rval = Dump_Load_Cons(is, true);
  ru->RemoveUserData(key);
  return rval;
}
