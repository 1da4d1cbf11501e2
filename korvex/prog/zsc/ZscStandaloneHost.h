#pragma once
// ZscStandaloneHost: the host for scripts that belong to no program: files run from the
// command line or the start-up file, and text typed into the shell. It keeps its own
// variables (made by the caller before a compile, they live as long as the host), global
// objects by name, an optional `this`, and a stop flag another thread may set.

#include "ZscHost.h"
#include "taInterrupt.h"
#include "Variant.h"

#include <atomic>
#include <deque>
#include <vector>

class ZscStandaloneHost : public ZscHost {
 public:
  ZscStandaloneHost() = default;
  ~ZscStandaloneHost() override;
  ZscStandaloneHost(const ZscStandaloneHost&) = delete;
  ZscStandaloneHost& operator=(const ZscStandaloneHost&) = delete;

  // a variable of declared type td (int, String, a class for an object pointer ...) with its
  // first value; an existing one of that name keeps its place and takes the new type and value
  bool AddVar(const taString& nm, TypeDef* td, const Variant& val = Variant());
  Variant GetVar(const taString& nm) const;   // invalid when there is none
  bool SetVar(const taString& nm, const Variant& val);
  bool HasVar(const taString& nm) const { return FindVarIdx(nm) >= 0; }
  void ClearVars();

  // a global object by name (the host refs it while it holds it)
  void SetGlobalObj(const taString& nm, taBase* obj);
  void SetThis(taBase* obj);
  void SetRoot(taBase* obj);   // null: the toolkit's root
  void SetScriptName(const taString& nm) { script_name_ = nm; }
  void RequestStop(bool stop = true) { stop_ = stop; }

  taBase* ThisObj() override;
  bool FindVar(const taString& nm, ZscVarSlot& slot) override;
  taBase* FindGlobalObj(const taString& nm) override;
  taBase* RootObj() override;
  bool StopRequested() override { return stop_.load(std::memory_order_relaxed) || taInterrupt::Requested(); }
  taString ScriptName() override { return script_name_; }

 private:
  // a number is kept as its own C type (scripts read it without a Variant), anything else
  // in val; store is the type of what addr() holds
  struct Var {
    taString name;
    TypeDef* type = nullptr;
    TypeDef* store = nullptr;
    Variant val;
    union {
      bool b;
      int i;
      long long l;
      float f;
      double d;
    } num{};
    void* addr() { return store->IsVariant() ? static_cast<void*>(&val) : static_cast<void*>(&num); }
  };
  int FindVarIdx(const taString& nm) const;
  std::deque<Var> vars_;   // a deque: slots handed out point into it and must not move
  std::vector<std::pair<taString, Variant>> globals_;
  Variant this_;
  Variant root_;
  taString script_name_ = "script";
  std::atomic<bool> stop_{false};
};
