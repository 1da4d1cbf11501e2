#pragma once
// TesselPrjnSpec: a repeating pattern of connectivity. Receiving units are swept on a
// regular grid (recv_off, recv_n, recv_skip), each position is snapped to its tile
// (recv_group), scaled into the sending layer (send_scale, send_off), and the unit receives
// from the senders at the offsets of send_offs around that centre. The same offsets serve
// every receiving unit, so the pattern tessellates the layer. With init_wts each element's
// wt_val becomes the weight of the connection that element made.
//
// Coordinates are the layers' flat coordinates. The sending side is sized by a counting
// pass; a sender reached twice for one receiver (wrapped offsets) is connected once.

#include "ProjectionSpec.h"
#include "TessEl_List.h"
#include "taVector2f.h"
#include "taVector2i.h"

class Layer;
class Unit;

class TesselPrjnSpec : public ProjectionSpec {
 public:
  taVector2i recv_off;    // first receiving position swept (flat coordinates)
  taVector2i recv_n;      // receiving positions swept per dimension; -1 = the layer's size
  taVector2i recv_skip;   // step between swept positions; >= 1
  taVector2i recv_group;  // tile of positions sharing the centre of its first position; >= 1
  bool wrap;              // wrap sending positions around the sending layer, else drop them
  taVector2f send_scale;  // receiving -> sending coordinate factor
  taVector2f send_off;    // added to the scaled centre
  TessEl_List send_offs;  // the pattern: offsets and weights, in connection order
  taString last_make_cmd;     // text of the last Make... run
  taString last_weights_cmd;  // text of the last Weights... run

  void Connect_impl(Projection* prjn) override;
  // weights of the elements onto the connections they made, after the con spec's values
  void C_Init_Weights(Projection* prjn, RecvCons* cg, Unit* ru) override;

  // centre in sending coordinates for receiving position ruc
  virtual void GetCtrFmRecv(taVector2i& sctr, taVector2i ruc);
  // connects ru (at ruc) from every element's sender; send_alloc: only count the senders
  virtual void Connect_RecvUnit(Unit* ru_u, const taVector2i& ruc, Projection* prjn, bool send_alloc);
  virtual void MakeEllipse(int half_width, int half_height, int ctr_x, int ctr_y);
  virtual void MakeRectangle(int width, int height, int left, int bottom);
  virtual void WeightsFromDist(float scale);
  virtual void WeightsFromGausDist(float scale, float sigma);

  // script forms of the calls that take positions by reference (scripts pass objects)
  void GetCtrFmRecv_Script(taVector2i* sctr, taVector2i* ruc);
  void Connect_RecvUnit_Script(Unit* ru_u, taVector2i* ruc, Projection* prjn, bool send_alloc);

  TA_SIMPLE_BASEFUNS(TesselPrjnSpec, ProjectionSpec);
 protected:
  void UpdateAfterEdit_impl() override;
  // the sending unit element el reaches from centre ctr, or null when it reaches none
  Unit* ElSender(const TessEl* el, const taVector2i& ctr, Layer* slay, Unit* ru) const;

 private:
  void Initialize();
  void Destroy() {}
};
