/*
 * Binds a variable path on a network object to a flat list of value pointers and lays out the
 * columns that will hold those values. An edit or an explicit call leads to ScanObject, which
 * drops the old binding, picks a scan by the object's type and lets it read the path from left to
 * right. The scans append to two things in step: column specs (val_specs, plus agg_specs when an
 * aggregation is set) and cells (ptrs with val_members). Cells are matched to columns purely by
 * order, so a missing unit or connection must still take up a null cell. The pointers are raw and
 * lead into the network, so code that changes or loses the object clears them first.
 */
#include "NetMonItem.h"
#include "NetMonitor.h"
#include "Network.h"
#include "Layer.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "Projection.h"
#include "Projection_Group.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Connection.h"
#include "SpecPtr_impl.h"
#include "UserDataItem.h"
#include "taMisc.h"
#include "taVector2i.h"

#include <climits>
#include <cstdlib>

// The keys GetColText answers, beside the plain "name" and "type".
const taString NetMonItem::key_obj_name = "obj_name";
const taString NetMonItem::key_obj_type = "obj_type";
const taString NetMonItem::key_obj_var = "obj_var";

namespace {

// a unit-index bracket text: "i" or "i-j" (a "-" anywhere splits); C integer literals
int ReadIndex(const taString& txt) {
  // Base 0 means "0x10" reads as 16 and "010" as octal 8, while text with no number in it reads as
  // 0. The clamp matters where long is wider than int, since a plain cast could wrap a huge index
  // into a small valid one.
  long v = std::strtol(txt.chars(), nullptr, 0);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return (int)v;
}

// The result tells a range from a single index, which the ends alone cannot: "7" and "7-7" both
// give 7 and 7, but the first becomes a scalar column and the second a one-cell matrix column.
// "2-5" gives st 2, ed 5 and true.
bool ReadRange(const taString& txt, int& st, int& ed) {
  int dash = txt.index('-');
  if (dash < 0) {
    st = ed = ReadIndex(txt);
    return false;
  }
  st = ReadIndex(txt.before(dash));
  ed = ReadIndex(txt.after(dash));
  return true;
}

// unit i of unit group g: the layer's sub-groups when it has them, else the groups the
// layer keeps by index over its flat unit list; null when either does not exist
bool GroupExists(Layer* lay, int g) {
  // Groups exist in two forms and are counted differently: real sub-groups by the size of
  // units.gp, virtual ones by gp_geom.n over the flat unit list.
  if (g < 0) return false;
  if (lay->units.gp.size > 0) return g < lay->units.gp.size;
  return lay->unit_groups && g < lay->gp_geom.n;
}

Unit* GroupUnit(Layer* lay, int g, int i) {
  if (i < 0 || !GroupExists(lay, g)) return nullptr;
  if (lay->units.gp.size > 0) {
    taGroup<Unit>* ug = lay->units.FastGp(g);
    return i < ug->size ? ug->FastEl(i) : nullptr;
  }
  // Without this bound, an index past the end of one group would quietly read a unit of the next.
  // With 10 units to a group, unit 3 of group 2 is leaf 3 + 2 * 10 = 23.
  if (i >= lay->un_geom.n) return nullptr;
  return lay->units.Leaf(i + g * lay->un_geom.n);
}

// the largest column the unit-index forms make: a typo such as units[0-99999999] must not
// allocate a pointer per cell
constexpr long kMaxRangeCells = 1L << 24;

}  // namespace

// ---------------------------------------------------------------- object model

void NetMonItem::Initialize() {
  monitor = nullptr;
  off = false;
  computed = false;
  object_type = nullptr;
  lookup_var = nullptr;
  variable = "act";
  name_style = AUTO_NAME;
  max_name_len = 6;
  val_type = VT_FLOAT;
  matrix = false;
  data_agg = false;
  select_rows = false;
  // -1 marks the item as not scanned; it is also what NetStructGen gives when no network can be
  // reached.
  scan_gen = -1;
}

void NetMonItem::Destroy() {
  ResetMonVals();
}

void NetMonItem::InitLinks() {
  inherited::InitLinks();
  object.Init(this);
  data_src.Init(this);
  FillMonitor();
}

// The bound pointers go first, while the object they were taken from is still referenced; the
// references are cut after that.
void NetMonItem::CutLinks() {
  ResetMonVals();
  agg_col.CutLinks();
  select_spec.CutLinks();
  data_src.CutLinks();
  pre_proc_1.CutLinks();
  pre_proc_2.CutLinks();
  pre_proc_3.CutLinks();
  agg.CutLinks();
  object.CutLinks();
  object_type = nullptr;
  lookup_var = nullptr;
  monitor = nullptr;
  inherited::CutLinks();
}

void NetMonItem::Copy_(const NetMonItem& cp) {
  // the source's bound pointers lead into its own network: the copy starts unbound and
  // binds on its next scan
  ResetMonVals();
  scan_gen = -1;
  off = cp.off;
  computed = cp.computed;
  object_type = cp.object_type;
  object = cp.object.ptr();
  lookup_var = cp.lookup_var;
  variable = cp.variable;
  var_label = cp.var_label;
  name_style = cp.name_style;
  max_name_len = cp.max_name_len;
  val_type = cp.val_type;
  matrix = cp.matrix;
  matrix_geom = cp.matrix_geom;
  data_agg = cp.data_agg;
  data_src = cp.data_src.ptr();
  agg_col = cp.agg_col;
  agg = cp.agg;
  select_rows = cp.select_rows;
  select_spec = cp.select_spec;
  pre_proc_1 = cp.pre_proc_1;
  pre_proc_2 = cp.pre_proc_2;
  pre_proc_3 = cp.pre_proc_3;
  // The monitor has to be known before the next call, which compares the two monitors' networks to
  // re-point the copied object.
  FillMonitor();
  UpdatePointersAfterCopy_impl(cp);
}

// Fills the owner only when it is unset. A move to another monitor needs a fresh lookup, so
// UpdateAfterMove_impl assigns it directly instead.
void NetMonItem::FillMonitor() {
  if (!monitor) monitor = GetMyOwner<NetMonitor>();
}

// After a copy the object still refers into the source's network. This looks up the object at the
// same path in the new monitor's network and switches to it if its type fits object_type; if
// nothing suitable is there, the copied object stays.
void NetMonItem::UpdatePointersAfterCopy_impl(const NetMonItem& cp) {
  if (!object_type || !object.ptr() || !monitor || !cp.monitor) return;
  taBase* nw = SpecPtr_impl::FindSamePathNew(object.ptr(), cp.monitor->network.ptr(), monitor->network.ptr());
  if (nw && nw->InheritsFrom(object_type)) SetObjectUnbound(nw);
}

// Changes the object without triggering an edit, so no names are made and nothing is scanned here.
// The item is left with no columns and no cells until the next ScanObject. Passing the present
// object keeps its binding.
void NetMonItem::SetObjectUnbound(taBase* obj) {
  if (object.ptr() == obj) return;
  object = obj;
  // the bound pointers lead into the old object's network
  ResetMonVals();
  scan_gen = -1;
}

// Looks up the old monitor from the old owner, which may be the monitor itself or something inside
// it. The object is re-pointed only when both monitors exist and their networks differ; a move
// within one network keeps the binding.
void NetMonItem::UpdateAfterMove_impl(taBase* old_owner) {
  inherited::UpdateAfterMove_impl(old_owner);
  NetMonitor* old_mon = nullptr;
  if (old_owner)
    old_mon = old_owner->InheritsFrom(NetMonitor::StatTypeDef()) ? static_cast<NetMonitor*>(old_owner)
                                                                   : old_owner->GetMyOwner<NetMonitor>();
  monitor = GetMyOwner<NetMonitor>();
  if (!old_mon || !monitor || !object_type || !object.ptr()) return;
  Network* old_net = old_mon->network.ptr();
  Network* new_net = monitor->network.ptr();
  if (old_net == new_net) return;
  taBase* nw = SpecPtr_impl::FindSamePathNew(object.ptr(), old_net, new_net);
  if (nw && nw->InheritsFrom(object_type)) SetObjectUnbound(nw);
}

// The cells hold raw addresses that may lie inside the dying object, so they are dropped before
// the reference is handled. Which reference fired is not checked: clearing too much only costs a
// rescan.
void NetMonItem::SmartRef_SigDestroying(taSmartRef* ref, taBase* obj) {
  ResetMonVals();
  inherited::SmartRef_SigDestroying(ref, obj);
}

// Brings the fields into agreement, then names the item and rescans. The order matters: lookup_var
// must reach variable before the name is built from it, and the name must be final before
// ScanObject, because custom-named columns take their names from it.
void NetMonItem::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // An item that is off is left as it stands, with no naming and no scan. Code that changes its
  // object or variable must therefore clear the old binding itself, as SetMonVals does.
  if (off) return;
  FillMonitor();
  if (computed) {
    name_style = MY_NAME;
    // A computed item has no object to read, and clearing it here also makes the edit stop at the
    // object test below. Its columns are laid out when ScanObject is called directly.
    object = nullptr;
    if (data_agg) {
      agg_col.GetColumns(data_src.ptr());
      select_spec.GetColumns(data_src.ptr());
      if (!agg_col.col_name.empty() && (name.empty() || name.contains("NetMonItem")))
        name = agg_col.col_name;
    } else {
      data_src = nullptr;
      agg_col.ClearColumns();
      select_spec.ClearColumns();
      select_rows = false;
    }
  } else {
    // An item that reads an object cannot also aggregate from a table, so the table-related
    // settings are switched off.
    data_agg = false;
    select_rows = false;
    data_src = nullptr;
  }
  if (!GetOwner() || !object.ptr()) return;
  // lookup_var works once: its name is copied into variable and it is cleared, so a later hand
  // edit of variable is not overwritten.
  if (lookup_var) {
    variable = lookup_var->name;
    lookup_var = nullptr;
  }
  if (variable.empty() || taMisc::is_loading) return;
  // With AUTO_NAME any typed name is replaced on each edit that gets this far; with MY_NAME a name
  // is generated only when it is empty. StringCVar then turns the result into a form usable as a
  // variable name.
  if (name_style == AUTO_NAME) name = GetAutoName(object.ptr());
  else if (!computed && name.empty()) name = GetAutoName(object.ptr());
  name = taMisc::StringCVar(name);
  ScanObject();
}

void NetMonItem::CheckThisConfig_impl(bool quiet, bool& ok) {
  inherited::CheckThisConfig_impl(quiet, ok);
  // Computed items are checked by their aggregation settings instead, since a null object is
  // normal for them.
  if (computed) {
    CheckConfig_DataAgg(quiet, ok);
    return;
  }
  taMisc::CheckError(!GetOwner(), quiet, ok, "NetMonItem named:", name, "has no owner");
  if (!object.ptr()) {
    // its object was deleted (a layer removed): the item records nothing, say what to do
    const taString var = variable.empty() ? taString("the variable") : variable;
    taMisc::CheckError(true, quiet, ok, "object is NULL",
                       "-- remove the item " + (name.empty() ? taString("(unnamed)") : name) + " of variable " + var +
                           ", or set its object to the " + (object_type ? object_type->name : taString("object")) +
                           " whose " + var + " it should record");
  }
  taMisc::CheckError(variable.empty(), quiet, ok, "variable is empty");
}

taString NetMonItem::GetColText(const taString& key, int) const {
  if (key == key_obj_name) return object.ptr() ? object->GetName() : taString();
  if (key == key_obj_type) return object.ptr() ? object->GetTypeDef()->name : taString();
  if (key == key_obj_var) return variable;
  if (key == "name") return name;
  if (key == "type") return GetTypeDef()->name;
  return taString();
}

// The object may be the network itself, in which case there is no owning network to search for
// above it.
Network* NetMonItem::ObjNetwork() const {
  taBase* o = object.ptr();
  if (!o) return nullptr;
  if (o->InheritsFrom(Network::StatTypeDef())) return static_cast<Network*>(o);
  return o->GetMyOwner<Network>();
}

// ScanObject stores this number in scan_gen, so a difference between the two later means the
// network's structure has changed since the pointers were taken.
int NetMonItem::NetStructGen() const {
  Network* net = ObjNetwork();
  return net ? net->struct_gen : -1;
}

// ---------------------------------------------------------------- operations

void NetMonItem::SetMonVals(taBase* obj, const taString& var) {
  // Setting the same pair again does nothing, so an existing binding survives and no rescan takes
  // place.
  if (object.ptr() == obj && variable == var) return;
  // the old binding is of the old object or variable; an item that is off is not rescanned
  // by its edit, so it must not keep it
  ResetMonVals();
  scan_gen = -1;
  object = obj;
  // The type is narrowed to the object's own type, and that is what later re-pointing after a copy
  // or move tests against. A null object leaves the previous type in place.
  if (obj) object_type = obj->GetTypeDef();
  variable = var;
  UpdateAfterEdit();
}

// The four lists are cleared together because cells belong to columns by position; emptying one
// alone would pair old cells with new columns. scan_gen is not touched, so callers that want a
// rescan set it to -1 themselves.
void NetMonItem::ResetMonVals() {
  val_specs.RemoveAll();
  agg_specs.RemoveAll();
  ptrs.Reset();
  val_members.Reset();
}

// Links the item's own specs into the monitor's list, without making new ones, and numbers them by
// their place there. If five specs are already listed, this item's third gets column 5 + 2 = 7.
// The base must be read before the first Link, as all_specs grows inside the loop.
void NetMonItem::CollectAllSpecs(NetMonitor* mon) {
  if (off || !mon) return;
  int base = mon->all_specs.size;
  for (int i = 0; i < val_specs.size; ++i) {
    DataColSpec* cs = val_specs.FastEl(i);
    mon->all_specs.Link(cs);
    cs->col_num = base + i;
  }
}

// ---------------------------------------------------------------- names

taString NetMonItem::GetObjName(taBase* obj) {
  // Names are built by recursion on the owner, with max_name_len applied to each segment and not
  // to the whole. For a layer named Hidden, unit 3 gives "Hidden[3]", unit group 2 gives
  // "Hidden_gp_2_", and a receiving group of that unit from Input gives "Hidden[3]_r_Input".
  if (!obj) return taString();
  if (obj->InheritsFrom(Projection::StatTypeDef())) {
    Projection* prjn = static_cast<Projection*>(obj);
    if (prjn->layer) return taMisc::StringMaxLen(prjn->layer->name, max_name_len) + "_" + prjn->name;
  }
  if (obj->InheritsFrom(Unit::StatTypeDef())) {
    Unit* u = static_cast<Unit*>(obj);
    if (Layer* lay = u->own_lay()) return GetObjName(lay) + "[" + taString(u->GetMyLeafIndex()) + "]";
  }
  if (obj->InheritsFrom(Unit_Group::StatTypeDef())) {
    Unit_Group* ug = static_cast<Unit_Group*>(obj);
    if (Layer* lay = ug->own_lay) {
      // The layer's root unit group stands for the whole layer and takes its name. A group without
      // an index falls through to the display name at the end.
      if (ug == &lay->units) return GetObjName(lay);
      if (ug->idx >= 0) return GetObjName(lay) + "_gp_" + taString(ug->idx) + "_";
    }
  }
  if (obj->InheritsFrom(BaseCons::StatTypeDef())) {
    BaseCons* cg = static_cast<BaseCons*>(obj);
    Unit* u = cg->GetMyOwner<Unit>();
    if (u && cg->prjn) {
      // A connection group is named by the layer at its far end: the sender for a receiving group,
      // the receiver for a sending one.
      if (cg->IsRecv() && cg->prjn->from.ptr())
        return GetObjName(u) + "_r_" + taMisc::StringMaxLen(cg->prjn->from->name, max_name_len);
      if (cg->IsSend() && cg->prjn->layer)
        return GetObjName(u) + "_s_" + taMisc::StringMaxLen(cg->prjn->layer->name, max_name_len);
    }
  }
  // A display name with a dot keeps a shortened piece from each side of the first dot; one with a
  // space keeps only what comes before the space.
  taString dn = obj->GetDisplayName();
  if (dn.contains('.'))
    return taMisc::StringMaxLen(dn.before('.'), max_name_len) + "_" +
           taMisc::StringMaxLen(dn.after('.'), max_name_len);
  if (dn.contains(' ')) return taMisc::StringMaxLen(dn.before(' '), max_name_len);
  return taMisc::StringMaxLen(dn, max_name_len);
}

taString NetMonItem::GetAutoName(taBase* obj) {
  if (!obj) return taString();
  taString prefix;
  // The aggregation name leads, so an aggregated column and the plain one for the same variable
  // get different names.
  if (AggSet()) prefix = agg.GetAggName().downcase() + "_";
  const taString& label = var_label.empty() ? variable : var_label;
  // The network's own name is left out, since it would not tell one column from another: a network
  // variable is named by its label alone.
  if (obj->InheritsFrom(Network::StatTypeDef())) return prefix + label;
  return prefix + GetObjName(obj) + "_" + label;
}

namespace {
// nm made unique among specs by "_" and the first free number
taString UniqueSpecName(const DataColSpec_List& specs, const taString& nm) {
  // The loop ends because the list is finite, so some number is always free.
  for (int n = 1;; ++n) {
    taString cand = nm + "_" + taString(n);
    if (specs.FindNameIdx(cand) < 0) return cand;
  }
}
}  // namespace

taString NetMonItem::GetColName(taBase* obj, int col_idx) {
  if (name_style == MY_NAME) {
    // The first column keeps the bare name and later ones get their index: "name", "name_1",
    // "name_2".
    taString nm = (col_idx > 0) ? name + "_" + taString(col_idx) : name;
    nm = taMisc::StringCVar(nm);
    if (val_specs.FindNameIdx(nm) >= 0) {
      TestWarning(true, "NetMonItem::GetColName", "Monitor item with custom name:", name,
                  "conflicts with another monitor item of the same name -- please rename one of them!");
      // two specs of one name would share one table column and overwrite each other
      nm = UniqueSpecName(val_specs, nm);
    }
    return nm;
  }
  taString nm = taMisc::StringCVar(GetAutoName(obj));
  while (val_specs.FindNameIdx(nm) >= 0) {
    // Shortened names often clash only because of the cut, so the limit grows by one and the name
    // is built again. The new limit stays in the item, so its later columns use it too. Names that
    // are equal even at full length never separate this way; at 50 the loop gives up and a number
    // is added.
    ++max_name_len;
    if (max_name_len >= 50) {
      TestWarning(true, "NetMonItem::GetColName", "Monitor item:", name, "with auto-name of:", nm,
                  "is conflicting with another item of the same name, despite an attempt to increase the "
                  "max_name_len up to 50 -- either manually incease further or fix underlying naming conflict");
      nm = UniqueSpecName(val_specs, nm);
      break;
    }
    nm = taMisc::StringCVar(GetAutoName(obj));
  }
  return nm;
}

// ---------------------------------------------------------------- column specs

DataColSpec* NetMonItem::AddScalarCol(const taString& valname, ValType vt) {
  DataColSpec* cs = val_specs.New(1);
  cs->name = valname;
  cs->val_type = vt;
  return cs;
}

DataColSpec* NetMonItem::AddScalarCol_Agg(const taString& valname, ValType vt) {
  DataColSpec* cs = agg_specs.New(1);
  cs->name = valname;
  cs->val_type = vt;
  return cs;
}

// With an aggregation, the table gets one scalar column while the matrix shape goes into
// agg_specs, describing the cells before they are reduced. A 10 by 10 layer then has one scalar
// value column, a 100-cell aggregation spec and 100 cells in ptrs. Computed items are never split
// this way. The returned spec is the matrix one in both cases.
DataColSpec* NetMonItem::AddMatrixCol(const taString& valname, ValType vt, const MatrixGeom* geom) {
  DataColSpec* cs;
  if (computed || !AggSet()) {
    cs = val_specs.New(1);
  } else {
    AddScalarCol(valname, vt);
    cs = agg_specs.New(1);
  }
  cs->name = valname;
  cs->val_type = vt;
  cs->is_matrix = true;
  if (geom) cs->cell_geom = *geom;
  return cs;
}

void NetMonItem::AddScalarColFor(taBase* name_obj, ValType vt) {
  // A null name_obj means the caller has already made the column and wants nothing but the cell
  // added. ScanUnitCell relies on this to bind many units into one matrix column.
  if (!name_obj) return;
  taString nm = GetColName(name_obj, val_specs.size);
  AddScalarCol(nm, vt);
  if (AggSet()) AddScalarCol_Agg(nm, vt);
}

// Reserves null cells, which PlaceCons fills in later by position; the ones it does not reach stay
// null.
void NetMonItem::AddEmptyCells(int n) {
  for (int i = 0; i < n; ++i) AddPtr(nullptr, nullptr);
}

// ---------------------------------------------------------------- scan

void NetMonItem::ScanObject() {
  ResetMonVals();
  // Recorded before the early returns, so an item that is off, computed or without a bindable
  // variable also counts as scanned for this structure.
  scan_gen = NetStructGen();
  if (off) return;
  // A computed item gets its column but no pointers, because its value is not read from an object.
  if (computed) {
    if (matrix) AddMatrixCol(name, val_type, &matrix_geom);
    else AddScalarCol(name, val_type);
    return;
  }
  taBase* obj = object.ptr();
  if (!obj) return;
  if (obj->InheritsFrom(Unit::StatTypeDef())) ScanObject_Unit(static_cast<Unit*>(obj), variable);
  else if (obj->InheritsFrom(Layer::StatTypeDef())) ScanObject_Layer(static_cast<Layer*>(obj), variable);
  else if (obj->InheritsFrom(Unit_Group::StatTypeDef())) ScanObject_UnitGroup(static_cast<Unit_Group*>(obj), variable);
  else if (obj->InheritsFrom(Projection::StatTypeDef())) ScanObject_Projection(static_cast<Projection*>(obj), variable);
  else if (obj->InheritsFrom(Projection_Group::StatTypeDef()))
    ScanObject_ProjectionGroup(static_cast<Projection_Group*>(obj), variable);
  else if (obj->InheritsFrom(Network::StatTypeDef())) ScanObject_Network(static_cast<Network*>(obj), variable);
  else ScanObject_InObject(obj, variable, obj);
}

// True means the path has been dealt with, even when that meant reporting an error; false means
// its first part is not a member here, and the caller may try its own forms such as "r.cvar". A
// path "a.b.c" looks up a, then calls itself on that sub-object with "b.c". At most one cell is
// added, whatever the depth.
bool NetMonItem::ScanObject_InObject(taBase* obj, taString var, taBase* name_obj) {
  if (!obj) return false;
  if (!var.contains('.')) {
    MemberDef* md = obj->FindMemberName(var);
    if (!md) return false;
    AddScalarColFor(name_obj, ValTypeForType(md->type));
    AddPtr(obj, md);
    return true;
  }
  taString head = var.before('.');
  taString rest = var.after('.');
  if (head == "user_data") return ScanObject_InUserData(obj, rest, name_obj);
  MemberDef* md = obj->FindMemberName(head);
  if (!md) return false;
  // only objects held by value are followed: a pointer member may point anywhere
  if (md->is_static || !md->type || md->type->kind != TypeDef::TK_CLASS) {
    // Returns true after the error so that the caller does not go on to read the same path as
    // units or connections.
    TestError(true, "ScanObject_InObject", "can only monitor taBase objects, not: ",
              md->type ? md->type->name : taString("(none)"), " var: ", variable);
    return true;
  }
  // The member lies inside obj, so its address is obj plus the member's offset; this holds only
  // because the test above let through nothing but members held by value.
  taBase* sub = static_cast<taBase*>(md->GetOff(obj));
  // What follows "bias." is a connection variable and not a member of the group object, so the
  // ordinary member lookup would not find it.
  if (head == "bias" && md->type->InheritsFrom(RecvCons::StatTypeDef())) {
    ScanObject_BiasCon(static_cast<RecvCons*>(sub), rest, name_obj);
    return true;
  }
  return ScanObject_InObject(sub, rest, name_obj);
}

bool NetMonItem::ScanObject_InUserData(taBase* obj, taString var, taBase* name_obj) {
  // The text up to the next dot is the key, and anything after it is a path inside the item.
  // Errors return true, so the path is not tried again in another form.
  taString key = var.contains('.') ? var.before('.') : var;
  taString rest = var.contains('.') ? var.after('.') : taString();
  UserDataItemBase* item = obj->GetUserDataItem(key);
  if (TestError(!item, "ScanObject_InUserData", "UserDataItem: ", key, " not found")) return true;
  if (item->InheritsFrom(UserDataItem::StatTypeDef())) {
    if (TestError(!rest.empty(), "ScanObject_InUserData", "UserDataItem: ", key,
                  " expected to be simple; can't resolve remaining var: ", rest))
      return true;
    MemberDef* md = item->FindMemberName("value");
    if (TestError(!md, "ScanObject_InUserData", "unexpected: member 'value' supposed to exist")) return true;
    const Variant& v = static_cast<UserDataItem*>(item)->value;
    // The column type follows what the value holds at scan time: an integer, another number, or
    // anything else as a variant. If the value later changes kind, the column keeps its type until
    // the next scan.
    ValType vt = v.isIntType() ? VT_INT : (v.isNumeric() ? VT_FLOAT : VT_VARIANT);
    AddScalarColFor(name_obj, vt);
    AddPtr(item, md);
    return true;
  }
  if (TestError(rest.empty(), "ScanObject_InUserData", "UserDataItem: ", key,
                " expected to be non-simple; additional .xxx member resolution required after item key"))
    return true;
  return ScanObject_InObject(item, rest, name_obj);
}

// Accepts only non-static float members that belong to a connection type. ConValPtr depends on
// both rules: it hands out float pointers and uses the member's idx as the index of the value
// array.
MemberDef* NetMonItem::FindConVar(TypeDef* con_type, const taString& cvar) {
  if (!con_type || cvar.empty()) return nullptr;
  MemberDef* md = con_type->FindMemberNameR(cvar);
  // the value arrays are numbered by the connection type's own members
  if (!md || md->is_static || !md->owner_type || !md->owner_type->InheritsFrom(Connection::StatTypeDef()) ||
      !md->type || md->type->kind != TypeDef::TK_FLOAT)
    return nullptr;
  return md;
}

float* NetMonItem::ConValPtr(BaseCons* cg, int k, MemberDef* md, Network* net) {
  if (!cg || !md || k < 0 || k >= cg->size) return nullptr;
  // Only one side of a connection stores its values. When this group is that side, connection k is
  // read directly, provided the variable is among those the group holds.
  if (cg->OwnCons()) return md->idx < cg->NConVars() ? &cg->OwnCn(k, md->idx) : nullptr;
  // Otherwise the values belong to the group at the other end: it is found through the network,
  // and PtrCnIdx gives this connection's place in it. If any step fails the result is null, which
  // leaves an empty cell.
  if (!net) return nullptr;
  BaseCons* own = cg->SafeUnCons(k, net);
  if (!own) return nullptr;
  int ci = cg->PtrCnIdx(k);
  if (ci < 0 || ci >= own->size || md->idx >= own->NConVars()) return nullptr;
  return &own->OwnCn(ci, md->idx);
}

void NetMonItem::ScanObject_BiasCon(RecvCons* cg, taString cvar, taBase* name_obj) {
  // A bias is a group of exactly one connection. With any other size nothing is added, and
  // ScanUnitCell then supplies the empty cell when this is part of a matrix.
  if (!cg || cg->size != 1) return;
  MemberDef* md = FindConVar(cg->con_type, cvar);
  if (!md) return;
  float* p = ConValPtr(cg, 0, md, cg->GetMyOwner<Network>());
  if (!p) return;
  AddScalarColFor(name_obj, ValTypeForType(md->type));
  AddPtr(p, md);
}

// Adds exactly one cell per call, null when the unit is missing or the variable is not found. Were
// a cell skipped, the values of all later units would shift into their neighbours' places.
void NetMonItem::ScanUnitCell(Unit* u, const taString& var) {
  int before = ptrs.size;
  if (u) ScanObject_InObject(u, var, nullptr);
  if (ptrs.size == before) AddPtr(nullptr, nullptr);
}

void NetMonItem::ScanObject_Unit(Unit* u, taString var) {
  // The unit's own members come first; only when the path does not start with one is it taken as
  // connections. "r.cvar" then gives a separate matrix column for each receiving group that has
  // the variable.
  if (ScanObject_InObject(u, var, u)) return;
  if (!var.contains('.')) return;
  taString head = var.before('.');
  taString cvar = var.after('.');
  if (head == "r") {
    for (int i = 0; i < u->recv.size; ++i) ScanObject_RecvCons(u->recv.FastEl(i), cvar);
  } else {
    for (int i = 0; i < u->send.size; ++i) ScanObject_SendCons(u->send.FastEl(i), cvar);
  }
}

void NetMonItem::ScanObject_Network(Network* net, taString var) {
  // A variable of the network itself gives one column. Failing that, it is tried on each layer
  // that is not lesioned, so a unit variable such as "act" gives a column per layer.
  if (ScanObject_InObject(net, var, net)) return;
  taLeafItr itr;
  for (Layer* lay = net->layers.FirstEl(itr); lay; lay = net->layers.NextEl(itr))
    if (!lay->lesioned()) ScanObject_Layer(lay, var);
}

// The forms are tried from most to least specific: unit indexes, projections, connections, the
// layer's own members, then the units. The order decides ties: a name that exists on both layer
// and unit binds the layer's.
void NetMonItem::ScanObject_Layer(Layer* lay, taString var) {
  if (var.contains('.') && var.contains('[')) {
    ScanObject_LayerUnits(lay, var);
    return;
  }
  if (var.contains('.')) {
    taString head = var.before('.');
    if (head == "projections" || head == "prjns") {
      ScanObject_ProjectionGroup(&lay->projections, var.after('.'));
      return;
    }
    if (head == "r" || head == "s") {
      ScanObject_LayerCons(lay, var);
      return;
    }
  }
  if (ScanObject_InObject(lay, var, lay)) return;
  ScanObject_LayerUnitMatrix(lay, var);
}

void NetMonItem::ScanObject_LayerUnitMatrix(Layer* lay, const taString& var) {
  const int n = lay->units.leaves;
  MatrixGeom geom;
  // Flat is used when a geometry is not a plain x by y rectangle, because coordinates would then
  // not cover the units; the column becomes a single row of all leaves.
  const bool flat = lay->unit_groups ? (lay->gp_geom.n_not_xy || lay->un_geom.n_not_xy) : lay->un_geom.n_not_xy;
  if (flat) geom.SetGeom(1, n);
  else if (lay->unit_groups) geom.SetGeom(4, lay->un_geom.x, lay->un_geom.y, lay->gp_geom.x, lay->gp_geom.y);
  else geom.SetGeom(2, lay->un_geom.x, lay->un_geom.y);
  if (geom.Product() <= 0) return;   // an empty layer: no cells to hold
  AddMatrixCol(GetColName(lay, val_specs.size), VT_FLOAT, &geom);
  if (flat) {
    for (int i = 0; i < n; ++i) ScanUnitCell(lay->units.Leaf(i), var);
  } else if (lay->unit_groups) {
    // The nesting must match the geometry given above, with unit x running fastest and group y
    // slowest. For 2 by 3 units in 4 by 1 groups, unit (1,2) of group (3,0) is cell 1 + 2 * 2 + 3
    // * 6 = 23, the last of 24.
    for (int gy = 0; gy < lay->gp_geom.y; ++gy)
      for (int gx = 0; gx < lay->gp_geom.x; ++gx)
        for (int uy = 0; uy < lay->un_geom.y; ++uy)
          for (int ux = 0; ux < lay->un_geom.x; ++ux) ScanUnitCell(lay->UnitAtGpCoord(gx, gy, ux, uy), var);
  } else {
    for (int y = 0; y < lay->un_geom.y; ++y)
      for (int x = 0; x < lay->un_geom.x; ++x) ScanUnitCell(lay->UnitAtCoord(x, y), var);
  }
}

void NetMonItem::ScanObject_LayerUnits(Layer* lay, taString var) {
  // Only the brackets are looked at, not the word before them. In "units[3-5].act" they are at 5
  // and 9, so the index text is the 3 characters from 6, "3-5", and ".act" is left over.
  int lb = var.index('[');
  int rb = lb < 0 ? -1 : var.index(']', lb + 1);
  if (TestError(rb < 0, "ScanObject_LayerUnits", "missing ']' in unit index of variable:", variable)) return;
  taString a_txt = var.at(lb + 1, rb - lb - 1);
  taString rest = var.after(rb);
  bool two = false;
  taString b_txt;
  if (rest.contains('[')) {
    int lb2 = rest.index('[');
    int rb2 = rest.index(']', lb2 + 1);
    if (TestError(rb2 < 0, "ScanObject_LayerUnits", "missing ']' in unit index of variable:", variable)) return;
    b_txt = rest.at(lb2 + 1, rb2 - lb2 - 1);
    rest = rest.after(rb2);
    two = true;
  }
  // after(0) is what follows the character at index 0, so this removes the leading dot and leaves
  // a path the unit scan can read.
  if (rest.startsWith(".")) rest = rest.after(0);

  int a_st, a_ed, b_st = 0, b_ed = 0;
  const bool a_rng = ReadRange(a_txt, a_st, a_ed);
  const bool b_rng = two && ReadRange(b_txt, b_st, b_ed);
  // an inverted range would ask for a column of no cells or fewer
  if (TestError(a_rng && a_ed < a_st, "ScanObject_LayerUnits", "range end", taString(a_ed),
                "is below its start", taString(a_st), "in variable:", variable) ||
      TestError(b_rng && b_ed < b_st, "ScanObject_LayerUnits", "range end", taString(b_ed),
                "is below its start", taString(b_st), "in variable:", variable))
    return;
  const long a_n = (long)a_ed - a_st + 1, b_n = (long)b_ed - b_st + 1;
  // A single index counts as one, so "[0-99][0-9]" asks for 1000 cells. The test comes before the
  // column is named or made, so a refused range leaves nothing behind.
  if (TestError((a_rng ? a_n : 1) * (b_rng ? b_n : 1) > kMaxRangeCells, "ScanObject_LayerUnits",
                "unit range too large in variable:", variable))
    return;

  const taString nm = GetColName(lay, val_specs.size);
  auto scalar_col = [&]() {
    AddScalarCol(nm, VT_FLOAT);
    if (AggSet()) AddScalarCol_Agg(nm, VT_FLOAT);
  };
  if (!two) {
    if (!a_rng) {
      scalar_col();
      ScanUnitCell(lay->units.Leaf(a_st), rest);
      return;
    }
    MatrixGeom g;
    g.SetGeom(1, (int)a_n);
    AddMatrixCol(nm, VT_FLOAT, &g);
    for (int i = a_st; i <= a_ed; ++i) ScanUnitCell(lay->units.Leaf(i), rest);
    return;
  }
  if (!a_rng) {
    // For a single group that does not exist no column is made. In a range of groups the missing
    // ones leave empty cells instead, so that the shape holds.
    if (!GroupExists(lay, a_st)) return;
    if (!b_rng) {
      scalar_col();
      ScanUnitCell(GroupUnit(lay, a_st, b_st), rest);
      return;
    }
    MatrixGeom g;
    g.SetGeom(1, (int)b_n);
    AddMatrixCol(nm, VT_FLOAT, &g);
    for (int i = b_st; i <= b_ed; ++i) ScanUnitCell(GroupUnit(lay, a_st, i), rest);
    return;
  }
  MatrixGeom g;
  // Units run along x and groups along y. "[0-1][2-4]" gives 3 by 2 cells, with unit 3 of group 1
  // at 1 + 1 * 3 = 4. When the second bracket is a single index, b_st equals b_ed and the inner
  // loop below runs once per group.
  if (b_rng) g.SetGeom(2, (int)b_n, (int)a_n);
  else g.SetGeom(1, (int)a_n);
  AddMatrixCol(nm, VT_FLOAT, &g);
  for (int gi = a_st; gi <= a_ed; ++gi)
    for (int i = b_st; i <= b_ed; ++i) ScanUnitCell(GroupUnit(lay, gi, i), rest);
}

void NetMonItem::ScanObject_UnitGroup(Unit_Group* ug, taString var) {
  taString head = var.contains('.') ? var.before('.') : var;
  // These forms are refused with an error up front; otherwise they would reach the unit matrix
  // below and produce a column of empty cells.
  if (TestError(head == "projections" || head == "prjns", "ScanObject_UnitGroup",
                "cannot monitor projections group from UnitGroup object"))
    return;
  if (TestError(head == "r" || head == "s", "ScanObject_UnitGroup",
                "cannot monitor connection weights from UnitGroup object"))
    return;
  if (ScanObject_InObject(ug, var, ug)) return;
  Layer* lay = ug->own_lay;
  // Without a layer there is no unit geometry to follow, so the group is laid out as one row.
  const bool flat = !lay || lay->un_geom.n_not_xy;
  MatrixGeom geom;
  if (flat) geom.SetGeom(1, ug->leaves);
  else geom.SetGeom(2, lay->un_geom.x, lay->un_geom.y);
  if (geom.Product() <= 0) return;
  AddMatrixCol(GetColName(ug, val_specs.size), VT_FLOAT, &geom);
  if (flat) {
    for (int i = 0; i < ug->leaves; ++i) ScanUnitCell(ug->Leaf(i), var);
  } else {
    for (int y = 0; y < lay->un_geom.y; ++y)
      for (int x = 0; x < lay->un_geom.x; ++x) ScanUnitCell(ug->UnitAtCoord(x, y), var);
  }
}

void NetMonItem::ScanObject_Projection(Projection* prjn, taString var) {
  if (ScanObject_InObject(prjn, var, prjn)) return;
  taString head = var.contains('.') ? var.before('.') : taString();
  // Both end layers are needed: one supplies the units to walk, and the other supplies the units
  // whose positions place the connections.
  const bool usable = (head == "r" || head == "s") && prjn->layer && prjn->from.ptr();
  if (TestError(!usable, "ScanObject_Projection", "projection does not have layer's set or",
                "selected var does not apply to connections"))
    return;
  ScanObject_PrjnCons(prjn, var);
}

void NetMonItem::ScanObject_ProjectionGroup(Projection_Group* pg, taString var) {
  if (ScanObject_InObject(pg, var, pg)) return;
  for (int i = 0; i < pg->size; ++i) {
    Projection* prjn = pg->FastEl(i);
    // Projections that are off, have no sender or come from a lesioned layer are passed over and
    // get no column. For the rest, the group's prefix is already removed, so "projections.r.cvar"
    // arrives here as "r.cvar".
    if (prjn->off || !prjn->from.ptr() || prjn->from->lesioned()) continue;
    ScanObject_Projection(prjn, var);
  }
}

void NetMonItem::ScanObject_LayerCons(Layer* lay, taString var) {
  Projection_Group& pg = (var.before('.') == "r") ? lay->projections : lay->send_prjns;
  taLeafItr itr;
  for (Projection* prjn = pg.FirstEl(itr); prjn; prjn = pg.NextEl(itr)) ScanObject_PrjnCons(prjn, var);
}

// Widens a box the caller owns, so calling it for many units gives one box around all of their
// connections. Both corners are inclusive here; FinishBBox turns mx into one past the end.
// Connections whose unit cannot be found do not count.
void NetMonItem::ConsBBox(BaseCons* cg, Network* net, taVector2i& mn, taVector2i& mx, bool& any) {
  if (!cg || !net) return;
  for (int k = 0; k < cg->size; ++k) {
    Unit* ou = net->UnFmIdx_Safe(cg->UnIdx(k));
    if (!ou) continue;
    taVector2i p;
    ou->LayerLogPos(p);
    mn.x = std::min(mn.x, p.x);
    mn.y = std::min(mn.y, p.y);
    mx.x = std::max(mx.x, p.x);
    mx.y = std::max(mx.y, p.y);
    any = true;
  }
}

// Fills a block of null cells that was just reserved, putting each connection where its far unit
// sits in its layer. Positions with no connection stay null, so they differ from a connection
// whose value is zero.
void NetMonItem::PlaceCons(BaseCons* cg, MemberDef* md, Network* net, int blk, const taVector2i& mn, int con_x) {
  if (!cg || !net) return;
  // The block is taken to reach to the end of ptrs, so it must be the last thing added when this
  // is called.
  const int blk_n = ptrs.size - blk;
  for (int k = 0; k < cg->size; ++k) {
    Unit* ou = net->UnFmIdx_Safe(cg->UnIdx(k));
    if (!ou) continue;
    taVector2i p;
    ou->LayerLogPos(p);
    // With the box starting at (2,1) and 3 wide, a unit at (4,2) goes to cell (4 - 2) + (2 - 1) *
    // 3 = 5.
    int cell = (p.x - mn.x) + (p.y - mn.y) * con_x;
    if (cell < 0 || cell >= blk_n) continue;
    ptrs.FastEl(blk + cell) = ConValPtr(cg, k, md, net);
    val_members.Set(blk + cell, md);
  }
}

namespace {
// the box of con positions, max one past the last, min (0,0) when there was none
void FinishBBox(taVector2i& mn, taVector2i& mx, bool any) {
  mx.x += 1;
  mx.y += 1;
  // When nothing was connected mn still holds INT_MAX, and the size would come out negative. Zero
  // gives a 1 by 1 box, so the column exists with an empty cell in it.
  if (!any) mn.x = mn.y = 0;
}
}  // namespace

// Makes one 4-d column: the inner two dimensions are a box of connections, the outer two the
// layer's units. "r" walks the receiving layer and "s" the sending one, and the far ends give the
// box.
void NetMonItem::ScanObject_PrjnCons(Projection* prjn, taString var) {
  if (!prjn->from.ptr() || !prjn->layer) return;
  const bool recv = var.before('.') == "r";
  MemberDef* md = FindConVar(prjn->con_type, var.after('.'));
  if (!md) return;
  Layer* lay = recv ? prjn->layer : prjn->from.ptr();
  Network* net = lay->own_net;
  if (!net) return;
  const int gidx = recv ? prjn->recv_idx : prjn->send_idx;
  auto group_of = [&](Unit* u) -> BaseCons* {
    // A unit may lack this group; the null then passes through ConsBBox and PlaceCons without
    // effect, and its block stays empty.
    return recv ? static_cast<BaseCons*>(u->recv.SafeEl(gidx)) : static_cast<BaseCons*>(u->send.SafeEl(gidx));
  };
  taVector2i mn(INT_MAX, INT_MAX), mx(0, 0);
  bool any = false;
  taLeafItr itr;
  // The box must be complete before any cell is placed, because the units share one column and
  // need blocks of equal size.
  for (Unit* u = lay->units.FirstEl(itr); u; u = lay->units.NextEl(itr)) ConsBBox(group_of(u), net, mn, mx, any);
  FinishBBox(mn, mx, any);
  const int cx = mx.x - mn.x, cy = mx.y - mn.y;
  int lx, ly;
  const int n = lay->units.leaves;
  if (lay->unit_groups) {
    // Grouped units are laid side by side as one large sheet: 2 by 3 units in 4 by 1 groups give 8
    // by 3. Irregular geometries become a single row.
    if (lay->gp_geom.n_not_xy || lay->un_geom.n_not_xy) { lx = n; ly = 1; }
    else { lx = lay->un_geom.x * lay->gp_geom.x; ly = lay->un_geom.y * lay->gp_geom.y; }
  } else if (lay->un_geom.n_not_xy) { lx = n; ly = 1; }
  else { lx = lay->un_geom.x; ly = lay->un_geom.y; }
  if (cx <= 0 || cy <= 0 || lx <= 0 || ly <= 0) return;
  MatrixGeom geom;
  geom.SetGeom(4, cx, cy, lx, ly);
  AddMatrixCol(GetColName(prjn, val_specs.size), VT_FLOAT, &geom);
  const int blk_n = cx * cy;
  const int n_blks = lx * ly;
  const int start = ptrs.size;
  int b = 0;
  for (Unit* u = lay->units.FirstEl(itr); u && b < n_blks; u = lay->units.NextEl(itr), ++b) {
    int blk = ptrs.size;
    AddEmptyCells(blk_n);
    PlaceCons(group_of(u), md, net, blk, mn, cx);
  }
  // a layer holding fewer units than its geometry still fills its column
  AddEmptyCells(start + n_blks * blk_n - ptrs.size);
}

void NetMonItem::ScanObject_RecvCons(RecvCons* cg, taString var) { ScanObject_GroupCons(cg, var); }

void NetMonItem::ScanObject_SendCons(SendCons* cg, taString var) { ScanObject_GroupCons(cg, var); }

// one 2-d column over a single group's connections, boxed like the projection form
void NetMonItem::ScanObject_GroupCons(BaseCons* cg, const taString& var) {
  if (!cg || !cg->prjn) return;
  MemberDef* md = FindConVar(cg->con_type, var);
  if (!md) return;
  Network* net = cg->GetMyOwner<Network>();
  if (!net) return;
  taVector2i mn(INT_MAX, INT_MAX), mx(0, 0);
  bool any = false;
  ConsBBox(cg, net, mn, mx, any);
  FinishBBox(mn, mx, any);
  MatrixGeom geom;
  // The box fits this group alone, so groups of different units may give columns of different
  // sizes, unlike the shared box of the projection form.
  geom.SetGeom(2, mx.x - mn.x, mx.y - mn.y);
  AddMatrixCol(GetColName(cg, val_specs.size), VT_FLOAT, &geom);
  int blk = ptrs.size;
  AddEmptyCells(geom.Product());
  PlaceCons(cg, md, net, blk, mn, mx.x - mn.x);
}

// ---------------------------------------------------------------- registration

TA_TYPE_REG(NetMonItem, taNBase, "used for monitoring the value of an object", "CAT_Network") {
  reg.Enum<NetMonItem::NameStyle>("NameStyle", {
      {"AUTO_NAME", 0, "auto-generate a name based on the object name and the variable name"},
      {"MY_NAME", 1, "always use my name; later columns get _1, _2 ..."}});
  // The owner is neither saved nor copied; FillMonitor finds it again from the item's place in the
  // tree.
  reg.Member(&NetMonItem::monitor, "monitor", "HIDDEN NO_SAVE NO_COPY", "the monitor that owns this item");
  reg.Member(&NetMonItem::off, "off", "NO_SAVE_EMPTY", "set this to not use this netmon item");
  reg.Member(&NetMonItem::computed, "computed", "",
             "if true, this value is computed separately in a program, and this is here just to make it "
             "appear in the same data table as other computed values -- turns off auto naming");
  reg.Member(&NetMonItem::object_type, "object_type", "CONDSHOW_OFF_computed TYPE_taOBase",
             "type of object to monitor (narrows down the choices when choosing the object)");
  reg.Member(&NetMonItem::object, "object", "PROJ_SCOPE TYPE_ON_object_type CONDSHOW_OFF_computed",
             "the network object being monitored");
  reg.Member(&NetMonItem::lookup_var, "lookup_var", "NULL_OK NO_SAVE NO_EDIT",
             "lookup a member variable to monitor -- this just enters the name into the variable field");
  reg.Member(&NetMonItem::variable, "variable", "CONDSHOW_OFF_computed",
             "variable on object to monitor: a member path, user_data.key, bias.cvar, r.cvar or s.cvar, "
             "units[i-j][k-l].var, projections.var");
  reg.Member(&NetMonItem::var_label, "var_label", "",
             "label to use in place of variable in naming the columns/channels generated from this data");
  reg.Member(&NetMonItem::name_style, "name_style", "", "how to name the columns/channels generated from this data");
  reg.Member(&NetMonItem::max_name_len, "max_name_len", "DEF_6",
             "maximum length for any name segment; raised automatically when names clash");
  reg.Member(&NetMonItem::val_type, "val_type", "CONDSHOW_ON_computed", "type of data column to create");
  reg.Member(&NetMonItem::matrix, "matrix", "CONDSHOW_ON_computed", "if true, create a matrix data column");
  reg.Member(&NetMonItem::matrix_geom, "matrix_geom", "CONDSHOW_ON_matrix", "geometry of the matrix to create");
  reg.Member(&NetMonItem::data_agg, "data_agg", "CONDSHOW_ON_computed",
             "compute value automatically from a column of data in another data table");
  reg.Member(&NetMonItem::data_src, "data_src", "CONDSHOW_ON_data_agg", "source data for data aggregation");
  reg.Member(&NetMonItem::agg_col, "agg_col", "CONDSHOW_ON_data_agg NO_AUTO_NAME",
             "source column of data to aggregate");
  reg.Member(&NetMonItem::agg, "agg", "", "aggregation operation to perform (reduces data to a single scalar value)");
  reg.Member(&NetMonItem::select_rows, "select_rows", "CONDSHOW_ON_data_agg",
             "whether to select specific rows of data from the data_src table to operate on");
  reg.Member(&NetMonItem::select_spec, "select_spec", "CONDSHOW_ON_select_rows NO_AUTO_NAME",
             "select rows of data_src for the data aggregation");
  // The specs and pointers below are results of a scan and are not saved, so a loaded item has no
  // binding until ScanObject runs.
  reg.Member(&NetMonItem::val_specs, "val_specs", "TREE_HIDDEN NO_SAVE", "specs of the values being monitored");
  reg.Member(&NetMonItem::agg_specs, "agg_specs", "TREE_HIDDEN NO_SAVE",
             "specs of the values being monitored before aggregation");
  reg.Member(&NetMonItem::ptrs, "ptrs", "HIDDEN NO_SAVE", "the pointers to the values");
  reg.Member(&NetMonItem::pre_proc_1, "pre_proc_1", "EXPERT", "first step of pre-processing to perform");
  reg.Member(&NetMonItem::pre_proc_2, "pre_proc_2", "EXPERT", "second step of pre-processing to perform");
  reg.Member(&NetMonItem::pre_proc_3, "pre_proc_3", "EXPERT", "third step of pre-processing to perform");

  reg.Method(&NetMonItem::SetMonVals, "SetMonVals", "CAT_Monitor", "set object and variable, and update appropriately",
             {"obj", "var"});
  reg.Method(&NetMonItem::ScanObject, "ScanObject", "CAT_Monitor",
             "bind the variable on the object and lay out the column specs");
  reg.Method(&NetMonItem::ResetMonVals, "ResetMonVals", "CAT_Monitor", "deletes the cached vars");
  reg.Method(&NetMonItem::GetAutoName, "GetAutoName", "CAT_Monitor", "get auto-name value based on current values",
             {"obj"});
  reg.Method(&NetMonItem::GetObjName, "GetObjName", "CAT_Monitor", "get name of object for naming monitored values",
             {"obj"});
  reg.Method(&NetMonItem::GetColName, "GetColName", "CAT_Monitor", "get name of the next column for obj",
             {"obj", "col_idx"});
}
