// The network objects' table and monitor operations: ConVarsToTable (one row per
// connection), VarToTable (one row of a variable, through a temporary NetMonitor) and
// MonitorVar on connection groups, units, unit groups, layers, projections and networks,
// and the network's reach to the monitors that watch it.
//
// A table that the caller does not give is made in the object's project, among its
// analysis tables, and shown in the browser once filled; outside a project there is nowhere
// to put one, and the operation returns null.

#include "BaseCons.h"
#include "DataTable.h"
#include "Layer.h"
#include "NetMonitor.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "taMisc.h"
#include "taProject.h"

#include <vector>

#define CON_VAR_NAMES var1, var2, var3, var4, var5, var6, var7, var8, var9, var10, var11, var12, var13, var14

namespace {

// a new analysis table of obj's project, or null outside a project
DataTable* NewProjectTable(const taBase* obj, const taString& nm) {
  taProject* proj = obj->GetMyOwner<taProject>();
  return proj ? proj->GetNewAnalysisDataTable(nm, true) : nullptr;
}

void SelectIfNew(DataTable* dt, bool made) {
  if (made && dt) tabMisc::DelayedFunCall_gui(dt, "BrowserSelectMe");
}

// dt (else a new "ConVars" table of obj's project) filled by fill inside one structure update
template <class Fill>
DataTable* ConVarsInto(const taBase* obj, DataTable* dt, Fill&& fill) {
  const bool made = !dt;
  if (made) dt = NewProjectTable(obj, "ConVars");
  if (!dt) return nullptr;
  dt->StructUpdate(true);
  fill(dt);
  dt->StructUpdate(false);
  SelectIfNew(dt, made);
  return dt;
}

// a receiving group that the per-projection unit operations visit
bool PrjnOpVisits(const RecvCons* rg, const Projection* prjn) {
  if (rg->prjn && rg->prjn->FromLesioned()) return false;
  return !prjn || rg->prjn == prjn;
}

// where one named column's values come from
enum class CvSource { CON, RECV_UNIT, SEND_UNIT, RECV_BIAS, SEND_BIAS };
struct CvCol {
  int col;           // column index in the table
  CvSource src;
  int var_no;        // connection variable number (CON and the bias sources)
  MemberDef* md;     // unit member (RECV_UNIT, SEND_UNIT)
};

// the value of variable var_no of connection idx, through the owner when cg points; false
// when it cannot be reached (no network, a unit without that connection ...)
bool ReadConVal(const BaseCons& cg, int idx, int var_no, Network* net, float& val) {
  float& r = cg.SafeFastCn(idx, var_no, net);
  if (&r == &BaseCons::null_rval) return false;
  val = r;
  return true;
}

// The monitor VarToTable records through. It lives on the heap and is owned by the object
// for the call: ownership takes a reference, so a monitor on the stack would be freed a
// second time when that reference is dropped. It is released on every way out.
class TempMonitor {
 public:
  explicit TempMonitor(taBase* owner) : mon_(new NetMonitor) { taBase::Own(mon_, owner); }
  ~TempMonitor() { taBase::unRefDone(mon_); }
  TempMonitor(const TempMonitor&) = delete;
  TempMonitor& operator=(const TempMonitor&) = delete;
  NetMonitor* operator->() const { return mon_; }

 private:
  NetMonitor* mon_;
};

// one row with variable's values on obj (in net) written into dt
void RecordVar(taBase* obj, Network* net, DataTable* dt, const taString& variable) {
  TempMonitor mon(obj);
  if (NetMonItem* it = mon->AddObject(obj, variable)) it->max_name_len = 20;
  mon->SetDataNetwork(dt, net);
  mon->UpdateDataTable(false);
  dt->AddBlankRow();
  mon->GetMonVals();
  dt->WriteClose();
}

// VarToTable of obj: a table named nm is made when dt is null (in obj's project); null when
// obj lies in no network or no table can be had
DataTable* VarToTable_impl(taBase* obj, Network* net, DataTable* dt, const taString& nm,
                           const taString& variable) {
  bool made = false;
  if (!dt) {
    dt = NewProjectTable(obj, nm);
    made = dt != nullptr;
  }
  if (!net || !dt) return nullptr;
  RecordVar(obj, net, dt, variable);
  SelectIfNew(dt, made);
  return dt;
}

}  // namespace

// ---------------------------------------------------------------- MonitorVar

void BaseCons::MonitorVar(NetMonitor* net_mon, const taString& variable) {
  if (net_mon) net_mon->AddObject(this, variable);
}
void Unit::MonitorVar(NetMonitor* net_mon, const taString& variable) {
  if (net_mon) net_mon->AddObject(this, variable);
}
void Unit_Group::MonitorVar(NetMonitor* net_mon, const taString& variable) {
  if (net_mon) net_mon->AddObject(this, variable);
}
void Layer::MonitorVar(NetMonitor* net_mon, const taString& variable) {
  if (net_mon) net_mon->AddObject(this, variable);
}
void Projection::MonitorVar(NetMonitor* net_mon, const taString& variable) {
  if (net_mon) net_mon->AddObject(this, variable);
}
void Network::MonitorVar(NetMonitor* net_mon, const taString& variable) {
  if (net_mon) net_mon->AddObject(this, variable);
}

// ---------------------------------------------------------------- VarToTable

DataTable* Unit::VarToTable(DataTable* dt, const taString& variable) {
  return VarToTable_impl(this, own_net(), dt, "Unit_Var_" + variable, variable);
}
DataTable* Unit_Group::VarToTable(DataTable* dt, const taString& variable) {
  return VarToTable_impl(this, own_lay ? own_lay->own_net : nullptr, dt, name + "_Var_" + variable, variable);
}
DataTable* Layer::VarToTable(DataTable* dt, const taString& variable) {
  return VarToTable_impl(this, own_net, dt, name + "_Var_" + variable, variable);
}
DataTable* Projection::VarToTable(DataTable* dt, const taString& variable) {
  return VarToTable_impl(this, own_net(), dt, name + "_Var_" + variable, variable);
}
DataTable* Network::VarToTable(DataTable* dt, const taString& variable) {
  return VarToTable_impl(this, this, dt, name + "_Var_" + variable, variable);
}

// ---------------------------------------------------------------- the network's monitors

namespace {
// the live monitors of net, taken before any is called (a call may make or free monitors)
std::vector<NetMonitor*> MonitorsOf(const Network* net) {
  std::vector<NetMonitor*> r;
  for (NetMonitor* m : NetMonitor::Instances()) {
    if (m && m->network.ptr() == net) r.push_back(m);
  }
  return r;
}
bool StillLive(NetMonitor* m) { return NetMonitor::Instances().FindEl(m) >= 0; }
}  // namespace

void Network::RemoveMonitors() {
  if (!proj) return;
  for (NetMonitor* m : MonitorsOf(this)) {
    if (StillLive(m)) m->RemoveMonitors();
  }
}

void Network::UpdateMonitors() {
  if (!proj) return;
  for (NetMonitor* m : MonitorsOf(this)) {
    if (StillLive(m) && m->network.ptr() == this) m->UpdateDataTable(false);
  }
}

// ---------------------------------------------------------------- ConVarsToTable

DataTable* BaseCons::ConVarsToTable(DataTable* dt, Unit* ru, Network* net, const taString& var1,
                                    const taString& var2, const taString& var3, const taString& var4,
                                    const taString& var5, const taString& var6, const taString& var7,
                                    const taString& var8, const taString& var9, const taString& var10,
                                    const taString& var11, const taString& var12, const taString& var13,
                                    const taString& var14) {
  if (TestError(!ru, "ConVarsToTable", "recv unit is NULL -- bailing")) return nullptr;
  if (size <= 0) return nullptr;
  bool made = false;
  if (!dt) {
    dt = NewProjectTable(this, "ConVars");
    if (!dt) return nullptr;
    made = true;
  }
  if (!net) net = ru->own_net();
  dt->StructUpdate(true);

  Unit* su0 = Un(0, net);
  TypeDef* ru_type = ru->GetTypeDef();
  TypeDef* su_type = su0 ? su0->GetTypeDef() : nullptr;
  TypeDef* rb_type = ru->bias.size > 0 ? ru->bias.con_type : nullptr;
  TypeDef* sb_type = (su0 && su0->bias.size > 0) ? su0->bias.con_type : nullptr;

  const taString* names[] = {&var1, &var2, &var3, &var4, &var5, &var6, &var7,
                             &var8, &var9, &var10, &var11, &var12, &var13, &var14};
  std::vector<CvCol> cols;
  for (const taString* np : names) {
    const taString& nm = *np;
    if (nm.empty()) continue;
    int col = -1;
    // the column exists whether or not the name resolves: a bad name shows as an empty column
    if (!dt->FindMakeColName(taMisc::StringCVar(nm), col, VT_FLOAT) || col < 0) continue;
    CvCol c{col, CvSource::CON, -1, nullptr};
    const bool recv_side = nm.startsWith("r.");
    if (recv_side || nm.startsWith("s.")) {
      const taString sub = nm.after(1);
      TypeDef* un_type = recv_side ? ru_type : su_type;
      const char* side = recv_side ? "recv" : "send";
      if (sub.startsWith("bias.")) {
        const taString bnm = sub.after(4);
        TypeDef* btype = recv_side ? rb_type : sb_type;
        if (TestWarning(!btype, "ConVarstoTable", side, "bias type or con not set")) continue;
        MemberDef* md = btype->FindMemberName(bnm);
        if (TestWarning(!md, "ConVarsToTable", taString(side) + " unit bias variable named:", bnm,
                        "not found in type:", btype->name))
          continue;
        c.src = recv_side ? CvSource::RECV_BIAS : CvSource::SEND_BIAS;
        c.var_no = btype->FindMemberIdx(md);
      } else {
        MemberDef* md = un_type ? un_type->FindMemberName(sub) : nullptr;
        if (TestWarning(!md, "ConVarsToTable", taString(side) + " unit variable named:", sub,
                        "not found in type:", un_type ? un_type->name : taString("NULL")))
          continue;
        c.src = recv_side ? CvSource::RECV_UNIT : CvSource::SEND_UNIT;
        c.md = md;
      }
    } else {
      MemberDef* md = con_type ? con_type->FindMemberName(nm) : nullptr;
      if (TestWarning(!md, "ConVarsToTable", "connection variable named:", nm, "not found in type:",
                      con_type ? con_type->name : taString("NULL")))
        continue;
      c.var_no = con_type->FindMemberIdx(md);
    }
    cols.push_back(c);
  }

  for (int j = 0; j < size; ++j) {
    const int row = dt->AddBlankRow();
    Unit* su = Un(j, net);
    for (const CvCol& c : cols) {
      float fv = 0.0f;
      switch (c.src) {
        case CvSource::CON:
          if (ReadConVal(*this, j, c.var_no, net, fv)) dt->SetValAsVar(Variant(fv), c.col, row);
          break;
        case CvSource::RECV_UNIT:
          dt->SetValAsVar(c.md->GetValVar(ru), c.col, row);
          break;
        case CvSource::SEND_UNIT:
          // all senders of one projection share a layer, hence a type; checked all the same
          if (su && su->InheritsFrom(c.md->owner_type)) dt->SetValAsVar(c.md->GetValVar(su), c.col, row);
          break;
        case CvSource::RECV_BIAS:
          if (ReadConVal(ru->bias, 0, c.var_no, net, fv)) dt->SetValAsVar(Variant(fv), c.col, row);
          break;
        case CvSource::SEND_BIAS:
          // the bias type came from the first sender: another may have no bias connection
          if (su && ReadConVal(su->bias, 0, c.var_no, net, fv)) dt->SetValAsVar(Variant(fv), c.col, row);
          break;
      }
    }
  }

  dt->StructUpdate(false);
  SelectIfNew(dt, made);
  return dt;
}

DataTable* Unit::ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2,
                                const taString& var3, const taString& var4, const taString& var5,
                                const taString& var6, const taString& var7, const taString& var8,
                                const taString& var9, const taString& var10, const taString& var11,
                                const taString& var12, const taString& var13, const taString& var14,
                                Projection* prjn) {
  Network* nt = own_net();
  return ConVarsInto(this, dt, [&](DataTable* out) {
    for (RecvCons* rg : recv) {
      if (PrjnOpVisits(rg, prjn)) rg->ConVarsToTable(out, this, nt, CON_VAR_NAMES);
    }
  });
}

DataTable* Unit_Group::ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2,
                                      const taString& var3, const taString& var4, const taString& var5,
                                      const taString& var6, const taString& var7, const taString& var8,
                                      const taString& var9, const taString& var10, const taString& var11,
                                      const taString& var12, const taString& var13, const taString& var14,
                                      Projection* prjn) {
  return ConVarsInto(this, dt, [&](DataTable* out) {
    FOREACH_LEAF(Unit, u, *this) u->ConVarsToTable(out, CON_VAR_NAMES, prjn);
  });
}

DataTable* Layer::ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2,
                                 const taString& var3, const taString& var4, const taString& var5,
                                 const taString& var6, const taString& var7, const taString& var8,
                                 const taString& var9, const taString& var10, const taString& var11,
                                 const taString& var12, const taString& var13, const taString& var14,
                                 Projection* prjn) {
  return ConVarsInto(this, dt, [&](DataTable* out) {
    units.ConVarsToTable(out, CON_VAR_NAMES, prjn);
  });
}

DataTable* Projection::ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2,
                                      const taString& var3, const taString& var4, const taString& var5,
                                      const taString& var6, const taString& var7, const taString& var8,
                                      const taString& var9, const taString& var10, const taString& var11,
                                      const taString& var12, const taString& var13, const taString& var14) {
  if (!layer) return nullptr;
  return ConVarsInto(this, dt, [&](DataTable* out) {
    layer->ConVarsToTable(out, CON_VAR_NAMES, this);
  });
}

DataTable* Network::ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2,
                                   const taString& var3, const taString& var4, const taString& var5,
                                   const taString& var6, const taString& var7, const taString& var8,
                                   const taString& var9, const taString& var10, const taString& var11,
                                   const taString& var12, const taString& var13, const taString& var14) {
  return ConVarsInto(this, dt, [&](DataTable* out) {
    FOREACH_LEAF(Layer, lay, layers) {
      if (!lay->lesioned()) lay->ConVarsToTable(out, CON_VAR_NAMES, nullptr);
    }
  });
}
