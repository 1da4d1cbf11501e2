// The network's structure tables (one row per layer, or per projection), the rebuilding of
// the structure from a layer table, unit names over all layers, and the view settings.
// Without a GUI there are no views: the view openers find and make nothing.

#include "Network.h"
#include "ControlPanel.h"
#include "NetworkVoxelMapper.h"
#include "taProject.h"

#include "DataTable.h"
#include "Layer.h"
#include "LayerSpec.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "ConSpec.h"
#include "UnitSpec.h"
#include "String_Array.h"
#include "UserDataItem.h"
#include "taMisc.h"
#include "taProject.h"

#include <unordered_set>

namespace {

DataTable* NewProjectTable(const taBase* obj, const taString& nm) {
  taProject* proj = obj->GetMyOwner<taProject>();
  return proj ? proj->GetNewAnalysisDataTable(nm, true) : nullptr;
}

DataCol* MakeCol(DataTable* dt, const char* nm, taBase::ValType vt, const char* desc) {
  int idx = -1;
  DataCol* dc = dt->FindMakeColName(nm, idx, vt);
  if (dc) dc->desc = desc;
  return dc;
}

// cells of a column the table may lack: empty text and 0 then
taString CellStr(const DataTable* dt, const char* col, int row) {
  return dt->FindColName(col) ? dt->GetValAsString(col, row).trim() : taString();
}
int CellInt(const DataTable* dt, const char* col, int row) {
  return dt->FindColName(col) ? dt->GetValAsInt(col, row) : 0;
}

const char* kNameDesc =
    "name of layer -- will be updated to be a valid C language label so it can be referred to in Programs etc";

}  // namespace

DataTable* Network::NetStructToTable(DataTable* dt, bool list_specs) {
  const bool made = !dt;
  if (made) dt = NewProjectTable(this, "NetStru_" + name);
  if (!dt) return nullptr;
  dt->StructUpdate(true);
  dt->ResetData();
  MakeCol(dt, "Group", VT_STRING,
          "name of layer group to put layer in -- layer groups are useful for organizing layers logically, moving them together, etc");
  MakeCol(dt, "Name", VT_STRING, kNameDesc);
  MakeCol(dt, "Type", VT_STRING,
          "functional type of layer in terms of input/output data -- options are: INPUT, TARGET, OUTPUT, HIDDEN -- TARGET means it learns from target output data, while OUTPUT means it generates output error signals but does not use output values for error-driven learning, HIDDEN doesn't get any input/output, and INPUT is simply an input layer");
  MakeCol(dt, "Size_X", VT_INT, "size of layer (number of units) in the horizontal (X) axis");
  MakeCol(dt, "Size_Y", VT_INT, "size of layer (number of units) in the vertical (Y) axis");
  MakeCol(dt, "UnitGps_X", VT_INT,
          "number of unit groups (subgroups of units within a layer) in the horizontal (X) axis -- set to 0 to not have any subgroups at all");
  MakeCol(dt, "UnitGps_Y", VT_INT,
          "number of unit groups (subgroups of units within a layer) in the vertical (Y) axis -- set to 0 to not have any subgroups at all");
  MakeCol(dt, "RecvPrjns", VT_STRING,
          "receiving projections -- connections from other layers that send into this one -- these must be valid names of other layers in the network, separated by a space if there are multiple");
  MakeCol(dt, "SendPrjns", VT_STRING, "sending projections -- the other layers that the layer sends connections to");
  if (list_specs) {
    MakeCol(dt, "UnitSpec", VT_STRING, "name of unit spec to use for this layer");
    MakeCol(dt, "LayerSpec", VT_STRING, "name of layer spec to use for this layer");
  }
  FOREACH_LEAF(Layer, lay, layers) {
    dt->AddBlankRow();
    dt->SetValAsString(lay->name, "Name", -1);
    taBase* own = lay->GetOwner();
    if (own && own != &layers) dt->SetValAsString(own->GetName(), "Group", -1);
    MemberDef* tmd = lay->GetTypeDef()->FindMemberName("layer_type");
    dt->SetValAsString(tmd ? tmd->type->GetEnumString(lay->layer_type) : taString(), "Type", -1);
    dt->SetValAsInt(lay->un_geom.x, "Size_X", -1);
    dt->SetValAsInt(lay->un_geom.y, "Size_Y", -1);
    if (lay->unit_groups) {
      dt->SetValAsInt(lay->gp_geom.x, "UnitGps_X", -1);
      dt->SetValAsInt(lay->gp_geom.y, "UnitGps_Y", -1);
    }
    taString rp;
    for (int i = 0; i < lay->projections.leaves; ++i) {
      Layer* fm = lay->projections.Leaf(i)->from.ptr();
      if (fm) rp += fm->name + " ";
    }
    dt->SetValAsString(rp, "RecvPrjns", -1);
    taString sp;
    for (int i = 0; i < lay->send_prjns.leaves; ++i) {
      Layer* to = lay->send_prjns.Leaf(i)->layer;
      if (to) sp += to->name + " ";
    }
    dt->SetValAsString(sp, "SendPrjns", -1);
    if (list_specs) {
      UnitSpec* us = lay->GetUnitSpec();
      dt->SetValAsString(us ? us->name : taString("NULL"), "UnitSpec", -1);
      LayerSpec* ls = lay->GetLayerSpec();
      dt->SetValAsString(ls ? ls->name : taString("NULL"), "LayerSpec", -1);
    }
  }
  dt->StructUpdate(false);
  if (made) tabMisc::DelayedFunCall_gui(dt, "BrowserSelectMe");
  return dt;
}

void Network::NetStructFmTable(DataTable* dt) {
  if (TestError(!dt, "NetStructFmTable", "must pass the data table argument")) return;
  StructUpdate(true);
  // every layer goes unless a row names it
  std::unordered_set<Layer*> doomed;
  FOREACH_LEAF(Layer, lay, layers) doomed.insert(lay);

  for (int r = 0; r < dt->rows; ++r) {
    const taString gpnm = CellStr(dt, "Group", r);
    const taString lnm = CellStr(dt, "Name", r);
    const taString tnm = CellStr(dt, "Type", r);
    if (lnm.empty()) {
      TestWarning(true, "NetStructFmTable", "row", r, "names no layer -- skipped");
      continue;
    }
    Layer* lay = nullptr;
    if (!gpnm.empty()) {
      Layer_Group* gp = FindMakeLayerGroup(gpnm);
      if (!gp) continue;
      Layer* had = FindLayer(lnm);
      if (had && had->GetOwner() != gp) {
        gp->Transfer_(had);
        lay = had;
      } else {
        lay = gp->FindMakeLayer(lnm);
      }
    } else {
      // found anywhere in the network (sub-groups included), then brought to the top
      lay = FindLayer(lnm);
      if (!lay) lay = FindMakeLayer(lnm);
      if (lay && lay->InLayerSubGroup()) layers.Transfer_(lay);
    }
    if (!lay) continue;
    doomed.erase(lay);
    if (MemberDef* tmd = lay->GetTypeDef()->FindMemberName("layer_type")) {
      bool ok = false;
      int v = tmd->type->GetEnumVal(tnm, &ok);
      if (ok) lay->layer_type = (Layer::LayerType)v;
      else TestWarning(!tnm.empty(), "NetStructFmTable", "unknown layer type", tnm, "for layer", lnm);
    }
    lay->un_geom.x = CellInt(dt, "Size_X", r);
    lay->un_geom.y = CellInt(dt, "Size_Y", r);
    lay->un_geom.UpdateAfterEdit();
    const int gx = CellInt(dt, "UnitGps_X", r);
    const int gy = CellInt(dt, "UnitGps_Y", r);
    if (gx > 0 && gy > 0) {
      lay->unit_groups = true;
      lay->gp_geom.x = gx;
      lay->gp_geom.y = gy;
      lay->gp_geom.UpdateAfterEdit();
    }
  }

  for (int r = 0; r < dt->rows; ++r) {
    Layer* lay = FindLayer(CellStr(dt, "Name", r));
    if (!lay) continue;
    std::unordered_set<Projection*> old_prjns;
    for (int i = 0; i < lay->projections.leaves; ++i) old_prjns.insert(lay->projections.Leaf(i));
    String_Array names;
    names.FmDelimString(CellStr(dt, "RecvPrjns", r), " ");
    for (int i = 0; i < names.size; ++i) {
      if (names.FastEl(i).empty()) continue;
      Layer* snd = FindLayer(names.FastEl(i));
      if (!snd) continue;   // a name that is no layer is ignored
      if (Projection* p = FindMakePrjn(lay, snd, nullptr, nullptr)) old_prjns.erase(p);
    }
    for (int i = lay->projections.leaves - 1; i >= 0; --i)
      if (old_prjns.count(lay->projections.Leaf(i))) lay->projections.RemoveLeafIdx(i);
  }

  for (int i = layers.leaves - 1; i >= 0; --i)
    if (doomed.count(layers.Leaf(i))) layers.RemoveLeafIdx(i);
  StructUpdate(false);
}

DataTable* Network::NetPrjnsToTable(DataTable* dt) {
  const bool made = !dt;
  if (made) dt = NewProjectTable(this, "NetPrjns_" + name);
  if (!dt) return nullptr;
  dt->StructUpdate(true);
  dt->ResetData();
  MakeCol(dt, "LayerName", VT_STRING, kNameDesc);
  MakeCol(dt, "PrjnFrom", VT_STRING, "receiving projection -- name of sending layer that this layer receives from");
  MakeCol(dt, "PrjnSpec", VT_STRING, "name of projection spec for this projection");
  MakeCol(dt, "ConSpec", VT_STRING, "name of connection spec for this projection");
  FOREACH_LEAF(Layer, lay, layers) {
    for (int i = 0; i < lay->projections.leaves; ++i) {
      Projection* p = lay->projections.Leaf(i);
      dt->AddBlankRow();
      dt->SetValAsString(lay->name, "LayerName", -1);
      dt->SetValAsString(p->from.ptr() ? p->from.ptr()->name : taString(), "PrjnFrom", -1);
      ProjectionSpec* ps = p->GetPrjnSpec();
      dt->SetValAsString(ps ? ps->name : taString("NULL"), "PrjnSpec", -1);
      ConSpec* cs = p->GetConSpec();
      dt->SetValAsString(cs ? cs->name : taString("NULL"), "ConSpec", -1);
    }
  }
  dt->StructUpdate(false);
  if (made) tabMisc::DelayedFunCall_gui(dt, "BrowserSelectMe");
  return dt;
}

void Network::SetUnitNames(bool force_use_unit_names) {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->SetUnitNames(force_use_unit_names);
  }
  UpdateAllViews();
}

void Network::GetUnitNames(bool force_use_unit_names) {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->GetUnitNames(force_use_unit_names);
  }
  UpdateAllViews();
}

void Network::GetLocalistName() {
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->GetLocalistName();
  }
  UpdateAllViews();
}

DataTable* Network::WeightsToTable(DataTable* dt, Layer* recv_lay, Layer* send_lay) {
  if (!recv_lay) return nullptr;
  return recv_lay->WeightsToTable(dt, send_lay);
}

void Network::NetTextUserData() {
  const auto& mds = GetTypeDef()->members();
  for (int i = (int)mds.size() - 1; i >= 0; --i) {
    MemberDef* md = mds[i];
    if (!md->HasOption("VIEW")) continue;
    // an existing item keeps its value: the user may have turned the member off
    if (!GetUserDataItem(md->name)) SetUserData(md->name, Variant(true), true);
  }
}

ControlPanel* Network::NetControlPanel(ControlPanel* ctrl_panel, const taString& extra_label,
                                       const taString& sub_gp_nm) {
  if (!ctrl_panel) {
    auto* prj = static_cast<taProject*>(GetOwner(taProject::StatTypeDef()));
    if (TestError(!prj, "NetControlPanel", "cannot find project")) return nullptr;
    ctrl_panel = static_cast<ControlPanel*>(prj->ctrl_panels.New_(1, ControlPanel::StatTypeDef()));
  }
  // last to first, as the network text lists them; a member the user turned off stays off
  const auto& mds = GetTypeDef()->members();
  for (int i = (int)mds.size() - 1; i >= 0; --i) {
    MemberDef* md = mds[i];
    if (!md->HasOption("VIEW")) continue;
    if (HasUserData(md->name) && !GetUserDataAsBool(md->name)) continue;
    ctrl_panel->AddMember(this, md, "", sub_gp_nm, "", false);
  }
  return ctrl_panel;
}

// ---------------------------------------------------------------- views (through the GUI library)

Network::ViewHooks Network::view_hooks;

void Network::UpdateAllViews() { SigEmit(SLS_UPDATE_VIEWS); }

NetView* Network::NewView(T3Panel* fr) { return view_hooks.new_view ? view_hooks.new_view(this, fr) : nullptr; }
NetView* Network::FindMakeView(T3Panel* fr) {
  if (NetView* nv = FindView()) {
    if (view_hooks.refresh) view_hooks.refresh(nv);
    return nv;
  }
  return NewView(fr);
}
NetView* Network::FindView() { return view_hooks.find_view ? view_hooks.find_view(this) : nullptr; }
bool Network::SetViewVar(const taString& view_var) {
  NetView* nv = FindView();
  if (!nv || !view_hooks.select_var) return false;
  view_hooks.select_var(nv, view_var);
  return true;
}
bool Network::SetViewSrcU(Unit* src_u) {
  NetView* nv = FindView();
  if (!nv || !view_hooks.set_src) return false;
  view_hooks.set_src(nv, src_u);
  return true;
}
void Network::PlaceNetText(NetTextLoc net_text_loc, float scale) {
  NetView* nv = FindView();
  if (nv && view_hooks.place_net_text) view_hooks.place_net_text(nv, (int)net_text_loc, scale);
}
void Network::HistMovie(int x_size, int y_size, const taString& fname_stub) {
  NetView* nv = FindView();
  if (nv && view_hooks.hist_movie) view_hooks.hist_movie(nv, x_size, y_size, fname_stub);
}
BrainView* Network::NewBrainView(T3Panel* fr) {
  AssignVoxels();
  return view_hooks.new_brain_view ? view_hooks.new_brain_view(this, fr) : nullptr;
}
// gives the units of the layers that name a brain_area voxels of that atlas area
void Network::AssignVoxels() { NetworkVoxelMapper(this).AssignVoxels(); }
