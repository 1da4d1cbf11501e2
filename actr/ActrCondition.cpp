/*
 * Tests one condition of a production against a buffer's chunk, a buffer query, a program
 * variable, a unit variable, an object member or a table cell; cond_src selects which, and so how
 * src is read. UpdateVars first enters the variable names of cmp_chunk into the production's vars.
 * Matching then takes two passes: Matches makes the direct test and passes the production along
 * for variable binding, and MatchVars compares the buffer's slots with the bound values, so it
 * must follow Matches. SendCondActions reports the buffer reads and queries of a selected
 * production. A condition that is off counts as met and sends nothing.
 */
#include "ActrCondition.h"

#include "ActrBuffer.h"
#include "ActrCondition_List.h"
#include "ActrEvent.h"
#include "ActrModel.h"
#include "ActrModule.h"
#include "ActrProceduralModule.h"
#include "ActrProduction.h"
#include "DataCol.h"
#include "DataTable.h"
#include "Layer.h"
#include "ProgVar.h"
#include "Unit.h"
#include "TypeRegRef.h"
#include "taMisc.h"

#include <cstdlib>

// cond_src and src_type must agree from the start, since src_type says what kind of object src may
// hold; UpdateAfterEdit_impl restores the agreement after edits. Row -1 stands for the last row of
// a table.
void ActrCondition::Initialize() {
  flags = CF_NONE;
  cond_src = BUFFER_EQ;
  src_type = ActrBuffer::StatTypeDef();
  unit_val = "act";
  dt_row = -1;
  dt_cell = 0;
  rel = Relation::EQUAL;
}

// The copy refers to the same source object but has a comparison chunk of its own, so editing its
// pattern leaves the first condition alone.
void ActrCondition::Copy_(const ActrCondition& cp) {
  flags = cp.flags;
  cond_src = cp.cond_src;
  src_type = cp.src_type;
  src = cp.src.ptr();
  unit_name = cp.unit_name;
  unit_val = cp.unit_val;
  obj_path = cp.obj_path;
  dt_col_name = cp.dt_col_name;
  dt_row = cp.dt_row;
  dt_cell = cp.dt_cell;
  rel = cp.rel;
  cmp_val = cp.cmp_val;
  cmp_chunk = cp.cmp_chunk;
}

// src needs its owner set before it is used. The production's names are refreshed only when the
// condition sits inside a production.
void ActrCondition::InitLinks() {
  inherited::InitLinks();
  src.Init(this);
  if (ActrProduction* p = GetMyOwner<ActrProduction>()) p->UpdateNames();
}

// Undoes InitLinks in reverse: this class lets go of its source before the base class takes down
// its own links.
void ActrCondition::CutLinks() {
  src.CutLinks();
  inherited::CutLinks();
}

// src can hold objects of many types, so the type test is what makes the cast valid. Null means
// either no source or one that is not a buffer, and callers need only the one test.
ActrBuffer* ActrCondition::SrcBuffer() const {
  taBase* s = src.ptr();
  return s && s->InheritsFrom(ActrBuffer::StatTypeDef()) ? static_cast<ActrBuffer*>(s) : nullptr;
}

// Shared by the sources that yield a single value. The comparison is by substring, number or text,
// depending on the relation and on the value itself. A numeric 0.5 equals a cmp_val of "0.50",
// because both are compared as numbers, while two text values must agree exactly.
bool ActrCondition::MatchVarVal(const Variant& val, bool why_not) {
  bool rval;
  // Tested before the numeric branch, or a numeric value would be sent to Relation::Evaluate
  // instead of being searched as text. The number 125 contains "25" this way.
  if (rel == Relation::CONTAINS || rel == Relation::NOT_CONTAINS) {
    rval = val.toString().contains(cmp_val);
    if (rel == Relation::NOT_CONTAINS) rval = !rval;
  } else if (val.isNumeric() || rel >= Relation::LESSTHAN) {
    // An ordering relation forces numbers even on a text value. atof reads a leading number and
    // gives 0 when there is none, so a cmp_val of "abc" counts as 0 here.
    rval = Relation::Evaluate(val.toDouble(), rel, std::atof(cmp_val.chars()));
  } else {
    // Ordering and substring relations have been dealt with above, so whatever is not EQUAL is
    // taken as not equal.
    const bool eq = val.toString() == cmp_val;
    rval = rel == Relation::EQUAL ? eq : !eq;
  }
  if (!rval && why_not) {
    taString s;
    taMisc::Info("condition:", Print(s, 0), "value:", val.toString(), "doesn't match conditions");
  }
  return rval;
}

// First pass. Returning true for a condition that is off lets the production's other conditions
// decide. Failures are mostly quiet, and why_not asks for the reason to be printed.
bool ActrCondition::Matches(ActrProduction& prod, bool why_not) {
  if (IsOff()) return true;
  taBase* s = src.ptr();
  if (!s) {
    if (why_not) taMisc::Info("source to match against is NULL");
    return false;
  }
  switch (cond_src) {
    case BUFFER_EQ: {
      ActrBuffer* buf = SrcBuffer();
      // Both the FULL flag and an active chunk are required, since the first active chunk is read
      // directly. Only that chunk is compared. prod goes along so that variable slots in the
      // pattern can be bound during the match.
      if (buf && buf->HasBufferFlag(ActrBuffer::FULL) && buf->active.size > 0)
        return cmp_chunk.MatchesProd(prod, buf->active.FastEl(0), false, why_not);
      if (why_not) taMisc::Info("condition:", GetDisplayName(), "buffer:", buf ? buf->name : taString(), "is empty");
      return false;
    }
    case BUFFER_QUERY: {
      ActrBuffer* buf = SrcBuffer();
      // cmp_val holds the whole query text as SetQuery builds it, and the buffer evaluates it. A
      // source that is not a buffer fails.
      return buf && buf->QueryMatches(cmp_val, why_not);
    }
    case PROG_VAR: {
      // src may still hold an object of another type than cond_src calls for, so each cast in this
      // switch is preceded by a type test, and a wrong type means no match.
      if (!s->InheritsFrom(ProgVar::StatTypeDef())) return false;
      return MatchVarVal(static_cast<ProgVar*>(s)->GetVar(), why_not);
    }
    case NET_UNIT: {
      if (!s->InheritsFrom(Layer::StatTypeDef())) return false;
      Unit* un = static_cast<Layer*>(s)->FindUnitNamed(unit_name, true);
      if (!un) {
        if (why_not) taMisc::Info("net unit:", GetDisplayName(), "unit name not found:", unit_name);
        return false;
      }
      // unit_val is looked up by name in the unit's type information, so a member can be tested by
      // naming it, without code for it here.
      MemberDef* md = un->FindMemberName(unit_val);
      if (!md) {
        if (why_not) taMisc::Info("net unit:", GetDisplayName(), "member path not found:", unit_val);
        return false;
      }
      return MatchVarVal(md->GetValVar(un), why_not);
    }
    case OBJ_MEMBER: {
      // the path is resolved on the object's own type, and only on an object of the
      // declared type: a path resolved on another type would read outside the object
      if (!src_type || !s->InheritsFrom(src_type)) {
        TestError_impl(true, "Matches", "source object:", s->GetDisplayName(), "is not of the declared type:",
                       src_type ? src_type->name : taString("<none>"), "-- not matched");
        return false;
      }
      MemberPath mp = s->GetTypeDef()->FindMemberPathStatic(obj_path);
      if (!mp.valid()) {
        if (why_not) taMisc::Info("condition:", GetDisplayName(), "member path not found:", obj_path);
        return false;
      }
      // The member's own type converts the value at that address to a Variant, so MatchVarVal can
      // treat it like the other sources.
      return MatchVarVal(mp.md->type->GetValVar(mp.GetAddr(static_cast<const void*>(s))), why_not);
    }
    case DATA_CELL: {
      if (!s->InheritsFrom(DataTable::StatTypeDef())) return false;
      DataCol* col = static_cast<DataTable*>(s)->GetColData(Variant(dt_col_name), false);
      if (!col) {
        if (why_not) taMisc::Info("condition:", GetDisplayName(), "column not found:", dt_col_name);
        return false;
      }
      // dt_cell counts only for matrix columns; a plain column is read by row alone.
      Variant v = col->isMatrix() ? col->GetValAsVarM(dt_row, dt_cell) : col->GetVal(dt_row);
      return MatchVarVal(v, why_not);
    }
  }
  // Each case above returns, so this is reached only if cond_src holds a value outside the enum.
  return false;
}

// Second pass, kept apart because a variable may be bound by a condition that comes later in the
// production. All bindings must be in place before variables are compared. Sources other than a
// buffer's chunk have no variable slots and pass.
bool ActrCondition::MatchVars(ActrProduction& prod, bool why_not) {
  if (IsOff() || cond_src != BUFFER_EQ) return true;
  ActrBuffer* buf = SrcBuffer();
  // An empty buffer passes here because Matches has already failed the condition for it.
  if (!buf || !buf->HasBufferFlag(ActrBuffer::FULL) || buf->active.size == 0) return true;
  if (why_not)
    taMisc::Info("condition:", GetDisplayName(), "starting variable-based matching, vars:", prod.PrintVars());
  ActrChunk* bc = buf->active.FastEl(0);
  // Pattern and buffer chunk are compared by slot index, not by name. This relies on inherited
  // slots coming first and in the parent's order, so that a chunk of a derived type has the shared
  // slots at the same indices.
  for (int i = 0; i < cmp_chunk.slots.size; ++i) {
    ActrSlot* sl = cmp_chunk.slots.FastEl(i);
    if (!sl->CondIsVar()) continue;
    ActrSlot* var = prod.vars.FindName(sl->GetVarName());
    // A variable the production does not know, or a slot beyond the end of the buffer's chunk, is
    // skipped and does not fail the condition.
    if (!var || i >= bc->slots.size) continue;
    ActrSlot* bs = bc->slots.FastEl(i);
    // A negated variable needs a mismatch: with the variable bound to red, a buffer slot of red
    // fails and blue passes. The inner call gets why_not false because a mismatch there is the
    // wanted result and should not be reported as a failure.
    if (sl->CondIsNeg()) {
      if (var->MatchesProd(prod, bs, true, false)) {
        if (why_not)
          taMisc::Info("condition:", GetDisplayName(), "negative variable test actually matches!",
                       sl->GetDisplayName());
        return false;
      }
    } else if (!var->MatchesProd(prod, bs, true, why_not)) {
      // A plain variable must agree with its binding. If another condition bound it to 3 and this
      // buffer's slot holds 4, the production does not match.
      return false;
    }
  }
  return true;
}

// Has to run before matching, since MatchVars passes over names that are missing from prod.vars.
void ActrCondition::UpdateVars(ActrProduction& prod) {
  if (IsOff() || cond_src != BUFFER_EQ) return;
  for (ActrSlot* sl : cmp_chunk.slots) {
    sl->SetSlotFlag(ActrSlot::COND);
    if (!sl->CondIsVar()) continue;
    const taString vn = sl->GetVarName();
    // A name already present is not added again. Two conditions that use the same variable thus
    // share one entry, and that sharing is what forces their slots to agree.
    if (!prod.vars.FindName(vn)) prod.vars.New(1)->name = vn;
  }
}

// Shared by the three wrappers below. Scripts pass a pointer that may be null, while the matching
// methods take a reference, so null is reported here and the matching wrappers then return false.
static const char* kNoProd = "no production given";
void ActrCondition::UpdateVars_Script(ActrProduction* prod) {
  if (!TestError_impl(!prod, "UpdateVars", kNoProd)) UpdateVars(*prod);
}
bool ActrCondition::Matches_Script(ActrProduction* prod, bool why_not) {
  if (TestError_impl(!prod, "Matches", kNoProd)) return false;
  return Matches(*prod, why_not);
}
bool ActrCondition::MatchVars_Script(ActrProduction* prod, bool why_not) {
  if (TestError_impl(!prod, "MatchVars", kNoProd)) return false;
  return MatchVars(*prod, why_not);
}

// Only the two buffer sources produce anything; a variable, unit, object or cell is read without
// notice. A missing buffer is reported as an error.
void ActrCondition::SendCondActions(ActrProceduralModule* proc_mod, ActrModel* model) {
  if (IsOff() || !model) return;
  if (cond_src != BUFFER_QUERY && cond_src != BUFFER_EQ) return;
  ActrBuffer* buf = SrcBuffer();
  if (TestError_impl(!buf, "SendCondActions", "no buffer specified as the source to match against!")) return;
  if (cond_src == BUFFER_QUERY) {
    // A query looks at state without reading the chunk, so it is only logged and no event is
    // scheduled for the module.
    model->LogEvent(-1.0f, "procedural", "QUERY_BUFFER_ACTION", buf->name, "", "", 0.0f);
    return;
  }
  // The production's own actions update this buffer, so the read is noted in the log but no read
  // event goes out.
  if (HasCondFlag(BUF_UPDT_ACT)) {
    model->LogEvent(-1.0f, "procedural", "BUFFER_READ_ACTION", buf->name, "will updt, is null", "", 0.0f);
    return;
  }
  // The plain case is a real event from the procedural module to the module that owns the buffer,
  // scheduled at ActrEvent::max_pri.
  model->ScheduleEvent(0.0f, ActrEvent::max_pri, proc_mod, buf->module.ptr(), buf, "BUFFER_READ_ACTION", buf->name);
}

// A null slot means the condition compares a single value, so the text goes to cmp_val and rl is
// not used. With a slot, value and relation are stored together, and false means that the slot was
// already taken.
bool ActrCondition::SetVal(ActrSlot* slot, const taString& val, Relation::Relations rl) {
  if (!slot) {
    cmp_val = val;
    return true;
  }
  // one test per slot: a second one would join both values into text that matches
  // nothing, so the first stays and the second is reported
  if (TestError_impl(slot->val.nonempty(), "SetVal",
                     "chunk comparison value had already been set -- to test multiple values of the same slot, "
                     "please duplicate the condition and divide the tests across them -- can only have one test "
                     "per slot per condition in this implementation"))
    return false;
  slot->val = val;
  slot->rel = rl;
  return true;
}

// Queries add up in one string. Adding buffer full and then a negated state busy gives "buffer
// full; state busy-", where the trailing minus marks the negation. The separator goes in only when
// there is earlier text.
bool ActrCondition::SetQuery(const taString& query, const taString& val, bool neg) {
  if (cmp_val.nonempty()) cmp_val += "; ";
  cmp_val += query + " " + val;
  if (neg) cmp_val += "-";
  return true;
}

// A missing source gets a placeholder, so an unfinished condition can still be shown and named in
// messages. For a cell, the cell index comes before the row: table T, column c, cell 0, last row
// gives "=<data cell>T[c][0,-1]".
taString ActrCondition::GetDisplayName() const {
  taBase* s = src.ptr();
  switch (cond_src) {
    case BUFFER_EQ: return s ? "=" + s->GetName() : taString("=<no buffer!>");
    case BUFFER_QUERY: return s ? "?" + s->GetName() : taString("?<no buffer!>");
    case PROG_VAR: return s ? "=<prog var>" + s->GetName() : taString("=<no prog var!>");
    case NET_UNIT: return s ? "=<unit>" + s->GetName() + "." + unit_name : taString("=<no layer!>");
    case OBJ_MEMBER: return s ? "=<object>" + s->GetName() + "." + obj_path : taString("=<no object!>");
    case DATA_CELL:
      return s ? "=<data cell>" + s->GetName() + "[" + dt_col_name + "][" + taString(dt_cell) + "," +
                     taString(dt_row) + "]"
               : taString("=<no data table!>");
  }
  return taString();
}

namespace {
// Takes the name from the registered enum, so there is no second list of names to keep in step. A
// value that is not registered prints as its number.
taString RelName(Relation::Relations r) {
  TypeDef* et = TypeOf<Relation::Relations>();
  for (const EnumDef& e : et->enum_vals) {
    if (e.enum_no == (int)r) return e.name;
  }
  return taString((int)r);
}
}  // namespace

// Appends to strm and returns it, which lets MatchVarVal print straight into a message. A query
// prints without a relation because its text already holds the complete test.
taString& ActrCondition::Print(taString& strm, int indent) const {
  strm += taMisc::Indent(indent);
  strm += GetDisplayName() + " ";
  if (cond_src == BUFFER_EQ) {
    strm += RelName(rel) + " ";
    cmp_chunk.Print(strm, 0);
  } else if (cond_src == BUFFER_QUERY) {
    strm += cmp_val;
  } else {
    strm += " " + RelName(rel) + " " + cmp_val;
  }
  return strm;
}

// Makes src_type follow cond_src. OBJ_MEMBER is the exception: its declared type is the user's
// choice, and Matches refuses objects that do not fit it.
void ActrCondition::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  switch (cond_src) {
    case BUFFER_EQ:
    case BUFFER_QUERY: src_type = ActrBuffer::StatTypeDef(); break;
    case PROG_VAR: src_type = ProgVar::StatTypeDef(); break;
    case NET_UNIT: src_type = Layer::StatTypeDef(); break;
    case DATA_CELL: src_type = DataTable::StatTypeDef(); break;
    case OBJ_MEMBER: break;
  }
  // Patterns hold text, variables included, and not pointers to chunks. Slots added or changed by
  // the edit are therefore marked as condition slots and set back to literal.
  for (ActrSlot* sl : cmp_chunk.slots) {
    sl->SetSlotFlag(ActrSlot::COND);
    sl->val_type = ActrSlot::LITERAL;
  }
}

// Reports setup mistakes before a run that Matches would otherwise show only as a failed match. A
// condition that is off is not checked, so it may stay incomplete. The checks carry on after a
// failure, and one call can report several problems.
void ActrCondition::CheckThisConfig_impl(bool quiet, bool& rval) {
  inherited::CheckThisConfig_impl(quiet, rval);
  if (IsOff()) return;
  taBase* s = src.ptr();
  taMisc::CheckError(!s, quiet, rval, "source src for condition matching is NULL");
  if (cond_src == BUFFER_EQ)
    taMisc::CheckError(cmp_chunk.slots.size == 0, quiet, rval, "for buffer compare: no slots in cmp_chunk to match");
  if (cond_src == NET_UNIT) {
    taMisc::CheckError(unit_name.empty(), quiet, rval, "network unit name unit_name is empty -- specify name");
    if (s && unit_name.nonempty() && s->InheritsFrom(Layer::StatTypeDef())) {
      Layer* lay = static_cast<Layer*>(s);
      // Uses the same lookup as Matches, so a name accepted here is also found during matching as
      // long as the layer is unchanged.
      Unit* un = lay->FindUnitNamed(unit_name, true);
      if (un) {
        taMisc::CheckError(!un->FindMemberName(unit_val), quiet, rval, "network unit unit variable:", unit_val,
                           "not found in unit");
      } else {
        taMisc::CheckError(true, quiet, rval, "unit name not found:", unit_name, "in layer:", lay->name);
      }
    }
  }
  if (cond_src == OBJ_MEMBER) {
    taMisc::CheckError(obj_path.empty(), quiet, rval,
                       "object path obj_path is empty -- specify path to comparison value");
    // The path can be resolved only on an actual object; a null source has been reported above and
    // is not followed.
    if (s && obj_path.nonempty()) {
      taMisc::CheckError(!s->GetTypeDef()->FindMemberPathStatic(obj_path).valid(), quiet, rval,
                         "object path is not valid -- could not find path:", obj_path, "on object:",
                         s->GetPathNames());
    }
  }
  if (cond_src == DATA_CELL) {
    taMisc::CheckError(dt_col_name.empty(), quiet, rval,
                       "data table column name dt_col_name is empty -- specify column name");
    if (s && dt_col_name.nonempty() && s->InheritsFrom(DataTable::StatTypeDef())) {
      DataTable* dt = static_cast<DataTable*>(s);
      DataCol* col = dt->FindColName(dt_col_name);
      if (!col) {
        taMisc::CheckError(true, quiet, rval, "data column named:", dt_col_name, "not found in data table:",
                           dt->name);
      } else if (col->isMatrix()) {
        // Reads the cell itself, so the row must already exist when the check runs. A table that
        // is filled only later can be reported here.
        taMisc::CheckError(col->GetValAsVarM(dt_row, dt_cell).isInvalid(), quiet, rval, "could not access row:",
                           taString(dt_row), "cell:", taString(dt_cell), "in column:", col->name, "in table:",
                           dt->name);
      } else {
        taMisc::CheckError(col->GetVal(dt_row).isInvalid(), quiet, rval, "could not access row:", taString(dt_row),
                           "in column:", col->name, "in table:", dt->name);
      }
    }
  }
  // Every source but the buffer chunk compares with cmp_val, queries included. An empty string
  // therefore counts as not filled in and cannot serve as a value to test for.
  if (cond_src != BUFFER_EQ)
    taMisc::CheckError(cmp_val.empty(), quiet, rval,
                       "comparison value cmp_val is empty -- must specify value to compare against");
}

// Goes on after a bad condition so that each one gets to report its problems. rval is only ever
// set to false here, so an earlier failure is kept.
void ActrCondition_List::CheckChildConfig_impl(bool quiet, bool& rval) {
  inherited::CheckChildConfig_impl(quiet, rval);
  for (ActrCondition* c : *this) {
    if (!c->CheckConfig(quiet)) rval = false;
  }
}

TA_TYPE_REG(ActrCondition, taOBase, "one condition that must be met to fire an Act-R production",
            "EDIT_INLINE CAT_ActR") {
  // The values are separate bits, so a condition can be off and marked as updated by the
  // production at once.
  reg.Enum<ActrCondition::CondFlags>("CondFlags", {
      {"CF_NONE", 0, "no flags", "NO_BIT"},
      {"OFF", 1, "turn this condition off -- do not use it for matching"},
      {"BUF_UPDT_ACT", 2, "the production updates this buffer, so no buffer-read event is sent"},
  }, "BITS", "ActR condition flags");
  reg.Enum<ActrCondition::CondSource>("CondSource", {
      {"BUFFER_EQ", 0, "match the chunk in a buffer against cmp_chunk"},
      {"BUFFER_QUERY", 1, "check the state of a buffer or its module"},
      {"PROG_VAR", 2, "match against the value of a program variable"},
      {"NET_UNIT", 3, "match against a variable of a named unit of a layer"},
      {"OBJ_MEMBER", 4, "match against a member of an arbitrary object"},
      {"DATA_CELL", 5, "match against a cell of a data table"},
  });
  reg.Member(&ActrCondition::flags, "flags", "", "current flags");
  reg.Member(&ActrCondition::cond_src, "cond_src", "", "what is the source of the data to match against");
  reg.Member(&ActrCondition::src_type, "src_type", "CONDSHOW_ON_cond_src:OBJ_MEMBER NO_NULL TYPE_taBase",
             "type of the object that holds the source data");
  reg.Member(&ActrCondition::src, "src", "TYPE_ON_src_type PROJ_SCOPE", "the source object to match against");
  reg.Member(&ActrCondition::unit_name, "unit_name", "CONDSHOW_ON_cond_src:NET_UNIT",
             "name of the unit within the layer to get the value from");
  reg.Member(&ActrCondition::unit_val, "unit_val", "CONDSHOW_ON_cond_src:NET_UNIT",
             "name of the unit variable to get");
  reg.Member(&ActrCondition::obj_path, "obj_path", "CONDSHOW_ON_cond_src:OBJ_MEMBER",
             "member path within the object to get the comparison value from");
  reg.Member(&ActrCondition::dt_col_name, "dt_col_name", "CONDSHOW_ON_cond_src:DATA_CELL",
             "name of the data table column");
  reg.Member(&ActrCondition::dt_row, "dt_row", "CONDSHOW_ON_cond_src:DATA_CELL", "row number (-1 = last row)");
  reg.Member(&ActrCondition::dt_cell, "dt_cell", "CONDSHOW_ON_cond_src:DATA_CELL",
             "cell index within a matrix cell");
  // Hidden for both buffer sources: in a chunk pattern each slot has its own relation, and a query
  // marks negation in its text.
  reg.Member(&ActrCondition::rel, "rel", "CONDSHOW_OFF_cond_src:BUFFER_EQ,BUFFER_QUERY",
             "relation between the source value and the comparison value");
  reg.Member(&ActrCondition::cmp_val, "cmp_val", "CONDSHOW_OFF_cond_src:BUFFER_EQ",
             "comparison value, or the queries of a buffer query (joined by ;)");
  reg.Member(&ActrCondition::cmp_chunk, "cmp_chunk", "CONDSHOW_ON_cond_src:BUFFER_EQ TREE_SHOW",
             "the chunk the buffer's chunk must match");
  reg.Method(&ActrCondition::SetCondFlag, "SetCondFlag", "CAT_Flags", "set flag state on", {"flg"});
  reg.Method(&ActrCondition::ClearCondFlag, "ClearCondFlag", "CAT_Flags", "clear flag state (set off)", {"flg"});
  reg.Method(&ActrCondition::HasCondFlag, "HasCondFlag", "CAT_Flags", "check if flag is set", {"flg"});
  reg.Method(&ActrCondition::SetCondFlagState, "SetCondFlagState", "CAT_Flags", "set flag state according to on bool",
             {"flg", "on"});
  reg.Method(&ActrCondition::ToggleCondFlag, "ToggleCondFlag", "CAT_Flags", "toggle flag", {"flg"});
  reg.Method(&ActrCondition::IsOff, "IsOff", "CAT_ActR", "the condition is turned off");
  // The wrapper is registered under the plain name, so a script that calls Matches gets the null
  // test first; MatchVars and UpdateVars are registered the same way.
  reg.Method(&ActrCondition::Matches_Script, "Matches", "CAT_ActR",
             "first matching pass: does this condition hold now (binds the production's variables)",
             {"prod", "why_not"}, {"false"});
  reg.Method(&ActrCondition::MatchVars_Script, "MatchVars", "CAT_ActR",
             "second matching pass: the tests against the production's bound variables", {"prod", "why_not"}, {"false"});
  reg.Method(&ActrCondition::UpdateVars_Script, "UpdateVars", "CAT_ActR",
             "add this condition's variables to the production's variables", {"prod"});
  reg.Method(&ActrCondition::SendCondActions, "SendCondActions", "CAT_ActR",
             "tell the buffer this condition reads that the selected production reads it", {"proc_mod", "model"});
  RegRefMethod(reg, &ActrCondition::Print, "Print", "CAT_Display", "append the condition's text to strm",
               {"strm", "indent"}, {"0"});
}

TA_TYPE_REG(ActrCondition_List, taList<ActrCondition>, "list of ActR conditions",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_ActR") {}
