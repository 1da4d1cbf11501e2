/*
 * Gives an object a script that sees its members by name, compiling the text the subclass supplies
 * and running it through a host. CompileScript creates the host and the script on first need and
 * skips the work when the text is unchanged; RunScript calls it only while nothing is compiled.
 * Runs share a per-thread depth and stop flag: StopRunning or too deep a nesting sets the flag,
 * the host reports it to the running scripts, and it is cleared when the outermost run returns.
 */
#include "AbstractScriptBase.h"

#include "TypeDef.h"
#include "taMisc.h"
#include "taBase.h"
#include "zsc/ZscHost.h"
#include "zsc/ZscScript.h"

namespace {

// the script objects' runs under way on this thread
struct ScriptNesting {
  int depth = 0;
  bool stop = false;   // StopRunning or the bound: the runs under way end
};
// One per thread, so a stop never ends runs on another thread.
thread_local ScriptNesting t_nest;

// what a script object's script sees: the object as `this`, its members as variables
class ScriptObjHost : public ZscHost {
 public:
  explicit ScriptObjHost(AbstractScriptBase* sb) : sb_(sb) {}
  taBase* ThisObj() override { return sb_->GetThisPtr(); }
  bool FindVar(const taString& nm, ZscVarSlot& slot) override {
    taBase* obj = sb_->GetThisPtr();
    TypeDef* td = sb_->GetThisTypeDef();
    if (!obj || !td) return false;
    MemberDef* md = td->FindMemberName(nm);
    if (!md || !md->type) return false;
    TypeDef* mt = md->type;
    slot.owner = obj;
    slot.read_only = false;
    slot.addr = md->GetOff(obj);
    if (mt->IsPointer() || mt->IsSmartRef()) {
      // an object variable: declared as its class, stored as the pointer or reference
      slot.type = mt->pointee ? mt->pointee : taBase::StatTypeDef();
      slot.store = mt;
    } else if (mt->IsClass()) {
      // an inline object is reached, not replaced
      slot.type = mt;
      slot.store = mt;
      slot.read_only = true;
    } else {
      slot.type = mt;
      slot.store = nullptr;
    }
    return slot.valid();
  }
  bool StopRequested() override { return t_nest.stop || ZscHost::StopRequested(); }
  taString ScriptName() override { return name_; }
  void SetName(const taString& nm) { name_ = nm; }

 private:
  AbstractScriptBase* sb_;
  taString name_ = "script";
};

}  // namespace

AbstractScriptBase::AbstractScriptBase() = default;
AbstractScriptBase::~AbstractScriptBase() = default;

void AbstractScriptBase::ClearScript() {
  if (script_) script_->Clear();
  compiled_text_ = taString();
  compiled_ = false;
}

bool AbstractScriptBase::CompileScript(bool force) {
  if (GetScriptSource() == NoScript) {
    ClearScript();
    compiled_ = true;
    return true;
  }
  taString text, name;
  if (!GetScriptText(text, name)) {
    // Without its text the old script is dropped rather than left to run stale; compiled_ is then
    // false, so the next RunScript asks for the text again.
    ClearScript();
    return false;
  }
  if (!force && compiled_ && script_ && script_->compiled() && text == compiled_text_) return true;
  if (!host_) host_ = std::make_unique<ScriptObjHost>(this);
  if (!script_) script_ = std::make_unique<ZscScript>();
  // The cast holds because host_ is only ever created as a ScriptObjHost, just above. The name is
  // set before Compile so that it is there for the messages.
  static_cast<ScriptObjHost*>(host_.get())->SetName(name.empty() ? taString("script") : name);
  compiled_ = script_->Compile(text, host_.get());
  compiled_text_ = text;
  return compiled_;
}

void AbstractScriptBase::StopRunning() {
  // With no run under way the flag must stay clear, or the next run would be refused.
  if (t_nest.depth > 0) t_nest.stop = true;
}

bool AbstractScriptBase::RunScript() {
  if (GetScriptSource() == NoScript) return true;
  struct Nest {
    Nest() { ++t_nest.depth; }
    ~Nest() {
      // Runs on every return path, refusals included, so the depth stays balanced.
      if (--t_nest.depth == 0) t_nest.stop = false;
    }
  } nest;
  if (t_nest.stop) return false;
  // This run is already counted: the 100th nested run goes ahead, the 101st is refused.
  if (t_nest.depth > kMaxNesting) {
    taBase* obj = GetThisPtr();
    taMisc::Error("the script of", obj ? obj->GetTypeDef()->name + " " + obj->GetDisplayName().excerpt() : taString("an object"),
                  "was not run -- scripts run from each other's calls nest more than", taString(kMaxNesting),
                  "deep here -- a chain that deep is not supported (does a script build what runs it?)");
    // Ends the callers too; otherwise each could go on and run into the bound again.
    t_nest.stop = true;
    return false;
  }
  if (!compiled_ && !CompileScript(false)) return false;
  if (!script_) return false;
  return script_->Run() == ZscScript::RUN_OK;
}
