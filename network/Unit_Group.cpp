/*
 * Does structural work on a layer's units by walking the group's leaves and passing each step to
 * the unit or the weights-file code. The shared link is own_lay: InitLinks finds it, CutLinks
 * drops it, and coordinate lookup, connection removal, network refresh and the save decision
 * consult it. Variable transfers resolve a name to one float member through FindUnitFloatVar, then
 * apply it to leaf after leaf. Lesioning brackets its changes in StructUpdate, then asks for a
 * network refresh. Dump_QuerySaveChildren decides whether the units are saved and, for an undo
 * record rooted here, notes the unit and group counts.
 */
#include "Unit_Group.h"

#include "Layer.h"
#include "Network.h"
#include "int_Array.h"
#include "MTRnd.h"
#include "WeightsFile.h"
#include "ConRemover.h"

#include <algorithm>
#include "taMisc.h"
#include "TypeRegRef.h"
#include "taUndoMgr.h"
#include "DataTable.h"
#include "NetMonitor.h"

// ---------------------------------------------------------------- weights files

bool Unit_Group::SaveWeights_strm(std::ostream& strm, RecvCons::WtSaveFormat fmt) {
  return WeightsFile::SaveUnitGroup(this, strm, fmt);
}
int Unit_Group::LoadWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadUnitGroup(this, strm, fmt, quiet);
}
// Needs no group, since it passes over a block in the stream without setting weights; hence it is
// static and hands no object to WeightsFile.
int Unit_Group::SkipWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::SkipUnitGroup(strm, fmt, quiet);
}
// The file handling lies in WeightsFile; the lambda sends the opened stream back through the
// virtual SaveWeights_strm, so an override of the stream form also serves the file form.
// LoadWeights works the same way.
bool Unit_Group::SaveWeights(const taString& fname, RecvCons::WtSaveFormat fmt) {
  return WeightsFile::SaveToFile(fname, [&](std::ostream& s) { return SaveWeights_strm(s, fmt); });
}
int Unit_Group::LoadWeights(const taString& fname, RecvCons::WtSaveFormat fmt, bool quiet) {
  return WeightsFile::LoadFromFile(fname, [&](std::istream& s) { return LoadWeights_strm(s, fmt, quiet); });
}

// Methods that take a reference other than a string, or return a vector by value, are registered
// with RegRefMethod; those with plain values, pointers or strings use reg.Method. A new method has
// to follow the same split.
TA_TYPE_REG(Unit_Group, taGroup_impl, "a group of units -- manages structural but not computational functions",
            "MEMB_HIDDEN_EDIT HIDDEN_INLINE NO_UPDATE_AFTER CAT_Network SCOPE_Network NO_EXPAND_ALL UNDO_BARRIER NO_UNIQUE_NAMES") {
  reg.Member(&Unit_Group::own_lay, "own_lay", "READ_ONLY NO_SAVE HIDDEN NO_SET_POINTER",
             "layer owner");
  // saved, so that a layer whose units were given another type (SetUnitType) is built with it
  // again when its project reopens
  reg.Member(static_cast<TypeDef* Unit_Group::*>(&taList_impl::el_typ), "el_typ", "HIDDEN TYPE_Unit",
             "type of the units this group makes");
  // The cast picks the two-integer overload; without it the name would be ambiguous with the form
  // that takes a taVector2i.
  reg.Method(static_cast<Unit* (Unit_Group::*)(int, int)>(&Unit_Group::UnitAtCoord), "UnitAtCoord",
             "EXPERT CAT_Structure", "returns unit at given coordinates within layer", {"x", "y"});
  // a vector returned by value reaches the script as a copy that the script's references keep
  RegRefMethod(reg, &Unit_Group::GpLogPos, "GpLogPos", "EXPERT CAT_Structure",
               "returns unit group *logical* position in terms of layer unit group geometry gp_geom");
  RegRefMethod(reg, &Unit_Group::GetAbsPos, "GetAbsPos", "EXPERT CAT_Structure",
             "get the absolute position of this unit group (relative to the network)", {"abs_pos"});
  RegRefMethod(reg, &Unit_Group::GetAbsPos2d, "GetAbsPos2d", "EXPERT CAT_Structure",
             "get the absolute 2d position of this unit group (relative to the network)", {"abs_pos"});
  reg.Method(&Unit_Group::Copy_Weights, "Copy_Weights", "MENU MENU_ON_Object CAT_ObjectMgmt",
             "copies weights from other unit group (incl wts assoc with unit bias member)", {"src"});
  RegRefMethod(reg, &Unit_Group::TransformWeights, "TransformWeights", "MENU MENU_SEP_BEFORE CAT_Learning",
             "apply given transformation to weights", {"trans"});
  RegRefMethod(reg, &Unit_Group::AddNoiseToWeights, "AddNoiseToWeights", "MENU CAT_Learning",
             "add noise to weights using given noise specification", {"noise_spec"});
  RegRefMethod(reg, &Unit_Group::PruneCons, "PruneCons", "MENU USE_RVAL CAT_Structure",
             "remove weights that (after pre-proc) meet relation to compare val", {"pre_proc", "rel", "cmp_val"});
  // Defaults belong to the trailing parameters: the single "true" is for permute, and p_lesion has
  // none. They repeat the defaults in the header, so the two must be changed together.
  reg.Method(&Unit_Group::LesionCons, "LesionCons", "MENU USE_RVAL CAT_Structure",
             "remove weights with prob p_lesion (permute = fixed no. lesioned)", {"p_lesion", "permute"}, {"true"});
  reg.Method(&Unit_Group::LesionUnits, "LesionUnits", "MENU USE_RVAL CAT_Structure",
             "turn on unit LESIONED flags with prob p_lesion (permute = fixed no. lesioned)",
             {"p_lesion", "permute"}, {"true"});
  reg.Method(&Unit_Group::UnLesionUnits, "UnLesionUnits", "MENU USE_RVAL CAT_Structure",
             "un-lesion units: turn off all unit LESIONED flags");
  RegRefMethod(reg, &Unit_Group::UnitValuesToArray, "UnitValuesToArray", "CAT_Structure",
             "adds values of variable from the units into the given array", {"ary", "variable"});
  RegRefMethod(reg, &Unit_Group::UnitValuesToMatrix, "UnitValuesToMatrix", "CAT_Structure",
             "adds values of variable from the units into the given matrix", {"mat", "variable"});
  RegRefMethod(reg, &Unit_Group::UnitValuesFromArray, "UnitValuesFromArray", "CAT_Structure",
             "sets unit values from values in the given array", {"ary", "variable"});
  RegRefMethod(reg, &Unit_Group::UnitValuesFromMatrix, "UnitValuesFromMatrix", "CAT_Structure",
             "sets unit values from values in the given matrix", {"mat", "variable"});
  reg.Method(&Unit_Group::VarToVarCopy, "VarToVarCopy", "CAT_Structure",
             "copy one unit variable to another (un->dest_var = un->src_var) for all units within this unit group (must be a float type variable)",
             {"dest_var", "src_var"});
  reg.Method(&Unit_Group::VarToVal, "VarToVal", "CAT_Structure",
             "set variable to given value for all units within this group (must be a float type variable)",
             {"dest_var", "val"});
  reg.Method(&Unit_Group::SaveWeights, "SaveWeights", "MENU EXT_wts COMPRESS CAT_File",
             "write weight values out in a simple ordered list of weights (optionally in binary fmt)",
             {"fname", "fmt"}, {"TEXT"});
  reg.Method(&Unit_Group::LoadWeights, "LoadWeights", "MENU EXT_wts COMPRESS CAT_File",
             "read weight values in from a simple ordered list of weights (fmt is read from file)",
             {"fname", "fmt", "quiet"}, {"TEXT", "false"});
  // Sixteen parameters with fourteen defaults: thirteen empty strings for var2 to var14 and NULL
  // for prjn, which leaves dt and var1 to be given by the caller.
  reg.Method(&Unit_Group::ConVarsToTable, "ConVarsToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Statistics",
             "send given connection-level variable values to a table, one row per connection; r. and s. prefixes name variables of the receiving and sending unit, r.bias. and s.bias. variables of their bias connection (prjn: only that projection's connections)",
             {"dt", "var1", "var2", "var3", "var4", "var5", "var6", "var7", "var8", "var9", "var10", "var11", "var12", "var13", "var14", "prjn"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "NULL"});
  reg.Method(&Unit_Group::MonitorVar, "MonitorVar", "BUTTON CAT_Statistic",
             "monitor (record in a datatable) the given variable on this unit group", {"net_mon", "variable"});
  RegRefMethod(reg, &Unit_Group::MostActiveUnit, "MostActiveUnit", "CAT_Activation",
               "Return the unit with the highest activation (act) value (idx: its leaf index, -1 for none)", {"idx"});
  reg.Method(&Unit_Group::VarToTable, "VarToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Structure",
             "send given variable to data table -- number of columns depends on variable (for this unit group); if the table is null, a new one is made in the project's analysis data", {"dt", "variable"});
}

// An idx of -1 marks a group that has not been given a place in an owner by SetIndex.
void Unit_Group::Initialize() {
  own_lay = nullptr;
  idx = -1;
}

void Unit_Group::InitLinks() {
  inherited::InitLinks();
  taBase::Own(pos, this);
  // Finds the layer through any enclosing groups, so a sub-group gets the same own_lay as the
  // group around it. The owner must be set by this point.
  own_lay = GetMyOwner<Layer>();
}

// Once own_lay is null, the methods here that test it fall back: UnitAtCoord gives null and
// UpdtAfterNetModIfNecc does nothing.
void Unit_Group::CutLinks() {
  own_lay = nullptr;
  idx = -1;
  inherited::CutLinks();
}

// Copies no own_lay or idx, because these describe where a group sits and would be wrong for a
// copy placed elsewhere.
void Unit_Group::Copy_(const Unit_Group& cp) {
  pos = cp.pos;
  gp_label = cp.gp_label;
}

Unit* Unit_Group::UnitAtCoord(int x, int y) {
  if (!own_lay) return nullptr;
  // a negative coordinate would count back from the end of the list: it names no unit
  if (x < 0 || y < 0 || x >= own_lay->un_geom.x) return nullptr;
  // Units lie row by row: with un_geom.x = 4, coordinate (1, 2) is element 1 + 2 * 4 = 9. The x
  // test above matters because x = 4 would otherwise name the first unit of the next row. A y that
  // is too large is left to SafeEl's bounds check.
  return SafeEl(x + y * own_lay->un_geom.x);
}

taVector2i Unit_Group::GpLogPos() {
  taVector2i rval;
  if (own_lay) {
    // A width of zero or less counts as 1, which avoids a division by zero and puts the groups in
    // one column. With gp_geom.x = 3, the group with idx 7 is at x = 7 % 3 = 1, y = 7 / 3 = 2.
    int gx = own_lay->gp_geom.x > 0 ? own_lay->gp_geom.x : 1;
    rval.x = idx % gx;
    rval.y = idx / gx;
  } else {
    rval.x = pos.x;
    rval.y = pos.y;
  }
  return rval;
}

// Climbs from owner to owner, adding each enclosing group's pos until a layer is reached; the
// layer then adds its own surroundings. This group's pos is not added, so GetAbsPos starts from
// it. For a sub-group at x = 4 in a group at x = 0 of a layer at x = 10, rel.x goes from 4 to 14
// before lay->AddRelPos runs.
void Unit_Group::AddRelPos(taVector3i& rel) {
  taBase* cur = this;
  while (true) {
    taBase* own = cur->GetOwner();
    if (own && own->InheritsFrom(Layer::StatTypeDef())) {
      Layer* lay = static_cast<Layer*>(own);
      rel.x += lay->pos.x; rel.y += lay->pos.y; rel.z += lay->pos.z;
      lay->AddRelPos(rel);
      return;
    }
    Unit_Group* ug = cur->GetMyOwner<Unit_Group>();
    // With neither a layer nor a group above, rel keeps the offsets added so far.
    if (!ug) return;
    rel.x += ug->pos.x; rel.y += ug->pos.y; rel.z += ug->pos.z;
    cur = ug;
  }
}

// Same climb as AddRelPos, but the layer contributes pos2d, its separate place in the flat view,
// while groups contribute the x and y of their one pos.
void Unit_Group::AddRelPos2d(taVector2i& rel) {
  taBase* cur = this;
  while (true) {
    taBase* own = cur->GetOwner();
    if (own && own->InheritsFrom(Layer::StatTypeDef())) {
      Layer* lay = static_cast<Layer*>(own);
      rel.x += lay->pos2d.x; rel.y += lay->pos2d.y;
      lay->AddRelPos2d(rel);
      return;
    }
    Unit_Group* ug = cur->GetMyOwner<Unit_Group>();
    if (!ug) return;
    rel.x += ug->pos.x; rel.y += ug->pos.y;
    cur = ug;
  }
}

// Counts the leaves that precede this group at each level up to the outermost group, where the
// result for that group itself is 0. If the outer group has no units of its own and its sub-groups
// hold 10, 6 and 8 leaves, the third one starts at 10 + 6 = 16.
int Unit_Group::LeafIndexBase() const {
  int base = 0;
  const taGroup_impl* g = this;
  while (g->super_gp) {
    const taGroup_impl* par = g->super_gp;
    base += par->size;   // the super-group's own elements come first
    for (int i = 0; i < par->gp.size; ++i) {
      const taGroup_impl* sib = par->gp.FastEl(i);
      // Stops at the branch climbed from: it and the siblings after it do not precede this group.
      if (sib == g) break;
      base += sib->leaves;
    }
    g = par;
  }
  return base;
}

// ---------------------------------------------------------------- weights and connections

void Unit_Group::Copy_Weights(const Unit_Group* src) {
  // Targets past the shorter group keep their weights: with 10 leaves here and 8 in src, leaves 8
  // and 9 are unchanged.
  if (!src) return;
  const int n = std::min(leaves, src->leaves);
  for (int i = 0; i < n; ++i) Leaf(i)->Copy_Weights(src->Leaf(i));
}

void Unit_Group::TransformWeights(const SimpleMathSpec& trans) {
  FOREACH_LEAF(Unit, u, *this) u->TransformWeights(trans);
}

void Unit_Group::AddNoiseToWeights(const Random& noise_spec) {
  FOREACH_LEAF(Unit, u, *this) u->AddNoiseToWeights(noise_spec);
}

int Unit_Group::PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val) {
  // Declared ahead of the loop so that its lifetime spans the removals of all the leaves; inside
  // the loop it would end once per unit. Without a layer it gets a null network.
  ConRemover rm(own_lay ? own_lay->own_net : nullptr);   // each group compacted once, at the end
  int rval = 0;
  FOREACH_LEAF(Unit, u, *this) rval += u->PruneCons(pre_proc, rel, cmp_val);
  return rval;
}

int Unit_Group::LesionCons(float p_lesion, bool permute) {
  ConRemover rm(own_lay ? own_lay->own_net : nullptr);
  int rval = 0;
  FOREACH_LEAF(Unit, u, *this) rval += u->LesionCons(p_lesion, permute);
  return rval;
}

// ---------------------------------------------------------------- lesioning and values

int Unit_Group::LesionUnits(float p_lesion, bool permute) {
  int rval = 0;
  StructUpdate(true);
  UnLesionUnits();
  if (permute) {
    // The cast truncates: 25 leaves at p_lesion 0.3 give 7.5, hence 7 units.
    rval = (int)(leaves * p_lesion);
    if (rval > leaves) rval = leaves;   // p_lesion above 1 cannot lesion more than every unit
    if (rval < 0) rval = 0;
    if (rval > 0) {
      int_Array ary;
      ary.SetSize(leaves);
      // Shuffling the full list of leaf indexes and keeping the first rval draws without
      // replacement, so no unit is picked twice.
      ary.FillSeq();
      ary.Permute(-1);
      ary.SetSize(rval);
      ary.Sort();
      for (int j = ary.size - 1; j >= 0; --j) {
        if (Unit* u = Leaf(ary.FastEl(j))) u->Lesion();
      }
    }
  } else {
    MTRnd* rnd = MTRnd::GetRnd(-1);
    // The visiting order decides which draw goes to which unit, so for a given generator state,
    // reversing it would lesion different units.
    for (int j = leaves - 1; j >= 0; --j) {
      double draw = rnd ? rnd->genrand_res53() : 0.0;
      // genrand_res53 draws from 0 up to but not including 1, so a p_lesion of 1 lesions every
      // unit.
      if (p_lesion >= draw) {
        if (Unit* u = Leaf(j)) { u->Lesion(); ++rval; }
      }
    }
  }
  StructUpdate(false);
  // Called after the bracket is closed, because it does nothing while the layer or network is in a
  // structure update.
  UpdtAfterNetModIfNecc();
  return rval;
}

void Unit_Group::UnLesionUnits() {
  StructUpdate(true);
  FOREACH_LEAF(Unit, u, *this) u->UnLesion();
  StructUpdate(false);
  UpdtAfterNetModIfNecc();
}

// Refreshes the network unless the layer or the network is inside a structure update, so a batch
// of changes does not trigger a full pass for each one. A group without a layer or network has
// nothing to refresh.
void Unit_Group::UpdtAfterNetModIfNecc() {
  if (!own_lay || own_lay->InStructUpdate()) return;
  Network* net = own_lay->own_net;
  if (!net || net->InStructUpdate()) return;
  net->UpdtAfterNetMod();
}

// The lookup uses the group's element type, not each unit's own type, and callers apply the one
// result to all leaves; so the leaves must be of that type or derived from it. A member of another
// type is refused because callers read and write through a float pointer. The fun argument names
// the caller in the warning.
MemberDef* Unit_Group::FindUnitFloatVar(const taString& variable, const char* fun) const {
  TypeDef* et = el_typ ? el_typ : Unit::StatTypeDef();
  MemberDef* md = et->FindMemberName(variable);
  if (TestWarning(!md || !md->type || md->type->kind != TypeDef::TK_FLOAT, fun, "Variable:", variable,
                  "not found or not a float on units of type:", et->name))
    return nullptr;
  return md;
}

// Appends without clearing: an array of 3 values and a group of 5 leaves end with 8 values.
bool Unit_Group::UnitValuesToArray(float_Array& ary, const taString& variable) {
  MemberDef* md = FindUnitFloatVar(variable, "UnitValuesToArray");
  if (!md) return false;
  FOREACH_LEAF(Unit, u, *this) ary.Add(*static_cast<float*>(md->GetOff(u)));
  return true;
}

bool Unit_Group::UnitValuesToMatrix(float_Matrix& mat, const taString& variable) {
  // The matrix is not resized, so one that is too small is refused before anything is written.
  // Values fill it from flat index 0, and cells beyond the leaf count keep their contents.
  if (mat.size < leaves) return false;
  MemberDef* md = FindUnitFloatVar(variable, "UnitValuesToMatrix");
  if (!md) return false;
  int i = 0;
  FOREACH_LEAF(Unit, u, *this) mat.FastEl_Flat(i++) = *static_cast<float*>(md->GetOff(u));
  return true;
}

bool Unit_Group::UnitValuesFromArray(float_Array& ary, const taString& variable) {
  if (ary.size == 0) return false;
  MemberDef* md = FindUnitFloatVar(variable, "UnitValuesFromArray");
  if (!md) return false;
  int i = 0;
  FOREACH_LEAF(Unit, u, *this) {
    // Stops when the values run out: 3 values for 5 leaves set the first three and leave the other
    // two as they were. Surplus values are ignored.
    if (i >= ary.size) break;
    *static_cast<float*>(md->GetOff(u)) = ary.FastEl(i++);
  }
  return true;
}

bool Unit_Group::UnitValuesFromMatrix(float_Matrix& mat, const taString& variable) {
  if (mat.size == 0) return false;
  MemberDef* md = FindUnitFloatVar(variable, "UnitValuesFromMatrix");
  if (!md) return false;
  int i = 0;
  FOREACH_LEAF(Unit, u, *this) {
    if (i >= mat.size) break;
    *static_cast<float*>(md->GetOff(u)) = mat.FastEl_Flat(i++);
  }
  return true;
}

// Both names are resolved before the loop, so an unknown source or destination leaves the units
// unchanged.
bool Unit_Group::VarToVarCopy(const taString& dest_var, const taString& src_var) {
  MemberDef* dmd = FindUnitFloatVar(dest_var, "VarToVarCopy");
  if (!dmd) return false;
  MemberDef* smd = FindUnitFloatVar(src_var, "VarToVarCopy");
  if (!smd) return false;
  FOREACH_LEAF(Unit, u, *this) *static_cast<float*>(dmd->GetOff(u)) = *static_cast<float*>(smd->GetOff(u));
  return true;
}

bool Unit_Group::VarToVal(const taString& dest_var, float val) {
  MemberDef* md = FindUnitFloatVar(dest_var, "VarToVal");
  if (!md) return false;
  FOREACH_LEAF(Unit, u, *this) *static_cast<float*>(md->GetOff(u)) = val;
  return true;
}

// The parameter idx hides the group's own idx field, so the result does not overwrite the group's
// position in its owner.
Unit* Unit_Group::MostActiveUnit(int& idx) {
  idx = -1;
  Unit* best = nullptr;
  int i = 0;
  FOREACH_LEAF(Unit, u, *this) {
    // Taking the first leaf unconditionally lets a group with all-negative activations have a
    // winner. The strict comparison keeps the earliest of equals: activations 0.2, 0.9, 0.9 give
    // idx 1.
    if (!best || u->act > best->act) { best = u; idx = i; }
    ++i;
  }
  return best;
}

namespace {
// A record of a unit group (a unit's edit) is loaded back unit by unit: the group must hold
// as many units and groups as it did, or the load would add or remove units under
// connections and a flat table that the load does not make again.
class UnitGroupUndoNote : public taUndoMgr::KeptNote {
 public:
  // Takes the counts when the record is written, for Fits to compare with the live group later.
  // The layer name is stored as text, so the message does not need the layer.
  explicit UnitGroupUndoNote(Unit_Group* g) : leaves_(g->leaves), groups_(g->gp.size) {
    grp_ = g;
    layer_ = g->own_lay ? g->own_lay->GetName() : taString();
  }
  // Fills why only when the counts differ; the two true results leave it untouched.
  bool Fits(taString& why) const override {
    const Unit_Group* g = grp_.ptr();
    if (!g) return true;   // the step's own object: its deletion is reported as such
    if (g->leaves == leaves_ && g->gp.size == groups_) return true;
    why = "the units of layer " + layer_ + " were " + taString(leaves_) + " in " + taString(groups_) +
          " groups then, " + taString(g->leaves) + " in " + taString(g->gp.size) + " now";
    return false;
  }
  size_t Cost() const override { return sizeof(*this); }
 private:
  // A smart reference, because the note can outlive the group; Fits tests it for null before use.
  taSmartRefT<Unit_Group> grp_;
  taString layer_;
  int leaves_, groups_;
};
}  // namespace

// Decides whether the units are written along with the group; the first rule that matches wins. A
// network's SAVE_UNITS is overruled by NO_SAVE_UNITS on the layer, but SAVE_UNITS_FORCE is tested
// earlier and overrules that flag. A group outside a network does not save its units.
bool Unit_Group::Dump_QuerySaveChildren() {
  if (!own_lay || !own_lay->own_net) return false;
  Network* net = own_lay->own_net;
  // asked once as the group's record is written: the group as the top of an undo record
  if (taMisc::is_undo_saving && taUndoMgr::RecordTop() == this)
    taUndoMgr::NoteKept(std::make_unique<UnitGroupUndoNote>(this));
  // Tested after the undo note is kept, so that this early return cannot skip the note.
  if (net->HasNetFlag(Network::SAVE_UNITS_FORCE)) return true;
  // an undo record of a change of these units holds them
  taBase* mod = tabMisc::cur_undo_mod_obj;
  // Includes the units whatever the layer's flags say, since a change to one unit could not be
  // undone from a record without it.
  if (taMisc::is_undo_saving && mod && (mod == this || mod->IsChildOf(this))) return true;
  if (own_lay->HasLayerFlag(Layer::SAVE_UNITS)) return true;
  if (net->HasNetFlag(Network::SAVE_UNITS) && !own_lay->HasLayerFlag(Layer::NO_SAVE_UNITS)) return true;
  return false;
}
