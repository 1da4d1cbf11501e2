#include "ZscScript.h"
#include "ZscBuiltins.h"
#include "ZscError.h"
#include "ZscHost.h"
#include "ZscLexer.h"
#include "ZscParser.h"
#include "ZscToken.h"

#include "TypeDef.h"
#include "taArray_impl.h"
#include "taList_impl.h"
#include "taMatrix.h"
#include "taMisc.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace {

// thrown, like ZscError, only inside the engine: a stop request between statements
struct ZscStop {};

taString ValDesc(const Variant& v) {
  if (taBase* b = v.toBase()) return b->GetTypeDef()->name;
  if (v.isBaseType() || (v.isPtrType() && !v.toPtr())) return "NULL";
  if (v.isInvalid()) return "no value";
  return v.typeName();
}

bool IsNum(const Variant& v) { return v.isNumeric(); }
bool IsObjLike(const Variant& v) { return v.isBaseType() || v.isPtrType(); }

}  // namespace

// Walks a compiled tree. One runner per Run: the frame of block locals lives here.
class ZscRunner {
 public:
  enum Flow { F_NORMAL = 0, F_BREAK, F_CONTINUE, F_RETURN };

  ZscRunner(ZscScript& s) : s_(s), host_(s.host_), frame_(s.slot_types_.size()) {}

  Flow Exec(const ZscNode* n);
  Variant Eval(const ZscNode* n);

 private:
  // an assignable place
  struct LVal {
    enum K { L_LOCAL, L_HOST, L_MEMBER, L_ARRAY, L_MATRIX, L_LIST, L_CHAR } k = L_LOCAL;
    Variant* var = nullptr;
    TypeDef* type = nullptr;
    const ZscVarSlot* slot = nullptr;
    Variant holder;            // keeps the object alive while the place is used
    taBase* obj = nullptr;
    MemberDef* md = nullptr;
    int idx = 0;
  };

  [[noreturn]] void Fail(const ZscNode* n, const taString& msg) { throw ZscError(n->line, msg); }
  void MakeLVal(const ZscNode* n, LVal& lv);
  Variant LGet(const ZscNode* n, LVal& lv);
  void LSet(const ZscNode* n, LVal& lv, const Variant& v);
  Variant Assign(const ZscNode* n, bool want_value);
  Variant IncDec(const ZscNode* n);
  Variant Binary(const ZscNode* n, int op, const Variant& a, const Variant& b);
  bool Compare(const ZscNode* n, int op, const Variant& a, const Variant& b);
  Variant Unary(const ZscNode* n, const Variant& a);
  Variant Member(const ZscNode* n);
  MemberDef* FindMember(const ZscNode* n, taBase* obj);
  Variant MethCall(const ZscNode* n);
  Variant Index(const ZscNode* n);
  taBase* ObjOf(const ZscNode* n, const Variant& v, const char* doing);
  void EvalArgs(const ZscNode* n, size_t first, std::vector<Variant>& args);
  Variant CallMethodDef(const ZscNode* n, MethodDef* m, taBase* obj, std::vector<Variant>& args);
  void Resolve(LVal& lv, const ZscNode* n, const Variant& cont, const std::vector<Variant>& idx, bool for_write);

  ZscScript& s_;
  ZscHost* host_;
  std::vector<Variant> frame_;
  unsigned stmt_count_ = 0;
 public:
  int cur_line_ = 0;   // of the statement under way, for a report that has no node at hand
 private:
};

// --- statements

ZscRunner::Flow ZscRunner::Exec(const ZscNode* n) {
  if (!n) return F_NORMAL;
  switch (n->kind) {
    case ZscNode::S_BLOCK: case ZscNode::S_SEQ:
      for (auto& k : n->kids) {
        Flow f = Exec(k.get());
        if (f != F_NORMAL) return f;
      }
      return F_NORMAL;
    default: break;
  }
  // one stop check per statement; the GUI gets its events now and then
  if ((++stmt_count_ & 1023) == 0) taMisc::ProcessEvents();
  if (host_ && host_->StopRequested()) throw ZscStop();
  cur_line_ = n->line;
  switch (n->kind) {
    case ZscNode::S_EMPTY: return F_NORMAL;
    case ZscNode::S_EXPR: {
      const ZscNode* e = n->Kid(0);
      if (e->kind == ZscNode::E_ASSIGN) Assign(e, false);
      else Eval(e);
      return F_NORMAL;
    }
    case ZscNode::S_DECL: {
      Variant& slot = frame_[n->slot];
      if (const ZscNode* init = n->Kid(0)) {
        Variant v = Eval(init);
        taString why;
        if (!ZscVarSlot::Convert(v, n->decl_type, slot, &why)) Fail(n, why + " in the declaration of '" + n->name + "'");
      } else {
        slot = ZscVarSlot::ZeroOf(n->decl_type);
      }
      return F_NORMAL;
    }
    case ZscNode::S_IF:
      if (Eval(n->Kid(0)).toBool()) return Exec(n->Kid(1));
      return Exec(n->Kid(2));
    case ZscNode::S_WHILE:
      while (Eval(n->Kid(0)).toBool()) {
        Flow f = Exec(n->Kid(1));
        if (f == F_BREAK) break;
        if (f == F_RETURN) return f;
        if (host_ && host_->StopRequested()) throw ZscStop();
      }
      return F_NORMAL;
    case ZscNode::S_DO:
      do {
        Flow f = Exec(n->Kid(0));
        if (f == F_BREAK) break;
        if (f == F_RETURN) return f;
        if (host_ && host_->StopRequested()) throw ZscStop();
      } while (Eval(n->Kid(1)).toBool());
      return F_NORMAL;
    case ZscNode::S_FOR: {
      if (const ZscNode* init = n->Kid(0)) {
        if (init->kind == ZscNode::S_DECL || init->kind == ZscNode::S_SEQ || init->kind == ZscNode::S_EXPR) Exec(init);
        else Eval(init);
      }
      const ZscNode* cond = n->Kid(1);
      const ZscNode* step = n->Kid(2);
      const ZscNode* body = n->Kid(3);
      while (!cond || Eval(cond).toBool()) {
        Flow f = Exec(body);
        if (f == F_BREAK) break;
        if (f == F_RETURN) return f;
        if (step) {
          if (step->kind == ZscNode::E_ASSIGN) Assign(step, false);
          else Eval(step);
        }
        if (host_ && host_->StopRequested()) throw ZscStop();
      }
      return F_NORMAL;
    }
    case ZscNode::S_BREAK: return F_BREAK;
    case ZscNode::S_CONTINUE: return F_CONTINUE;
    case ZscNode::S_RETURN:
      s_.ret_val_ = n->Kid(0) ? Eval(n->Kid(0)) : Variant();
      return F_RETURN;
    default:
      Eval(n);
      return F_NORMAL;
  }
}

// --- expressions

Variant ZscRunner::Eval(const ZscNode* n) {
  switch (n->kind) {
    case ZscNode::E_LIT: return n->lit;
    case ZscNode::E_LOCAL: return frame_[n->slot];
    case ZscNode::E_HOSTVAR: return n->hvar.Get();
    case ZscNode::E_GLOBAL: return Variant(host_ ? host_->FindGlobalObj(n->name) : nullptr);
    case ZscNode::E_THIS: {
      taBase* t = host_ ? host_->ThisObj() : nullptr;
      if (!t) Fail(n, "null object: 'this' names no object");
      return Variant(t);
    }
    case ZscNode::E_ROOT: {
      taBase* r = host_ ? host_->RootObj() : nullptr;
      if (!r) Fail(n, "null object: there is no root object for a '.' path");
      return Variant(r);
    }
    case ZscNode::E_MEMBER: return Member(n);
    case ZscNode::E_METHCALL: return MethCall(n);
    case ZscNode::E_STATICCALL: {
      std::vector<Variant> args;
      EvalArgs(n, 0, args);
      return CallMethodDef(n, n->meth, nullptr, args);
    }
    case ZscNode::E_BUILTIN: {
      std::vector<Variant> args;
      EvalArgs(n, 0, args);
      return n->builtin->fun(args);
    }
    case ZscNode::E_CAST: {
      Variant v = Eval(n->Kid(0)), out;
      taString why;
      if (!ZscVarSlot::Convert(v, n->decl_type, out, &why)) Fail(n, why);
      return out;
    }
    case ZscNode::E_INDEX: return Index(n);
    case ZscNode::E_UNARY: return Unary(n, Eval(n->Kid(0)));
    case ZscNode::E_BINARY: {
      Variant a = Eval(n->Kid(0));
      Variant b = Eval(n->Kid(1));
      return Binary(n, n->op, a, b);
    }
    case ZscNode::E_AND: return Variant(Eval(n->Kid(0)).toBool() && Eval(n->Kid(1)).toBool());
    case ZscNode::E_OR: return Variant(Eval(n->Kid(0)).toBool() || Eval(n->Kid(1)).toBool());
    case ZscNode::E_COND: return Eval(n->Kid(0)).toBool() ? Eval(n->Kid(1)) : Eval(n->Kid(2));
    case ZscNode::E_ASSIGN: return Assign(n, true);
    case ZscNode::E_PREINC: case ZscNode::E_PREDEC: case ZscNode::E_POSTINC: case ZscNode::E_POSTDEC:
      return IncDec(n);
    case ZscNode::E_COMMA: {
      Variant v;
      for (auto& k : n->kids) v = Eval(k.get());
      return v;
    }
    default:
      Fail(n, "a statement where a value is expected");
  }
}

void ZscRunner::EvalArgs(const ZscNode* n, size_t first, std::vector<Variant>& args) {
  args.reserve(n->kids.size() - first);
  for (size_t i = first; i < n->kids.size(); ++i) args.push_back(Eval(n->kids[i].get()));
}

taBase* ZscRunner::ObjOf(const ZscNode* n, const Variant& v, const char* doing) {
  if (taBase* b = v.toBase()) return b;
  const ZscNode* r = n->Kid(0);
  taString of = (r && r->name.nonempty()) ? " of '" + r->name + "'" : taString();
  if (v.isInvalid() || IsObjLike(v)) Fail(n, taString("null object: cannot ") + doing + of);
  Fail(n, taString("not an object: cannot ") + doing + of + ", a value of type " + ValDesc(v));
}

MemberDef* ZscRunner::FindMember(const ZscNode* n, taBase* obj) {
  const TypeDef* td = obj->GetTypeDef();
  if (n->cache_td == td && n->cache_md) return n->cache_md;
  MemberDef* md = td->FindMemberName(n->name);
  if (md) {
    n->cache_td = td;
    n->cache_md = md;
  }
  return md;
}

Variant ZscRunner::Member(const ZscNode* n) {
  Variant ov = Eval(n->Kid(0));
  taBase* obj = ObjOf(n, ov, ("read member '" + n->name + "'").chars());
  if (MemberDef* md = FindMember(n, obj)) return md->GetValVar(obj);
  // a list element by name, as in a path: .projects.MyProject
  if (taBase* el = obj->PathElem(n->name)) return Variant(el);
  Fail(n, "unknown member '" + n->name + "' of type " + obj->GetTypeDef()->name + ZscBuiltins::DidYouMean(obj->GetTypeDef(), n->name, false));
}

Variant ZscRunner::CallMethodDef(const ZscNode* n, MethodDef* m, taBase* obj, std::vector<Variant>& args) {
  taString mname = (m->owner_type ? m->owner_type->name + "::" : taString()) + m->name;
  int na = (int)args.size();
  if (na < m->MinArgs() || na > m->ArgCount())
    Fail(n, "wrong number of arguments: " + mname + " " + ZscBuiltins::ArgCountText(m->MinArgs(), m->ArgCount()) + ", got " + taString(na));
  // object arguments must be of the type the method takes: the invoker would otherwise get null
  for (int i = 0; i < na; ++i) {
    const TypeDef* at = m->arg_types[i];
    if (args[i].isStringType() && (at->IsInt() || at->IsFloat() || at->IsEnum())) {
      // text for a number must be a number (or the enum's name): it would read as 0 otherwise
      Variant cv;
      if (!ZscVarSlot::Convert(args[i], at, cv))
        Fail(n, "wrong argument type: argument " + taString(i + 1) + " (" + m->arg_names[i] + ") of " + mname +
                    " must be " + ZscVarSlot::TypeName(at) + ", got the String " + args[i].toString().quoted());
      args[i] = cv;
      continue;
    }
    if (!(at->IsPointer() || at->IsSmartRef()) || !at->pointee) continue;
    const Variant& a = args[i];
    taBase* b = a.toBase();
    bool null_ok = !b && (a.isBaseType() || a.isPtrType() || a.isInvalid());
    if (null_ok) continue;
    if (!b || !b->InheritsFrom(at->pointee))
      Fail(n, "wrong argument type: argument " + taString(i + 1) + " (" + m->arg_names[i] + ") of " + mname +
                  " must be " + at->pointee->name + "*, got " + ValDesc(a));
  }
  taString err;
  Variant r = m->Call(obj, args, &err);
  if (err.nonempty()) Fail(n, err);
  return r;
}

Variant ZscRunner::MethCall(const ZscNode* n) {
  const ZscNode* recv = n->Kid(0);
  Variant rv = Eval(recv);
  if (rv.isStringType()) {
    int i = ZscBuiltins::FindStringMethod(n->name);
    if (i < 0) Fail(n, "unknown method '" + n->name + "' of String");
    const ZscStringMethod& sm = ZscBuiltins::StringMethod(i);
    std::vector<Variant> args;
    EvalArgs(n, 1, args);
    int na = (int)args.size();
    if (na < sm.min_args || na > sm.max_args)
      Fail(n, "wrong number of arguments: String::" + n->name + " " + ZscBuiltins::ArgCountText(sm.min_args, sm.max_args) + ", got " + taString(na));
    taString s = rv.toString();
    Variant r = sm.fun(s, args);
    bool assignable = recv->kind == ZscNode::E_LOCAL || recv->kind == ZscNode::E_HOSTVAR ||
                      recv->kind == ZscNode::E_MEMBER || recv->kind == ZscNode::E_INDEX;
    if (sm.edits && assignable) {
      LVal lv;
      MakeLVal(recv, lv);
      LSet(recv, lv, Variant(s));
    }
    return r;
  }
  taBase* obj = ObjOf(n, rv, ("call method '" + n->name + "'").chars());
  const TypeDef* td = obj->GetTypeDef();
  if (n->cache_td != td) {
    n->cache_meth = td->FindMethodName(n->name);
    n->cache_builtin = n->cache_meth ? -1 : ZscBuiltins::FindObjMethod(n->name);
    n->cache_td = td;
  }
  std::vector<Variant> args;
  EvalArgs(n, 1, args);
  if (n->cache_meth) return CallMethodDef(n, n->cache_meth, obj, args);
  if (n->cache_builtin >= 0) {
    const ZscObjMethod& om = ZscBuiltins::ObjMethod(n->cache_builtin);
    int na = (int)args.size();
    if (na < om.min_args || na > om.max_args)
      Fail(n, "wrong number of arguments: " + td->name + "::" + n->name + " " + ZscBuiltins::ArgCountText(om.min_args, om.max_args) + ", got " + taString(na));
    return om.fun(obj, args);
  }
  Fail(n, "unknown method '" + n->name + "' of type " + td->name + ZscBuiltins::DidYouMean(td, n->name, true));
}

// the element place cont[idx...]: arrays, matrices and lists take numbers, lists also names
void ZscRunner::Resolve(LVal& lv, const ZscNode* n, const Variant& cont, const std::vector<Variant>& idx, bool for_write) {
  for (const Variant& i : idx)
    if (!(IsNum(i) || (i.isStringType() && idx.size() == 1)))
      Fail(n, "wrong index type: an index must be a number, got " + ValDesc(i));
  if (cont.isStringType()) {
    if (for_write) Fail(n, "cannot assign to a character of a String");
    if (idx.size() != 1 || idx[0].isStringType()) Fail(n, "wrong index type: a String takes one number");
    lv.k = LVal::L_CHAR;
    lv.holder = cont;
    lv.idx = idx[0].toInt();
    int len = cont.toString().length();
    if (lv.idx < 0 || lv.idx >= len)
      Fail(n, "index out of range: " + taString(lv.idx) + " in a String of length " + taString(len));
    return;
  }
  taBase* obj = cont.toBase();
  if (!obj) {
    if (cont.isInvalid() || IsObjLike(cont)) Fail(n, "null object: cannot index NULL");
    Fail(n, "cannot index a value of type " + ValDesc(cont));
  }
  lv.holder = cont;
  lv.obj = obj;
  if (auto* arr = dynamic_cast<taArray_impl*>(obj)) {
    if (idx.size() != 1 || idx[0].isStringType()) Fail(n, "wrong index type: an array takes one number");
    lv.k = LVal::L_ARRAY;
    lv.idx = idx[0].toInt();
    if (!arr->InRange(lv.idx))
      Fail(n, "index out of range: " + taString(lv.idx) + " in " + obj->GetTypeDef()->name + " of size " + taString(arr->size));
    return;
  }
  if (auto* mat = dynamic_cast<taMatrix*>(obj)) {
    lv.k = LVal::L_MATRIX;
    int d[6] = {0, 0, 0, 0, 0, 0};
    if (idx.size() > 6) Fail(n, "too many indexes for a matrix");
    for (size_t i = 0; i < idx.size(); ++i) {
      if (idx[i].isStringType()) Fail(n, "wrong index type: a matrix takes numbers");
      d[i] = idx[i].toInt();
    }
    if (idx.size() == 1) {
      lv.idx = d[0];
      if (!mat->InRangeFlat(lv.idx))
        Fail(n, "index out of range: " + taString(lv.idx) + " in a matrix of " + taString(mat->size) + " elements");
    } else {
      if ((int)idx.size() != mat->dims())
        Fail(n, "wrong index count: the matrix has " + taString(mat->dims()) + " dimensions, got " + taString((int)idx.size()) + " indexes");
      lv.idx = mat->SafeElIndex(d[0], d[1], d[2], d[3], d[4], d[5]);
      if (lv.idx < 0) Fail(n, "index out of range in a matrix of geometry " + mat->geom.ToString());
    }
    return;
  }
  if (auto* lst = dynamic_cast<taList_impl*>(obj)) {
    if (for_write) Fail(n, "cannot assign to an element of a list: assign to its members");
    if (idx.size() != 1) Fail(n, "wrong index type: a list takes one number or name");
    lv.k = LVal::L_LIST;
    if (idx[0].isStringType()) {
      lv.idx = lst->FindNameIdx(idx[0].toString());
      if (lv.idx < 0) Fail(n, "no element named " + idx[0].toString().quoted() + " in " + obj->GetTypeDef()->name);
      return;
    }
    lv.idx = idx[0].toInt();
    if (!lst->InRange(lv.idx))
      Fail(n, "index out of range: " + taString(lv.idx) + " in " + obj->GetTypeDef()->name + " of size " + taString(lst->size));
    return;
  }
  Fail(n, "cannot index an object of type " + obj->GetTypeDef()->name);
}

Variant ZscRunner::Index(const ZscNode* n) {
  LVal lv;
  MakeLVal(n, lv);
  return LGet(n, lv);
}

void ZscRunner::MakeLVal(const ZscNode* n, LVal& lv) {
  switch (n->kind) {
    case ZscNode::E_LOCAL:
      lv.k = LVal::L_LOCAL;
      lv.var = &frame_[n->slot];
      lv.type = s_.slot_types_[n->slot];
      return;
    case ZscNode::E_HOSTVAR:
      lv.k = LVal::L_HOST;
      lv.slot = &n->hvar;
      return;
    case ZscNode::E_MEMBER: {
      lv.holder = Eval(n->Kid(0));
      lv.obj = ObjOf(n, lv.holder, ("set member '" + n->name + "'").chars());
      lv.md = FindMember(n, lv.obj);
      if (!lv.md) Fail(n, "unknown member '" + n->name + "' of type " + lv.obj->GetTypeDef()->name + ZscBuiltins::DidYouMean(lv.obj->GetTypeDef(), n->name, false));
      lv.k = LVal::L_MEMBER;
      return;
    }
    case ZscNode::E_INDEX: {
      Variant cont = Eval(n->Kid(0));
      std::vector<Variant> idx;
      EvalArgs(n, 1, idx);
      Resolve(lv, n, cont, idx, false);
      return;
    }
    default:
      Fail(n, "cannot assign to this expression");
  }
}

Variant ZscRunner::LGet(const ZscNode* n, LVal& lv) {
  switch (lv.k) {
    case LVal::L_LOCAL: return *lv.var;
    case LVal::L_HOST: return lv.slot->Get();
    case LVal::L_MEMBER: return lv.md->GetValVar(lv.obj);
    case LVal::L_ARRAY: return static_cast<taArray_impl*>(lv.obj)->GetElVar(lv.idx);
    case LVal::L_MATRIX: return static_cast<taMatrix*>(lv.obj)->SafeElAsVar_Flat(lv.idx);
    case LVal::L_LIST: return Variant(static_cast<taList_impl*>(lv.obj)->SafeEl_(lv.idx));
    case LVal::L_CHAR: return Variant(taString(lv.holder.toString().elem(lv.idx)));
  }
  return Variant();
}

void ZscRunner::LSet(const ZscNode* n, LVal& lv, const Variant& v) {
  taString why;
  switch (lv.k) {
    case LVal::L_LOCAL:
      if (!ZscVarSlot::Convert(v, lv.type, *lv.var, &why)) Fail(n, "wrong type: " + why);
      return;
    case LVal::L_HOST:
      if (!lv.slot->Set(v, &why)) Fail(n, "wrong type: " + why + " (variable '" + n->name + "')");
      return;
    case LVal::L_MEMBER: {
      Variant cv;
      if (!ZscVarSlot::Convert(v, lv.md->type, cv, &why) || !lv.md->SetValVar(cv, lv.obj)) {
        if (why.empty()) why = "cannot set it from " + ValDesc(v);
        Fail(n, "wrong type: " + why + " (member '" + lv.md->name + "' of " + lv.obj->GetTypeDef()->name + ")");
      }
      return;
    }
    case LVal::L_ARRAY: {
      auto* arr = static_cast<taArray_impl*>(lv.obj);
      Variant cv;
      if (!ZscVarSlot::Convert(v, arr->El_TypeDef(), cv, &why) || !arr->SetElVar(lv.idx, cv))
        Fail(n, "wrong type: " + (why.empty() ? "cannot store " + ValDesc(v) : why) + " in an element of " + lv.obj->GetTypeDef()->name);
      return;
    }
    case LVal::L_MATRIX: {
      auto* mat = static_cast<taMatrix*>(lv.obj);
      Variant cv;
      if (!ZscVarSlot::Convert(v, mat->El_TypeDef(), cv, &why) || !mat->SetFmVar_Flat(cv, lv.idx))
        Fail(n, "wrong type: " + (why.empty() ? "cannot store " + ValDesc(v) : why) + " in an element of " + lv.obj->GetTypeDef()->name);
      return;
    }
    case LVal::L_LIST: Fail(n, "cannot assign to an element of a list: assign to its members");
    case LVal::L_CHAR: Fail(n, "cannot assign to a character of a String");
  }
}

Variant ZscRunner::Assign(const ZscNode* n, bool want_value) {
  const ZscNode* target = n->Kid(0);
  if (n->op == ZscToken::T_ASSIGN) {
    Variant v = Eval(n->Kid(1));
    LVal lv;
    MakeLVal(target, lv);
    LSet(target, lv, v);
    return want_value ? LGet(target, lv) : Variant();
  }
  LVal lv;
  MakeLVal(target, lv);
  Variant cur = LGet(target, lv);
  Variant rhs = Eval(n->Kid(1));
  int op = 0;
  switch (n->op) {
    case ZscToken::T_PLUS_EQ: op = ZscToken::T_PLUS; break;
    case ZscToken::T_MINUS_EQ: op = ZscToken::T_MINUS; break;
    case ZscToken::T_STAR_EQ: op = ZscToken::T_STAR; break;
    case ZscToken::T_SLASH_EQ: op = ZscToken::T_SLASH; break;
    case ZscToken::T_PERCENT_EQ: op = ZscToken::T_PERCENT; break;
  }
  LSet(target, lv, Binary(n, op, cur, rhs));
  return want_value ? LGet(target, lv) : Variant();
}

Variant ZscRunner::IncDec(const ZscNode* n) {
  const ZscNode* target = n->Kid(0);
  LVal lv;
  MakeLVal(target, lv);
  Variant cur = LGet(target, lv);
  if (!IsNum(cur)) Fail(n, "wrong type: '++' and '--' need a number, got " + ValDesc(cur));
  bool inc = n->kind == ZscNode::E_PREINC || n->kind == ZscNode::E_POSTINC;
  Variant nv = cur.isFloatType() ? Variant(cur.toDouble() + (inc ? 1.0 : -1.0))
                                 : Variant(cur.toInt64() + (inc ? 1 : -1));
  LSet(target, lv, nv);
  if (n->kind == ZscNode::E_POSTINC || n->kind == ZscNode::E_POSTDEC) return cur;
  return LGet(target, lv);
}

Variant ZscRunner::Unary(const ZscNode* n, const Variant& a) {
  switch (n->op) {
    case ZscToken::T_NOT: return Variant(!a.toBool());
    case ZscToken::T_MINUS:
      if (!IsNum(a)) Fail(n, "wrong type: unary '-' needs a number, got " + ValDesc(a));
      if (a.type() == Variant::T_Double) return Variant(-a.toDouble());
      if (a.type() == Variant::T_Float) return Variant(-a.toFloat());
      if (a.type() == Variant::T_Int64 || a.type() == Variant::T_UInt64) return Variant(-a.toInt64());
      return Variant(-a.toInt());
    case ZscToken::T_PLUS:
      if (!IsNum(a)) Fail(n, "wrong type: unary '+' needs a number, got " + ValDesc(a));
      return a;
    case ZscToken::T_TILDE:
      if (!IsNum(a) || a.isFloatType()) Fail(n, "wrong type: '~' needs an integer, got " + ValDesc(a));
      return Variant(~a.toInt());
  }
  Fail(n, "unknown operator");
}

bool ZscRunner::Compare(const ZscNode* n, int op, const Variant& a, const Variant& b) {
  int c = 0;
  if (IsNum(a) && IsNum(b)) {
    if (a.isFloatType() || b.isFloatType()) {
      double x = a.toDouble(), y = b.toDouble();
      c = x < y ? -1 : x > y ? 1 : (x == y ? 0 : 2);   // 2: unordered (NaN)
    } else {
      long long x = a.toInt64(), y = b.toInt64();
      c = x < y ? -1 : x > y ? 1 : 0;
    }
  } else if (a.isStringType() || b.isStringType()) {
    if (IsObjLike(a) || IsObjLike(b)) {
      if (op != ZscToken::T_EQ && op != ZscToken::T_NE) Fail(n, "wrong type: cannot order " + ValDesc(a) + " and " + ValDesc(b));
      // a String equals NULL when it is empty, as a null test on text reads
      bool eq = (a.isStringType() ? a : b).isNull() && (a.isStringType() ? b : a).isNull();
      return op == ZscToken::T_EQ ? eq : !eq;
    }
    taString x = a.toString(), y = b.toString();
    c = x < y ? -1 : x > y ? 1 : 0;
  } else if ((IsObjLike(a) || a.isInvalid()) && (IsObjLike(b) || b.isInvalid())) {
    if (op != ZscToken::T_EQ && op != ZscToken::T_NE) Fail(n, "wrong type: cannot order objects");
    bool eq = a.toPtr() == b.toPtr();
    return op == ZscToken::T_EQ ? eq : !eq;
  } else if ((IsObjLike(a) && IsNum(b)) || (IsNum(a) && IsObjLike(b))) {
    // obj == 0 tests for null, as in C
    const Variant& num = IsNum(a) ? a : b;
    const Variant& ob = IsNum(a) ? b : a;
    if ((op != ZscToken::T_EQ && op != ZscToken::T_NE) || num.toInt64() != 0)
      Fail(n, "wrong type: cannot compare " + ValDesc(a) + " and " + ValDesc(b));
    bool eq = ob.toPtr() == nullptr;
    return op == ZscToken::T_EQ ? eq : !eq;
  } else {
    Fail(n, "wrong type: cannot compare " + ValDesc(a) + " and " + ValDesc(b));
  }
  switch (op) {
    case ZscToken::T_EQ: return c == 0;
    case ZscToken::T_NE: return c != 0;
    case ZscToken::T_LT: return c == -1;
    case ZscToken::T_LE: return c == -1 || c == 0;
    case ZscToken::T_GT: return c == 1;
    case ZscToken::T_GE: return c == 1 || c == 0;
  }
  return false;
}

Variant ZscRunner::Binary(const ZscNode* n, int op, const Variant& a, const Variant& b) {
  switch (op) {
    case ZscToken::T_EQ: case ZscToken::T_NE: case ZscToken::T_LT: case ZscToken::T_LE:
    case ZscToken::T_GT: case ZscToken::T_GE:
      return Variant(Compare(n, op, a, b));
    default: break;
  }
  if (op == ZscToken::T_PLUS && (a.isStringType() || b.isStringType())) {
    if (IsObjLike(a) || IsObjLike(b)) {
      const Variant& o = IsObjLike(a) ? a : b;
      taBase* ob = o.toBase();
      taString os = ob ? ob->GetPath() : taString("NULL");
      return Variant(IsObjLike(a) ? os + b.toString() : a.toString() + os);
    }
    taString as = a.toString(), bs = b.toString();
    if (!taMisc::FitsInMemory((double)as.length() + (double)bs.length()))
      Fail(n, "not enough memory to join strings of " + taString(as.length()) + " and " + taString(bs.length()) + " characters");
    return Variant(as + bs);
  }
  if (!IsNum(a) || !IsNum(b)) {
    taString ot = ZscToken::KindText((ZscToken::Kind)op);
    Fail(n, "wrong type: operator " + ot + " cannot take " + ValDesc(a) + " and " + ValDesc(b));
  }
  if (a.isFloatType() || b.isFloatType()) {
    bool dbl = a.type() == Variant::T_Double || b.type() == Variant::T_Double;
    double x = a.toDouble(), y = b.toDouble(), r = 0.0;
    switch (op) {
      case ZscToken::T_PLUS: r = x + y; break;
      case ZscToken::T_MINUS: r = x - y; break;
      case ZscToken::T_STAR: r = x * y; break;
      case ZscToken::T_SLASH:
        if (y == 0.0) Fail(n, "division by zero");
        r = x / y;
        break;
      case ZscToken::T_PERCENT:
        if (y == 0.0) Fail(n, "modulo by zero");
        r = std::fmod(x, y);
        break;
      default:
        Fail(n, "wrong type: operator " + ZscToken::KindText((ZscToken::Kind)op) + " needs integers");
    }
    return dbl ? Variant(r) : Variant((float)r);
  }
  bool wide = a.type() == Variant::T_Int64 || a.type() == Variant::T_UInt64 ||
              b.type() == Variant::T_Int64 || b.type() == Variant::T_UInt64;
  long long x = a.toInt64(), y = b.toInt64(), r = 0;
  switch (op) {
    case ZscToken::T_PLUS: r = x + y; break;
    case ZscToken::T_MINUS: r = x - y; break;
    case ZscToken::T_STAR: r = x * y; break;
    case ZscToken::T_SLASH:
      if (y == 0) Fail(n, "division by zero");
      if (!wide && y == -1) { r = -x; break; }   // INT_MIN / -1 would trap
      r = x / y;
      break;
    case ZscToken::T_PERCENT:
      if (y == 0) Fail(n, "modulo by zero");
      r = y == -1 ? 0 : x % y;
      break;
    case ZscToken::T_AMP: r = x & y; break;
    case ZscToken::T_PIPE: r = x | y; break;
    case ZscToken::T_CARET: r = x ^ y; break;
    case ZscToken::T_SHL:
      if (y < 0 || y > 63) Fail(n, "shift count out of range: " + taString(y));
      r = (long long)((unsigned long long)x << y);
      break;
    case ZscToken::T_SHR:
      if (y < 0 || y > 63) Fail(n, "shift count out of range: " + taString(y));
      r = x >> y;
      break;
    default: Fail(n, "unknown operator");
  }
  return wide ? Variant(r) : Variant((int)r);
}

// --- ZscScript

ZscScript::ZscScript() = default;
ZscScript::~ZscScript() = default;

void ZscScript::Report(int line, const taString& msg) {
  err_line_ = line;
  err_msg_ = msg;
  taString nm = host_ ? host_->ScriptName() : taString("script");
  taMisc::Error(nm + ":" + taString(line) + ":", msg);
}

bool ZscScript::Compile(const taString& text, ZscHost* host) {
  if (running_) {
    taMisc::Error((host ? host->ScriptName() : taString("script")) + ":", "cannot recompile a script while it runs");
    return false;
  }
  Clear();
  host_ = host;
  err_line_ = 0;
  err_msg_ = "";
  try {
    // (a script too large to parse in memory ends as not enough memory, below)
    std::vector<ZscToken> toks = ZscLexer::Tokenize(text);
    ZscParser p(toks, host);
    top_settings_used.assign(top_settings.size(), false);
    if (!top_settings.empty()) p.SetTopSettings(&top_settings, &top_settings_used);
    std::unique_ptr<ZscNode> root = p.ParseScript();
    slot_types_ = p.slot_types();
    root_ = std::move(root);
    return true;
  } catch (const ZscError& e) {
    Report(e.line, e.msg);
    return false;
  } catch (const std::bad_alloc&) {
    Clear();
    Report(0, "not enough memory to compile the script");
    return false;
  }
}

void ZscScript::Clear() {
  if (running_) return;
  root_.reset();
  slot_types_.clear();
  ret_val_ = Variant();
}

ZscScript::RunStatus ZscScript::Run() {
  if (!root_) return RUN_NOT_COMPILED;
  ret_val_ = Variant();
  err_line_ = 0;
  err_msg_ = "";
  ++running_;
  RunStatus st = RUN_OK;
  ZscRunner r(*this);
  try {
    r.Exec(root_.get());
  } catch (const ZscError& e) {
    Report(e.line, e.msg);
    st = RUN_ERROR;
  } catch (const ZscStop&) {
    st = RUN_STOPPED;
  } catch (const std::bad_alloc&) {
    // what the statement made is freed as the exception unwinds; the process goes on
    Report(r.cur_line_, "not enough memory to run the script: the statement asked for more than there is");
    st = RUN_ERROR;
  } catch (const std::length_error&) {
    Report(r.cur_line_, "not enough memory to run the script: the statement asked for more than there is");
    st = RUN_ERROR;
  }
  --running_;
  return st;
}
