#pragma once
// ZscParser: reads the tokens of a script into a tree and checks it in the same pass. C-like
// scoping makes this possible: a local is declared before it is used, so every name is
// resolved where it is read (block locals to frame slots, then the host's variables and global
// objects, then type names for static calls and enum constants). Members and methods are
// checked against the static type of the object where that type is known; a name that no
// type derived from it has either is an error. Throws ZscError at the first problem.

#include "ZscNode.h"
#include "ZscToken.h"

#include <memory>
#include <unordered_map>
#include <vector>

class ZscHost;

class ZscParser {
 public:
  ZscParser(const std::vector<ZscToken>& toks, ZscHost* host);
  // the whole script as one block
  std::unique_ptr<ZscNode> ParseScript();
  // name=value settings for the script's top-level variables: a top-level declaration of a
  // named variable takes the value text in place of its initialiser (converted when it runs,
  // so a value of the wrong kind is an error on that line); used[i] is set for each one taken
  void SetTopSettings(const std::vector<std::pair<taString, taString>>* settings, std::vector<bool>* used) {
    settings_ = settings;
    settings_used_ = used;
  }
  // the names the script declares at its top level, in order (after ParseScript)
  const std::vector<taString>& top_names() const { return top_names_; }
  int n_slots() const { return (int)slot_types_.size(); }
  const std::vector<TypeDef*>& slot_types() const { return slot_types_; }

  // the builtin value types by their script names (int, float, String ...), or null
  static TypeDef* BuiltinTypeName(const taString& nm);
  // the class an expression of type t points to, when it is an object type
  static TypeDef* ObjTypeOf(const TypeDef* t);

 private:
  using NodeP = std::unique_ptr<ZscNode>;
  const ZscToken& Peek(int ahead = 0) const;
  const ZscToken& Next();
  bool Accept(ZscToken::Kind k);
  const ZscToken& Expect(ZscToken::Kind k, const char* context);
  [[noreturn]] void Fail(int line, const taString& msg) const;
  [[noreturn]] void FailAt(const ZscToken& t, const taString& expected) const;

  NodeP Statement();
  NodeP Block();
  NodeP Declaration(TypeDef* td);
  NodeP ExprStatement();
  bool LooksLikeDecl(TypeDef*& td, int& ntoks);
  NodeP Expression();            // with the comma operator
  NodeP Assignment();
  NodeP Conditional();
  NodeP Binary(int prec);
  NodeP Unary();
  NodeP Postfix(NodeP base);
  NodeP Primary();
  NodeP NameRef(const ZscToken& id);
  NodeP Scoped(const ZscToken& id);
  void Args(ZscNode* call);
  void CheckMember(ZscNode* n);
  void CheckMethod(ZscNode* n);
  void CheckLValue(const ZscNode* n, const char* what) const;

  // the names one block declares, in order; a block of many (a script's top level may hold
  // a million declarations) is looked up through an index, so parsing stays linear
  struct Scope {
    std::vector<std::pair<taString, int>> names;
    std::unordered_map<taString, int> index;   // made once names passes kIndexFrom
    static constexpr size_t kIndexFrom = 16;
    int Find(const taString& nm) const;
    void Add(const taString& nm, int slot);
  };
  void PushScope() { scopes_.emplace_back(); }
  void PopScope() { scopes_.pop_back(); }
  int FindLocal(const taString& nm) const;

  const std::vector<ZscToken>& toks_;
  ZscHost* host_;
  size_t pos_ = 0;
  int depth_ = 0;        // nesting, bounded so that a pathological script cannot exhaust the stack
  int loop_depth_ = 0;   // break and continue need an enclosing loop
  std::vector<Scope> scopes_;
  std::vector<taString> top_names_;
  std::vector<TypeDef*> slot_types_;
  const std::vector<std::pair<taString, taString>>* settings_ = nullptr;
  std::vector<bool>* settings_used_ = nullptr;
};
