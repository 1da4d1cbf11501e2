/*
 * Turns the token list into a tree of ZscNode by recursive descent: statements call Expression,
 * which runs down through the assignment, conditional, binary, unary and postfix levels to single
 * operands. Names are resolved on the way, so a local must be declared before its use. Types known
 * at this point travel upwards in stype and let member accesses and method calls be checked as
 * soon as their node is built. The scope stack, the slot types, the loop depth and the nesting
 * depth are shared by the methods. An error throws a ZscError with a line and ends the parse.
 */
#include "ZscParser.h"
#include "ZscBuiltins.h"
#include "ZscError.h"
#include "ZscHost.h"
#include "TypeDef.h"
#include "TypeRegistry.h"
#include "taBase.h"

namespace {

// Bounds the parser's own recursion, counted by DepthGuard, and the height of the tree, tested by
// CheckHeight. A pair of parentheses costs two units, because Assignment and Unary each hold a
// guard, so about 200 nested pairs fit.
constexpr int kMaxDepth = 400;

// Counts one level of recursion for as long as it lives, so that returns and exceptions alike
// restore the counter.
struct DepthGuard {
  int& d;
  DepthGuard(int& dd, int line) : d(dd) {
    // A destructor does not run for an object whose constructor throws, so the count is taken back
    // by hand first.
    if (++d > kMaxDepth) { --d; throw ZscError(line, "nesting too deep"); }
  }
  ~DepthGuard() { --d; }
};

// operator and call chains grow the tree in a loop, not by recursion: their height counts
// against the same bound, so that walking and freeing the tree cannot exhaust the stack
void CheckHeight(int depth, const ZscNode& n) {
  // depth stands for the levels above the node and n.height for those from it down. A chain adds
  // one level per operator, as the earlier node becomes a child of the new one: a + b has height
  // 2, a + b + c height 3.
  if (depth + n.height > kMaxDepth) throw ZscError(n.line, "expression nested too deeply: split it into several statements");
}

// A higher number binds tighter, and 0 means the token is no binary operator, which ends the loop
// in Binary. As in C, the bit operators & ^ | stand below the comparisons, so a & b == c reads as
// a & (b == c).
int BinPrec(ZscToken::Kind k) {
  switch (k) {
    case ZscToken::T_OROR: return 1;
    case ZscToken::T_ANDAND: return 2;
    case ZscToken::T_PIPE: return 3;
    case ZscToken::T_CARET: return 4;
    case ZscToken::T_AMP: return 5;
    case ZscToken::T_EQ: case ZscToken::T_NE: return 6;
    case ZscToken::T_LT: case ZscToken::T_LE: case ZscToken::T_GT: case ZscToken::T_GE: return 7;
    case ZscToken::T_SHL: case ZscToken::T_SHR: return 8;
    case ZscToken::T_PLUS: case ZscToken::T_MINUS: return 9;
    case ZscToken::T_STAR: case ZscToken::T_SLASH: case ZscToken::T_PERCENT: return 10;
    default: return 0;
  }
}

bool IsAssignOp(ZscToken::Kind k) {
  return k == ZscToken::T_ASSIGN || k == ZscToken::T_PLUS_EQ || k == ZscToken::T_MINUS_EQ ||
         k == ZscToken::T_STAR_EQ || k == ZscToken::T_SLASH_EQ || k == ZscToken::T_PERCENT_EQ;
}

// a type derived from td (at any depth) that has a member or method of that name
bool DescendantHas(const TypeDef* td, const taString& nm, bool method) {
  // Goes depth first through the subtypes, because an object held by a pointer to td may be of a
  // derived type.
  for (TypeDef* c : td->children) {
    if (method ? c->FindMethodName(nm) != nullptr : c->FindMemberName(nm) != nullptr) return true;
    if (DescendantHas(c, nm, method)) return true;
  }
  return false;
}

taString TypeText(const TypeDef* td) { return td ? td->name : taString("?"); }

}  // namespace

ZscParser::ZscParser(const std::vector<ZscToken>& toks, ZscHost* host) : toks_(toks), host_(host) {}

// Maps the script's spellings of value types, some of them sharing a type: long and int64_t both
// mean long long. Null says the name is no value type. The same list decides what counts as a cast
// in Primary and which names Declaration refuses for variables.
TypeDef* ZscParser::BuiltinTypeName(const taString& nm) {
  if (nm == "int") return TypeOf<int>();
  if (nm == "float") return TypeOf<float>();
  if (nm == "double") return TypeOf<double>();
  if (nm == "bool") return TypeOf<bool>();
  if (nm == "String" || nm == "taString") return TypeOf<taString>();
  if (nm == "Variant") return TypeOf<Variant>();
  if (nm == "uint") return TypeOf<unsigned int>();
  if (nm == "long" || nm == "int64_t") return TypeOf<long long>();
  if (nm == "char") return TypeOf<char>();
  if (nm == "byte") return TypeOf<unsigned char>();
  return nullptr;
}

// Gives the class whose members an expression of type t offers: t itself for a class, the pointee
// for a pointer or smart reference. On null, CheckMember and CheckMethod skip their checks.
TypeDef* ZscParser::ObjTypeOf(const TypeDef* t) {
  if (!t) return nullptr;
  if (t->IsClass()) return const_cast<TypeDef*>(t);
  if (t->IsPointer() || t->IsSmartRef()) return t->pointee;
  return nullptr;
}

const ZscToken& ZscParser::Peek(int ahead) const {
  size_t i = pos_ + ahead;
  // Past the end the last token is repeated, so lookahead needs no bound test of its own. The list
  // must hold at least one token.
  return i < toks_.size() ? toks_[i] : toks_.back();
}

// Returns a reference into the token list, which stays good while pos_ moves on; callers rely on
// that when they read a token's line or text after parsing more.
const ZscToken& ZscParser::Next() {
  const ZscToken& t = Peek();
  // Peek lets an error token through, and it is refused here when consumed, so a syntax error
  // earlier in the text is reported first.
  if (t.kind == ZscToken::T_ERROR) Fail(t.line, "cannot read " + t.text);
  // The position stays on a closing T_END, so further calls keep returning it.
  if (pos_ < toks_.size() - 1 || t.kind != ZscToken::T_END) ++pos_;
  return t;
}

bool ZscParser::Accept(ZscToken::Kind k) {
  if (Peek().kind != k) return false;
  Next();
  return true;
}

const ZscToken& ZscParser::Expect(ZscToken::Kind k, const char* context) {
  if (Peek().kind == k) return Next();
  const taString what = ZscToken::KindText(k) + (*context ? taString(" ") + context : taString());
  // a ';' left off the end of a line is missed only at the next line's first word: the
  // error names the line that lacks it
  const ZscToken& t = Peek();
  if (k == ZscToken::T_SEMI && pos_ > 0 && t.kind != ZscToken::T_ERROR && t.line > toks_[pos_ - 1].line)
    Fail(toks_[pos_ - 1].line, "syntax error: expected " + what + " at the end of this line (found " + t.Describe() +
                                   " on line " + taString(t.line) + ")");
  FailAt(t, what);
}

// Does not return, and the callers count on it: after a failed test they go on without a return of
// their own.
void ZscParser::Fail(int line, const taString& msg) const { throw ZscError(line, msg); }

void ZscParser::FailAt(const ZscToken& t, const taString& expected) const {
  if (t.kind == ZscToken::T_ERROR) Fail(t.line, "cannot read " + t.text);
  Fail(t.line, "syntax error: expected " + expected + ", found " + t.Describe());
}

// Gives the slot of a name in this one scope, or -1. A filled index holds all names of the scope,
// so a miss in it is final and the list need not be searched.
int ZscParser::Scope::Find(const taString& nm) const {
  if (!index.empty()) {
    auto it = index.find(nm);
    return it == index.end() ? -1 : it->second;
  }
  for (const auto& p : names)
    if (p.first == nm) return p.second;
  return -1;
}

void ZscParser::Scope::Add(const taString& nm, int slot) {
  names.emplace_back(nm, slot);
  // On reaching kIndexFrom names the whole list is entered in the index at once; later names are
  // added singly. The list itself stays complete and in order of declaration, since ParseScript
  // and the spelling hints read it.
  if (names.size() == kIndexFrom) {
    index.reserve(2 * kIndexFrom);
    for (const auto& p : names) index.emplace(p.first, p.second);
  } else if (names.size() > kIndexFrom) {
    index.emplace(nm, slot);
  }
}

int ZscParser::FindLocal(const taString& nm) const {
  // Searched from the innermost scope outwards, so an inner declaration hides an outer one. Slot 0
  // is a valid result, hence the test against negative values.
  for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s)
    if (int slot = s->Find(nm); slot >= 0) return slot;
  return -1;
}

std::unique_ptr<ZscNode> ZscParser::ParseScript() {
  auto root = std::make_unique<ZscNode>(ZscNode::S_BLOCK, 1);
  // While this is the one open scope, scopes_.size() is 1, which Declaration takes as the mark of
  // a top-level variable when it applies settings.
  PushScope();
  while (Peek().kind != ZscToken::T_END) {
    if (Peek().kind == ZscToken::T_ERROR) Fail(Peek().line, "cannot read " + Peek().text);
    root->Add(Statement());
  }
  // The top-level names must be copied out before PopScope closes the scope that holds them.
  for (auto& p : scopes_.back().names) top_names_.push_back(p.first);
  PopScope();
  return root;
}

// a declaration starts here: a value type, Class*, or Class::Enum, followed by a name
bool ZscParser::LooksLikeDecl(TypeDef*& td, int& ntoks) {
  // Decides by lookahead alone and consumes nothing. On success td is the type and ntoks the
  // number of tokens before the variable's name: const Layer* l = ... gives 3. A skipped const
  // shifts the later positions by i.
  int i = 0;
  if (Peek().kind == ZscToken::T_IDENT && Peek().text == "const") ++i;
  const ZscToken& t = Peek(i);
  if (t.kind != ZscToken::T_IDENT) return false;
  if (TypeDef* bt = BuiltinTypeName(t.text)) {
    int j = i + 1;
    if (Peek(j).kind == ZscToken::T_AMP) ++j;   // String& s = ... reads as a copy
    // A name has to follow, which leaves int(x) and String(x) to be parsed as casts.
    if (Peek(j).kind != ZscToken::T_IDENT) return false;
    td = bt;
    ntoks = j;
    return true;
  }
  // A local hides a type of the same name, so a * b stays a product when a is a local.
  if (FindLocal(t.text) >= 0) return false;
  TypeDef* ct = TypeDef::FindGlobalTypeName(t.text);
  if (!ct) return false;
  if (ct->IsClass() && Peek(i + 1).kind == ZscToken::T_STAR && Peek(i + 2).kind == ZscToken::T_IDENT) {
    // Class * name could also begin a product, so the token after the name decides: =, ; or a
    // comma makes it a declaration.
    ZscToken::Kind after = Peek(i + 3).kind;
    if (after == ZscToken::T_ASSIGN || after == ZscToken::T_SEMI || after == ZscToken::T_COMMA) {
      td = ct;
      ntoks = i + 2;
      return true;
    }
    return false;
  }
  // a smart reference type (LayerRef l = ...;) holds an object as a pointer does
  if (ct->IsSmartRef() && ct->pointee && Peek(i + 1).kind == ZscToken::T_IDENT) {
    // The same test on the token after the name, without a star before it. td stays the reference
    // type itself, not its pointee.
    ZscToken::Kind after = Peek(i + 2).kind;
    if (after == ZscToken::T_ASSIGN || after == ZscToken::T_SEMI || after == ZscToken::T_COMMA) {
      td = ct;
      ntoks = i + 1;
      return true;
    }
    return false;
  }
  if (ct->IsClass() && Peek(i + 1).kind == ZscToken::T_IDENT) {
    // An object declared by value gets its own message here, showing the pointer form to write,
    // because read as an expression it would fail with a less helpful one. This lookahead can
    // therefore throw as well as answer.
    ZscToken::Kind after = Peek(i + 2).kind;
    if (after == ZscToken::T_ASSIGN || after == ZscToken::T_SEMI)
      Fail(t.line, "object variables are pointers: declare " + Peek(i + 1).text + " as " + ct->name + "*");
    return false;
  }
  if (ct->IsClass() && Peek(i + 1).kind == ZscToken::T_SCOPE && Peek(i + 2).kind == ZscToken::T_IDENT &&
      Peek(i + 3).kind == ZscToken::T_IDENT) {
    // Class::Name followed by another name is a declaration just when Name is an enum of that
    // class; otherwise the text goes on to be read as an expression.
    if (TypeDef* et = ct->FindSubType(Peek(i + 2).text); et && et->IsEnum()) {
      td = et;
      ntoks = i + 3;
      return true;
    }
  }
  return false;
}

std::unique_ptr<ZscNode> ZscParser::Statement() {
  const ZscToken& t = Peek();
  // Nested blocks, branches and loop bodies come back through here, so one guard covers them.
  DepthGuard g(depth_, t.line);
  if (t.kind == ZscToken::T_LBRACE) return Block();
  if (t.kind == ZscToken::T_SEMI) {
    Next();
    return std::make_unique<ZscNode>(ZscNode::S_EMPTY, t.line);
  }
  if (t.kind == ZscToken::T_IDENT) {
    // Keywords arrive as ordinary identifiers and are matched by text, before a declaration or an
    // expression could take them for names.
    const taString& kw = t.text;
    int line = t.line;
    if (kw == "if") {
      Next();
      auto n = std::make_unique<ZscNode>(ZscNode::S_IF, line);
      Expect(ZscToken::T_LPAREN, "after if");
      n->Add(Expression());
      Expect(ZscToken::T_RPAREN, "after the if condition");
      // A branch has a scope even without braces, so the x in if (c) int x = 1; is gone after the
      // statement.
      PushScope();
      n->Add(Statement());
      PopScope();
      // The inner Statement call looks for an else first, so an else belongs to the nearest if.
      if (Peek().kind == ZscToken::T_IDENT && Peek().text == "else") {
        Next();
        PushScope();
        n->Add(Statement());
        PopScope();
      } else {
        // The null child keeps three entries in kids, so the else branch has a fixed position.
        n->AddNull();
      }
      return n;
    }
    if (kw == "while") {
      Next();
      auto n = std::make_unique<ZscNode>(ZscNode::S_WHILE, line);
      Expect(ZscToken::T_LPAREN, "after while");
      n->Add(Expression());
      Expect(ZscToken::T_RPAREN, "after the while condition");
      PushScope();
      // Raised while the body is parsed, which is what makes break and continue legal there; the
      // other loops do the same.
      ++loop_depth_;
      n->Add(Statement());
      --loop_depth_;
      PopScope();
      return n;
    }
    if (kw == "do") {
      Next();
      auto n = std::make_unique<ZscNode>(ZscNode::S_DO, line);
      PushScope();
      ++loop_depth_;
      n->Add(Statement());
      --loop_depth_;
      // Closed before the condition is read, so the while condition cannot see variables declared
      // in the body, as in C++.
      PopScope();
      if (!(Peek().kind == ZscToken::T_IDENT && Peek().text == "while")) FailAt(Peek(), "'while' after the do body");
      Next();
      Expect(ZscToken::T_LPAREN, "after while");
      n->Add(Expression());
      Expect(ZscToken::T_RPAREN, "after the while condition");
      Expect(ZscToken::T_SEMI, "after do ... while (...)");
      return n;
    }
    if (kw == "for") {
      Next();
      auto n = std::make_unique<ZscNode>(ZscNode::S_FOR, line);
      Expect(ZscToken::T_LPAREN, "after for");
      PushScope();   // a variable declared in the init belongs to the loop
      TypeDef* td = nullptr;
      int nt = 0;
      if (Peek().kind == ZscToken::T_SEMI) {
        Next();
        n->AddNull();
      } else if (LooksLikeDecl(td, nt)) {
        n->Add(Declaration(td));   // eats the ';'
      } else {
        // Wrapped as a statement so that the init child, when present, is a statement like a
        // declaration is; the condition and step stay bare expressions.
        auto e = std::make_unique<ZscNode>(ZscNode::S_EXPR, Peek().line);
        e->Add(Expression());
        n->Add(std::move(e));
        Expect(ZscToken::T_SEMI, "after the for initialiser");
      }
      if (Peek().kind == ZscToken::T_SEMI) n->AddNull();
      else n->Add(Expression());
      Expect(ZscToken::T_SEMI, "after the for condition");
      if (Peek().kind == ZscToken::T_RPAREN) n->AddNull();
      else n->Add(Expression());
      Expect(ZscToken::T_RPAREN, "after the for step");
      // A scope of its own lets the body redeclare the loop variable's name, since the duplicate
      // test in Declaration looks at the innermost scope alone.
      PushScope();
      ++loop_depth_;
      n->Add(Statement());
      --loop_depth_;
      PopScope();
      PopScope();
      return n;
    }
    if (kw == "break" || kw == "continue") {
      Next();
      if (loop_depth_ == 0) Fail(line, "'" + kw + "' outside a loop");
      Expect(ZscToken::T_SEMI, kw == "break" ? "after break" : "after continue");
      return std::make_unique<ZscNode>(kw == "break" ? ZscNode::S_BREAK : ZscNode::S_CONTINUE, line);
    }
    if (kw == "return") {
      Next();
      auto n = std::make_unique<ZscNode>(ZscNode::S_RETURN, line);
      if (Peek().kind != ZscToken::T_SEMI) n->Add(Expression());
      Expect(ZscToken::T_SEMI, "after return");
      return n;
    }
    // An else with an if was consumed in the if case above, so one met here has none.
    if (kw == "else") Fail(line, "syntax error: 'else' without an if");
    TypeDef* td = nullptr;
    int nt = 0;
    if (LooksLikeDecl(td, nt)) return Declaration(td);
  }
  return ExprStatement();
}

std::unique_ptr<ZscNode> ZscParser::Block() {
  const ZscToken& open = Expect(ZscToken::T_LBRACE, "");
  auto n = std::make_unique<ZscNode>(ZscNode::S_BLOCK, open.line);
  PushScope();
  while (Peek().kind != ZscToken::T_RBRACE) {
    // Tested here because Statement would report the end of the script as a missing expression,
    // without naming the brace that was left open.
    if (Peek().kind == ZscToken::T_END)
      Fail(Peek().line, "syntax error: expected '}' to close the block opened on line " + taString(open.line) + ", found end of script");
    n->Add(Statement());
  }
  Next();
  PopScope();
  return n;
}

// after LooksLikeDecl: [const] type [*|&] name [= init] {, name [= init]} ;
std::unique_ptr<ZscNode> ZscParser::Declaration(TypeDef* td) {
  int line = Peek().line;
  // Steps over tokens LooksLikeDecl has examined: an optional const, which is not recorded in the
  // node, then the type name, and for an enum the '::' and the enum's name.
  if (Peek().text == "const") Next();
  Next();   // the type name
  if (td->IsEnum()) { Next(); Next(); }   // :: Enum
  auto seq = std::make_unique<ZscNode>(ZscNode::S_SEQ, line);
  for (;;) {
    // The star belongs to the single name, as in C++: Layer *a, *b needs it twice. For other types
    // an & is accepted and leaves no trace in the node.
    if (td->IsClass()) Expect(ZscToken::T_STAR, "in an object variable declaration");
    else Accept(ZscToken::T_AMP);
    const ZscToken& id = Expect(ZscToken::T_IDENT, "as the variable name");
    if (BuiltinTypeName(id.text) || id.text == "this")
      Fail(id.line, "syntax error: '" + id.text + "' cannot be a variable name");
    // Asks the innermost scope alone, so a variable of an outer block may be hidden.
    if (scopes_.back().Find(id.text) >= 0) Fail(id.line, "variable '" + id.text + "' is already declared in this block");
    auto d = std::make_unique<ZscNode>(ZscNode::S_DECL, id.line);
    d->decl_type = td;
    d->name = id.text;
    // Assignment and not Expression, because the comma in int a = 1, b = 2 separates two names.
    if (Accept(ZscToken::T_ASSIGN)) d->Add(Assignment());
    // A setting replaces the initialiser of a top-level variable of its name: with the setting
    // n=5, int n = 3; is initialised by the string literal 5, still to be converted to the
    // declared type. The script's own initialiser has been parsed by then, so a syntax error in it
    // still shows.
    if (settings_ && scopes_.size() == 1) {
      // The loop does not stop at a match: if a name is listed twice, the last value wins and both
      // entries are marked as used.
      for (size_t i = 0; i < settings_->size(); ++i) {
        if ((*settings_)[i].first != id.text) continue;
        if (settings_used_ && i < settings_used_->size()) (*settings_used_)[i] = true;
        // the script's own conversion reads any other word as false: a typo would pass unseen
        if (td && td->kind == TypeDef::TK_BOOL && !(*settings_)[i].second.isBool())
          Fail(id.line, "the setting " + (id.text + "=" + (*settings_)[i].second).excerpt() + " is no bool: give true or false");
        auto lit = std::make_unique<ZscNode>(ZscNode::E_LIT, id.line);
        lit->lit = Variant((*settings_)[i].second);
        lit->stype = TypeOf<taString>();
        d->kids.clear();
        d->Add(std::move(lit));
      }
    }
    // the name is in scope only after its own initialiser
    d->slot = (int)slot_types_.size();
    // Pushed right after the slot was taken from the list's size, so slot_types_[slot] is the
    // declared type that NameRef reads.
    slot_types_.push_back(td);
    scopes_.back().Add(id.text, d->slot);
    seq->Add(std::move(d));
    if (Accept(ZscToken::T_COMMA)) continue;
    Expect(ZscToken::T_SEMI, "after the declaration");
    break;
  }
  // A single declaration is returned bare; with several names the S_SEQ holds them without a
  // scope, so they stay visible to the statements that follow.
  if (seq->kids.size() == 1) return std::move(seq->kids[0]);
  return seq;
}

std::unique_ptr<ZscNode> ZscParser::ExprStatement() {
  int line = Peek().line;
  auto n = std::make_unique<ZscNode>(ZscNode::S_EXPR, line);
  n->Add(Expression());
  Expect(ZscToken::T_SEMI, "after the expression");
  return n;
}

std::unique_ptr<ZscNode> ZscParser::Expression() {
  // This level alone accepts the comma operator. Where a comma separates items, as in arguments,
  // indexes and initialisers, Assignment is called instead.
  NodeP e = Assignment();
  if (Peek().kind != ZscToken::T_COMMA) return e;
  auto c = std::make_unique<ZscNode>(ZscNode::E_COMMA, e->line);
  c->Add(std::move(e));
  while (Accept(ZscToken::T_COMMA)) c->Add(Assignment());
  c->stype = c->kids.back()->stype;
  return c;
}

// Returns if the node may stand as a target and throws otherwise. A member or an element passes by
// its form alone; whether it can really be written is not decided here.
void ZscParser::CheckLValue(const ZscNode* n, const char* what) const {
  switch (n->kind) {
    case ZscNode::E_LOCAL: case ZscNode::E_MEMBER: case ZscNode::E_INDEX: return;
    case ZscNode::E_HOSTVAR:
      if (n->hvar.read_only) Fail(n->line, "variable '" + n->name + "' is read-only");
      return;
    case ZscNode::E_STATICMEMBER:
      Fail(n->line, "static member " + n->name + " is read-only in scripts");
    default:
      Fail(n->line, taString("syntax error: ") + what + " needs a variable, member or element on its left");
  }
}

std::unique_ptr<ZscNode> ZscParser::Assignment() {
  DepthGuard g(depth_, Peek().line);
  NodeP lhs = Conditional();
  ZscToken::Kind k = Peek().kind;
  if (!IsAssignOp(k)) return lhs;
  const ZscToken& opt = Next();
  // The operator is seen after its left side has been parsed, so the target is checked afterwards,
  // but before the right side is read.
  CheckLValue(lhs.get(), ("'" + opt.text + "'").chars());
  auto n = std::make_unique<ZscNode>(ZscNode::E_ASSIGN, opt.line);
  n->op = k;
  n->stype = lhs->stype;
  n->Add(std::move(lhs));
  // Recursing on the right makes a = b = 3 mean a = (b = 3).
  n->Add(Assignment());
  return n;
}

std::unique_ptr<ZscNode> ZscParser::Conditional() {
  NodeP c = Binary(1);
  if (Peek().kind != ZscToken::T_QUEST) return c;
  int line = Next().line;
  auto n = std::make_unique<ZscNode>(ZscNode::E_COND, line);
  n->Add(std::move(c));
  n->Add(Assignment());
  Expect(ZscToken::T_COLON, "in ?: after the first choice");
  // Parsed by Assignment, which comes back to this level, so a ? b : c ? d : e groups as a ? b :
  // (c ? d : e).
  n->Add(Assignment());
  // The result has a type when both choices share it; otherwise stype stays null and member checks
  // on the result are skipped.
  if (n->kids[1]->stype == n->kids[2]->stype) n->stype = n->kids[1]->stype;
  return n;
}

std::unique_ptr<ZscNode> ZscParser::Binary(int prec) {
  NodeP lhs = Unary();
  for (;;) {
    ZscToken::Kind k = Peek().kind;
    int p = BinPrec(k);
    // The loop takes operators of precedence prec or higher, and the recursion below asks for p +
    // 1, so equal operators group to the left. In 10 - 4 - 3 the right side of the first minus
    // stops at the second, giving 6 - 3 = 3. In 2 + 3 * 4 the right side is parsed with 10, which
    // lets it take 3 * 4 whole.
    if (p == 0 || p < prec) return lhs;
    int line = Next().line;
    NodeP rhs = Binary(p + 1);
    ZscNode::Kind nk = k == ZscToken::T_ANDAND ? ZscNode::E_AND : k == ZscToken::T_OROR ? ZscNode::E_OR : ZscNode::E_BINARY;
    auto n = std::make_unique<ZscNode>(nk, line);
    n->op = k;
    n->Add(std::move(lhs));
    n->Add(std::move(rhs));
    CheckHeight(depth_, *n);
    lhs = std::move(n);
  }
}

std::unique_ptr<ZscNode> ZscParser::Unary() {
  const ZscToken& t = Peek();
  DepthGuard g(depth_, t.line);
  switch (t.kind) {
    case ZscToken::T_MINUS: case ZscToken::T_PLUS: case ZscToken::T_NOT: case ZscToken::T_TILDE: {
      Next();
      auto n = std::make_unique<ZscNode>(ZscNode::E_UNARY, t.line);
      n->op = t.kind;
      // The operand is parsed together with its postfix chain, so -a.b negates the member b and
      // not a.
      n->Add(Unary());
      // A '!' gives a truth value whatever its operand is, so the operand's type is not passed on.
      if (t.kind != ZscToken::T_NOT) n->stype = n->kids[0]->stype;
      return n;
    }
    case ZscToken::T_INC: case ZscToken::T_DEC: {
      Next();
      auto n = std::make_unique<ZscNode>(t.kind == ZscToken::T_INC ? ZscNode::E_PREINC : ZscNode::E_PREDEC, t.line);
      n->Add(Unary());
      CheckLValue(n->kids[0].get(), t.kind == ZscToken::T_INC ? "'++'" : "'--'");
      n->stype = n->kids[0]->stype;
      return n;
    }
    default:
      return Postfix(Primary());
  }
}

std::unique_ptr<ZscNode> ZscParser::Postfix(NodeP base) {
  // Each turn wraps what was read so far as the first child of a new node. a.b[1].c() thus becomes
  // a call whose object is an element of the member b of a.
  for (;;) {
    const ZscToken& t = Peek();
    // '.' and '->' build the same nodes, so a script may use either on an object.
    if (t.kind == ZscToken::T_DOT || t.kind == ZscToken::T_ARROW) {
      Next();
      const ZscToken& id = Expect(ZscToken::T_IDENT, t.kind == ZscToken::T_DOT ? "after '.'" : "after '->'");
      if (Peek().kind == ZscToken::T_LPAREN) {
        auto n = std::make_unique<ZscNode>(ZscNode::E_METHCALL, id.line);
        n->name = id.text;
        n->Add(std::move(base));
        Args(n.get());
        // Has to follow Args, because it counts the arguments.
        CheckMethod(n.get());
        base = std::move(n);
      } else {
        auto n = std::make_unique<ZscNode>(ZscNode::E_MEMBER, id.line);
        n->name = id.text;
        n->Add(std::move(base));
        CheckMember(n.get());
        base = std::move(n);
      }
    } else if (t.kind == ZscToken::T_LBRACKET) {
      Next();
      // No type is set for the element, so a member or method taken from it is not checked during
      // the parse.
      auto n = std::make_unique<ZscNode>(ZscNode::E_INDEX, t.line);
      n->Add(std::move(base));
      n->Add(Assignment());
      while (Accept(ZscToken::T_COMMA)) n->Add(Assignment());
      Expect(ZscToken::T_RBRACKET, "after the index");
      base = std::move(n);
    } else if (t.kind == ZscToken::T_INC || t.kind == ZscToken::T_DEC) {
      Next();
      // The result of ++ or -- is no target itself, so a second one after it is refused here.
      CheckLValue(base.get(), t.kind == ZscToken::T_INC ? "'++'" : "'--'");
      auto n = std::make_unique<ZscNode>(t.kind == ZscToken::T_INC ? ZscNode::E_POSTINC : ZscNode::E_POSTDEC, t.line);
      // Read before base is moved into the node, as base is null afterwards.
      n->stype = base->stype;
      n->Add(std::move(base));
      base = std::move(n);
    } else {
      return base;
    }
    CheckHeight(depth_, *base);
  }
}

// Appends the arguments after the children already there: a method call brings its object as
// kids[0], while casts and static calls start with none.
void ZscParser::Args(ZscNode* call) {
  Expect(ZscToken::T_LPAREN, "");
  if (Accept(ZscToken::T_RPAREN)) return;
  for (;;) {
    call->Add(Assignment());
    // After a comma another argument must come, so f(a,) is an error.
    if (Accept(ZscToken::T_COMMA)) continue;
    Expect(ZscToken::T_RPAREN, "after the arguments");
    return;
  }
}

std::unique_ptr<ZscNode> ZscParser::Primary() {
  const ZscToken& t = Next();
  switch (t.kind) {
    case ZscToken::T_INT: {
      auto n = std::make_unique<ZscNode>(ZscNode::E_LIT, t.line);
      // The value picks the literal's type: 2147483647 is an int, 2147483648 an int64.
      if (t.ival >= -2147483648LL && t.ival <= 2147483647LL) {
        n->lit = Variant((int)t.ival);
        n->stype = TypeOf<int>();
      } else {
        n->lit = Variant(t.ival);
        n->stype = TypeOf<long long>();
      }
      return n;
    }
    case ZscToken::T_FLOAT: {
      auto n = std::make_unique<ZscNode>(ZscNode::E_LIT, t.line);
      if (t.is_float32) { n->lit = Variant((float)t.fval); n->stype = TypeOf<float>(); }
      else { n->lit = Variant(t.fval); n->stype = TypeOf<double>(); }
      return n;
    }
    case ZscToken::T_STRING: {
      auto n = std::make_unique<ZscNode>(ZscNode::E_LIT, t.line);
      n->lit = Variant(t.text);
      n->stype = TypeOf<taString>();
      return n;
    }
    case ZscToken::T_CHAR: {
      auto n = std::make_unique<ZscNode>(ZscNode::E_LIT, t.line);
      n->lit = Variant((char)t.ival);
      n->stype = TypeOf<char>();
      return n;
    }
    case ZscToken::T_LPAREN: {
      // The inner node is returned with none added for the parentheses, so (a) = 1 is still an
      // assignment to a.
      NodeP e = Expression();
      Expect(ZscToken::T_RPAREN, "to close '('");
      return e;
    }
    case ZscToken::T_DOT: {
      // a root path: .projects[0].networks[0]
      const ZscToken& id = Expect(ZscToken::T_IDENT, "after a leading '.'");
      auto root = std::make_unique<ZscNode>(ZscNode::E_ROOT, t.line);
      // The first step of the path is built here without CheckMember, as the root has no type yet;
      // the steps after it are added by Postfix.
      auto n = std::make_unique<ZscNode>(ZscNode::E_MEMBER, id.line);
      n->name = id.text;
      n->Add(std::move(root));
      return n;
    }
    case ZscToken::T_IDENT:
      break;
    default:
      FailAt(t, "an expression");
  }
  const taString& w = t.text;
  // Taken before the name lookups, so neither a local nor a host variable can stand in for these
  // words.
  if (w == "true" || w == "false") {
    auto n = std::make_unique<ZscNode>(ZscNode::E_LIT, t.line);
    n->lit = Variant(w == "true");
    n->stype = TypeOf<bool>();
    return n;
  }
  if (w == "NULL" || w == "null" || w == "nullptr") {
    auto n = std::make_unique<ZscNode>(ZscNode::E_LIT, t.line);
    // stype stays unset, since null belongs to no single class.
    n->lit = Variant((taBase*)nullptr);
    return n;
  }
  if (w == "this") {
    auto n = std::make_unique<ZscNode>(ZscNode::E_THIS, t.line);
    // The type is that of the object the host holds during the parse, so later member checks
    // depend on that object.
    if (taBase* th = host_ ? host_->ThisObj() : nullptr) n->stype = th->GetTypeDef();
    else Fail(t.line, "'this' is used where there is no object");
    return n;
  }
  if (TypeDef* bt = BuiltinTypeName(w); bt && Peek().kind == ZscToken::T_LPAREN) {
    auto n = std::make_unique<ZscNode>(ZscNode::E_CAST, t.line);
    n->decl_type = bt;
    n->stype = bt;
    Args(n.get());
    // Arguments are read as for a call and counted afterwards, so int() and int(1, 2) both get the
    // message about a wrong count.
    if (n->kids.size() != 1) Fail(t.line, ZscBuiltins::WrongArgCount(w + "()", 1, 1, (int)n->kids.size()));
    return n;
  }
  // The '::' decides before the lookups, so a local named like a class does not hide the class
  // here.
  if (Peek().kind == ZscToken::T_SCOPE) return Scoped(t);
  return NameRef(t);
}

std::unique_ptr<ZscNode> ZscParser::NameRef(const ZscToken& id) {
  const taString& nm = id.text;
  // The order of these lookups is the hiding rule: locals first, then host variables, then the
  // host's global objects.
  if (int s = FindLocal(nm); s >= 0) {
    auto n = std::make_unique<ZscNode>(ZscNode::E_LOCAL, id.line);
    n->slot = s;
    n->name = nm;
    n->stype = slot_types_[s];
    return n;
  }
  // Casts were taken in Primary and methods are called on an object or with '::', so a free name
  // before '(' has nothing left to mean.
  if (Peek().kind == ZscToken::T_LPAREN) Fail(id.line, "unknown function '" + nm + "'");
  ZscVarSlot vs;
  if (host_ && host_->FindVar(nm, vs)) {
    if (!vs.valid()) Fail(id.line, "variable '" + nm + "' has no storage");
    auto n = std::make_unique<ZscNode>(ZscNode::E_HOSTVAR, id.line);
    n->hvar = vs;
    n->name = nm;
    n->stype = vs.type;
    return n;
  }
  if (host_ && host_->FindGlobalObj(nm)) {
    auto n = std::make_unique<ZscNode>(ZscNode::E_GLOBAL, id.line);
    n->name = nm;
    return n;
  }
  // Without this test a known type used alone would be reported as an unknown name.
  if (ZscBuiltins::IsBuiltinClass(nm) || TypeDef::FindGlobalTypeName(nm))
    Fail(id.line, "syntax error: expected '::' after the type name '" + nm + "'");
  // a misspelt variable of the script or class name
  std::vector<taString> names;
  for (const auto& sc : scopes_)
    for (const auto& p : sc.names) names.push_back(p.first);
  // Walks over all types to gather spelling candidates, which costs nothing in normal use as the
  // parse is failing by now.
  for (const TypeDef* td : TypeDef::AllTypes())
    if (td->IsClass()) names.push_back(td->name);
  names.push_back("taMisc");
  Fail(id.line, "unknown name '" + nm + "'" + ZscBuiltins::DidYouMean(names, nm));
}

// Class::Value, Class::Enum::Value, Class::StaticMethod(args), taMisc::Fun(args)
std::unique_ptr<ZscNode> ZscParser::Scoped(const ZscToken& cls) {
  Next();   // ::
  const ZscToken& id = Expect(ZscToken::T_IDENT, "after '::'");
  int line = id.line;
  // Asked before the registered types, so a builtin class wins over a registered one of the same
  // name.
  if (ZscBuiltins::IsBuiltinClass(cls.text)) {
    const ZscBuiltinFun* f = ZscBuiltins::FindStatic(cls.text, id.text);
    if (!f) Fail(line, "unknown function " + cls.text + "::" + id.text);
    auto n = std::make_unique<ZscNode>(ZscNode::E_BUILTIN, line);
    n->builtin = f;
    n->name = cls.text + "::" + id.text;
    // A builtin value is read without parentheses and leaves before arguments are expected.
    if (f->is_value) return n;
    if (Peek().kind != ZscToken::T_LPAREN) FailAt(Peek(), "'(' after " + n->name);
    Args(n.get());
    int na = (int)n->kids.size();
    if (na < f->min_args || na > f->max_args)
      Fail(line, ZscBuiltins::WrongArgCount(n->name, f->min_args, f->max_args, na));
    return n;
  }
  TypeDef* td = TypeDef::FindGlobalTypeName(cls.text);
  if (!td || !td->IsClass()) Fail(cls.line, "unknown type '" + cls.text + "'");
  // A '(' after the name means a static method. Without one the name is tried as a static member
  // first and as an enum value after that.
  if (Peek().kind == ZscToken::T_LPAREN) {
    MethodDef* m = td->FindMethodName(id.text);
    if (!m) Fail(line, "unknown method " + td->name + "::" + id.text + ZscBuiltins::DidYouMean(td, id.text, true));
    if (!m->is_static) Fail(line, td->name + "::" + id.text + " is not a static method: call it on an object");
    auto n = std::make_unique<ZscNode>(ZscNode::E_STATICCALL, line);
    n->meth = m;
    n->name = td->name + "::" + id.text;
    Args(n.get());
    int na = (int)n->kids.size();
    if (na < m->MinArgs() || na > m->ArgCount())
      Fail(line, ZscBuiltins::WrongArgCount(n->name, m->MinArgs(), m->ArgCount(), na));
    // A void method leaves stype unset, so nothing is checked on its result.
    if (m->type && m->type->kind != TypeDef::TK_VOID) n->stype = m->type;
    return n;
  }
  const EnumDef* ed = nullptr;
  TypeDef* et = nullptr;
  taString full = td->name + "::" + id.text;
  // a static member (ColorSpace::use_lookup): read where it is, so it holds what C++ holds now
  if (Peek().kind != ZscToken::T_SCOPE) {
    const MemberDef* md = td->FindMemberName(id.text);
    if (md && md->is_static) {
      auto n = std::make_unique<ZscNode>(ZscNode::E_STATICMEMBER, line);
      n->smd = md;
      n->name = full;
      n->stype = md->type;
      return n;
    }
  }
  // Class::Enum::Value searches the named enum alone, while Class::Value asks the class and takes
  // the enum's type through et.
  if (Peek().kind == ZscToken::T_SCOPE) {
    Next();
    const ZscToken& v = Expect(ZscToken::T_IDENT, "after '::'");
    full += "::" + v.text;
    et = td->FindSubType(id.text);
    if (!et || !et->IsEnum()) Fail(line, "unknown enum type " + td->name + "::" + id.text);
    ed = et->FindEnumName(v.text);
  } else {
    ed = td->FindEnumValName(id.text, &et);
  }
  if (!ed) Fail(line, "unknown enum value or static method " + full);
  auto n = std::make_unique<ZscNode>(ZscNode::E_LIT, line);
  // The constant is stored as a number literal, and stype keeps the enum it came from.
  n->lit = Variant(ed->enum_no);
  n->stype = et;
  return n;
}

// Gives the node the member's type, or throws if the name cannot be right. With an object of
// unknown type it returns with stype unset and leaves the question open.
void ZscParser::CheckMember(ZscNode* n) {
  ZscNode* obj = n->Kid(0);
  if (obj->stype && obj->stype->IsString())
    Fail(n->line, "a String has no member '" + n->name + "' (its methods are called with ())");
  TypeDef* ot = ObjTypeOf(obj->stype);
  if (!ot) return;
  if (MemberDef* md = ot->FindMemberName(n->name)) {
    n->stype = md->type;
    return;
  }
  if (ot->FindMethodName(n->name) || ZscBuiltins::FindObjMethod(n->name) >= 0)
    Fail(n->line, "'" + n->name + "' is a method of " + ot->name + ": call it with ()");
  // A member known just to a derived type passes, but untyped: the pointer may hold such an
  // object, which shows only when the script runs.
  if (!DescendantHas(ot, n->name, false))
    Fail(n->line, "unknown member '" + n->name + "' of type " + TypeText(ot) + ZscBuiltins::DidYouMean(ot, n->name, false));
}

void ZscParser::CheckMethod(ZscNode* n) {
  ZscNode* obj = n->Kid(0);
  // kids[0] is the object and does not count as an argument.
  int na = (int)n->kids.size() - 1;
  if (obj->stype && obj->stype->IsString()) {
    int i = ZscBuiltins::FindStringMethod(n->name);
    if (i < 0) Fail(n->line, "unknown method '" + n->name + "' of String");
    const ZscStringMethod& sm = ZscBuiltins::StringMethod(i);
    if (na < sm.min_args || na > sm.max_args)
      Fail(n->line, ZscBuiltins::WrongArgCount("String::" + n->name, sm.min_args, sm.max_args, na));
    // The result of a String method gets no type, so a chain after it is not checked here.
    return;
  }
  TypeDef* ot = ObjTypeOf(obj->stype);
  if (!ot) return;
  // A registered method is preferred to an object builtin of the same name, which is tried further
  // down.
  if (MethodDef* m = ot->FindMethodName(n->name)) {
    // a derived type may override with other arguments only through another registration;
    // the declared type's registration is what the call is checked against
    if (na < m->MinArgs() || na > m->ArgCount())
      Fail(n->line, ZscBuiltins::WrongArgCount(ot->name + "::" + n->name, m->MinArgs(), m->ArgCount(), na));
    if (m->type && m->type->kind != TypeDef::TK_VOID) n->stype = m->type;
    return;
  }
  if (int i = ZscBuiltins::FindObjMethod(n->name); i >= 0) {
    const ZscObjMethod& om = ZscBuiltins::ObjMethod(i);
    if (na < om.min_args || na > om.max_args)
      Fail(n->line, ZscBuiltins::WrongArgCount(ot->name + "::" + n->name, om.min_args, om.max_args, na));
    return;
  }
  // A method found in a derived type alone passes without a check of its argument count, since the
  // declared type has no registration to compare with.
  if (!DescendantHas(ot, n->name, true))
    Fail(n->line, "unknown method '" + n->name + "' of type " + TypeText(ot) + ZscBuiltins::DidYouMean(ot, n->name, true));
}
