#pragma once
// Program: a control program. Its elements (init_code for initialisation, prog_code for the
// run) write ZSC script text, which the program compiles once and runs as often as it is
// called; the text is regenerated at each Init/Call and recompiled only when it (or the set
// of variables it binds to) changed. Scripts see the program as `this`, and its arguments
// and variables by name, in place: a script's writes are the variables' new values.
//
// Generation: elements hand over one line at a time (AddScriptLine) at the indentation
// level in force (indent_lvl, which they raise after a line that opens a block and lower
// before the line that closes it); the script text lays each line out with two blanks per
// level. Trace lines (AddTraceLine) are written only when the program's TRACE flag or the
// element's VERBOSE flag is on, as `taMisc::Info("<program>: <element display name>", msg);`
// (msg only when not first), with line flag PL_TRACE.
//
// Init checks the configuration, initialises the programs its ProgramCalls call, then runs
// init_code; Call runs prog_code (after an Init when the program is NOT_INIT). The two codes
// are two scripts, each compiled on its own.
//
// A called program that fails (compile, check, init or run-time error) ends its caller's run
// too, as an error of the caller; a stop request ends them as stopped.
//
// Chains of programs calling each other nest at most kMaxCallDepth deep.
//
// Run states: NOT_INIT until an Init succeeded; INIT and RUN while running; DONE after a
// good end; STOP after a stop request (Stop, checked between statements, ends the program
// and the programs it was called from).

#include "taNBase.h"
#include "ProgVar_List.h"
#include "ProgType_List.h"
#include "ProgEl_List.h"
#include "ProgObjList.h"
#include "ProgLine.h"

#include <atomic>
#include <vector>

class ZscScript;
class ProgramZscHost;

class Program : public taNBase {
 public:
  enum RunState {
    DONE = 0,      // ended well (or initialised), ready to run
    INIT = 1,      // running its init code
    RUN = 2,       // running
    STOP = 3,      // stopped by a request; can run again
    NOT_INIT = 4,  // needs an Init before it can run
  };
  enum ProgFlags {
    PF_NONE = 0,
    NO_STOP_STEP = 0x0001,   // cannot be stopped or stepped by itself (called helpers)
    TRACE = 0x0002,          // print trace lines as the script runs
    STARTUP_RUN = 0x0004,    // run it when the project opens in batch mode
  };
  enum ReturnVal {
    RV_OK = 0,
    RV_COMPILE_ERR = 1,      // the script did not compile
    RV_CHECK_ERR = 2,        // the configuration check failed
    RV_INIT_ERR = 3,         // not initialised, and Init failed
    RV_RUNTIME_ERR = 4,      // an error while running
    RV_STOPPED = 5,          // a stop request ended it
    RV_RUNNING = 6,          // it is already running (a call cycle)
  };

  taString short_nm;        // short name for buttons
  taString tags;            // words to find it by
  taString desc;
  ProgFlags flags;
  ProgObjList objs;         // objects the program owns
  ProgType_List types;      // program-defined types (dynamic enums)
  ProgVar_List args;        // arguments, set by callers
  ProgVar_List vars;        // global variables
  ProgEl_List init_code;    // run by Init / CallInit
  ProgEl_List prog_code;    // run by Run / Call
  RunState run_state;
  int ret_val;              // ReturnVal of the last Init or Call

  // --- script generation
  int indent_lvl;           // the level AddScriptLine indents by
  // appends one line for el; returns its line number
  int AddScriptLine(taBase* el, const taString& code, int pline_flags = 0, const taString& desc = "");
  // a trace line: first (with an empty message) names the element; otherwise msg is a script
  // expression list ("\"in for loop\"") that is printed
  void AddTraceLine(taBase* el, bool first, const taString& msg = "");
  void IncIndent() { ++indent_lvl; }
  void DecIndent() { --indent_lvl; }
  // regenerates both scripts; true when their text changed
  bool GenScript();
  // lines of the last generation, of the init and of the main script
  const std::vector<ProgLine>& init_lines() const { return init_lines_; }
  const std::vector<ProgLine>& main_lines() const { return main_lines_; }
  const taString& init_script() const { return init_text_; }
  const taString& main_script() const { return main_text_; }
  // the element whose text holds a line of the main (or init) script
  taBase* LineEl(int line_no, bool init = false) const;
  static taString LinesText(const std::vector<ProgLine>& lines);

  // --- running
  // the most programs one chain of calls may nest (each calling the next), for Init and for
  // Run alike: one past it is refused with an error, and the chain ends as a failure
  static constexpr int kMaxCallDepth = 100;
  int Init();                        // the init code; run_state DONE when it went well
  int Run();                         // a run from the user: Call without a caller
  int CallInit(Program* caller);     // Init for a calling program (or none)
  int Call(Program* caller);         // the run code to its end; inits first when NOT_INIT
  void Stop();                       // stops the running programs between two statements
  // runs until the first program this one calls has run once (an epoch of a train program,
  // a trial of an epoch program), then stops as Stop does; a program that calls none runs
  // to its end. RV_STOPPED after a step that ended there.
  int Step();
  bool StopRequested() const;
  bool IsStepProg() const;           // this program is the one being stepped
  static void SetStepProg(Program* prg) { step_prog_ = prg; }
  static Program* GetStepProg() { return step_prog_; }
  bool IsRunning() const { return run_state == INIT || run_state == RUN; }
  // how the last Init or Run from outside any program ended, told by what it reported (an
  // error makes it a failure even where the script went on to its end, as the standard
  // programs end after saying why they cannot train): "" when it reported nothing, else
  // "Init failed: <its first error>", "Run failed: ...", or "warning: <its first warning>"
  taString EndNote() const { return end_note_; }

  // --- variables (arguments first, then globals)
  ProgVar* FindVarName(const taString& nm) const;
  bool HasVar(const taString& nm) const { return FindVarName(nm) != nullptr; }
  // sets a variable from v; false (and a report) when there is none or v does not fit
  bool SetVar(const taString& nm, const Variant& v);
  Variant GetVar(const taString& nm) const;   // invalid (and a report) when there is none
  // among the global variables: the one of that name, or a new one (made_new tells)
  ProgVar* FindMakeVarName(const taString& nm, bool& made_new);
  // every ProgramCall in the code, for initialising the programs called
  void GetCallTargets(std::vector<Program*>& targets);

  taString GetDesc() const override { return desc; }
  taString GetTypeDecoKey() const override { return "Program"; }
  bool HasProgFlag(int f) const { return (flags & f) != 0; }
  void SetProgFlag(int f) { flags = (ProgFlags)(flags | f); }
  void ClearProgFlag(int f) { flags = (ProgFlags)(flags & ~f); }
  // the check covers the objects too (each report names the program and the object)
  void CheckChildConfig_impl(bool quiet, bool& ok) override;
  // obj lies among a program's objects, which the program's script may give their table and
  // network as it runs (SetDataNetwork): a reference still unset is no fault before the run
  static bool InProgObjs(const taBase* obj);
  // points the variable references of the elements that name a variable of another program
  // (after a copy) at this program's variable of the same name, or clears them; likewise the
  // dynamic enum types of the variables
  void UpdateVarRefs_NewPar();

  TA_BASEFUNS(Program, taNBase);
 public:
  void Copy_(const Program& cp);
 private:
  friend class ProgramZscHost;
  // generates, (re)compiles when needed and runs one of the two scripts
  int RunScript(bool init);
  bool CompileIfChanged(bool init);
  taString VarsSignature() const;

  std::vector<ProgLine>* cur_lines_ = nullptr;   // the list being generated
  std::vector<ProgLine> init_lines_;
  std::vector<ProgLine> main_lines_;
  taString init_text_;
  taString main_text_;
  // owned; plain pointers so that users of this header need not see the engine's types
  ProgramZscHost* host_init_ = nullptr;
  ProgramZscHost* host_main_ = nullptr;
  ZscScript* init_scr_ = nullptr;
  ZscScript* main_scr_ = nullptr;
  taString init_compiled_;   // text and variable signature the scripts were compiled from
  taString main_compiled_;
  bool stop_req_ = false;
  // a program this one called failed: the script stops at the next statement and the run
  // ends as an error of this program (so a failure travels up to the outermost caller)
  taString failed_call_;
  taString end_note_;
  void NoteEnd(bool init, int errors_before, int warnings_before);
  int CallInit_impl(Program* caller);
  int Call_impl(Program* caller);
  static Program* step_prog_;
  static bool step_running_;            // inside Step: step_prog_ stops the run when it returns
  static std::atomic<bool> stop_all_;   // a stop may come from another thread

  void Initialize();
  void Destroy();
};
