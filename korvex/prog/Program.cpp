/*
 * Generates, compiles and runs the two scripts of a program, and carries stops and failures along
 * chains of programs that call each other. Init and Run go through CallInit and Call, which write
 * the end note, to the _impl methods, which handle the nesting bound, the configuration check and
 * the programs called. RunScript then regenerates the text, recompiles it if needed and runs it.
 * The running script reaches back through ProgramZscHost for variables, objects and the question
 * whether to stop. The step state and stop_all_ are static, so the programs of a chain share them.
 */
#include "Program.h"
#include "ProgramZscHost.h"
#include "ProgramCall.h"
#include "DynEnumType.h"
#include "zsc/ZscScript.h"
#include "zsc/ZscVarSlot.h"
#include "taInterrupt.h"
#include "taMisc.h"
#include "ProgramRef.h"
#include "SmartRefReg.h"

#include <algorithm>

Program* Program::step_prog_ = nullptr;
bool Program::step_running_ = false;
std::atomic<bool> Program::stop_all_{false};

namespace {
// A program's Init initialises the programs it calls from inside its own, and a call runs the
// called program's script inside the caller's: a chain of calls nests on the stack, so a
// chain past the bound is refused instead of running into the end of the stack. Inits and
// runs nest apart (a run inits the programs it calls before any of them runs).
struct CallNesting {
  int depth = 0;
  const Program* outer = nullptr;   // where the chain started
  bool refused = false;             // the bound was hit: the callers end without a report of their own
};
// Kept per thread, since a chain of calls lives on one thread's stack: chains on two threads do
// not add up to one depth.
thread_local CallNesting t_init_nest, t_run_nest;

// Counts one level for as long as it lives, so each return path of CallInit_impl and Call_impl
// gives its level back. The outermost scope resets refused on entry and exit: a refusal stays
// visible to the callers still unwinding, but not to the next chain.
struct NestScope {
  CallNesting& n;
  NestScope(CallNesting& nn, const Program* p) : n(nn) {
    if (n.depth++ == 0) {
      n.outer = p;
      n.refused = false;
    }
  }
  ~NestScope() {
    if (--n.depth == 0) {
      n.outer = nullptr;
      n.refused = false;
    }
  }
  // The scope that asks is already counted: with a bound of 100 the hundredth nested program still
  // goes on, and the next one, at depth 101, is refused.
  bool TooDeep() const { return n.depth > Program::kMaxCallDepth; }
};

// Sets refused as well as reporting. CallInit_impl and RunScript look at it and skip their own
// error about the called program, so a long chain does not repeat the same failure at each level.
void ReportTooDeep(CallNesting& n, const Program* prog, const Program* caller, const char* what) {
  n.refused = true;
  taString where = "(the chain starts at " + (n.outer ? n.outer->name : taString("?"));
  if (caller) where += "; " + caller->name + " calls " + prog->name;
  taMisc::Error("program", prog->name, what, "-- programs calling each other nest more than",
                taString(Program::kMaxCallDepth), "deep here", where + ")",
                "-- a chain of calls that deep is not supported: shorten it");
}
}  // namespace

void Program::Initialize() {
  flags = PF_NONE;
  run_state = NOT_INIT;
  ret_val = RV_OK;
  indent_lvl = 0;
  // One host per script, because the init flag decides which line list and which script name its
  // messages use.
  host_init_ = new ProgramZscHost(this, true);
  host_main_ = new ProgramZscHost(this, false);
  init_scr_ = new ZscScript;
  main_scr_ = new ZscScript;
}

void Program::Destroy() {
  if (step_prog_ == this) step_prog_ = nullptr;
  // the scripts hold slots into our variables: drop them before the variables go
  delete init_scr_;
  delete main_scr_;
  // The hosts go after the scripts, which were compiled against them.
  delete host_init_;
  delete host_main_;
  init_scr_ = main_scr_ = nullptr;
  host_init_ = host_main_ = nullptr;
}

void Program::Copy_(const Program& cp) {
  short_nm = cp.short_nm;
  tags = cp.tags;
  desc = cp.desc;
  flags = cp.flags;
  objs = cp.objs;
  types = cp.types;
  args = cp.args;
  vars = cp.vars;
  init_code = cp.init_code;
  prog_code = cp.prog_code;
  run_state = NOT_INIT;
  // Without a key the next run compiles afresh, so the copy binds its script to its own variables.
  init_compiled_.clear();
  main_compiled_.clear();
  UpdateVarRefs_NewPar();
}

// --- generation

int Program::AddScriptLine(taBase* el, const taString& code, int pline_flags, const taString& desc) {
  // Outside GenScript there is no list to write to: the line is dropped and -1 returned, which is
  // no valid line number.
  if (!cur_lines_) return -1;
  ProgLine ln;
  ln.el = el;
  ln.code = code;
  ln.flags = pline_flags;
  ln.desc = desc;
  ln.indent = indent_lvl < 0 ? 0 : indent_lvl;
  ln.line_no = (int)cur_lines_->size() + 1;
  cur_lines_->push_back(ln);
  return ln.line_no;
}

void Program::AddTraceLine(taBase* el, bool first, const taString& msg) {
  bool verbose = HasProgFlag(TRACE);
  if (ProgEl* pe = dynamic_cast<ProgEl*>(el)) verbose = verbose || pe->HasProgFlag(ProgEl::VERBOSE);
  if (!verbose || !el) return;
  taString lit = name + ": " + el->GetDisplayName();
  lit.gsub("\n", " ");
  // Backslashes are doubled before the quotes are escaped. The other way round, the backslash put
  // before a quote would be doubled too, and the quote would end the literal early.
  lit.gsub("\\", "\\\\");
  lit.gsub("\"", "\\\"");
  taString code = "taMisc::Info(\"" + lit + "\"";
  // msg goes in unescaped, as script expressions evaluated when the line runs, so plain text must
  // bring its own quotes.
  if (!first && !msg.empty()) code += ", " + msg;
  code += ");";
  AddScriptLine(el, code, ProgLine::PL_TRACE);
}

// Each ProgLine becomes one line of text, so a line number in the script equals the ProgLine's
// line_no, as long as no code string contains a line break itself.
taString Program::LinesText(const std::vector<ProgLine>& lines) {
  taString txt;
  for (const ProgLine& ln : lines) {
    for (int i = 0; i < ln.indent; ++i) txt += "  ";
    txt += ln.code;
    txt += "\n";
  }
  return txt;
}

taBase* Program::LineEl(int line_no, bool init) const {
  const std::vector<ProgLine>& lines = init ? init_lines_ : main_lines_;
  // Line numbers count from 1, so 0 is out of range like a number past the end, and both give
  // null.
  if (line_no < 1 || line_no > (int)lines.size()) return nullptr;
  return lines[line_no - 1].el;
}

bool Program::GenScript() {
  init_lines_.clear();
  main_lines_.clear();
  // Elements write through AddScriptLine into whichever list cur_lines_ points at, so it must be
  // switched between the two codes and cleared afterwards.
  cur_lines_ = &init_lines_;
  indent_lvl = 0;
  init_code.GenZsc(this);
  // an element that left the level unbalanced must not shift the other script
  cur_lines_ = &main_lines_;
  indent_lvl = 0;
  prog_code.GenZsc(this);
  cur_lines_ = nullptr;
  indent_lvl = 0;
  taString it = LinesText(init_lines_);
  taString mt = LinesText(main_lines_);
  // Compared before the new text replaces the old. The result is for the caller's information;
  // CompileIfChanged makes its own comparison with the text last compiled.
  bool changed = it != init_text_ || mt != main_text_;
  init_text_ = it;
  main_text_ = mt;
  return changed;
}

taString Program::VarsSignature() const {
  // what a compiled script bound to: when any of it changes, the slots are stale
  taString sig;
  // The address goes in because slots point into the variable itself: one made anew under the same
  // name and type needs new slots. Values are left out, so setting a variable does not cause a
  // recompile.
  auto add = [&sig](const ProgVar_List& l) {
    for (ProgVar* v : l) {
      sig += v->name + ":" + taString((int)v->var_type) + ":" +
             taString((double)(uintptr_t)v) + ":" +
             (v->object_type ? v->object_type->name : taString()) + ":" +
             (v->hard_enum_type ? v->hard_enum_type->name : taString()) + ";";
    }
  };
  add(args);
  sig += "|";
  add(vars);
  return sig;
}

bool Program::CompileIfChanged(bool init) {
  ZscScript* scr = init ? init_scr_ : main_scr_;
  taString& done = init ? init_compiled_ : main_compiled_;
  taString key = (init ? init_script() : main_script()) + "\x01" + VarsSignature();
  if (scr->compiled() && key == done) return true;
  // Emptied before compiling, so a failed compile leaves no old key that a later call could match.
  done.clear();
  ZscHost* host = init ? host_init_ : host_main_;
  if (!scr->Compile(init ? init_script() : main_script(), host)) return false;
  done = key;
  return true;
}

int Program::RunScript(bool init) {
  GenScript();
  if (!CompileIfChanged(init)) {
    // A compile error sends even the main script back to NOT_INIT, so the next Call goes through
    // Init, with its configuration check, before it tries again.
    run_state = NOT_INIT;
    return ret_val = RV_COMPILE_ERR;
  }
  ZscScript* scr = init ? init_scr_ : main_scr_;
  run_state = init ? INIT : RUN;
  // A name left over from an earlier run would make the host ask for a stop as soon as this run
  // began.
  failed_call_ = "";
  ZscScript::RunStatus st = scr->Run();
  // (a call that failed as the script's last statement ends it as well as one before another)
  if ((st == ZscScript::RUN_STOPPED || st == ZscScript::RUN_OK) && !failed_call_.empty()) {
    if (!t_run_nest.refused) taMisc::Error("program", name, "stopped: the program it called failed:", failed_call_);
    failed_call_ = "";
    st = ZscScript::RUN_ERROR;
  }
  switch (st) {
    case ZscScript::RUN_OK:
      run_state = DONE;
      return ret_val = RV_OK;
    case ZscScript::RUN_STOPPED:
      // An init cut short may have done part of its work, so it has to be run again; a stopped run
      // keeps its Init and can be started again without one.
      run_state = init ? NOT_INIT : STOP;
      return ret_val = RV_STOPPED;
    default:
      // After a failed run the state is DONE, so the next Call skips Init; ret_val is what tells
      // this end from a good one.
      run_state = init ? NOT_INIT : DONE;
      return ret_val = RV_RUNTIME_ERR;
  }
}

// --- running

void Program::NoteEnd(bool init, int errors_before, int warnings_before) {
  // Reports are told apart by count. With 4 errors before and 6 now, plus 1 new warning, errors is
  // 2 and warnings 1: error number 5 is quoted, and the note adds "2 more".
  const int errors = taMisc::ReportCount(taMisc::MSG_ERROR) - errors_before;
  const int warnings = taMisc::ReportCount(taMisc::MSG_WARNING) - warnings_before;
  end_note_ = "";
  if (errors <= 0 && warnings <= 0) return;
  const int level = errors > 0 ? taMisc::MSG_ERROR : taMisc::MSG_WARNING;
  const int before = errors > 0 ? errors_before : warnings_before;
  // the first is the cause (the later ones say what it stopped); one dropped meanwhile: the last
  taString why = taMisc::ReportText(level, before + 1);
  if (why.empty()) why = taMisc::ReportText(level, taMisc::ReportCount(level));
  end_note_ = (errors > 0 ? taString(init ? "Init failed: " : "Run failed: ") : taString("warning: ")) + why;
  const int more = errors + warnings - 1;
  if (more > 0) end_note_ += " (and " + taString(more) + " more in the Messages pane)";
}

int Program::Init() { return CallInit(nullptr); }

int Program::CallInit(Program* caller) {
  // A start from outside writes the note; a nested init leaves it alone, and its reports fall
  // within the outer program's counts. A program already running goes straight to CallInit_impl,
  // which refuses it, and its note stays as it was.
  if (!caller && !IsRunning()) {
    const int e0 = taMisc::ReportCount(taMisc::MSG_ERROR), w0 = taMisc::ReportCount(taMisc::MSG_WARNING);
    end_note_ = "";
    const int r = CallInit_impl(nullptr);
    NoteEnd(true, e0, w0);
    return r;
  }
  return CallInit_impl(caller);
}

int Program::CallInit_impl(Program* caller) {
  if (TestError(IsRunning(), "CallInit", "program", name, "is already running -- a program cannot initialise itself while it runs"))
    return RV_RUNNING;
  NestScope nest(t_init_nest, this);
  if (nest.TooDeep()) {
    ReportTooDeep(t_init_nest, this, caller, "was not initialised");
    run_state = NOT_INIT;
    return ret_val = RV_INIT_ERR;
  }
  // A nested init leaves the flags as they are, so a stop asked for while the outer program
  // initialises is not lost.
  if (!caller) { stop_all_ = false; stop_req_ = false; }
  if (!CheckConfig(false)) {
    run_state = NOT_INIT;
    return ret_val = RV_CHECK_ERR;
  }
  // Set before the targets are initialised: when two programs call each other, the inner one finds
  // this one in INIT and skips it, which ends the cycle.
  run_state = INIT;
  // the programs this one calls are initialised with it, once each
  std::vector<Program*> targets;
  GetCallTargets(targets);
  for (Program* t : targets) {
    if (t == this || t->IsRunning()) continue;
    // Targets are initialised before this program's own init code runs. The first failure ends the
    // Init, and the targets after it are not tried.
    int r = t->CallInit(this);
    if (r != RV_OK) {
      run_state = NOT_INIT;
      if (!t_init_nest.refused) taMisc::Error("program", name, "could not initialise the program it calls:", t->name);
      return ret_val = RV_INIT_ERR;
    }
  }
  const int r = RunScript(true);
  if (!caller) SigEmit(SLS_ITEM_UPDATED_ND);   // its panel shows the new state, wherever the Init came from
  return r;
}

int Program::Run() { return Call(nullptr); }

int Program::Call(Program* caller) {
  if (!caller && !IsRunning()) {
    const int e0 = taMisc::ReportCount(taMisc::MSG_ERROR), w0 = taMisc::ReportCount(taMisc::MSG_WARNING);
    end_note_ = "";
    const int r = Call_impl(nullptr);
    // When Call_impl had to Init first without a caller, CallInit has already written a note of
    // its own. This one replaces it, counting from before that Init, so a failed Init reads "Run
    // failed: ..." here.
    NoteEnd(false, e0, w0);
    return r;
  }
  return Call_impl(caller);
}

int Program::Call_impl(Program* caller) {
  if (TestError(IsRunning(), "Call", "program", name, "is already running -- it cannot be called again from within itself"))
    return RV_RUNNING;
  // a call from outside any program starts a new run: an old stop request must not end it
  if (!caller) { stop_all_ = false; stop_req_ = false; }
  NestScope nest(t_run_nest, this);
  if (nest.TooDeep()) {
    ReportTooDeep(t_run_nest, this, caller, "was not run");
    if (caller) caller->failed_call_ = name;
    return ret_val = RV_RUNTIME_ERR;
  }
  // DONE and STOP both go on without an Init, so the variables start with what the last run left
  // in them.
  if (run_state == NOT_INIT) {
    if (CallInit(caller) != RV_OK) {
      taMisc::Error("program", name, "cannot run because it cannot be initialized -- see console for errors");
      if (caller) caller->failed_call_ = name;
      return ret_val = RV_INIT_ERR;
    }
  }
  // its state for the panels, wherever the run came from (a script, a property panel's
  // button): running (shown when events are handled), then how it ended
  if (!caller) SigEmit(SLS_ITEM_UPDATED_ND);
  const int r = RunScript(false);
  if (!caller) SigEmit(SLS_ITEM_UPDATED_ND);
  // The failure is left with the caller, so it ends the caller's run even where the script ignores
  // the returned value. A stop is not recorded here, so that it does not turn into an error;
  // StopRequested handles it.
  if (caller && r != RV_OK && r != RV_STOPPED) caller->failed_call_ = name;
  // The stepped program has come to a good end, so stop_all_ stops its caller at the next
  // statement. step_running_ is needed as well because step_prog_ outlives the step: without it, a
  // plain Run later would be stopped here too.
  if (r == RV_OK && caller && step_running_ && step_prog_ == this) stop_all_ = true;   // one step done
  return r;
}

int Program::Step() {
  std::vector<Program*> targets;
  // Targets come in the order of first appearance, init code before run code. The first that is
  // not this program sets the length of the step.
  GetCallTargets(targets);
  Program* sp = nullptr;
  for (Program* t : targets)
    if (t != this) { sp = t; break; }
  if (!sp) return Run();
  Program* prev = step_prog_;
  // Set before Run, because the called program compares itself with it in Call_impl.
  step_prog_ = sp;
  step_running_ = true;
  const int r = Run();
  step_running_ = false;
  // the stepped program stays the one being stepped (its views refresh each pass) until
  // another is stepped
  if (r != RV_OK && r != RV_STOPPED) step_prog_ = prev;
  return r;
}

void Program::Stop() {
  // stop_req_ marks this program, while stop_all_ reaches the others in the chain. These are just
  // flags that scripts look at between statements, so Stop returns without waiting for the run to
  // end.
  stop_req_ = true;
  stop_all_ = true;
}

bool Program::StopRequested() const { return stop_req_ || stop_all_ || taInterrupt::Requested(); }

bool Program::IsStepProg() const { return step_prog_ == this; }

// --- variables

ProgVar* Program::FindVarName(const taString& nm) const {
  // Arguments come first, so one hides a global variable of the same name from scripts, SetVar and
  // GetVar alike.
  if (ProgVar* v = args.FindName(nm)) return v;
  return vars.FindName(nm);
}

bool Program::SetVar(const taString& nm, const Variant& v) {
  ProgVar* pv = FindVarName(nm);
  if (TestError(!pv, "SetVar", "variable:", nm, "not found in program:", name)) return false;
  if (TestError(!pv->SetVar(v), "SetVar", "value", (v.isStringType() ? v.toString().quoted_start() : v.toString()),
                "for variable:", nm, "in program:", name,
                "does not fit its type:", pv->GetTypeName()))
    return false;
  return true;
}

Variant Program::GetVar(const taString& nm) const {
  ProgVar* pv = FindVarName(nm);
  if (TestError(!pv, "GetVar", "variable:", nm, "not found in program:", name)) return Variant();
  return pv->GetVar();
}

ProgVar* Program::FindMakeVarName(const taString& nm, bool& made_new) {
  made_new = false;
  // Looks among the globals alone, unlike FindVarName: a name that belongs to an argument still
  // gets a new global here.
  if (ProgVar* v = vars.FindName(nm)) return v;
  // through the placeholder name, so that no automatic name is ever given to it
  ProgVar* v = vars.New(1, nullptr, "(default name)");
  if (!v) return nullptr;
  v->SetName(nm);
  v->SigEmitUpdated();
  made_new = true;
  return v;
}

namespace {
void CollectCalls(ProgEl_List& l, std::vector<Program*>& out) {
  for (ProgEl* el : l) {
    // An element that is off takes its children with it, so programs called from inside it are not
    // initialised and do not count for Step.
    if (el->HasProgFlag(ProgEl::OFF)) continue;
    if (ProgramCall* pc = dynamic_cast<ProgramCall*>(el)) {
      Program* t = pc->GetTarget();
      // A target is listed once, however many calls name it, and keeps its first place.
      if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    std::vector<ProgEl_List*> kids;
    el->GetChildLists(kids);
    for (ProgEl_List* k : kids) CollectCalls(*k, out);
  }
}
}  // namespace

void Program::GetCallTargets(std::vector<Program*>& targets) {
  CollectCalls(init_code, targets);
  CollectCalls(prog_code, targets);
}

namespace {
void RepointRefs(Program* prog, ProgEl_List& l) {
  for (ProgEl* el : l) {
    // References are found through the type data, not per element class, so a new element type is
    // covered once its ProgVarRef member is registered.
    for (MemberDef* md : el->GetTypeDef()->members()) {
      if (!md->type->IsSmartRef() || !md->type->pointee ||
          !md->type->pointee->InheritsFrom(ProgVar::StatTypeDef()))
        continue;
      ProgVarRef* ref = static_cast<ProgVarRef*>(md->GetOff(el));
      ProgVar* v = ref->ptr();
      // Empty references and those already inside this program stay as they are. When this program
      // has no variable of that name the lookup gives null, which clears the reference instead of
      // leaving it on the other program's variable.
      if (!v || v->GetMyOwner<Program>() == prog) continue;
      *ref = prog->FindVarName(v->name);
    }
    std::vector<ProgEl_List*> kids;
    el->GetChildLists(kids);
    for (ProgEl_List* k : kids) RepointRefs(prog, *k);
  }
}
}  // namespace

void Program::UpdateVarRefs_NewPar() {
  RepointRefs(this, init_code);
  RepointRefs(this, prog_code);
  // dynamic enum values name the program's own types
  for (ProgVar_List* l : {&args, &vars}) {
    for (ProgVar* v : *l) {
      DynEnumType* et = v->dyn_enum_val.enum_type.ptr();
      if (!et || et->GetMyOwner<Program>() == this) continue;
      // The cast gives null when types has no entry of that name or the entry is not a dynamic
      // enum, which empties the reference.
      v->dyn_enum_val.enum_type = dynamic_cast<DynEnumType*>(types.FindName(et->name));
    }
  }
}

namespace {
// what an object's check reports names the program and the object it came from
taString ObjCheckPlace(const void* ctx, int) {
  // ctx is the object that CheckChildConfig_impl hands to ReportPlace; it has to be passed as a
  // taBase pointer for this cast to hold.
  const taBase* obj = static_cast<const taBase*>(ctx);
  const Program* prog = obj->GetMyOwner<Program>();
  return "program " + (prog ? prog->name : taString("?")) + ": " + obj->GetTypeDef()->name + " " + obj->GetName();
}
}  // namespace

bool Program::InProgObjs(const taBase* obj) {
  // The walk starts at the owner, so obj itself is not tested, while objects nested at any depth
  // below the list count. Null gives false.
  for (const taBase* o = obj ? obj->GetOwner() : nullptr; o; o = o->GetOwner())
    if (dynamic_cast<const ProgObjList*>(o)) return true;
  return false;
}

void Program::CheckChildConfig_impl(bool quiet, bool& ok) {
  inherited::CheckChildConfig_impl(quiet, ok);
  // ok is cleared on a fault and not set otherwise, and the loops go on after one, so a single
  // check can report the faults of several variables, objects and elements.
  for (ProgVar* v : args) if (!v->CheckConfig(quiet)) ok = false;
  for (ProgVar* v : vars) if (!v->CheckConfig(quiet)) ok = false;
  // the objects are part of the program: a layer writer that names a layer its network
  // lacks would apply nothing, silently, on every trial
  for (taBase* o : objs) {
    taMisc::ReportPlace place(&ObjCheckPlace, o, 0);
    if (!o->CheckConfig(quiet)) ok = false;
  }
  for (ProgEl* el : init_code) if (!el->CheckConfig(quiet)) ok = false;
  for (ProgEl* el : prog_code) if (!el->CheckConfig(quiet)) ok = false;
}

// --- the script host

taBase* ProgramZscHost::ThisObj() { return prog_; }

bool ProgramZscHost::FindVar(const taString& nm, ZscVarSlot& slot) {
  ProgVar* v = prog_->FindVarName(nm);
  if (!v) return false;
  v->GetSlot(slot);
  v->SetVarFlag(ProgVar::USED);
  // False covers both an unknown name and a variable that yields no valid slot.
  return slot.valid();
}

taBase* ProgramZscHost::FindGlobalObj(const taString& nm) {
  // The program's own objects come first and hide a global object of the same name.
  if (taBase* o = prog_->objs.FindName(nm)) return o;
  return ZscHost::FindGlobalObj(nm);
}

// A failed call counts as a stop request, which keeps the script from going on past it; RunScript
// then makes an error of it.
bool ProgramZscHost::StopRequested() { return prog_->StopRequested() || !prog_->failed_call_.empty(); }

taString ProgramZscHost::ScriptName() { return init_ ? prog_->name + " (init)" : prog_->name; }

taString ProgramZscHost::LineNote(int line) {
  const std::vector<ProgLine>& lines = init_ ? prog_->init_lines() : prog_->main_lines();
  const ProgLine* at = nullptr;
  int first = 0;   // the element's first line: a script element's lines count from it
  for (const ProgLine& l : lines) {
    if (l.line_no == line) at = &l;
    if (at) break;
  }
  if (!at || !at->el) return taString();
  for (const ProgLine& l : lines)
    if (l.el == at->el && !(l.flags & ProgLine::PL_TRACE)) {
      first = l.line_no;
      break;
    }
  taString note = " (in " + at->el->GetTypeDef()->name + " \"" + at->el->GetDisplayName() + "\"";
  if (at->el->InheritsFromName("UserScript") && first > 0) note += ", its line " + taString(line - first + 1);
  return note + ")";
}

TA_SMARTREF_REG(ProgramRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(Program, taNBase, "a control program: variables and code elements that write and run a script", "EXT_prog") {
  // The names and numbers repeat the enums of Program.h by hand, so a value added or changed there
  // has to be entered here too.
  reg.Enum<Program::RunState>("RunState", {
      {"DONE", 0, "ended well, ready to run"}, {"INIT", 1, "running its init code"},
      {"RUN", 2, "running"}, {"STOP", 3, "stopped by a request"},
      {"NOT_INIT", 4, "needs to be initialised before it can run"}});
  reg.Enum<Program::ProgFlags>("ProgFlags", {
      {"PF_NONE", 0, ""}, {"NO_STOP_STEP", 0x1, "cannot be stopped or stepped by itself"},
      {"TRACE", 0x2, "print trace lines as the script runs"},
      {"STARTUP_RUN", 0x4, "run when the project opens in batch mode"}}, "BITS");
  reg.Enum<Program::ReturnVal>("ReturnVal", {
      {"RV_OK", 0, "ended well"}, {"RV_COMPILE_ERR", 1, "the script did not compile"},
      {"RV_CHECK_ERR", 2, "the configuration check failed"},
      {"RV_INIT_ERR", 3, "not initialised, and initialisation failed"},
      {"RV_RUNTIME_ERR", 4, "an error while running"}, {"RV_STOPPED", 5, "stopped by a request"},
      {"RV_RUNNING", 6, "already running"}});
  reg.Member(&Program::short_nm, "short_nm", "", "short name for buttons");
  reg.Member(&Program::tags, "tags", "", "words to find the program by");
  reg.Member(&Program::desc, "desc", "", "what the program does");
  reg.Member(&Program::flags, "flags", "", "flags of the program");
  reg.Member(&Program::objs, "objs", "", "objects the program owns");
  reg.Member(&Program::types, "types", "", "types the program defines");
  reg.Member(&Program::args, "args", "", "arguments, set by the callers");
  reg.Member(&Program::vars, "vars", "", "global variables");
  reg.Member(&Program::init_code, "init_code", "", "code run to initialise the program");
  reg.Member(&Program::prog_code, "prog_code", "", "code run when the program runs");
  // Not saved, so a loaded program starts from the NOT_INIT that Initialize sets and goes through
  // an Init before its first run.
  reg.Member(&Program::run_state, "run_state", "READ_ONLY NO_SAVE", "the program's run state");
  reg.Member(&Program::ret_val, "ret_val", "READ_ONLY NO_SAVE", "result of the last run");
  reg.Member(&Program::indent_lvl, "indent_lvl", "HIDDEN NO_SAVE", "indentation level during script generation");
  reg.Method(&Program::Init, "Init", "BUTTON", "initialise the program (its init code)");
  reg.Method(&Program::Run, "Run", "BUTTON", "run the program to its end");
  reg.Method(&Program::Step, "Step", "BUTTON",
             "run until the first program this one calls has run once (one epoch of a train program, one trial of an epoch program), then stop; a program that calls none runs to its end");
  reg.Method(&Program::Stop, "Stop", "BUTTON", "stop the running programs");
  reg.Method(&Program::CallInit, "CallInit", "", "initialise, called from another program", {"caller"});
  reg.Method(&Program::Call, "Call", "", "run to the end, called from another program", {"caller"});
  reg.Method(&Program::IsStepProg, "IsStepProg", "", "whether this is the program being stepped");
  reg.Method(&Program::HasVar, "HasVar", "", "whether the program has an argument or variable of that name", {"nm"});
  reg.Method(&Program::SetVar, "SetVar", "", "set an argument or variable", {"nm", "val"});
  reg.Method(&Program::GetVar, "GetVar", "", "value of an argument or variable", {"nm"});
  reg.Method(&Program::GenScript, "GenScript", "", "regenerate the script text");
}

TA_TYPE_REG(ProgObjList, taList_impl, "objects a program owns", "") {}
