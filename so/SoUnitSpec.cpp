/*
 * Gives units a linear activation and refreshes the input averages of their receiving groups.
 * Compute_AvgInAct goes from the unit to each eligible SoRecvCons, which in turn asks its own
 * connection spec to do the sums.
 */
#include "SoUnitSpec.h"

#include "DataTable.h"
#include "Network.h"

#include "Projection.h"
#include "SoRecvCons.h"
#include "SoUnit.h"

void SoUnitSpec::Initialize() { min_obj_type = SoUnit::StatTypeDef(); }

void SoUnitSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(SoUnitSpec::StatTypeDef());
  children.el_typ = GetTypeDef();
}

void SoUnitSpec::Init_Acts(Unit* u, Network* net) {
  inherited::Init_Acts(u, net);
  if (u->InheritsFrom(SoUnit::StatTypeDef())) static_cast<SoUnit*>(u)->act_i = 0.0f;
}

// A unit with external input takes ext; for the others act equals net, so a net of 0.3 gives 0.3.
// Nothing is clipped to act_range here, and act_i is not written.
void SoUnitSpec::Compute_Act(Unit* u, Network* net, int thread_no) {
  u->act = u->HasExtFlag(Unit::EXT) ? u->ext : u->net;
}

void SoUnitSpec::Compute_AvgInAct(Unit* u, Network* net) {
  for (RecvCons* cg : u->recv) {
    // The null test comes first because FromLesioned is called through the projection. The type
    // test keeps the cast below valid for groups of other kinds.
    if (!cg->prjn || cg->prjn->FromLesioned() || !cg->InheritsFrom(SoRecvCons::StatTypeDef())) continue;
    static_cast<SoRecvCons*>(cg)->Compute_AvgInAct(u, net);
  }
}

void SoUnitSpec::GraphActFun(DataTable* graph_data, float min, float max) {
  // The sweep gets a temporary unit, so no unit of a network has to be changed to draw the graph.
  SoUnit un;
  GraphActFun_impl(graph_data, min, max, un);
}

TA_TYPE_REG(SoUnitSpec, UnitSpec, "generic self-organizing unit spec: linear act of std dot-product netin",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So STEM_BASE") {
  reg.Method(&SoUnitSpec::Init_Acts, "Init_Acts", "CAT_Activation", "initialize unit state variables", {"u", "net"});
  reg.Method(&SoUnitSpec::Compute_Act, "Compute_Act", "CAT_Activation",
             "compute the activation value of the unit: what it sends to other units", {"u", "net", "thread_no"},
             {"-1"});
  reg.Method(&SoUnitSpec::Compute_AvgInAct, "Compute_AvgInAct", "", "compute average input activations",
             {"u", "net"});
  reg.Method(&SoUnitSpec::GraphActFun, "GraphActFun", "BUTTON NULL_OK CAT_So",
             "graph the activation function (NULL = new graph data)", {"graph_data", "min", "max"},
             {"NULL", "-5.0", "5.0"});
}
