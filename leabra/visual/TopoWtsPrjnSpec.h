#pragma once
// TopoWtsPrjnSpec: full connectivity whose initial weights follow a topographic gradient --
// strongest where the sender sits at the receiver's relative position, falling off with the
// normalised distance (linear or gaussian). Positions count in units or unit groups per layer
// and axis, either layer can be cut to a sub-range, axes map straight or crossed, and clipping
// at the edges can be made up for by wrapping or by counting mirrored connections twice.

#include "FullPrjnSpec.h"
#include "IndexByGps.h"
#include "MinMaxRange.h"
#include "taVector2i.h"

class Layer;

class TopoWtsPrjnSpec : public FullPrjnSpec {
 public:
  enum TopoPattern { X2X = 0, X2Y = 1, Y2Y = 2, Y2X = 3, X2X_Y2Y = 4, X2Y_Y2X = 5 };
  enum GradType { LINEAR = 0, GAUSSIAN = 1 };
  enum WrapReflect { NONE = 0, WRAP = 1, REFLECT = 2 };

  TopoPattern topo_pattern;      // which sending axes map onto which receiving axes
  MinMaxRange wt_range;          // weakest (min) to strongest (max) weight generated
  bool invert;                   // weakest at the receiver's own position, strongest furthest away
  IndexByGps index_by_gps_send;  // group indexing of the sending layer
  IndexByGps index_by_gps_recv;  // group indexing of the receiving layer
  bool custom_send_range;        // use a sub-range of the sending layer
  taVector2i send_range_start;   // first x, y of the sending range
  taVector2i send_range_end;     // last x, y of the sending range; -1 = the last one
  bool custom_recv_range;        // use a sub-range of the receiving layer
  taVector2i recv_range_start;   // first x, y of the receiving range
  taVector2i recv_range_end;     // last x, y of the receiving range; -1 = the last one
  WrapReflect wrap_reflect;      // making up for connections clipped at the edges
  GradType grad_type;            // shape of the fall-off, for both axes
  float gauss_sig;               // gaussian sigma, 1 = the whole sending layer

  void Connect_impl(Projection* prjn) override;
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  virtual void InitWeights_SendFlatRecvFlat(Projection* prjn, RecvCons* cg, Unit* ru);
  virtual void InitWeights_SendGpsRecvGps(Projection* prjn, RecvCons* cg, Unit* ru);
  virtual void InitWeights_SendGpsRecvFlat(Projection* prjn, RecvCons* cg, Unit* ru);
  virtual void InitWeights_SendFlatRecvGps(Projection* prjn, RecvCons* cg, Unit* ru);
  // weight of connection cg_idx from a normalised distance (0..1); dbl_add counts the part
  // above the minimum twice
  virtual void SetWtFmDist(Projection* prjn, RecvCons* cg, Unit* ru, float dist, int cg_idx, bool dbl_add);
  // normalised distance of connection i: 0 at the same relative place, up to sqrt(2)
  virtual float ComputeTopoDist(Projection* prjn, RecvCons* cg, Unit* ru, int i, float ri_x, float ri_y,
                                taVector2i srs, taVector2i sre, taVector2i rrs, taVector2i rre, taVector2i ri_pos);
  // true when connection i stands in for its mirror image clipped by the receiving range's edge
  virtual bool ReflectClippedWt(Projection* prjn, RecvCons* cg, Unit* ru, int i, taVector2i ri_pos, taVector2i srs,
                                taVector2i sre, taVector2i rrs, taVector2i rre, float ri_x, float ri_y);

  // script forms of the two above: the ranges and positions are vectors a script holds;
  // an error without one of them, the projection's layers or the group, or for an i outside it
  float ComputeTopoDist_Script(Projection* prjn, RecvCons* cg, Unit* ru, int i, float ri_x, float ri_y,
                               taVector2i* srs, taVector2i* sre, taVector2i* rrs, taVector2i* rre, taVector2i* ri_pos);
  bool ReflectClippedWt_Script(Projection* prjn, RecvCons* cg, Unit* ru, int i, taVector2i* ri_pos, taVector2i* srs,
                               taVector2i* sre, taVector2i* rrs, taVector2i* rre, float ri_x, float ri_y);

  // a unit's position under an indexing (groups on the axes given), and the layer's extent
  static void IndexedPos(const Layer* lay, Unit* u, bool gps, bool gx, bool gy, taVector2i& pos, taVector2i& ext);

  TA_BASEFUNS(TopoWtsPrjnSpec, FullPrjnSpec);
 public:
  void Copy_(const TopoWtsPrjnSpec& cp);
 protected:
  void Defaults_impl() override;
 private:
  void InitWeights_impl(Projection* prjn, RecvCons* cg, Unit* ru, bool s_gx, bool s_gy, bool r_gps, bool r_gx,
                        bool r_gy, const char* fun);
  void Initialize();
  void Destroy() {}
};
