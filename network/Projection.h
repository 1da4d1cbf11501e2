#pragma once
// Projection: the connections one layer receives from one sending layer, seen from the
// receiver. It lives in the receiving layer's `projections` and is linked into the sending
// layer's `send_prjns`. It owns no connections -- they live in the units' groups -- but
// records where its groups sit in the units' lists (recv_idx, send_idx), which group and
// connection types to make, which projection spec lays the connections out and which
// connection spec governs them, and it offers the operations on all its connections at once.
//
// Removing one projection's groups shifts the groups behind them in each unit's lists, so
// RemoveCons re-finds the indices of the other projections of both layers: connections of
// other projections stay usable after one projection is reconnected or deleted.

#include "taNBase.h"
#include "taSmartRef.h"
#include "taColor.h"
#include "Relation.h"
#include "ConSpec.h"
#include "ProjectionSpec.h"
#include "RecvCons.h"

class Layer;
class Network;
class RecvCons;
class Unit;
class DataTable;
class NetMonitor;
class SimpleMathSpec;
class Random;
using LayerRef = taSmartRefT<Layer>;

class Projection : public taNBase {
 public:
  enum PrjnSource {
    NEXT = 0,     // receive from the next layer in the network
    PREV = 1,     // receive from the previous layer in the network
    SELF = 2,     // receive from the same layer this projection belongs to
    CUSTOM = 3,   // receive from the layer spec'd in the from field
    UNSET = 4,    // not yet chosen (not a registered choice)
  };
  enum PrjnDirection {
    FM_INPUT = 0,      // the sending layer is closer to the input
    FM_OUTPUT = 1,     // the sending layer is closer to the output
    LATERAL = 2,       // same distance from input and output
    DIR_UNKNOWN = 3,   // not set
  };

  bool off;                 // switched off: not connected, weights not initialised
  bool disp;                // display this projection in the network view
  Layer* layer;             // the receiving layer (back pointer)
  PrjnSource from_type;     // how the sending layer is chosen
  LayerRef from;            // the sending layer
  ProjectionSpec_SPtr spec; // the projection spec: lays out the connections
  TypeDef* con_type;        // type of the connection records
  TypeDef* recvcons_type;   // type of the receiving connection groups to make
  TypeDef* sendcons_type;   // type of the sending connection groups to make
  ConSpec_SPtr con_spec;    // connection spec for the connections made
  int recv_idx;             // index of this projection's group in every receiving unit's recv list
  int send_idx;             // index of this projection's group in every sending unit's send list
  int recv_n;               // receiving groups per unit
  int send_n;               // sending groups per unit
  bool projected;           // the projection is connected
  PrjnDirection direction;  // relative to input and output layers (Layer::Compute_PrjnDirections)
  taColor prjn_clr;         // colour of the projection in views

  ConSpec* GetConSpec() const { return con_spec.SPtr(); }
  ProjectionSpec* GetPrjnSpec() const { return spec.SPtr(); }
  Network* own_net() const;
  // the sending / receiving layer exists and is lesioned
  bool FromLesioned() const;
  bool LayerLesioned() const;

  virtual void UpdateName();
  virtual void SetFrom();
  virtual void SetCustomFrom(Layer* from_lay);
  virtual void RemoveCons();
  virtual void Copy_Weights(const Projection* src);
  // weights of this projection only: one unit block per receiving unit
  virtual bool SaveWeights_strm(std::ostream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights_strm(std::istream& strm, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  virtual bool SaveWeights(const taString& fname, RecvCons::WtSaveFormat fmt = RecvCons::TEXT);
  virtual int LoadWeights(const taString& fname, RecvCons::WtSaveFormat fmt = RecvCons::TEXT, bool quiet = false);
  virtual void CheckSpecs();
  virtual void TransformWeights(const SimpleMathSpec& trans);
  virtual void AddNoiseToWeights(const Random& noise_spec);
  virtual int PruneCons(const SimpleMathSpec& pre_proc, Relation::Relations rel, float cmp_val);
  virtual int LesionCons(float p_lesion, bool permute = true);
  virtual bool UpdateConSpecs(bool force = false);
  virtual bool SetPrjnSpec(ProjectionSpec* sp);
  virtual bool SetConSpec(ConSpec* sp);
  virtual bool CheckConnect(bool quiet = false);
  virtual void FixPrjnIndexes();
  virtual int ReplaceConSpec(ConSpec* old_sp, ConSpec* new_sp);
  virtual int ReplacePrjnSpec(ProjectionSpec* old_sp, ProjectionSpec* new_sp);
  virtual bool SetConType(TypeDef* td);
  virtual bool SetRecvConsType(TypeDef* td);
  virtual bool SetSendConsType(TypeDef* td);
  virtual DataTable* WeightsToTable(DataTable* dt, const taString& col_nm = "");
  // --- tables and monitors (Network_tables.cpp)
  // adds this object with variable to net_mon (nothing without one)
  virtual void MonitorVar(NetMonitor* net_mon, const taString& variable);
  // one row of variable's values, recorded through a temporary monitor; a null dt is a new
  // table "<name>_Var_<variable>" of the owning project. Null outside a network.
  virtual DataTable* VarToTable(DataTable* dt, const taString& variable);
  // the receiving layer's ConVarsToTable for this projection; null without a layer
  virtual DataTable* ConVarsToTable(DataTable* dt, const taString& var1, const taString& var2 = "",
                                    const taString& var3 = "", const taString& var4 = "",
                                    const taString& var5 = "", const taString& var6 = "",
                                    const taString& var7 = "", const taString& var8 = "",
                                    const taString& var9 = "", const taString& var10 = "",
                                    const taString& var11 = "", const taString& var12 = "",
                                    const taString& var13 = "", const taString& var14 = "");

  // script forms of the calls that take records by reference (scripts pass objects)
  void TransformWeights_Script(SimpleMathSpec* trans);
  void AddNoiseToWeights_Script(Random* noise_spec);
  int PruneCons_Script(SimpleMathSpec* pre_proc, Relation::Relations rel, float cmp_val);

  // forwarders to the projection spec; without a spec they report and do nothing
  void PreConnect();
  void Connect();
  void Connect_impl();
  int ProbAddCons(float p_add_con, float init_wt = 0.0f);
  void Init_dWt();
  void Init_Weights();
  void Init_Weights_post();
  void C_Init_Weights(RecvCons* cg, Unit* ru);

  virtual bool ChangeMyType(TypeDef* new_type);
  bool GetEnabled() const override { return !off; }
  void SetEnabled(bool e) override { off = !e; }
  taString GetTypeDecoKey() const override { return "Projection"; }
  void InitLinks() override;
  void CutLinks() override;
  void UpdateAfterMove_impl(taBase* old_owner) override;
  void CheckThisConfig_impl(bool quiet, bool& ok) override;

  TA_BASEFUNS(Projection, taNBase);
 public:
  void Copy_(const Projection& cp);
 protected:
  // td is a kind of kind (and a group type can be made); else an error of fun, naming what
  bool TypeFitsKind(TypeDef* td, const TypeDef* kind, const char* fun, const char* what) const;
  void UpdateAfterEdit_impl() override;
  // re-points from and the specs at the objects of the same name in this projection's
  // network, when they lie in another one
  void UpdatePointers_NewNet(Network* old_net);
  // recv_idx, send_idx and the groups' other_idx re-found from the groups actually present,
  // leaving projected alone (used after another projection's groups were removed)
  void ReFindIndexes();
 private:
  ConSpec* m_prv_con_spec;   // the con spec last pushed into the groups; not owned
  void Initialize();
  void Destroy() {}
};

using ProjectionRef = taSmartRefT<Projection>;
