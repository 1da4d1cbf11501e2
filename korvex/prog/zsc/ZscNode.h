#pragma once
// ZscNode: one node of a parsed script. Expressions and statements share the node type; the
// kind says which fields count. Names are resolved when the script is checked (locals to
// frame slots, host variables to their slots, enum constants to literals, static methods to
// their MethodDef), so running does no name lookup apart from members and methods of objects,
// whose lookups are cached per node by the object's type.

#include "ZscNum.h"
#include "ZscNumOps.h"
#include "ZscVarSlot.h"
#include "Variant.h"

#include <memory>
#include <vector>

class MemberDef;
class ZscRunner;
class MethodDef;
class TypeDef;
struct ZscBuiltinFun;

class ZscNode {
 public:
  enum Kind {
    // expressions
    E_LIT,          // lit
    E_LOCAL,        // slot: a block local in the frame
    E_HOSTVAR,      // hvar: a host variable
    E_GLOBAL,       // name: a host global object, looked up at each use
    E_THIS,         // the host's ThisObj
    E_ROOT,         // the start of a leading "." path
    E_MEMBER,       // kids[0] . name
    E_METHCALL,     // kids[0] . name ( kids[1..] )
    E_STATICCALL,   // meth ( kids[0..] )
    E_STATICMEMBER, // smd: a static member of a class, read as Class::name
    E_BUILTIN,      // builtin ( kids[0..] ): taMisc:: calls and values
    E_CAST,         // decl_type ( kids[0] ): int(x), String(x) ...
    E_INDEX,        // kids[0] [ kids[1..] ]
    E_UNARY,        // op kids[0]: - ! ~ +
    E_BINARY,       // kids[0] op kids[1]
    E_AND, E_OR,    // short-circuit
    E_COND,         // kids[0] ? kids[1] : kids[2]
    E_ASSIGN,       // kids[0] op= kids[1] (op T_ASSIGN for plain =)
    E_PREINC, E_PREDEC, E_POSTINC, E_POSTDEC,
    E_COMMA,        // kids evaluated in order, the last one's value
    // statements
    S_BLOCK,        // kids, in a scope of their own
    S_SEQ,          // kids, no scope (a declaration of several names)
    S_DECL,         // slot, decl_type, kids[0] = initialiser (optional)
    S_EXPR,         // kids[0]
    S_IF,           // kids: cond, then, else (null when none)
    S_FOR,          // kids: init, cond, step, body (null when absent)
    S_WHILE,        // kids: cond, body
    S_DO,           // kids: body, cond
    S_BREAK, S_CONTINUE,
    S_RETURN,       // kids[0] optional
    S_EMPTY,
  };

  Kind kind = S_EMPTY;
  int line = 0;
  int op = 0;                       // ZscToken::Kind of the operator
  int slot = -1;                    // frame index of a local
  taString name;                    // member, method or global name
  Variant lit;
  TypeDef* decl_type = nullptr;     // declared type (a class type means a pointer to it)
  TypeDef* stype = nullptr;         // static type of an expression, when known
  ZscVarSlot hvar;
  MethodDef* meth = nullptr;        // static call
  const MemberDef* smd = nullptr;   // static member
  const ZscBuiltinFun* builtin = nullptr;
  std::vector<std::unique_ptr<ZscNode>> kids;
  int height = 1;                   // levels of the tree from here down, bounded by the parser

  // typed evaluation, set when the script is checked: nk is the kind of number the value
  // always is (ZscNum::NONE: not known); fast nodes compute on ZscNum values without a Variant
  // (every use of a typed local is fast: its value lives only in the runner's number frame)
  ZscNum::Kind nk = ZscNum::NONE;
  ZscNum::Kind ak = ZscNum::NONE;   // E_ASSIGN with an operator: kind of (target op value)
  bool fast = false;
  bool hvar_in_variant = false;     // E_HOSTVAR: the host keeps the value in a Variant
  ZscNum num;                       // E_LIT: the literal as a number
  // the typed evaluation of a node with nk set (chosen for its form), and of its operator
  ZscNum (*numfn)(ZscRunner& r, const ZscNode* n) = nullptr;
  ZscNumOps::BinFn binfn = nullptr; // E_BINARY, and E_ASSIGN with an operator
  bool body_checks = false;         // a loop whose body always passes a statement's stop check

  // per-node lookup caches, keyed by the type of the object last seen here
  mutable const TypeDef* cache_td = nullptr;
  mutable MemberDef* cache_md = nullptr;
  mutable MethodDef* cache_meth = nullptr;
  mutable signed char cache_refs = -1;   // the call's method takes reference arguments: -1 not yet known
  mutable int cache_builtin = -1;   // index into the object builtins, when no MethodDef

  ZscNode(Kind k, int ln) : kind(k), line(ln) {}
  ZscNode* Kid(size_t i) const { return i < kids.size() ? kids[i].get() : nullptr; }
  void Add(std::unique_ptr<ZscNode> n) {
    if (n && n->height >= height) height = n->height + 1;
    kids.push_back(std::move(n));
  }
  void AddNull() { kids.emplace_back(); }
};
