#include "Projection.h"

#include "Connection.h"
#include "Layer.h"
#include "Network.h"
#include "RecvCons.h"
#include "SendCons.h"

void Projection::Initialize() {
  off = false;
  disp = true;
  layer = nullptr;
  from_type = UNSET;
  con_type = Connection::StatTypeDef();
  recvcons_type = RecvCons::StatTypeDef();
  sendcons_type = SendCons::StatTypeDef();
  recv_idx = -1;
  send_idx = -1;
  recv_n = 1;
  send_n = 1;
  projected = false;
}

void Projection::InitLinks() {
  inherited::InitLinks();
  from.Init(this);
  layer = GetMyOwner<Layer>();
  con_spec.SetDefaultSpec(this);
}

void Projection::CutLinks() {
  con_spec.CutLinks();
  from.set(nullptr);
  layer = nullptr;
  inherited::CutLinks();
}

void Projection::Copy_(const Projection& cp) {
  off = cp.off;
  disp = cp.disp;
  from_type = cp.from_type;
  from = cp.from;
  con_type = cp.con_type;
  recvcons_type = cp.recvcons_type;
  sendcons_type = cp.sendcons_type;
  con_spec.SetSpec(cp.con_spec.SPtr());
  recv_idx = cp.recv_idx;
  send_idx = cp.send_idx;
  recv_n = cp.recv_n;
  send_n = cp.send_n;
  projected = cp.projected;
}

Network* Projection::own_net() const { return layer ? layer->own_net : nullptr; }
bool Projection::FromLesioned() const { return from.ptr() && from->lesioned(); }
bool Projection::LayerLesioned() const { return layer && layer->lesioned(); }

TA_TYPE_REG(Projection, taNBase, "Projection describes connectivity between layers (from receivers perspective)",
            "STEM_BASE CAT_Network SCOPE_Network") {
  reg.Enum<Projection::PrjnSource>(
      "PrjnSource",
      {{"NEXT", Projection::NEXT, "receive from the next layer in the network"},
       {"PREV", Projection::PREV, "receive from the previous layer in the network"},
       {"SELF", Projection::SELF, "receive from the same layer this projection belongs to"},
       {"CUSTOM", Projection::CUSTOM, "receive from the layer spec'd in the from field"}});
  reg.Member(&Projection::off, "off", "DEF_false",
             "turn this projection off -- useful for experimenting with projections while being able to keep the settings in place");
  reg.Member(&Projection::disp, "disp", "", "display this projection in the network view display");
  reg.Member(&Projection::layer, "layer", "READ_ONLY NO_SAVE HIDDEN NO_SET_POINTER",
             "layer this prjn is in (the receiving layer)");
  reg.Member(&Projection::from_type, "from_type", "CAT_Structure", "Source of the projections");
  reg.Member(&Projection::from, "from", "CAT_Structure CONDEDIT_ON_from_type:CUSTOM", "layer receiving from (set this)");
  reg.Member(&Projection::con_type, "con_type", "TYPE_Connection CAT_Structure", "Type of connection");
  reg.Member(&Projection::recvcons_type, "recvcons_type", "TYPE_RecvCons CAT_Structure",
             "Type of receiving connection group to make");
  reg.Member(&Projection::sendcons_type, "sendcons_type", "TYPE_SendCons CAT_Structure",
             "Type of sending connection group to make");
  reg.Member(&Projection::con_spec, "con_spec", "CAT_Structure", "conspec to use for creating connections");
  reg.Member(&Projection::recv_idx, "recv_idx", "READ_ONLY CAT_Structure", "receiving con_group index");
  reg.Member(&Projection::send_idx, "send_idx", "READ_ONLY CAT_Structure", "sending con_group index");
  reg.Member(&Projection::recv_n, "recv_n", "READ_ONLY CAT_Structure DEF_1",
             "number of receiving con_groups allocated to this projection");
  reg.Member(&Projection::send_n, "send_n", "READ_ONLY CAT_Structure", "number of sending con_groups allocated");
  reg.Member(&Projection::projected, "projected", "HIDDEN CAT_Structure", "t/f if connected");
  reg.Method(&Projection::GetConSpec, "GetConSpec", "CAT_Structure", "get the con spec for this projection");
}
