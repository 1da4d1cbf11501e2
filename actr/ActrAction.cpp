/*
 * Carries out, prints and checks the effects of a fired production. DoAction is the centre: it
 * tests that the action is on and has what it needs, fills in the production's variables, then
 * either schedules an event on the model or does the work at once. Variables are filled by
 * SetVarsChunk for slots and SetVarsString for text, both working on copies so that the action
 * keeps its "=name" patterns for the next firing. UpdateAfterEdit_impl keeps dest_type in step
 * with the kind of action, and the later type checks lean on it. CheckThisConfig_impl looks for
 * problems before a run, while DoAction guards itself again at run time.
 */
#include "ActrAction.h"

#include "ActrAction_List.h"
#include "ActrBuffer.h"
#include "ActrCondition.h"
#include "ActrEvent.h"
#include "ActrModel.h"
#include "ActrModule.h"
#include "ActrProceduralModule.h"
#include "ActrProduction.h"
#include "DataCol.h"
#include "DataTable.h"
#include "ProgVar.h"
#include "Program.h"
#include "TypeRegRef.h"
#include "taMisc.h"

#include <cctype>

namespace {
// the characters a variable name is made of: "=x" in "=xy" is not the variable x
bool IsVarNameChar(char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; }

// Gives the text that replaces a variable in a string. A slot of kind CHUNK keeps its value in
// val_chunk, not in val, so it is shown by the chunk's name, or as "nil" when the reference is
// empty; other kinds give val as it stands.
taString SlotValText(const ActrSlot& v) {
  if (v.val_type == ActrSlot::CHUNK) return v.val_chunk.ptr() ? v.val_chunk->name : taString("nil");
  return v.val;
}
}  // namespace

// The defaults agree with each other: dest_type is the buffer type that UpdateAfterEdit_impl would
// choose for UPDATE. A dt_row of -1 stands for the last row.
void ActrAction::Initialize() {
  flags = AF_NONE;
  action = UPDATE;
  dest_type = ActrBuffer::StatTypeDef();
  dt_row = -1;
  dt_cell = 0;
}

// The destination is shared, not duplicated: the copy's reference is pointed at the same object. A
// member added to the class must be added here too, or copies lose it.
void ActrAction::Copy_(const ActrAction& cp) {
  flags = cp.flags;
  action = cp.action;
  dest_type = cp.dest_type;
  dest = cp.dest.ptr();
  obj_path = cp.obj_path;
  dt_col_name = cp.dt_col_name;
  dt_row = cp.dt_row;
  dt_cell = cp.dt_cell;
  val = cp.val;
  params = cp.params;
  chunk = cp.chunk;
}

// The reference is tied to this object as its owner before use. If the action already sits inside
// a production, that production is told to refresh its names; an action on its own skips this.
void ActrAction::InitLinks() {
  inherited::InitLinks();
  dest.Init(this);
  if (ActrProduction* p = GetMyOwner<ActrProduction>()) p->UpdateNames();
}

// Drops the destination reference before the base class takes its own links apart, the reverse of
// the order in InitLinks.
void ActrAction::CutLinks() {
  dest.CutLinks();
  inherited::CutLinks();
}

// Gives the destination as a buffer, or null when it is unset or is something else. The type test
// must come before the static_cast, since dest can hold any kind of object, so callers have to
// handle null.
ActrBuffer* ActrAction::DestBuffer() const {
  taBase* d = dest.ptr();
  return d && d->InheritsFrom(ActrBuffer::StatTypeDef()) ? static_cast<ActrBuffer*>(d) : nullptr;
}

// Fills ck from the production's bindings. Slots are paired by index, so ck must have the same
// slot layout as chunk, which DoAction ensures by copying chunk into it first. The patterns are
// read from chunk and the values written to ck. Where the lengths differ, the extra slots are left
// alone.
void ActrAction::SetVarsChunk(ActrProduction& prod, ActrChunk* ck) {
  if (!ck) return;
  for (int i = 0; i < chunk.slots.size && i < ck->slots.size; ++i) {
    ActrSlot* sl = chunk.slots.FastEl(i);
    if (!sl->CondIsVar()) continue;
    ActrSlot* dst = ck->slots.FastEl(i);
    ActrBuffer* buf = nullptr;
    // The name is tried as a variable first; buf comes back set when it names a buffer instead. If
    // neither is found, the slot keeps the content it was copied with.
    if (ActrSlot* var = prod.FindVar(sl->GetVarName(), buf, true)) {
      // the filled slot holds whatever kind of value the variable is bound to
      dst->val_type = var->val_type;
      dst->CopyValFrom(*var);
    } else if (buf) {
      // A buffer reference stands for the chunk now in that buffer. The copied text, such as
      // "=goal", is cleared so that it doesn't linger beside the chunk value.
      dst->val_type = ActrSlot::CHUNK;
      dst->val.clear();
      dst->CopyValFromChunk(buf->CurChunk());
    }
  }
}

// Replaces variables in str in place, in one pass from left to right. With x bound to 1 and xy
// bound to 2, "=xy=x" becomes "21": at the first "=", x is refused because a "y" follows, and xy
// is taken; at the second, x ends the string and fits.
void ActrAction::SetVarsString(ActrProduction& prod, taString& str) {
  // whole names only: at each "=" the longest variable name that ends at a name boundary
  if (!str.contains('=')) return;
  // The result is built apart from str, so a value that itself contains "=name" is not expanded a
  // second time.
  taString out;
  const int n = str.length();
  int i = 0;
  while (i < n) {
    if (str[i] == '=') {
      ActrSlot* best = nullptr;
      int best_len = 0;
      for (ActrSlot* v : prod.vars) {
        const int len = v->name.length();
        // Skips unnamed variables, names that would run past the end, and names no longer than the
        // best so far. Of two variables with the same name, the first in the list therefore wins.
        // The length test also keeps the at() call below within the string.
        if (len == 0 || len <= best_len || i + 1 + len > n) continue;
        if (str.at(i + 1, len) != v->name) continue;
        // A name followed by another name character is only the start of a longer name. As "-"
        // counts as one, "=x-1" does not refer to x.
        if (i + 1 + len < n && IsVarNameChar(str[i + 1 + len])) continue;
        best = v;
        best_len = len;
      }
      if (best) {
        out += SlotValText(*best);
        // Steps over the "=" and the name, so with a two-letter name i moves on by 3.
        i += 1 + best_len;
        continue;
      }
    }
    // Reached for ordinary characters and also for an "=" that starts no known variable, which
    // therefore stays in the text unchanged.
    out.cat(str[i]);
    ++i;
  }
  str = out;
}

// Writes value, given as text, into the member that obj_path names. The destination must not be
// null, which DoAction has tested before calling. It returns false with an error, and writes
// nothing, when the type or the path doesn't fit.
bool ActrAction::SetObjMember(const taString& value) {
  taBase* d = dest.ptr();
  // only an object of the declared type, with the path resolved on its own type: a path
  // resolved on another type would write outside the object
  if (TestError_impl(!dest_type || !d->InheritsFrom(dest_type), "DoAction::OBJ_MEMBER", "destination object:",
                     d->GetDisplayName(), "is not of the declared type:",
                     dest_type ? dest_type->name : taString("<none>"), "-- nothing written"))
    return false;
  // The path is resolved on the object's actual type, which may be derived from dest_type, so
  // members that only the derived class has can be reached as well.
  MemberPath mp = d->GetTypeDef()->FindMemberPathStatic(obj_path);
  if (TestError_impl(!mp.valid(), "DoAction::OBJ_MEMBER", "object path is not valid -- could not find path:",
                     obj_path, "on object:", d->GetDisplayName()))
    return false;
  // The member's own type turns the text into a value, at the address found from the start of the
  // object.
  return mp.md->type->SetValStr(value, mp.GetAddr(static_cast<void*>(d)));
}

// Scripts pass pointers, while the C++ form takes a reference, so the null test has to come before
// the dereference. A null ck needs no test here because SetVarsChunk returns on it.
void ActrAction::SetVarsChunk_Script(ActrProduction* prod, ActrChunk* ck) {
  if (!TestError_impl(!prod, "SetVarsChunk", "no production given")) SetVarsChunk(*prod, ck);
}

bool ActrAction::DoAction_Script(ActrProduction* prod, ActrProceduralModule* proc_mod, ActrModel* model) {
  if (TestError_impl(!prod, "DoAction", "no production given")) return false;
  return DoAction(*prod, proc_mod, model);
}

// Performs the action and reports whether it was carried out. For UPDATE, REQUEST, CLEAR and STOP,
// true means only that an event was scheduled; the effect comes when the event is handled. The
// other supported kinds take effect before the call returns.
bool ActrAction::DoAction(ActrProduction& prod, ActrProceduralModule* proc_mod, ActrModel* model) {
  if (IsOff()) return false;
  taBase* d = dest.ptr();
  // Only STOP and OUTPUT work without a destination. The cases below rely on this and use d
  // without testing it again.
  if (!d && action != STOP && action != OUTPUT) return false;
  // Kinds that don't schedule events can run without a model. The rest stop here, so the cases
  // below may use model directly.
  if (!model && action != OUTPUT && action != PROG_RUN && action != PROG_VAR && action != OBJ_MEMBER &&
      action != DATA_CELL)
    return false;
  switch (action) {
    case UPDATE:
    case REQUEST: {
      ActrBuffer* buf = DestBuffer();
      if (!buf) return false;
      // Each firing gets a fresh chunk for its event, with the variables filled in now. Bindings
      // that change before the event is handled can't alter it, and the action's own chunk keeps
      // its variables.
      ActrChunk* ck = new ActrChunk;
      ck->CopyChunkData(&chunk);
      SetVarsChunk(prod, ck);
      // Both kinds send the same data and differ only in the event's name, which tells the module
      // whether to modify the buffer's chunk or to serve a request.
      model->ScheduleEvent(0.0f, ActrEvent::min_pri, proc_mod, buf->module.ptr(), buf,
                           action == UPDATE ? "MOD_BUFFER_CHUNK" : "MODULE_REQUEST", params, this, ck);
      return true;
    }
    case CLEAR: {
      ActrBuffer* buf = DestBuffer();
      if (!buf) return false;
      model->ScheduleEvent(0.0f, ActrEvent::min_pri, proc_mod, buf->module.ptr(), buf, "CLEAR_BUFFER", buf->name,
                           this);
      return true;
    }
    case STOP:
      // Stopping concerns the whole model, so the event names no target module or buffer.
      model->ScheduleEvent(0.0f, ActrEvent::min_pri, proc_mod, nullptr, nullptr, "!stop!", "", this);
      return true;
    case OVERWRITE:
      TestError_impl(true, "DoAction::OVERWRITE", "not yet supported!");
      return false;
    case REQUEST_DIR:
      TestError_impl(true, "DoAction::REQUEST_DIR", "not yet supported!");
      return false;
    case PROG_RUN: {
      if (!d->InheritsFrom(Program::StatTypeDef())) return false;
      Program* prog = static_cast<Program*>(d);
      // A program is initialized only if that hasn't been done yet, for example by InitProg. The
      // state is then read again, because that is how a failed initialization shows; calling the
      // program in that state is avoided.
      if (prog->run_state == Program::NOT_INIT) prog->CallInit(nullptr);
      if (prog->run_state == Program::NOT_INIT) {
        taMisc::Error("cannot run program:", prog->name, "because it cannot be initialized -- see console for errors");
        return false;
      }
      return prog->Call(nullptr) == Program::RV_OK;
    }
    case OUTPUT: {
      taString txt = val;
      // Variables in val are replaced before the chunk's text is appended, so an "=" in the
      // printed chunk is not taken for a variable. The chunk gets its own values through
      // SetVarsChunk.
      SetVarsString(prod, txt);
      if (chunk.chunk_type.ptr()) {
        // A local chunk is enough here, unlike for UPDATE and REQUEST, since it is printed at once
        // and no event holds on to it.
        ActrChunk tmp;
        tmp.CopyChunkData(&chunk);
        SetVarsChunk(prod, &tmp);
        tmp.Print(txt, 0);
      }
      taMisc::ConsoleOutput(txt);
      return true;
    }
    case PROG_VAR: {
      if (!d->InheritsFrom(ProgVar::StatTypeDef())) return false;
      taString txt = val;
      SetVarsString(prod, txt);
      return static_cast<ProgVar*>(d)->SetVar(Variant(txt));
    }
    case OBJ_MEMBER: {
      taString txt = val;
      SetVarsString(prod, txt);
      return SetObjMember(txt);
    }
    case DATA_CELL: {
      if (!d->InheritsFrom(DataTable::StatTypeDef())) return false;
      taString txt = val;
      SetVarsString(prod, txt);
      // The column is looked up by name at each firing rather than kept. If it isn't found, the
      // action fails without writing.
      DataCol* col = static_cast<DataTable*>(d)->GetColData(Variant(dt_col_name), false);
      if (!col) return false;
      // Only matrix columns use dt_cell; for a plain column the row alone picks the cell.
      if (col->isMatrix()) return col->SetValAsVarM(Variant(txt), dt_row, dt_cell);
      return col->SetValAsVar(Variant(txt), dt_row);
    }
  }
  return false;
}

// Borrows the chunk type from the production's condition on the same buffer, so the user needn't
// set it twice. A type that is already set is never replaced. Returns true only if it set one; a
// missing buffer, production, condition or condition type leaves the chunk as it was.
bool ActrAction::SetChunkTypeFromCond() {
  ActrBuffer* buf = DestBuffer();
  if (dest_type != ActrBuffer::StatTypeDef() || !buf || chunk.chunk_type.ptr()) return false;
  ActrProduction* prod = GetMyOwner<ActrProduction>();
  if (!prod) return false;
  ActrCondition* c = prod->FindCondOnBuffer(buf);
  if (!c || !c->cmp_chunk.chunk_type.ptr()) return false;
  chunk.SetChunkType(c->cmp_chunk.chunk_type.ptr());
  return true;
}

// Maps the word between the marks of "!word!" to an action kind; the word comes without the marks.
// Only "output" and "stop" change action.
bool ActrAction::SetBangAction(const taString& act) {
  if (act == "output") { action = OUTPUT; return true; }
  if (act == "stop") { action = STOP; return true; }
  // These words are known but have no counterpart here. They return true after a note, so the
  // caller sees them as handled, though action keeps its earlier value.
  if (act == "eval" || act == "safe_eval" || act == "bind" || act == "mv_bind" || act == "safe_bind") {
    taMisc::Info("Note: " + act + " expressions are not supported in C++!");
    return true;
  }
  TestError_impl(true, "SetBangAction", "action value: !" + act + "!  not recognized");
  return false;
}

// Lets a program be initialized ahead of the first firing. Whether it worked is not reported here;
// DoAction tries again if the program is still not initialized and reports a failure then.
void ActrAction::InitProg() {
  if (IsOff() || action != PROG_RUN) return;
  taBase* d = dest.ptr();
  if (!d || !d->InheritsFrom(Program::StatTypeDef())) return;
  Program* prog = static_cast<Program*>(d);
  if (prog->run_state == Program::NOT_INIT) prog->CallInit(nullptr);
}

// Builds a short label with the ACT-R signs: "=" for a modification, "+" for a request and "-" for
// a clear. Buffer kinds break out of the switch so that params can be added, while the rest return
// directly. A request to a buffer named retrieval with params "p" gives "+retrieval :p". A missing
// destination gives a placeholder, as labels are also needed for half-edited actions.
taString ActrAction::GetDisplayName() const {
  taBase* d = dest.ptr();
  taString rval;
  switch (action) {
    case UPDATE:
    case OVERWRITE: rval = d ? "=" + d->GetName() + " " : taString("=<no buffer!>"); break;
    case REQUEST:
    case REQUEST_DIR: rval = d ? "+" + d->GetName() + " " : taString("+<no buffer!>"); break;
    case CLEAR: rval = d ? "-" + d->GetName() + " " : taString("-<no buffer!>"); break;
    case STOP: return "!stop!";
    case PROG_RUN: return d ? "run " + d->GetName() + "()" : taString("run <no program!>");
    case OUTPUT: return "!output!";
    case PROG_VAR: return d ? "var " + d->GetName() : taString("var <no var!>");
    case OBJ_MEMBER: return d ? "obj " + d->GetName() + "." + obj_path : taString("obj <no obj!>");
    case DATA_CELL:
      return d ? "data table " + d->GetName() + "[" + dt_col_name + "][" + taString(dt_cell) + "," +
                     taString(dt_row) + "]"
               : taString("data table <no obj!>");
  }
  if (params.nonempty()) rval += ":" + params;
  return rval;
}

// Appends to strm and returns it, so calls can be chained. The text shows the action as written,
// with "=name" still in place, because no production is at hand to fill in values. Kinds that take
// a value show it after "<-"; STOP, CLEAR and PROG_RUN have nothing beyond the label.
taString& ActrAction::Print(taString& strm, int indent) const {
  strm += taMisc::Indent(indent);
  strm += GetDisplayName() + " ";
  switch (action) {
    case OVERWRITE:
    case REQUEST_DIR:
    case PROG_VAR:
    case OBJ_MEMBER:
    case DATA_CELL: strm += " <- " + val; break;
    case OUTPUT:
      strm += " " + val;
      if (chunk.chunk_type.ptr()) chunk.Print(strm, 0);
      break;
    case UPDATE:
    case REQUEST: chunk.Print(strm, 0); break;
    default: break;
  }
  return strm;
}

// Sets dest_type from the kind of action. OBJ_MEMBER falls to the default and keeps the type
// chosen by the user; STOP and OUTPUT also leave it as it is.
void ActrAction::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  switch (action) {
    case UPDATE:
    case OVERWRITE:
    case REQUEST:
    case REQUEST_DIR:
    case CLEAR: dest_type = ActrBuffer::StatTypeDef(); break;
    case PROG_RUN: dest_type = Program::StatTypeDef(); break;
    case PROG_VAR: dest_type = ProgVar::StatTypeDef(); break;
    case DATA_CELL: dest_type = DataTable::StatTypeDef(); break;
    default: break;
  }
  // Must come after the switch, since it does nothing unless dest_type is already the buffer type.
  SetChunkTypeFromCond();
}

// Reports each problem it finds rather than stopping at the first, so one check shows the user as
// much as possible. Problems are recorded through rval.
void ActrAction::CheckThisConfig_impl(bool quiet, bool& rval) {
  inherited::CheckThisConfig_impl(quiet, rval);
  taBase* d = dest.ptr();
  if (action != STOP && action != OUTPUT) {
    if (!d) {
      taMisc::CheckError(true, quiet, rval, "destination dest for action is NULL");
    } else if (dest_type) {
      taMisc::CheckError(!d->InheritsFrom(dest_type), quiet, rval, "destination dest for action is not of right type:",
                         dest_type->name, "is type:", d->GetTypeDef()->name);
    }
  }
  if (action == UPDATE || action == REQUEST)
    taMisc::CheckError(!chunk.chunk_type.ptr(), quiet, rval, "chunk type not set for update or request");
  if (action == OBJ_MEMBER) {
    taMisc::CheckError(obj_path.empty(), quiet, rval,
                       "object path obj_path is empty -- specify path to member to set");
    // The path can only be tried on an actual object, so this test waits until both are present; a
    // missing one has been reported above.
    if (d && obj_path.nonempty())
      taMisc::CheckError(!d->GetTypeDef()->FindMemberPathStatic(obj_path).valid(), quiet, rval,
                         "object path is not valid -- could not find path:", obj_path, "on object:",
                         d->GetPathNames());
  }
  if (action == DATA_CELL) {
    taMisc::CheckError(dt_col_name.empty(), quiet, rval,
                       "data table column name dt_col_name is empty -- specify column name");
    if (d && dt_col_name.nonempty() && d->InheritsFrom(DataTable::StatTypeDef())) {
      DataTable* dt = static_cast<DataTable*>(d);
      DataCol* col = dt->FindColName(dt_col_name);
      if (!col) {
        taMisc::CheckError(true, quiet, rval, "data column named:", dt_col_name, "not found in data table:",
                           dt->name);
      } else if (col->isMatrix()) {
        // Reads the cell as a trial: an invalid value means that the row or cell can't be reached.
        // Nothing in the table is changed.
        taMisc::CheckError(col->GetValAsVarM(dt_row, dt_cell).isInvalid(), quiet, rval, "could not access row:",
                           taString(dt_row), "cell:", taString(dt_cell), "in column:", col->name, "in table:",
                           dt->name);
      } else {
        taMisc::CheckError(col->GetVal(dt_row).isInvalid(), quiet, rval, "could not access row:", taString(dt_row),
                           "in column:", col->name, "in table:", dt->name);
      }
    }
  }
  if (action == OUTPUT || action == PROG_VAR || action == OBJ_MEMBER || action == DATA_CELL)
    taMisc::CheckError(val.empty(), quiet, rval, "val is empty -- must specify value to set or output");
  ActrProduction* prod = GetMyOwner<ActrProduction>();
  if (!prod) return;
  ActrBuffer* buf = nullptr;
  int pos = 0;
  // Takes each name from after an "=" up to the next space or the end. In "a =x b" the "=" is at 2
  // and the space at 4, so the name is the one character at 3, "x". Moving pos to end always goes
  // forward, so the loop finishes.
  while ((pos = val.index('=', pos)) >= 0) {
    int end = val.index(' ', pos + 1);
    if (end < 0) end = val.length();
    const taString nm = val.at(pos + 1, end - pos - 1);
    pos = end;
    // An "=" directly followed by a space names nothing, so plain text such as "a = b" is not
    // reported.
    if (nm.empty()) continue;
    if (!prod->FindVar(nm, buf, false) && !buf)
      taMisc::CheckError(true, quiet, rval, "could not find variable name:", nm,
                         "in production variables -- variables must originate in conditions or be a buffer name");
  }
  // Without a chunk type there are no typed slots to check; whether the type is required at all
  // was decided above.
  if (!chunk.chunk_type.ptr()) return;
  for (ActrSlot* sl : chunk.slots) {
    if (!sl->CondIsVar()) continue;
    const taString nm = sl->GetVarName();
    if (!prod->FindVar(nm, buf, false) && !buf)
      taMisc::CheckError(true, quiet, rval, "could not find variable name:", nm,
                         "in production variables -- variables must originate in conditions or be a buffer");
  }
}

// Goes through all the actions even after one fails, so each reports its own problems. rval is
// only ever lowered to false, which keeps a failure found by the base class.
void ActrAction_List::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  for (ActrAction* a : *this) {
    if (!a->CheckConfig(quiet)) rval = false;
  }
}

TA_TYPE_REG(ActrAction, taOBase, "one action that is performed when an Act-R production fires",
            "EDIT_INLINE CAT_ActR") {
  reg.Enum<ActrAction::ActionFlags>("ActionFlags", {
      {"AF_NONE", 0, "no flags", "NO_BIT"},
      {"OFF", 1, "turn this action off -- do not apply it"},
  }, "BITS", "ActR action flags");
  // These numbers and names repeat the enum in the header by hand, so a new kind of action has to
  // be added in both places, and in the switches above.
  reg.Enum<ActrAction::ActType>("ActType", {
      {"UPDATE", 0, "update the chunk in the buffer with the slot values of chunk"},
      {"OVERWRITE", 1, "overwrite the buffer's contents directly with val"},
      {"REQUEST", 2, "request information from the buffer and its module according to chunk"},
      {"REQUEST_DIR", 3, "direct chunk request, the chunk named in val"},
      {"CLEAR", 4, "clear the chunk from the buffer"},
      {"STOP", 5, "stop execution of the model"},
      {"PROG_RUN", 6, "run a control program"},
      {"OUTPUT", 7, "print val, followed by the contents of chunk when its type is set"},
      {"PROG_VAR", 8, "set the value of a program variable"},
      {"OBJ_MEMBER", 9, "set a member of an arbitrary object"},
      {"DATA_CELL", 10, "set a cell of a data table"},
  });
  reg.Member(&ActrAction::flags, "flags", "", "current flags");
  reg.Member(&ActrAction::action, "action", "", "what type of action to perform");
  // Shown for OBJ_MEMBER alone, because for kinds with a fixed destination type
  // UpdateAfterEdit_impl would overwrite the user's choice.
  reg.Member(&ActrAction::dest_type, "dest_type", "CONDSHOW_ON_action:OBJ_MEMBER NO_NULL TYPE_taBase",
             "type of the destination object");
  reg.Member(&ActrAction::dest, "dest", "CONDSHOW_OFF_action:OUTPUT,STOP TYPE_ON_dest_type PROJ_SCOPE",
             "destination object to write val to or to call");
  reg.Member(&ActrAction::obj_path, "obj_path", "CONDSHOW_ON_action:OBJ_MEMBER",
             "member path within the object of the member to set");
  reg.Member(&ActrAction::dt_col_name, "dt_col_name", "CONDSHOW_ON_action:DATA_CELL",
             "name of the data table column");
  reg.Member(&ActrAction::dt_row, "dt_row", "CONDSHOW_ON_action:DATA_CELL", "row number (-1 = last row)");
  reg.Member(&ActrAction::dt_cell, "dt_cell", "CONDSHOW_ON_action:DATA_CELL", "cell index within a matrix cell");
  reg.Member(&ActrAction::val, "val", "CONDSHOW_OFF_action:UPDATE,REQUEST,CLEAR,STOP,PROG_RUN",
             "value to print or set; =name is replaced by the variable's value");
  reg.Member(&ActrAction::params, "params", "CONDSHOW_ON_action:UPDATE,REQUEST",
             "extra module-specific parameters of the action");
  reg.Member(&ActrAction::chunk, "chunk", "CONDSHOW_ON_action:UPDATE,REQUEST TREE_SHOW",
             "the chunk information of the action");
  reg.Method(&ActrAction::SetChunkTypeFromCond, "SetChunkTypeFromCond", "CAT_ActR",
             "take the chunk type from the production's condition on the same buffer");
  reg.Method(&ActrAction::SetBangAction, "SetBangAction", "CAT_ActR", "set the action from a !word! of a model file",
             {"act"});
  reg.Method(&ActrAction::InitProg, "InitProg", "CAT_ActR", "initialize the program of a PROG_RUN action");
  reg.Method(&ActrAction::SetActionFlag, "SetActionFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrAction::ClearActionFlag, "ClearActionFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrAction::HasActionFlag, "HasActionFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrAction::SetActionFlagState, "SetActionFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrAction::ToggleActionFlag, "ToggleActionFlag", "CAT_Flags", "toggle flag", {"flg"});
  // Scripts see the pointer form under the plain name DoAction, so a missing production gives an
  // error instead of a bad reference.
  reg.Method(&ActrAction::DoAction_Script, "DoAction", "CAT_ActR", "perform the action as specified",
             {"prod", "proc_mod", "model"});
  reg.Method(&ActrAction::SetVarsChunk_Script, "SetVarsChunk", "CAT_ActR",
             "fill the production's variables and buffer references of the action's chunk into ck", {"prod", "ck"});
  // Registered through RegRefMethod, as Print is below, because it changes a string passed by
  // non-const reference.
  RegRefMethod(reg, &ActrAction::SetVarsString, "SetVarsString", "CAT_ActR",
               "replace every =var of the production's variables in str by the variable's value", {"prod", "str"});
  reg.Method(&ActrAction::IsOff, "IsOff", "CAT_ActR", "the action is turned off");
  RegRefMethod(reg, &ActrAction::Print, "Print", "CAT_Display", "append the action's text to strm", {"strm", "indent"},
               {"0"});
}

TA_TYPE_REG(ActrAction_List, taList<ActrAction>, "list of ActR actions",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}
