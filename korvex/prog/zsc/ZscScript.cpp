/*
 * Turns script text into a tree marked for fast number work, and runs that tree. Compile tokenises
 * and parses the text, TypeTree notes which expressions have a known number kind, and Bind gives
 * the nodes their evaluators; Run then walks the result with a fresh ZscRunner that holds the
 * locals. Expressions take one of two paths that must agree: ZscNum values for known kinds,
 * Variants for the rest. Errors travel as ZscError up to Compile or Run, which report them with a
 * line and turn them into a result, while a stop request ends the run without a report. Compile
 * has to succeed before Run does anything, and the tree may not be replaced while a run is walking
 * it.
 */
#include "ZscScript.h"
#include "ZscBuiltins.h"
#include "ZscError.h"
#include "ZscHost.h"
#include "ZscLexer.h"
#include "ZscNumOps.h"
#include "ZscParser.h"
#include "ZscToken.h"

#include "TypeDef.h"
#include "taArray_impl.h"
#include "taEventPoll.h"
#include "taList_impl.h"
#include "taPtrListView.h"
#include "taMatrix.h"
#include "taMisc.h"

#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

namespace {

// thrown, like ZscError, only inside the engine: a stop request between statements
struct ZscStop {};

// Words a value for an error message. An object gives its class name, and the null test comes
// before the general typeName so that a null pointer reads as "NULL" and not as a pointer type.
taString ValDesc(const Variant& v) {
  if (taBase* b = v.toBase()) return b->GetTypeDef()->name;
  if (v.isBaseType() || (v.isPtrType() && !v.toPtr())) return "NULL";
  if (v.isInvalid()) return "no value";
  return v.typeName();
}

bool IsNum(const Variant& v) { return v.isNumeric(); }
// True of a null pointer as well: callers that need a real object must still look at toBase.
bool IsObjLike(const Variant& v) { return v.isBaseType() || v.isPtrType(); }

using NK = ZscNum::Kind;

// Maps a compound assignment to the plain operator it applies, so x += 2 computes with T_PLUS. Any
// other token gives 0.
int CompoundOp(int op) {
  switch (op) {
    case ZscToken::T_PLUS_EQ: return ZscToken::T_PLUS;
    case ZscToken::T_MINUS_EQ: return ZscToken::T_MINUS;
    case ZscToken::T_STAR_EQ: return ZscToken::T_STAR;
    case ZscToken::T_SLASH_EQ: return ZscToken::T_SLASH;
    case ZscToken::T_PERCENT_EQ: return ZscToken::T_PERCENT;
  }
  return 0;
}

// Marks, bottom up, the kind of number each expression always is and the nodes the runner
// computes on ZscNum values; a local of a numeric type lives in the number frame, so every
// use of one is marked.
void TypeTree(ZscNode* n, const std::vector<NK>& slot_nk) {
  // An absent part, such as a missing else or for condition, is a null kid and has nothing to
  // mark.
  if (!n) return;
  // Kids first: the cases below read the kinds already set on them.
  for (auto& k : n->kids) TypeTree(k.get(), slot_nk);
  // A missing kid counts as having no number kind, which keeps its parent on the Variant path.
  auto kid_nk = [n](size_t i) { const ZscNode* k = n->Kid(i); return k ? k->nk : ZscNum::NONE; };
  switch (n->kind) {
    case ZscNode::E_LIT:
      // The literal's number is worked out once here, so that NLit only has to hand it back.
      n->nk = ZscNum::OfVarType(n->lit.type());
      if (n->nk != ZscNum::NONE) n->num = ZscNum::FromVar(n->lit, n->nk);
      n->fast = n->nk != ZscNum::NONE;
      break;
    case ZscNode::E_LOCAL:
      n->nk = slot_nk[n->slot];
      // fast must be set for every typed local: its value is in the number frame, and the Variant
      // path would read the unused frame_ entry.
      n->fast = n->nk != ZscNum::NONE;
      break;
    case ZscNode::E_HOSTVAR:
      // a Variant store holds values of the declared type: every write converts to it
      if (n->hvar.valid()) {
        n->hvar_in_variant = n->hvar.StoreType()->IsVariant();
        n->nk = ZscNum::OfType(n->hvar_in_variant ? n->hvar.type : n->hvar.StoreType());
      }
      n->fast = n->nk != ZscNum::NONE;
      break;
    case ZscNode::E_BINARY:
      // Without a result kind the node stays on the Variant path, where Binary either handles the
      // operands (Strings, objects) or reports them.
      n->nk = ZscNumOps::ResultKind(n->op, kid_nk(0), kid_nk(1));
      n->fast = n->nk != ZscNum::NONE;
      break;
    // '!' gives a bool whatever its operand is. Minus on a bool counts as an int, so -true is the
    // int -1, and '~' on a float gets no kind here, which leaves the error to Unary.
    case ZscNode::E_UNARY: {
      NK a = kid_nk(0);
      if (n->op == ZscToken::T_NOT) n->nk = ZscNum::BOOL;
      else if (a == ZscNum::NONE) n->nk = ZscNum::NONE;
      else if (n->op == ZscToken::T_MINUS) n->nk = a == ZscNum::BOOL ? ZscNum::INT : a;
      else if (n->op == ZscToken::T_PLUS) n->nk = a;
      else if (n->op == ZscToken::T_TILDE) n->nk = ZscNum::IsFlt(a) ? ZscNum::NONE : ZscNum::INT;
      n->fast = n->nk != ZscNum::NONE;
      break;
    }
    case ZscNode::E_AND: case ZscNode::E_OR:
      // The operands need no number kind of their own: Truth falls back to the Variant path for
      // each one that has none.
      n->nk = ZscNum::BOOL;
      n->fast = true;
      break;
    case ZscNode::E_COND:
      // Both arms must have the same kind. In c ? 1 : 2.5 the kind depends on c, so the node stays
      // with Variants and each arm keeps its own type.
      if (kid_nk(1) != ZscNum::NONE && kid_nk(1) == kid_nk(2)) {
        n->nk = kid_nk(1);
        n->fast = true;
      }
      break;
    case ZscNode::E_CAST:
      // The result kind follows from the target type alone, but the typed path also needs a number
      // to start from. A cast of a String to int thus has nk set and fast clear, and is converted
      // by EvalSlow.
      n->nk = ZscNum::OfType(n->decl_type);
      n->fast = n->nk != ZscNum::NONE && kid_nk(0) != ZscNum::NONE;
      break;
    case ZscNode::E_ASSIGN: {
      const ZscNode* t = n->Kid(0);
      // Only a typed local can be written as a ZscNum. Assignments to members, elements and host
      // variables go through Assign, which knows how to store into each.
      if (t->kind == ZscNode::E_LOCAL && t->nk != ZscNum::NONE) {
        n->nk = t->nk;
        n->fast = true;
        // ak is the kind the arithmetic gives before it is stored, which may differ from the
        // local's own kind; AssignNum converts from ak to nk and checks that the value fits.
        if (n->op != ZscToken::T_ASSIGN) n->ak = ZscNumOps::ResultKind(CompoundOp(n->op), t->nk, kid_nk(1));
      }
      break;
    }
    case ZscNode::E_PREINC: case ZscNode::E_PREDEC: case ZscNode::E_POSTINC: case ZscNode::E_POSTDEC: {
      const ZscNode* t = n->Kid(0);
      if (t->kind == ZscNode::E_LOCAL && t->nk != ZscNum::NONE) {
        n->nk = t->nk;
        n->fast = true;
      }
      break;
    }
    case ZscNode::E_COMMA:
      // The kind is known but fast stays clear: EvalSlow must run each part in turn, and
      // EvalNumSlow then turns the last value into a number.
      n->nk = n->kids.empty() ? ZscNum::NONE : n->kids.back()->nk;
      break;
    case ZscNode::E_STATICCALL:
      // the invoker returns the C++ result's own type (an enum as an int)
      if (n->meth && n->meth->type)
        n->nk = n->meth->type->IsEnum() ? ZscNum::INT : ZscNum::OfType(n->meth->type);
      break;
    default:
      break;
  }
}


}  // namespace

// Walks a compiled tree. One runner per Run: the frame of block locals lives here. Hidden from
// the library's interface, so that its calls to itself are direct and can be inlined.
class __attribute__((visibility("hidden"))) ZscRunner {
 public:
  // How a statement ended. Break and continue travel up to the nearest loop and are used up there;
  // F_RETURN passes through loops too and ends the run.
  enum Flow { F_NORMAL = 0, F_BREAK, F_CONTINUE, F_RETURN };

  // One entry per slot in both frames. They are not resized during the run, so the pointers an
  // LVal holds into them stay valid while arguments and right-hand sides are evaluated.
  ZscRunner(ZscScript& s)
      : s_(s), host_(s.host_), frame_(s.slot_types_.size()), nums_(s.slot_types_.size()) {}

  Flow Exec(const ZscNode* n);
  Variant Eval(const ZscNode* n) {
    // Wraps the typed result in a Variant of its kind, so that a caller on the Variant path can't
    // tell which path computed it.
    if (n->fast) return EvalNum(n).ToVar(n->nk);
    return EvalSlow(n);
  }

 private:
  // an assignable place
  struct LVal {
    // k says which fields below count: var for L_LOCAL; num, nk and type for L_NUM; slot for
    // L_HOST; obj and md for L_MEMBER; obj and idx for arrays, matrices and lists; holder and idx
    // for L_CHAR. L_LOCAL uses type as well, to convert what is written.
    enum K { L_LOCAL, L_NUM, L_HOST, L_MEMBER, L_ARRAY, L_MATRIX, L_LIST, L_PTRLIST, L_CHAR } k = L_LOCAL;
    Variant* var = nullptr;
    ZscNum* num = nullptr;     // L_NUM: a typed local, of kind nk
    NK nk = ZscNum::NONE;
    TypeDef* type = nullptr;
    const ZscVarSlot* slot = nullptr;
    // A member or index expression may be the sole holder of the object it evaluated, so the
    // reference has to live as long as obj is in use.
    Variant holder;            // keeps the object alive while the place is used
    taBase* obj = nullptr;
    MemberDef* md = nullptr;
    int idx = 0;
  };

  // reports are out of line and cold, so that the hot paths keep small frames
  [[noreturn]] __attribute__((noinline, cold)) void Fail(const ZscNode* n, const taString& msg) { throw ZscError(n->line, msg); }
  [[noreturn]] __attribute__((noinline, cold)) void Fail(const ZscNode* n, const char* msg) { throw ZscError(n->line, msg); }
  [[noreturn]] __attribute__((noinline, cold)) void FailNeedsInts(const ZscNode* n, int op) {
    Fail(n, "wrong type: operator " + ZscToken::KindText((ZscToken::Kind)op) + " needs integers");
  }
  // the statements' cold parts, out of line so that Exec keeps a small frame
  __attribute__((noinline)) void ExprStmt(const ZscNode* e);
  __attribute__((noinline)) void Return(const ZscNode* n);
  __attribute__((noinline)) void Declare(const ZscNode* n);
  void CheckHasValue(const ZscNode* e, const Variant& v, const taString& to);
  [[noreturn]] __attribute__((noinline, cold)) void Stop() { throw ZscStop(); }
  void CheckStop() {
    if (host_ && host_->StopRequested()) Stop();
  }
  // a block's statements, or one statement; a typed expression statement runs here, without
  // a call of its own
  __attribute__((always_inline)) Flow Body(const ZscNode* b) {
    // A null body also goes to Exec, which returns F_NORMAL for it.
    if (!b || (b->kind != ZscNode::S_BLOCK && b->kind != ZscNode::S_SEQ)) return Exec(b);
    for (auto& kp : b->kids) {
      const ZscNode* k = kp.get();
      if (k->kind == ZscNode::S_EXPR && k->kids[0]->fast) {
        // The same Tick that Exec would make. Without it a block of plain assignments would miss
        // its stop checks and leave cur_line_ on an older statement.
        Tick(k);
        EvalNum(k->kids[0].get());
        continue;
      }
      Flow f = Exec(k);
      // Anything but normal flow skips the rest of the block, and the enclosing loop or Run
      // decides what it means.
      if (f != F_NORMAL) return f;
    }
    return F_NORMAL;
  }
  // between two statements: one stop check each; the window gets its events when they are
  // due by the clock (a count of statements says nothing of the time the calls between them take)
  void Tick(const ZscNode* n) {
    taEventPoll::Due();
    // Throws out of the statement when a stop is asked for, so cur_line_ below is set only for a
    // statement that really starts.
    CheckStop();
    cur_line_ = n->line;
  }
  // whether running n always passes a statement's stop check (a loop whose body does needs
  // no check of its own)
  static bool ChecksStop(const ZscNode* n) {
    if (!n) return false;
    // Any other kind of statement goes through Exec's Tick, or Body's, before it does anything.
    if (n->kind != ZscNode::S_BLOCK && n->kind != ZscNode::S_SEQ) return true;
    // Only the first statement is certain to run, since a later one can be skipped by break,
    // continue or return. An empty block {} gives false, and so does one that begins with an empty
    // block; the loop then makes its own check.
    return !n->kids.empty() && ChecksStop(n->kids[0].get());
  }
  Variant EvalSlow(const ZscNode* n);
  // a node with nk set, as a number of that kind
  ZscNum EvalNum(const ZscNode* n) { return n->numfn(*this, n); }
  // For nodes whose kind is known but whose value must come from the Variant path, such as a
  // static call that returns an int.
  __attribute__((noinline)) ZscNum EvalNumSlow(const ZscNode* n) { return ZscNum::FromVar(EvalSlow(n), n->nk); }
  // A node without a kind is never fast, so EvalSlow can be called directly here.
  bool Truth(const ZscNode* n) { return n->nk != ZscNum::NONE ? EvalNum(n).Truth(n->nk) : EvalSlow(n).toBool(); }
  static bool CmpOf(int op, int c);
  // numbers of Variants met by the Variant path, for ZscNumOps
  static NK NumOfVar(const Variant& v, bool flt_op, ZscNum& num);
  Variant NumBinary(const ZscNode* n, int op, const Variant& a, const Variant& b);
  ZscNum UnaryNum(const ZscNode* n);
  ZscNum AssignNum(const ZscNode* n);
  __attribute__((noinline)) ZscNum AssignNumSlow(const ZscNode* n);
  ZscNum IncDecNum(const ZscNode* n);
  // v stored in a typed local of declared type td and kind k; reported at n when it cannot be
  __attribute__((noinline)) ZscNum ConvertNum(const ZscNode* n, const Variant& v, const TypeDef* td, NK k, const char* where);
  // v of kind from into a number of kind to, of type td: a value that does not fit there (ZscNum::Fits)
  // is an error in the words of the Variant conversion
  ZscNum ToFitting(const ZscNode* n, ZscNum v, NK from, NK to, const TypeDef* td, const char* where, bool cast = false) {
    // A cast passes its flag on to Fits and to the error text, as an explicit conversion may
    // follow other rules than an implicit one.
    if (from != to && !v.Fits(from, to, cast)) [[unlikely]] FailFit(n, v.ToVar(from), td, where, cast);
    return v.To(from, to);
  }
  [[noreturn]] __attribute__((noinline, cold)) void FailFit(const ZscNode* n, const Variant& v, const TypeDef* td, const char* where, bool cast);
  // the typed evaluators a node can take (numfn)
  static ZscNum NSlow(ZscRunner& r, const ZscNode* n) { return r.EvalNumSlow(n); }
  static ZscNum NLit(ZscRunner&, const ZscNode* n) { return n->num; }
  static ZscNum NLocal(ZscRunner& r, const ZscNode* n) { return r.nums_[n->slot]; }
  template <class C, bool FLT> static ZscNum NHost(ZscRunner&, const ZscNode* n) {
    // Read from the host's own memory at each use, so a change made by the host or by a called
    // method is seen at once. C must be the exact stored type, which is why Bind picks the
    // instance by kind.
    const C v = *static_cast<const C*>(n->hvar.addr);
    return FLT ? ZscNum::Dbl((double)v) : ZscNum::Int((long long)v);
  }
  static ZscNum NHostVariant(ZscRunner&, const ZscNode* n) {
    return ZscNum::FromVar(*static_cast<const Variant*>(n->hvar.addr), n->nk);
  }
  static ZscNum NBinary(ZscRunner& r, const ZscNode* n) {
    // Left operand first, as EvalSlow does, so that side effects such as i++ come in the same
    // order on both paths.
    ZscNum a = r.EvalNum(n->kids[0].get());
    ZscNum b = r.EvalNum(n->kids[1].get());
    return n->binfn(n, a, b);
  }
  static ZscNum NUnary(ZscRunner& r, const ZscNode* n) { return r.UnaryNum(n); }
  // C++'s && keeps the script's short circuit: the right side is not evaluated once the left is
  // false. The result is the number 0 or 1.
  static ZscNum NAnd(ZscRunner& r, const ZscNode* n) { return ZscNum::Int(r.Truth(n->kids[0].get()) && r.Truth(n->kids[1].get())); }
  static ZscNum NOr(ZscRunner& r, const ZscNode* n) { return ZscNum::Int(r.Truth(n->kids[0].get()) || r.Truth(n->kids[1].get())); }
  static ZscNum NCond(ZscRunner& r, const ZscNode* n) {
    return r.Truth(n->kids[0].get()) ? r.EvalNum(n->kids[1].get()) : r.EvalNum(n->kids[2].get());
  }
  static ZscNum NCast(ZscRunner& r, const ZscNode* n) {
    const ZscNode* x = n->kids[0].get();
    // The empty where text is not used for a cast: FailFit reports the conversion error as it is.
    return r.ToFitting(n, r.EvalNum(x), x->nk, n->nk, n->decl_type, "", true);
  }
  static ZscNum NAssign(ZscRunner& r, const ZscNode* n) { return r.AssignNum(n); }
  static ZscNum NIncDec(ZscRunner& r, const ZscNode* n) { return r.IncDecNum(n); }
 public:
  // sets numfn and binfn over the tree, after its kinds are marked
  static void Bind(ZscNode* n);
 private:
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
  // a call's arguments on the runner's argument stack, popped when the scope ends
  struct ArgFrame {
    // The frame remembers an index and no pointer, because nested calls push onto the same vector
    // and may move its storage.
    std::vector<Variant>& stk;
    size_t base;
    ArgFrame(ZscRunner& r, const ZscNode* n, size_t first) : stk(r.args_), base(r.args_.size()) {
      for (size_t i = first; i < n->kids.size(); ++i) {
        // The value is complete before it is pushed. In f(1, g(2)) the 1 is at base, g's 2 goes
        // above it and is popped again, and g's result then lands at base + 1, so a call's
        // arguments lie side by side.
        Variant v = r.Eval(n->kids[i].get());
        stk.push_back(std::move(v));
      }
    }
    // with reference arguments: each one's place is resolved once, into places, and its
    // current value passed
    ArgFrame(ZscRunner& r, const ZscNode* n, size_t first, const MethodDef* m, std::vector<LVal>& places)
        : stk(r.args_), base(r.args_.size()) {
      // One entry per argument, by argument index. Entries of arguments passed by value stay at
      // their defaults and must not be used.
      places.resize(n->kids.size() - first);
      for (size_t i = first; i < n->kids.size(); ++i) {
        const ZscNode* k = n->kids[i].get();
        const int ai = int(i - first);
        if (!IsRefArg(m, ai)) {
          Variant v = r.Eval(k);
          stk.push_back(std::move(v));
          continue;
        }
        // The place is resolved before its value is read, and the same place is written after the
        // call. For f(a[i++]) this means i steps once and the result goes back to the element that
        // was passed.
        r.RefArgPlace(n, k, m, ai, places[ai]);
        Variant v = r.LGet(k, places[ai]);
        stk.push_back(std::move(v));
      }
    }
    // Cuts the stack back to where this call began, also when an error unwinds through the
    // finished frame.
    ~ArgFrame() { stk.erase(stk.begin() + base, stk.end()); }
    // Good only until the next push onto the stack, so it is taken after the last argument has
    // been evaluated.
    Variant* args() { return stk.data() + base; }
    int count() const { return (int)(stk.size() - base); }
  };
  // a value the method takes by non-const reference (ARG_REF_i, TypeRegRef.h)
  static bool IsRefArg(const MethodDef* m, int ai) { return m->options.Has("ARG_REF_" + taString(ai)); }
  void RefArgPlace(const ZscNode* call, const ZscNode* arg, const MethodDef* m, int ai, LVal& lv);
  // evaluates the arguments from kid first on and calls m; reference arguments take back
  // what the call wrote into them
  Variant CallWithArgs(const ZscNode* n, MethodDef* m, taBase* obj, size_t first);
  Variant CallMethodDef(const ZscNode* n, MethodDef* m, taBase* obj, Variant* args, int na);
  static taString PlaceOf(const void* script, int line);
  void Resolve(LVal& lv, const ZscNode* n, const Variant& cont, const std::vector<Variant>& idx, bool for_write);

  ZscScript& s_;
  ZscHost* host_;
  std::vector<Variant> frame_;
  std::vector<ZscNum> nums_;   // the typed locals, by slot (their frame_ entry is unused)
  std::vector<Variant> args_;  // arguments of the calls under way
 public:
  // Run reads it in its handlers for memory errors, which carry no line of their own.
  int cur_line_ = 0;   // of the statement under way, for a report that has no node at hand
 private:
};

// --- statements

ZscRunner::Flow ZscRunner::Exec(const ZscNode* n) {
  if (!n) return F_NORMAL;
  switch (n->kind) {
    case ZscNode::S_BLOCK: case ZscNode::S_SEQ:
      // A block gets no Tick itself: the statements in it make theirs.
      return Body(n);
    default: break;
  }
  Tick(n);
  switch (n->kind) {
    case ZscNode::S_EMPTY: return F_NORMAL;
    case ZscNode::S_EXPR: {
      const ZscNode* e = n->Kid(0);
      if (e->fast) EvalNum(e);
      else ExprStmt(e);
      return F_NORMAL;
    }
    case ZscNode::S_DECL:
      Declare(n);
      return F_NORMAL;
    case ZscNode::S_IF:
      if (Truth(n->Kid(0))) return Exec(n->Kid(1));
      // With no else branch the kid is null and Exec returns F_NORMAL.
      return Exec(n->Kid(2));
    case ZscNode::S_WHILE:
      while (Truth(n->Kid(0))) {
        Flow f = Body(n->Kid(1));
        // F_CONTINUE has no test of its own: it falls through to the stop check and the next
        // condition.
        if (f == F_BREAK) break;
        if (f == F_RETURN) return f;
        // Needed for bodies that run no statement: while (1) {} would otherwise loop without
        // noticing a stop request.
        if (!n->body_checks) CheckStop();
      }
      return F_NORMAL;
    case ZscNode::S_DO:
      do {
        Flow f = Body(n->Kid(0));
        if (f == F_BREAK) break;
        if (f == F_RETURN) return f;
        if (!n->body_checks) CheckStop();
      } while (Truth(n->Kid(1)));
      return F_NORMAL;
    case ZscNode::S_FOR: {
      if (const ZscNode* init = n->Kid(0)) {
        // Statement nodes go through Exec; a bare expression has no statement around it and is
        // evaluated directly.
        if (init->kind == ZscNode::S_DECL || init->kind == ZscNode::S_SEQ || init->kind == ZscNode::S_EXPR) Exec(init);
        else ExprStmt(init);
      }
      const ZscNode* cond = n->Kid(1);
      const ZscNode* step = n->Kid(2);
      const ZscNode* body = n->Kid(3);
      // A missing condition counts as true, so for (;;) ends only by break, return, an error or a
      // stop.
      while (!cond || Truth(cond)) {
        Flow f = Body(body);
        if (f == F_BREAK) break;
        if (f == F_RETURN) return f;
        // Reached after F_CONTINUE as well, so that continue still steps the loop variable.
        if (step) {
          if (step->fast) EvalNum(step);
          else ExprStmt(step);
        }
        if (!n->body_checks) CheckStop();
      }
      return F_NORMAL;
    }
    case ZscNode::S_BREAK: return F_BREAK;
    case ZscNode::S_CONTINUE: return F_CONTINUE;
    case ZscNode::S_RETURN:
      Return(n);
      return F_RETURN;
    default:
      // An expression node standing directly where a statement is expected: it is run for its
      // effects.
      ExprStmt(n);
      return F_NORMAL;
  }
}

void ZscRunner::ExprStmt(const ZscNode* e) {
  // An assignment used as a statement asks for no value, which saves reading the target back after
  // the write.
  if (e->kind == ZscNode::E_ASSIGN) Assign(e, false);
  else Eval(e);
}

// A bare return stores an empty Variant. The value is kept in the script, since the runner goes
// away at the end of Run.
void ZscRunner::Return(const ZscNode* n) { s_.ret_val_ = n->Kid(0) ? Eval(n->Kid(0)) : Variant(); }

// A method that returns nothing gives no value: taken as one it would silently be NULL or 0.
void ZscRunner::CheckHasValue(const ZscNode* e, const Variant& v, const taString& to) {
  // Must be called after e has been evaluated: for a method call it reads cache_meth, which
  // MethCall fills in. An empty value that did not come from a void method is let through to the
  // conversion that follows.
  if (!v.isInvalid()) return;
  const MethodDef* m = e->kind == ZscNode::E_METHCALL ? e->cache_meth : e->kind == ZscNode::E_STATICCALL ? e->meth : nullptr;
  if (!m || (m->type && m->type->kind != TypeDef::TK_VOID)) return;
  Fail(e, (m->owner_type ? m->owner_type->name + "::" : taString()) + m->name + " returns nothing (void), so it cannot give a value to " + to +
              ": call it as a statement of its own");
}

void ZscRunner::Declare(const ZscNode* n) {
  // Tests the same kind table TypeTree used, so the declaration writes to the frame that later
  // uses of the local read.
  if (NK k = s_.slot_nk_[n->slot]; k != ZscNum::NONE) {
    ZscNum& num = nums_[n->slot];
    if (const ZscNode* init = n->Kid(0)) {
      if (init->nk != ZscNum::NONE) {
        // The local's name goes into the text so that an error points at the variable as well as
        // at the line.
        num = ToFitting(n, EvalNum(init), init->nk, k, n->decl_type, ("in the declaration of '" + n->name + "'").chars());
      } else {
        Variant v = Eval(init);
        CheckHasValue(init, v, "'" + n->name + "'");
        num = ConvertNum(n, v, n->decl_type, k, ("in the declaration of '" + n->name + "'").chars());
      }
    } else {
      // Runs each time the declaration is reached: in a loop body, int n; starts from zero in
      // every round and does not keep the last one's value.
      num = ZscNum();
    }
    return;
  }
  Variant& slot = frame_[n->slot];
  if (const ZscNode* init = n->Kid(0)) {
    Variant v = Eval(init);
    CheckHasValue(init, v, "'" + n->name + "'");
    taString why;
    // Convert writes straight into the slot, in the declared type, so the local holds a value of
    // that type from here on.
    if (!ZscVarSlot::Convert(v, n->decl_type, slot, &why)) Fail(n, why + " in the declaration of '" + n->name + "'");
  } else {
    slot = ZscVarSlot::ZeroOf(n->decl_type);
  }
}

// --- expressions

Variant ZscRunner::EvalSlow(const ZscNode* n) {
  switch (n->kind) {
    case ZscNode::E_LIT: return n->lit;
    // Only locals without a number kind get here; typed ones are fast and are read by NLocal.
    case ZscNode::E_LOCAL: return frame_[n->slot];
    case ZscNode::E_HOSTVAR: return n->hvar.Get();
    // Looked up by name at each use, so an object the host has since replaced or removed is seen
    // as it is now. A null result is no error yet: ObjOf reports it when a member or method of it
    // is wanted.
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
    // A static method has no object, and its node has no receiver kid, so the arguments begin at
    // kid 0.
    case ZscNode::E_STATICCALL: return CallWithArgs(n, n->meth, nullptr, 0);
    case ZscNode::E_STATICMEMBER: return n->smd->GetValVar(nullptr);
    case ZscNode::E_BUILTIN: {
      std::vector<Variant> args;
      EvalArgs(n, 0, args);
      return n->builtin->fun(args);
    }
    case ZscNode::E_CAST: {
      Variant v = Eval(n->Kid(0)), out;
      taString why;
      // The last argument marks an explicit cast for Convert, as the typed path does through Fits.
      if (!ZscVarSlot::Convert(v, n->decl_type, out, &why, true)) Fail(n, why);
      return out;
    }
    case ZscNode::E_INDEX: return Index(n);
    case ZscNode::E_UNARY: return Unary(n, Eval(n->Kid(0)));
    case ZscNode::E_BINARY: {
      Variant a = Eval(n->Kid(0));
      // Kept as two statements: as arguments of one call, C++ would leave the order of the two
      // evaluations open.
      Variant b = Eval(n->Kid(1));
      return Binary(n, n->op, a, b);
    }
    case ZscNode::E_AND: return Variant(Truth(n->Kid(0)) && Truth(n->Kid(1)));
    case ZscNode::E_OR: return Variant(Truth(n->Kid(0)) || Truth(n->Kid(1)));
    case ZscNode::E_COND: return Truth(n->Kid(0)) ? Eval(n->Kid(1)) : Eval(n->Kid(2));
    case ZscNode::E_ASSIGN: return Assign(n, true);
    case ZscNode::E_PREINC: case ZscNode::E_PREDEC: case ZscNode::E_POSTINC: case ZscNode::E_POSTDEC:
      return IncDec(n);
    case ZscNode::E_COMMA: {
      Variant v;
      // The values before the last are dropped; those parts run for their effects.
      for (auto& k : n->kids) v = Eval(k.get());
      return v;
    }
    default:
      Fail(n, "a statement where a value is expected");
  }
}

// --- typed numbers: the same results as the Variant path below, without a Variant

void ZscRunner::Bind(ZscNode* n) {
  if (!n) return;
  // Every node of the tree must be bound, as an evaluator calls its kids' numfn without testing
  // it.
  for (auto& k : n->kids) Bind(k.get());
  // The default makes EvalNum work on any node that has a kind, including those that are not fast.
  n->numfn = &NSlow;
  // Worked out once here, so that the loop does not inspect its body again in each round.
  if (n->kind == ZscNode::S_WHILE) n->body_checks = ChecksStop(n->Kid(1));
  if (n->kind == ZscNode::S_DO) n->body_checks = ChecksStop(n->Kid(0));
  if (n->kind == ZscNode::S_FOR) n->body_checks = ChecksStop(n->Kid(3));
  // The operator is chosen for the operands' kinds at compile time, so NBinary makes one indirect
  // call and no kind tests.
  if (n->kind == ZscNode::E_BINARY && n->fast)
    n->binfn = ZscNumOps::Pick(n->op, n->kids[0]->nk, n->kids[1]->nk);
  // ak is set only for a compound assignment to a typed local whose arithmetic has a known kind;
  // others leave binfn alone and go through AssignNumSlow.
  if (n->kind == ZscNode::E_ASSIGN && n->ak != ZscNum::NONE)
    n->binfn = ZscNumOps::Pick(CompoundOp(n->op), n->kids[0]->nk, n->kids[1]->nk);
  if (!n->fast) return;
  switch (n->kind) {
    case ZscNode::E_LIT: n->numfn = &NLit; break;
    case ZscNode::E_LOCAL: n->numfn = &NLocal; break;
    case ZscNode::E_HOSTVAR:
      // A host variable kept in a Variant is read through it; the others are read as the C++ type
      // of their store, so the cases here must match the kinds ZscNum::OfType gives for store
      // types.
      if (n->hvar_in_variant) n->numfn = &NHostVariant;
      else if (n->nk == ZscNum::BOOL) n->numfn = &NHost<bool, false>;
      else if (n->nk == ZscNum::INT) n->numfn = &NHost<int, false>;
      else if (n->nk == ZscNum::I64) n->numfn = &NHost<long long, false>;
      else if (n->nk == ZscNum::FLOAT) n->numfn = &NHost<float, true>;
      else n->numfn = &NHost<double, true>;
      break;
    case ZscNode::E_BINARY: n->numfn = &NBinary; break;
    case ZscNode::E_UNARY: n->numfn = &NUnary; break;
    case ZscNode::E_AND: n->numfn = &NAnd; break;
    case ZscNode::E_OR: n->numfn = &NOr; break;
    case ZscNode::E_COND: n->numfn = &NCond; break;
    case ZscNode::E_CAST: n->numfn = &NCast; break;
    case ZscNode::E_ASSIGN: n->numfn = &NAssign; break;
    case ZscNode::E_PREINC: case ZscNode::E_PREDEC: case ZscNode::E_POSTINC: case ZscNode::E_POSTDEC:
      n->numfn = &NIncDec;
      break;
    default:
      n->fast = false;   // a form the typed path does not take: the Variant path computes it
      break;
  }
}

// a comparison from the order c of its operands (-1, 0, 1, or 2 for unordered)
bool ZscRunner::CmpOf(int op, int c) {
  // With c = 2 just T_NE holds: an unordered pair is neither equal, nor less, nor greater.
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

// v as an operand of ZscNumOps: a uint64 in a float operation keeps its own double value
ZscNum::Kind ZscRunner::NumOfVar(const Variant& v, bool flt_op, ZscNum& num) {
  switch (v.type()) {
    case Variant::T_Double: num = ZscNum::Dbl(v.toDouble()); return ZscNum::DOUBLE;
    case Variant::T_Float: num = ZscNum::Dbl(v.toFloat()); return ZscNum::FLOAT;
    case Variant::T_Int64: num = ZscNum::Int(v.toInt64()); return ZscNum::I64;
    case Variant::T_UInt64:
      // A uint64 such as 10000000000000000000 is above what an int64 can hold, so beside a float
      // operand it goes in as a double. In integer arithmetic it takes part as an int64.
      if (flt_op) { num = ZscNum::Dbl(v.toDouble()); return ZscNum::FLOAT; }
      num = ZscNum::Int(v.toInt64());
      return ZscNum::I64;
    // The remaining types count as INT. Callers pass numbers only, having tested both operands
    // with IsNum.
    default: num = ZscNum::Int(v.toInt64()); return ZscNum::INT;
  }
}

ZscNum ZscRunner::UnaryNum(const ZscNode* n) {
  const ZscNode* x = n->kids[0].get();
  // Handled before EvalNum because '!' also takes operands with no number kind, which only Truth
  // can evaluate.
  if (n->op == ZscToken::T_NOT) return ZscNum::Int(!Truth(x));
  ZscNum a = EvalNum(x);
  switch (n->op) {
    case ZscToken::T_MINUS:
      if (ZscNum::IsFlt(x->nk)) return ZscNum::Dbl(-a.d);
      if (x->nk == ZscNum::I64) return ZscNum::Int(ZscNum::WrapSub(0, a.i));
      // The difference is taken in 64 bits and cut back to an int, so negating -2147483648 gives
      // 2147483648 and then -2147483648 again, without a signed overflow.
      return ZscNum::Int((int)ZscNum::WrapSub(0, a.i));
    case ZscToken::T_PLUS: return a;
    case ZscToken::T_TILDE: return ZscNum::Int(~(int)a.i);
  }
  Fail(n, "unknown operator");
}

namespace {
// " (variable 'x')" after a conversion error of a write to the local x, as a host variable's says
taString VarNote(const ZscNode* n) {
  return n->kind == ZscNode::E_LOCAL && n->name.nonempty() ? " (variable '" + n->name + "')" : taString();
}
}  // namespace

// (in the words of the Variant conversion: the typed locals and casts give the errors the
// Variant ones give)
void ZscRunner::FailFit(const ZscNode* n, const Variant& v, const TypeDef* td, const char* where, bool cast) {
  Variant cv;
  taString why;
  // Convert is run again just for its wording of the error. Should it accept a value that Fits
  // refused, a message is made up here so that the report is not empty.
  if (ZscVarSlot::Convert(v, td, cv, &why, cast)) why = "cannot convert " + v.typeName() + " " + v.toString() + " to " + ZscVarSlot::TypeName(td);
  // Three forms of one report: a cast gives the bare reason, a declaration adds its where text,
  // and an assignment gets the "wrong type" prefix and the variable's name.
  if (cast) Fail(n, why);
  if (*where) Fail(n, why + " " + where);
  Fail(n, "wrong type: " + why + VarNote(n));
}

ZscNum ZscRunner::ConvertNum(const ZscNode* n, const Variant& v, const TypeDef* td, NK k, const char* where) {
  Variant cv;
  taString why;
  if (!ZscVarSlot::Convert(v, td, cv, &why)) {
    if (*where) Fail(n, why + " " + where);
    Fail(n, "wrong type: " + why + VarNote(n));
  }
  // cv already has the declared type, so reading it as kind k loses nothing more.
  return ZscNum::FromVar(cv, k);
}

ZscNum ZscRunner::AssignNum(const ZscNode* n) {
  const ZscNode* t = n->kids[0].get();
  const ZscNode* rhs = n->kids[1].get();
  const NK k = t->nk;
  ZscNum& dst = nums_[t->slot];
  if (n->op == ZscToken::T_ASSIGN) {
    // The right side's kind is known only once it has run, so its value has to come as a Variant.
    if (rhs->nk == ZscNum::NONE) return AssignNumSlow(n);
    // Errors are reported at the target node t, which carries the variable's name for VarNote.
    dst = ToFitting(t, EvalNum(rhs), rhs->nk, k, s_.slot_types_[t->slot], "");
    return dst;
  }
  if (n->ak == ZscNum::NONE) return AssignNumSlow(n);
  // The old value is copied before the right side runs, since that may change the same local. With
  // x = 5, x += x++ takes cur = 5 and b = 5, x becomes 6 in between, and 10 is stored.
  const ZscNum cur = dst;
  ZscNum b = EvalNum(rhs);
  dst = ToFitting(t, n->binfn(n, cur, b), n->ak, k, s_.slot_types_[t->slot], "");
  return dst;
}

// a value of no known number kind into a typed local: through the Variant conversions
ZscNum ZscRunner::AssignNumSlow(const ZscNode* n) {
  const ZscNode* t = n->kids[0].get();
  const ZscNode* rhs = n->kids[1].get();
  const NK k = t->nk;
  ZscNum& dst = nums_[t->slot];
  if (n->op == ZscToken::T_ASSIGN) {
    Variant v = Eval(rhs);
    // Tested before the conversion, so that a void method is named as the cause and not a failed
    // conversion.
    CheckHasValue(rhs, v, "'" + t->name + "'");
    dst = ConvertNum(t, v, s_.slot_types_[t->slot], k, "");
    return dst;
  }
  const ZscNum cur = dst;
  Variant b = Eval(rhs);
  // The whole operation runs on Variants and its result must convert back. With an int x holding
  // 1, x += "5" joins the text "15", which is then converted to int.
  dst = ConvertNum(t, Binary(n, CompoundOp(n->op), cur.ToVar(k), b), s_.slot_types_[t->slot], k, "");
  return dst;
}

ZscNum ZscRunner::IncDecNum(const ZscNode* n) {
  const ZscNode* t = n->kids[0].get();
  const NK k = t->nk;
  ZscNum& dst = nums_[t->slot];
  const ZscNum cur = dst;
  const bool inc = n->kind == ZscNode::E_PREINC || n->kind == ZscNode::E_POSTINC;
  // The step is taken in double and then brought to the local's kind, so a float local keeps float
  // precision.
  if (ZscNum::IsFlt(k)) dst = ZscNum::Dbl(cur.d + (inc ? 1.0 : -1.0)).To(ZscNum::DOUBLE, k);
  else dst = ZscNum::Int(inc ? ZscNum::WrapAdd(cur.i, 1) : ZscNum::WrapSub(cur.i, 1)).To(ZscNum::I64, k);
  if (n->kind == ZscNode::E_POSTINC || n->kind == ZscNode::E_POSTDEC) return cur;
  return dst;
}

void ZscRunner::EvalArgs(const ZscNode* n, size_t first, std::vector<Variant>& args) {
  args.reserve(n->kids.size() - first);
  // Left to right. first is 1 where kid 0 is the receiver or the container, and 0 where there is
  // none.
  for (size_t i = first; i < n->kids.size(); ++i) args.push_back(Eval(n->kids[i].get()));
}

taBase* ZscRunner::ObjOf(const ZscNode* n, const Variant& v, const char* doing) {
  if (taBase* b = v.toBase()) return b;
  const ZscNode* r = n->Kid(0);
  // Names the expression the value came from, when it has a name, so that a.b.c on a null b says
  // which part was null.
  taString of = (r && r->name.nonempty()) ? " of '" + r->name + "'" : taString();
  // Null and no value are told apart from a value that is no object, such as a number, because the
  // script's author has to look for different causes.
  if (v.isInvalid() || IsObjLike(v)) Fail(n, taString("null object: cannot ") + doing + of);
  Fail(n, taString("not an object: cannot ") + doing + of + ", a value of type " + ValDesc(v));
}

MemberDef* ZscRunner::FindMember(const ZscNode* n, taBase* obj) {
  const TypeDef* td = obj->GetTypeDef();
  // The node remembers the last class it met, so a loop over objects of one class looks the name
  // up once. A different class fails the test and is looked up anew.
  if (n->cache_td == td && n->cache_md) return n->cache_md;
  MemberDef* md = td->FindMemberName(n->name);
  // Only a hit is stored. Names that are no member, such as those of list elements, are looked up
  // again each time.
  if (md) {
    n->cache_td = td;
    n->cache_md = md;
  }
  return md;
}

Variant ZscRunner::Member(const ZscNode* n) {
  Variant ov = Eval(n->Kid(0));
  taBase* obj = ObjOf(n, ov, ("read member '" + n->name + "'").chars());
  // Members come before elements, so a list element that has the name of a member of the list
  // can't be reached this way.
  if (MemberDef* md = FindMember(n, obj)) return md->GetValVar(obj);
  // a list element by name, as in a path: .projects.MyProject
  if (taBase* el = obj->PathElem(n->name)) return Variant(el);
  Fail(n, "unknown member '" + n->name + "' of type " + obj->GetTypeDef()->name + ZscBuiltins::DidYouMean(obj->GetTypeDef(), n->name, false));
}

taString ZscRunner::PlaceOf(const void* script, int line) {
  // The void pointer must be a ZscScript, as CallMethodDef passes it together with this function.
  ZscHost* h = static_cast<const ZscScript*>(script)->host();
  return (h ? h->ScriptName().excerpt() : taString("script")) + ":" + taString(line) + (h ? h->LineNote(line) : taString());
}

void ZscRunner::RefArgPlace(const ZscNode* call, const ZscNode* arg, const MethodDef* m, int ai, LVal& lv) {
  switch (arg->kind) {
    case ZscNode::E_LOCAL: case ZscNode::E_HOSTVAR: case ZscNode::E_MEMBER: case ZscNode::E_INDEX:
      // Just these four forms have a place that can be written after the call. An expression such
      // as x + 1 is refused before the call, as the method's result would have nowhere to go.
      MakeLVal(arg, lv);
      return;
    default:
      Fail(call, "argument " + taString(ai + 1) + " (" + m->arg_names[ai] + ") of " +
                     (m->owner_type ? m->owner_type->name + "::" : taString()) + m->name +
                     " is passed by reference, so that the method can set it: give a variable, a member or an element, not a value");
  }
}

Variant ZscRunner::CallWithArgs(const ZscNode* n, MethodDef* m, taBase* obj, size_t first) {
  // cache_refs is -1 until it is known for this method, then 0 or 1. MethCall sets it back to -1
  // when the receiver's class changes, because another method may then be called.
  if (n->cache_refs < 0) n->cache_refs = m->options.HasPrefix("ARG_REF_") ? 1 : 0;
  if (!n->cache_refs) {
    ArgFrame af(*this, n, first);
    return CallMethodDef(n, m, obj, af.args(), af.count());
  }
  std::vector<LVal> places;
  ArgFrame af(*this, n, first, m, places);
  // Taken before the call; the argument count is still the same when the results are copied out.
  const int na = af.count();
  Variant r = CallMethodDef(n, m, obj, af.args(), na);
  // The results are copied off the argument stack before the first one is written back. They are
  // stored from left to right, so in f(x, x) with two reference arguments the second one's value
  // remains in x.
  std::vector<Variant> outs(af.args(), af.args() + na);
  for (int i = 0; i < na; ++i)
    if (IsRefArg(m, i)) LSet(n->kids[first + i].get(), places[i], outs[i]);
  return r;
}

Variant ZscRunner::CallMethodDef(const ZscNode* n, MethodDef* m, taBase* obj, Variant* args, int na) {
  // the name only for a report
  auto mname_of = [m] { return (m->owner_type ? m->owner_type->name + "::" : taString()) + m->name; };
  // Checked first, since the loop below indexes arg_types with each argument passed.
  if (na < m->MinArgs() || na > m->ArgCount())
    Fail(n, ZscBuiltins::WrongArgCount(mname_of(), m->MinArgs(), m->ArgCount(), na));
  // object arguments must be of the type the method takes: the invoker would otherwise get null
  for (int i = 0; i < na; ++i) {
    const TypeDef* at = m->arg_types[i];
    if (args[i].isStringType() && (at->IsInt() || at->IsFloat() || at->IsEnum())) {
      // text for a number must be a number (or the enum's name): it would read as 0 otherwise
      Variant cv;
      if (!ZscVarSlot::Convert(args[i], at, cv))
        Fail(n, "wrong argument type: argument " + taString(i + 1) + " (" + m->arg_names[i] + ") of " + mname_of() +
                    " must be " + ZscVarSlot::TypeName(at) + ", got the String " + args[i].toString().quoted());
      // Converted in place, so the method sees the number and not the text.
      args[i] = cv;
      continue;
    }
    // a number the argument's type cannot hold would reach the method as another (1e30 as -1)
    if (const NK from = ZscNum::OfVarType(args[i].type()), to = ZscNum::OfType(at);
        from != ZscNum::NONE && to != ZscNum::NONE && from != to && !ZscNum::FromVar(args[i], from).Fits(from, to)) {
      Variant cv;
      taString why;
      ZscVarSlot::Convert(args[i], at, cv, &why);
      Fail(n, "wrong argument type: argument " + taString(i + 1) + " (" + m->arg_names[i] + ") of " + mname_of() + ": " + why);
    }
    if (at->IsClass()) {
      // an object by value or by reference: the object itself, there is none to pass for a null
      taBase* b = args[i].toBase();
      if (!b || !b->InheritsFrom(at))
        Fail(n, "wrong argument type: argument " + taString(i + 1) + " (" + m->arg_names[i] + ") of " + mname_of() +
                    " must be an object of type " + at->name + ", got " + ValDesc(args[i]));
      // A class argument is done here and must not reach the pointer tests below.
      continue;
    }
    // Other argument types are left to the invoker's own conversion.
    if (!(at->IsPointer() || at->IsSmartRef()) || !at->pointee) continue;
    const Variant& a = args[i];
    taBase* b = a.toBase();
    // A pointer may be null, unlike an object taken by value or reference. A number is not taken
    // as null: passing 0 for a pointer is an error.
    bool null_ok = !b && (a.isBaseType() || a.isPtrType() || a.isInvalid());
    if (null_ok) continue;
    if (!b || !b->InheritsFrom(at->pointee))
      Fail(n, "wrong argument type: argument " + taString(i + 1) + " (" + m->arg_names[i] + ") of " + mname_of() +
                  " must be " + at->pointee->name + "*, got " + ValDesc(a));
  }
  taString err;
  Variant r;
  {
    // what the method reports names this line of the script
    taMisc::ReportPlace place(&PlaceOf, &s_, n->line);
    // The block around the call ends the report place before err is looked at, as the script's own
    // report names its place itself.
    r = m->Call(obj, args, na, &err);
  }
  // The method's failure comes back as text and becomes an error of this statement, so the script
  // does not go on with r.
  if (err.nonempty()) Fail(n, err);
  return r;
}

Variant ZscRunner::MethCall(const ZscNode* n) {
  const ZscNode* recv = n->Kid(0);
  Variant rv = Eval(recv);
  // Strings are values with a method table of their own, so they are told apart before an object
  // is asked for.
  if (rv.isStringType()) {
    int i = ZscBuiltins::FindStringMethod(n->name);
    if (i < 0) Fail(n, "unknown method '" + n->name + "' of String");
    const ZscStringMethod& sm = ZscBuiltins::StringMethod(i);
    std::vector<Variant> args;
    EvalArgs(n, 1, args);
    int na = (int)args.size();
    if (na < sm.min_args || na > sm.max_args)
      Fail(n, ZscBuiltins::WrongArgCount("String::" + n->name, sm.min_args, sm.max_args, na));
    // The method works on a copy of the text; an editing method changes s, and the block below
    // stores it.
    taString s = rv.toString();
    Variant r;
    try {
      r = sm.fun(s, args);
    } catch (const ZscError& e) {
      Fail(n, e.msg);   // a value the method refuses: an error of this statement
    }
    bool assignable = recv->kind == ZscNode::E_LOCAL || recv->kind == ZscNode::E_HOSTVAR ||
                      recv->kind == ZscNode::E_MEMBER || recv->kind == ZscNode::E_INDEX;
    // On a literal or a call's result there is nowhere to store the text, so just the return value
    // is used.
    if (sm.edits && assignable) {
      LVal lv;
      MakeLVal(recv, lv);
      LSet(recv, lv, Variant(s));
    }
    return r;
  }
  taBase* obj = ObjOf(n, rv, ("call method '" + n->name + "'").chars());
  const TypeDef* td = obj->GetTypeDef();
  // One lookup per class and node. A class without the method is remembered too, as cache_meth
  // null, so the builtin found for it is not searched for again.
  if (n->cache_td != td) {
    n->cache_meth = td->FindMethodName(n->name);
    n->cache_refs = -1;
    // The class's own method wins over a builtin of the same name; -1 means that no builtin
    // applies.
    n->cache_builtin = n->cache_meth ? -1 : ZscBuiltins::FindObjMethod(n->name);
    n->cache_td = td;
  }
  if (n->cache_meth) return CallWithArgs(n, n->cache_meth, obj, 1);
  std::vector<Variant> args;
  EvalArgs(n, 1, args);
  if (n->cache_builtin >= 0) {
    const ZscObjMethod& om = ZscBuiltins::ObjMethod(n->cache_builtin);
    int na = (int)args.size();
    if (na < om.min_args || na > om.max_args)
      Fail(n, ZscBuiltins::WrongArgCount(td->name + "::" + n->name, om.min_args, om.max_args, na));
    // Builtins take the receiver as their first parameter, so it is not among the counted
    // arguments.
    return om.fun(obj, args);
  }
  Fail(n, "unknown method '" + n->name + "' of type " + td->name + ZscBuiltins::DidYouMean(td, n->name, true));
}

// the element place cont[idx...]: arrays, matrices and lists take numbers, lists also names
void ZscRunner::Resolve(LVal& lv, const ZscNode* n, const Variant& cont, const std::vector<Variant>& idx, bool for_write) {
  // A name is allowed only as a single index. Which containers accept one is decided in their own
  // cases below.
  for (const Variant& i : idx)
    if (!(IsNum(i) || (i.isStringType() && idx.size() == 1)))
      Fail(n, "wrong index type: an index must be a number, got " + ValDesc(i));
  if (cont.isStringType()) {
    if (for_write) Fail(n, "cannot assign to a character of a String");
    if (idx.size() != 1 || idx[0].isStringType()) Fail(n, "wrong index type: a String takes one number");
    lv.k = LVal::L_CHAR;
    lv.holder = cont;
    // Compared with the bounds in 64 bits before it is narrowed: 4294967296 cut to an int would be
    // 0 and would pass as the first character. Arrays and lists below do the same.
    const long long i = idx[0].toInt64();
    int len = cont.toString().length();
    if (i < 0 || i >= len) Fail(n, "index out of range: " + taString(i) + " in a String of length " + taString(len));
    lv.idx = (int)i;
    return;
  }
  taBase* obj = cont.toBase();
  if (!obj) {
    if (cont.isInvalid() || IsObjLike(cont)) Fail(n, "null object: cannot index NULL");
    Fail(n, "cannot index a value of type " + ValDesc(cont));
  }
  lv.holder = cont;
  lv.obj = obj;
  // The container's kind is found at run time from the object itself, as a script may hold it in a
  // variable of a more general type.
  if (auto* arr = dynamic_cast<taArray_impl*>(obj)) {
    if (idx.size() != 1 || idx[0].isStringType()) Fail(n, "wrong index type: an array takes one number");
    lv.k = LVal::L_ARRAY;
    const long long i = idx[0].toInt64();
    if (i < 0 || i >= arr->size)
      Fail(n, "index out of range: " + taString(i) + " in " + obj->GetTypeDef()->name + " of size " + taString(arr->size));
    lv.idx = (int)i;
    return;
  }
  if (auto* mat = dynamic_cast<taMatrix*>(obj)) {
    lv.k = LVal::L_MATRIX;
    // Unused dimensions stay 0, so SafeElIndex can be called with all six for any number of
    // dimensions.
    int d[6] = {0, 0, 0, 0, 0, 0};
    if (idx.size() > 6) Fail(n, "too many indexes for a matrix");
    for (size_t i = 0; i < idx.size(); ++i) {
      if (idx[i].isStringType()) Fail(n, "wrong index type: a matrix takes numbers");
      const long long v = idx[i].toInt64();
      // The matrix calls take ints, so a value outside that range must be refused here, before the
      // cast.
      if (v < INT_MIN || v > INT_MAX)
        Fail(n, "index out of range: " + taString(v) + " in a matrix of geometry " + mat->geom.ToString());
      d[i] = (int)v;
    }
    // One index on a matrix of any shape counts through its elements in storage order: in a matrix
    // of 6 elements the flat indexes run from 0 to 5.
    if (idx.size() == 1) {
      lv.idx = d[0];
      if (!mat->InRangeFlat(lv.idx))
        Fail(n, "index out of range: " + taString(lv.idx) + " in a matrix of " + taString(mat->size) + " elements");
    } else {
      if ((int)idx.size() != mat->dims())
        Fail(n, "wrong index count: the matrix has " + taString(mat->dims()) + " dimensions, got " + taString((int)idx.size()) + " indexes");
      lv.idx = mat->SafeElIndex(d[0], d[1], d[2], d[3], d[4], d[5]);
      // SafeElIndex answers with a negative number when one of the indexes is outside the
      // geometry.
      if (lv.idx < 0) Fail(n, "index out of range in a matrix of geometry " + mat->geom.ToString());
    }
    return;
  }
  if (auto* lst = dynamic_cast<taList_impl*>(obj)) {
    if (for_write) Fail(n, "cannot assign to an element of a list: assign to its members");
    if (idx.size() != 1) Fail(n, "wrong index type: a list takes one number or name");
    lv.k = LVal::L_LIST;
    if (idx[0].isStringType()) {
      // The name is turned into a position now, so LGet treats named and numbered elements alike.
      lv.idx = lst->FindNameIdx(idx[0].toString());
      if (lv.idx < 0) Fail(n, "no element named " + idx[0].toString().quoted() + " in " + obj->GetTypeDef()->name);
      return;
    }
    const long long i = idx[0].toInt64();
    if (i < 0 || i >= lst->size)
      Fail(n, "index out of range: " + taString(i) + " in " + obj->GetTypeDef()->name + " of size " + taString(lst->size));
    lv.idx = (int)i;
    return;
  }
  if (auto* pl = dynamic_cast<taPtrListView*>(obj)) {
    if (for_write) Fail(n, "cannot assign to an element of a pointer list: it is read-only");
    if (idx.size() != 1 || idx[0].isStringType()) Fail(n, "wrong index type: a pointer list takes one number");
    lv.k = LVal::L_PTRLIST;
    const long long i = idx[0].toInt64();
    if (i < 0 || i >= pl->Count())
      Fail(n, "index out of range: " + taString(i) + " in a pointer list of size " + taString(pl->Count()));
    lv.idx = (int)i;
    return;
  }
  Fail(n, "cannot index an object of type " + obj->GetTypeDef()->name);
}

Variant ZscRunner::Index(const ZscNode* n) {
  LVal lv;
  // Reading shares the resolving code with writing, so both apply the same range checks and give
  // the same messages.
  MakeLVal(n, lv);
  return LGet(n, lv);
}

void ZscRunner::MakeLVal(const ZscNode* n, LVal& lv) {
  switch (n->kind) {
    case ZscNode::E_LOCAL:
      lv.type = s_.slot_types_[n->slot];
      // The node's kind decides between the two frames, in step with what TypeTree marked.
      if (n->nk != ZscNum::NONE) {
        lv.k = LVal::L_NUM;
        lv.num = &nums_[n->slot];
        lv.nk = n->nk;
        return;
      }
      lv.k = LVal::L_LOCAL;
      lv.var = &frame_[n->slot];
      return;
    case ZscNode::E_HOSTVAR:
      lv.k = LVal::L_HOST;
      lv.slot = &n->hvar;
      return;
    case ZscNode::E_MEMBER: {
      // The object is evaluated once and kept in holder. Reading and writing through lv then act
      // on the same object even if the expression has side effects.
      lv.holder = Eval(n->Kid(0));
      lv.obj = ObjOf(n, lv.holder, ("set member '" + n->name + "'").chars());
      // Elements found by name through PathElem are not tried here: they can be read with a '.',
      // but are no place to write to.
      lv.md = FindMember(n, lv.obj);
      if (!lv.md) Fail(n, "unknown member '" + n->name + "' of type " + lv.obj->GetTypeDef()->name + ZscBuiltins::DidYouMean(lv.obj->GetTypeDef(), n->name, false));
      lv.k = LVal::L_MEMBER;
      return;
    }
    case ZscNode::E_INDEX: {
      Variant cont = Eval(n->Kid(0));
      std::vector<Variant> idx;
      // The container comes first and then the indexes, each evaluated once per place, so a[i++]
      // += 1 steps i once.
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
    case LVal::L_NUM: return lv.num->ToVar(lv.nk);
    case LVal::L_HOST: return lv.slot->Get();
    case LVal::L_MEMBER: return lv.md->GetValVar(lv.obj);
    // The cast relies on k: Resolve set it after a dynamic_cast to this very type.
    case LVal::L_ARRAY: return static_cast<taArray_impl*>(lv.obj)->GetElVar(lv.idx);
    case LVal::L_MATRIX: return static_cast<taMatrix*>(lv.obj)->SafeElAsVar_Flat(lv.idx);
    case LVal::L_LIST: return Variant(static_cast<taList_impl*>(lv.obj)->SafeEl_(lv.idx));
    case LVal::L_PTRLIST: return Variant(static_cast<taPtrListView*>(lv.obj)->SafeEl(lv.idx));
    // A character is read as a String of length one, from the copy of the text in holder.
    case LVal::L_CHAR: return Variant(taString(lv.holder.toString().elem(lv.idx)));
  }
  return Variant();
}

void ZscRunner::LSet(const ZscNode* n, LVal& lv, const Variant& v) {
  taString why;
  switch (lv.k) {
    case LVal::L_LOCAL:
      // Converts to the declared type on each write, so the local keeps that type whatever is
      // assigned to it.
      if (!ZscVarSlot::Convert(v, lv.type, *lv.var, &why)) Fail(n, "wrong type: " + why + VarNote(n));
      return;
    case LVal::L_NUM:
      *lv.num = ConvertNum(n, v, lv.type, lv.nk, "");
      return;
    case LVal::L_HOST:
      if (!lv.slot->Set(v, &why)) Fail(n, "wrong type: " + why + " (variable '" + n->name + "')");
      return;
    case LVal::L_MEMBER: {
      // the object such a member points to is its own: another pointer there gives it two owners
      if (lv.md->type->IsPointer() && lv.md->HasOption("OWN_POINTER"))
        Fail(n, "member '" + lv.md->name + "' of " + lv.obj->GetTypeDef()->name + " owns the object it points to and cannot be set");
      // a copy of a pointer list's entries: a change to it would change nothing in the list
      if (dynamic_cast<taPtrListView*>(lv.obj))
        Fail(n, "member '" + lv.md->name + "' of a pointer list is read-only");
      Variant cv;
      // Converted to the member's type first, so that a value of the wrong kind gives a reason in
      // why and does not reach SetValVar.
      if (!ZscVarSlot::Convert(v, lv.md->type, cv, &why))
        Fail(n, "wrong type: " + why + " (member '" + lv.md->name + "' of " + lv.obj->GetTypeDef()->name + ")");
      // a type member keeps to the kind its option names (a projection's con_type is a Connection)
      if (lv.md->type->kind == TypeDef::TK_TYPEDEF) {
        // kind is null when the option names no known type; then neither of the two tests below
        // applies and the member takes what it is given.
        const TypeDef* kind = TypeDef::FindGlobalTypeName(lv.md->OptionAfter("TYPE_"));
        const TypeDef* given = TypeDef::FindGlobalTypeName(cv.toString());
        if (kind && given && !given->InheritsFrom(kind))
          Fail(n, "member '" + lv.md->name + "' of " + lv.obj->GetTypeDef()->name + " takes a kind of " + kind->name +
                      ", not " + given->name);
        // none ("" or NULL) only where the member says it may be, as its Set method refuses it
        if (kind && !given && !lv.md->HasOption("NULL_OK"))
          Fail(n, "member '" + lv.md->name + "' of " + lv.obj->GetTypeDef()->name + " takes a kind of " + kind->name +
                      ", not NULL");
      }
      if (!lv.md->SetValVar(cv, lv.obj)) {
        // SetValVar gives no reason of its own, so the report describes the value instead.
        if (why.empty()) why = "cannot set it from " + ValDesc(v);
        Fail(n, "wrong type: " + why + " (member '" + lv.md->name + "' of " + lv.obj->GetTypeDef()->name + ")");
      }
      return;
    }
    case LVal::L_ARRAY: {
      auto* arr = static_cast<taArray_impl*>(lv.obj);
      Variant cv;
      // The || order matters: a failed conversion leaves its reason in why and skips the store;
      // when only the store fails, why is empty and the general message is used.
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
    case LVal::L_PTRLIST: Fail(n, "cannot assign to an element of a pointer list: it is read-only");
    case LVal::L_CHAR: Fail(n, "cannot assign to a character of a String");
  }
}

Variant ZscRunner::Assign(const ZscNode* n, bool want_value) {
  const ZscNode* target = n->Kid(0);
  if (n->op == ZscToken::T_ASSIGN) {
    // The value is evaluated before the target's place is resolved. In a[i] = i++ the index
    // therefore already sees the stepped i. Compound assignment below goes the other way round.
    Variant v = Eval(n->Kid(1));
    CheckHasValue(n->Kid(1), v, target->name.empty() ? taString("the assignment") : "'" + target->name + "'");
    LVal lv;
    MakeLVal(target, lv);
    LSet(target, lv, v);
    // The value of an assignment is read back from the target, so it is what was stored after
    // conversion: b = (o.n = 2.0) with an int member n gives b the int 2.
    return want_value ? LGet(target, lv) : Variant();
  }
  // The place and its current value are fixed before the right side runs, and the same place is
  // written at the end, as AssignNum does with cur.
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
  // Serves members, elements, host variables and locals without a number kind; typed locals are
  // handled by IncDecNum.
  LVal lv;
  MakeLVal(target, lv);
  Variant cur = LGet(target, lv);
  if (!IsNum(cur)) Fail(n, "wrong type: '++' and '--' need a number, got " + ValDesc(cur));
  bool inc = n->kind == ZscNode::E_PREINC || n->kind == ZscNode::E_POSTINC;
  // an int steps as an int: past its top it wraps, as the arithmetic does
  const long long step = ZscNum::WrapAdd(cur.toInt64(), inc ? 1 : -1);
  // The new value keeps the integer or floating nature of the old one; LSet then converts it to
  // the type of the place.
  Variant nv = cur.isFloatType()              ? Variant(cur.toDouble() + (inc ? 1.0 : -1.0))
               : cur.type() == Variant::T_Int ? Variant((int)step)
                                              : Variant(step);
  LSet(target, lv, nv);
  if (n->kind == ZscNode::E_POSTINC || n->kind == ZscNode::E_POSTDEC) return cur;
  // Read back after the store, so ++x yields what the place really holds.
  return LGet(target, lv);
}

Variant ZscRunner::Unary(const ZscNode* n, const Variant& a) {
  switch (n->op) {
    case ZscToken::T_NOT: return Variant(!a.toBool());
    case ZscToken::T_MINUS:
      if (!IsNum(a)) Fail(n, "wrong type: unary '-' needs a number, got " + ValDesc(a));
      if (a.type() == Variant::T_Double) return Variant(-a.toDouble());
      if (a.type() == Variant::T_Float) return Variant(-a.toFloat());
      // A uint64 is negated as an int64, with wrapping.
      if (a.type() == Variant::T_Int64 || a.type() == Variant::T_UInt64) return Variant(ZscNum::WrapSub(0, a.toInt64()));
      return Variant((int)ZscNum::WrapSub(0, a.toInt()));
    case ZscToken::T_PLUS:
      if (!IsNum(a)) Fail(n, "wrong type: unary '+' needs a number, got " + ValDesc(a));
      return a;
    case ZscToken::T_TILDE:
      if (!IsNum(a) || a.isFloatType()) Fail(n, "wrong type: '~' needs an integer, got " + ValDesc(a));
      // The operand is taken as an int, the same width UnaryNum uses, so the result is an int in
      // both paths.
      return Variant(~a.toInt());
  }
  Fail(n, "unknown operator");
}

bool ZscRunner::Compare(const ZscNode* n, int op, const Variant& a, const Variant& b) {
  int c = 0;
  if (IsNum(a) && IsNum(b)) {
    // NaN and mixed kinds are left to ZscNumOps, so that a comparison here and in a typed
    // expression give the same answer.
    return NumBinary(n, op, a, b).toBool();
  } else if (a.isStringType() || b.isStringType()) {
    if (IsObjLike(a) || IsObjLike(b)) {
      // Text has no order against an object; just equality with null has a meaning.
      if (op != ZscToken::T_EQ && op != ZscToken::T_NE) Fail(n, "wrong type: cannot order " + ValDesc(a) + " and " + ValDesc(b));
      // a String equals NULL when it is empty, as a null test on text reads
      bool eq = (a.isStringType() ? a : b).isNull() && (a.isStringType() ? b : a).isNull();
      return op == ZscToken::T_EQ ? eq : !eq;
    }
    // A number beside a String is compared as text: the number is converted, not the String.
    taString x = a.toString(), y = b.toString();
    c = x < y ? -1 : x > y ? 1 : 0;
  } else if ((IsObjLike(a) || a.isInvalid()) && (IsObjLike(b) || b.isInvalid())) {
    if (op != ZscToken::T_EQ && op != ZscToken::T_NE) Fail(n, "wrong type: cannot order objects");
    // Objects are equal when they are the same object: the pointers are compared, not the
    // contents. Two nulls are equal, and so are null and no value.
    bool eq = a.toPtr() == b.toPtr();
    return op == ZscToken::T_EQ ? eq : !eq;
  } else if ((IsObjLike(a) && IsNum(b)) || (IsNum(a) && IsObjLike(b))) {
    // obj == 0 tests for null, as in C
    const Variant& num = IsNum(a) ? a : b;
    const Variant& ob = IsNum(a) ? b : a;
    // Zero is the one number an object may be compared with, so obj == 1 or obj < 0 is an error
    // and does not quietly give false.
    if ((op != ZscToken::T_EQ && op != ZscToken::T_NE) || num.toInt64() != 0)
      Fail(n, "wrong type: cannot compare " + ValDesc(a) + " and " + ValDesc(b));
    bool eq = ob.toPtr() == nullptr;
    return op == ZscToken::T_EQ ? eq : !eq;
  } else {
    Fail(n, "wrong type: cannot compare " + ValDesc(a) + " and " + ValDesc(b));
  }
  return CmpOf(op, c);
}

Variant ZscRunner::Binary(const ZscNode* n, int op, const Variant& a, const Variant& b) {
  switch (op) {
    case ZscToken::T_EQ: case ZscToken::T_NE: case ZscToken::T_LT: case ZscToken::T_LE:
    case ZscToken::T_GT: case ZscToken::T_GE:
      return Variant(Compare(n, op, a, b));
    default: break;
  }
  // One String operand is enough to make '+' a join, with the operands kept in order: "n" + 1 and
  // 1 + "n" give different texts.
  if (op == ZscToken::T_PLUS && (a.isStringType() || b.isStringType())) {
    if (IsObjLike(a) || IsObjLike(b)) {
      const Variant& o = IsObjLike(a) ? a : b;
      taBase* ob = o.toBase();
      // An object joins as its path and a null as the word NULL, so a message can be put together
      // without testing the object first.
      taString os = ob ? ob->GetPath() : taString("NULL");
      return Variant(IsObjLike(a) ? os + b.toString() : a.toString() + os);
    }
    taString as = a.toString(), bs = b.toString();
    // The lengths are added as doubles, so that two very long strings can't overflow the sum that
    // is being checked.
    if ((double)as.length() + (double)bs.length() > (double)taString::kMaxLength)
      Fail(n, "the joined string would have " + taString((double)as.length() + (double)bs.length()) +
                  " characters, more than the " + taString((long long)taString::kMaxLength) + " a string may hold");
    if (!taMisc::FitsInMemory((double)as.length() + (double)bs.length()))
      Fail(n, "not enough memory to join strings of " + taString(as.length()) + " and " + taString(bs.length()) + " characters");
    return Variant(as + bs);
  }
  if (!IsNum(a) || !IsNum(b)) {
    taString ot = ZscToken::KindText((ZscToken::Kind)op);
    // Reached with at least one operand that is no number, after joins and comparisons have been
    // dealt with.
    Fail(n, "wrong type: operator " + ot + " cannot take " + ValDesc(a) + " and " + ValDesc(b));
  }
  return NumBinary(n, op, a, b);
}

// two numbers through ZscNumOps, as a typed expression computes them
Variant ZscRunner::NumBinary(const ZscNode* n, int op, const Variant& a, const Variant& b) {
  // Must be known before the operands are converted: one float operand changes how a uint64 on the
  // other side is taken.
  const bool flt = a.isFloatType() || b.isFloatType();
  ZscNum x, y;
  const NK ka = NumOfVar(a, flt, x), kb = NumOfVar(b, flt, y);
  ZscNumOps::BinFn f = ZscNumOps::Pick(op, ka, kb);
  // No function for these kinds means that the operator refuses them; with a float operand the
  // cause given is that it needs integers.
  if (!f) {
    if (flt) FailNeedsInts(n, op);
    Fail(n, "unknown operator");
  }
  return f(n, x, y).ToVar(ZscNumOps::ResultKind(op, ka, kb));
}

// --- ZscScript

ZscScript::ZscScript() = default;
ZscScript::~ZscScript() = default;

void ZscScript::Report(int line, const taString& msg) {
  // Kept for the caller without the script name or the host's line note, which are added just to
  // the printed text.
  err_line_ = line;
  err_msg_ = msg;
  taString nm = host_ ? host_->ScriptName().excerpt() : taString("script");
  taMisc::ReportPlace none(nullptr, nullptr, 0);   // the message names its own place
  taMisc::Error(nm + ":" + taString(line) + ":", msg + (host_ ? host_->LineNote(line) : taString()));
}

bool ZscScript::Compile(const taString& text, ZscHost* host) {
  // The runner is walking root_ and holds references into this script, so the old tree stays and
  // its error fields are left alone.
  if (running_) {
    taMisc::Error((host ? host->ScriptName().excerpt() : taString("script")) + ":", "cannot recompile a script while it runs");
    return false;
  }
  // From here on a failure leaves no tree, so a later Run answers RUN_NOT_COMPILED and does not
  // run the previous script.
  Clear();
  top_names.clear();
  host_ = host;
  err_line_ = 0;
  err_msg_ = "";
  try {
    // (a script too large to parse in memory ends as not enough memory, below)
    std::vector<ZscToken> toks = ZscLexer::Tokenize(text);
    ZscParser p(toks, host);
    // All flags start false and the parser sets those it takes, so after Compile a false one is a
    // setting that matched no top-level declaration.
    top_settings_used.assign(top_settings.size(), false);
    if (!top_settings.empty()) p.SetTopSettings(&top_settings, &top_settings_used);
    std::unique_ptr<ZscNode> root = p.ParseScript();
    // Copied out because the parser, and the tokens it refers to, end with this block.
    top_names = p.top_names();
    slot_types_ = p.slot_types();
    slot_nk_.clear();
    // Kept parallel to slot_types_: one kind per slot, NONE for types that are not numbers.
    // TypeTree, Declare and the frames index by the same slot.
    for (TypeDef* td : slot_types_) slot_nk_.push_back(ZscNum::OfType(td));
    // Marking must come before binding, as Bind chooses evaluators by the nk, ak and fast set
    // here.
    TypeTree(root.get(), slot_nk_);
    ZscRunner::Bind(root.get());
    // Handed over last, so that root_ is set only once the tree is fully marked and bound.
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

namespace {
bool calls_static(const ZscNode* n, const taString& nm) {
  if (!n) return false;
  // Compares the method's name alone, whatever class it belongs to, and also finds calls in
  // branches that may not run.
  if (n->kind == ZscNode::E_STATICCALL && n->meth && n->meth->name == nm) return true;
  for (const auto& k : n->kids)
    if (calls_static(k.get(), nm)) return true;   // the parser bounds the depth
  return false;
}
}  // namespace

// Without a compiled tree the answer is false.
bool ZscScript::CallsStatic(const taString& method_name) const { return calls_static(root_.get(), method_name); }

void ZscScript::Clear() {
  // A run still needs the tree and the slot tables, so the call does nothing until it has ended.
  if (running_) return;
  root_.reset();
  slot_types_.clear();
  slot_nk_.clear();
  ret_val_ = Variant();
}

ZscScript::RunStatus ZscScript::Run() {
  if (!root_) return RUN_NOT_COMPILED;
  ret_val_ = Variant();
  err_line_ = 0;
  err_msg_ = "";
  // A counter and not a flag: if a called method runs this script again, the end of the inner run
  // must not lift the guard of the outer one.
  ++running_;
  RunStatus st = RUN_OK;
  taEventPoll::RunScope in_run;   // the views' redraws are paced while it runs
  // Declared outside the try block so that the handlers can still read its cur_line_.
  ZscRunner r(*this);
  try {
    // The flow it returns is not needed: a top-level return has already stored its value in
    // ret_val_, and reaching the end counts as RUN_OK too.
    r.Exec(root_.get());
  } catch (const ZscError& e) {
    Report(e.line, e.msg);
    st = RUN_ERROR;
  } catch (const ZscStop&) {
    // A stop is a request and no error, so nothing is reported and the error fields stay empty.
    st = RUN_STOPPED;
  } catch (const taString::TooLong& e) {
    // The string type throws this by itself from any operation, with no node at hand, so the line
    // of the current statement is used.
    Report(r.cur_line_, e.what());
    st = RUN_ERROR;
  } catch (const std::bad_alloc&) {
    // what the statement made is freed as the exception unwinds; the process goes on
    Report(r.cur_line_, "not enough memory to run the script: the statement asked for more than there is");
    st = RUN_ERROR;
  } catch (const std::length_error&) {
    // Standard containers throw length_error when asked for more elements than they can ever hold,
    // which to the script is the same as running out of memory.
    Report(r.cur_line_, "not enough memory to run the script: the statement asked for more than there is");
    st = RUN_ERROR;
  }
  --running_;
  return st;
}
