#pragma once
// GpRndTesselPrjnSpec: group-to-group tessellation between two layers with unit groups.
// Each selected receiving group gets a centre in the sending group grid (GetCtrFmRecv);
// send_gp_offs names the sending groups around that centre and each one's p_con. Within a
// group pair the units connect fully (p_con 1), by a fixed share of the senders, or -- in a
// projection of a layer onto itself with sym_self -- symmetrically. Every receiving and
// sending group is sized once from a counting pass that adds the full group sizes of each
// pair, so the random and mirrored choices inside a pair always fit.
//
// A receiving group visits each sending group once, however many elements land on it (a
// group pair connected twice would hold duplicate connections).

#include "ProjectionSpec.h"
#include "GpTessEl_List.h"
#include "RndSeed.h"
#include "taVector2f.h"
#include "taVector2i.h"

class GpRndTesselPrjnSpec : public ProjectionSpec {
 public:
  taVector2i recv_gp_off;      // coordinate of the first receiving group to connect
  taVector2i recv_gp_n;        // receiving groups to connect per dimension; -1 = all
  taVector2i recv_gp_skip;     // step between connected receiving groups
  taVector2i recv_gp_group;    // this many receiving groups share one sending centre
  taVector2f send_gp_scale;    // receiving group coordinates -> sending group coordinates
  taVector2i send_gp_border;   // added to the scaled sending coordinates
  GpTessEl_List send_gp_offs;  // the sending-group offsets, in connecting order
  bool wrap;                   // wrap sending group coordinates around the layer (else clip)
  float def_p_con;             // p_con of elements made by MakeRectangle / MakeEllipse
  bool sym_self;               // a layer onto itself: symmetric connections
  bool same_seed;              // the same random pattern at every connect
  RndSeed rndm_seed;           // the saved seed for same_seed

  void Connect_impl(Projection* prjn) override;

  // sending centre sctr for the receiving group coordinate ruc
  virtual void GetCtrFmRecv(taVector2i& sctr, const taVector2i& ruc);
  // one receiving group with one sending group; send_alloc = the counting pass
  virtual void Connect_Gps(int rgpidx, int sgpidx, float p_con, Projection* prjn, bool send_alloc);
  // p_con < 0: mirrors what the units of sgpidx already receive from rgpidx in any
  // projection of the layer onto itself
  virtual void Connect_Gps_Sym(int rgpidx, int sgpidx, float p_con, Projection* prjn);
  // one group of a layer onto itself: random half-counts, then mirrored
  virtual void Connect_Gps_SymSameGp(int rgpidx, int sgpidx, float p_con, Projection* prjn);
  // two groups of a layer onto itself: mirrors the reverse pair when it was made first
  virtual void Connect_Gps_SymSameLay(int rgpidx, int sgpidx, float p_con, Projection* prjn);
  // each receiving unit from a random share p_con of the sending group's units
  virtual void Connect_Gps_Std(int rgpidx, int sgpidx, float p_con, Projection* prjn);
  virtual void Connect_Gps_Full(int rgpidx, int sgpidx, Projection* prjn);
  // one receiving group with the sending groups of all tessellation elements
  virtual void Connect_RecvGp(int rgpidx, const taVector2i& ruc, Projection* prjn, bool send_alloc);
  // tessellation editing
  virtual void MakeRectangle(int width, int height, int left, int bottom);
  virtual void MakeEllipse(int half_width, int half_height, int ctr_x, int ctr_y);
  virtual void SetPCon(float p_con, int start = 0, int end = -1);

  // script forms of the vector-argument calls
  void GetCtrFmRecv_Script(taVector2i* sctr, taVector2i* ruc);
  void Connect_RecvGp_Script(int rgpidx, taVector2i* ruc, Projection* prjn, bool send_alloc);

  TA_SIMPLE_BASEFUNS(GpRndTesselPrjnSpec, ProjectionSpec);
 private:
  void Initialize();
  void Destroy() {}
};
