#pragma once
// LeabraSendPlan: the sender-based net-input step of a Leabra network over flat tables.
//
// The step through the units follows a chain of objects per sender (unit, its list of sending
// groups, each group, its projection, the receiving layer, the connection spec) that the
// cycle's other passes push out of cache. The plan lists, per sending unit by flat index, its
// sending groups' weight rows, receiver indices, scales and target row slots, once per build
// (kept by the network's struct_gen); each cycle every unit decides whether it sends
// (LeabraUnitSpec::TakeSendDelta, one look at the unit) and a sender walks only its entries of
// the table. A sum is the same integers as the units' own step in any order, so the totals
// are the same bits for any thread count.
//
// A send is two passes: every unit decides whether it sends (one look at each unit), then
// the senders' connections are sent in pieces of about equal connection counts. Each pass is
// split over the tasks only when its own work pays for the dispatch: a settle where few
// senders change sends on the calling thread, a cycle where all do is split.
//
// Taken only for fixed-point sums (LeabraNetwork::netin_fixed). A unit whose spec overrides
// Send_NetinDelta, or a group whose spec overrides the connection send (or differs from its
// projection's), is sent through its own step from within the second pass.

#include <atomic>
#include <cstdint>
#include <vector>

#include "UnitCallThreadMgr.h"

class LeabraNetwork;
class LeabraSendCons;
class LeabraUnitSpec;
class ConSpec;
class Projection;

class LeabraSendPlan {
 public:
  LeabraSendPlan() = default;
  // a copied network builds its own tables: these point into the original's groups
  LeabraSendPlan(const LeabraSendPlan&) {}
  LeabraSendPlan& operator=(const LeabraSendPlan&) {
    Clear();
    return *this;
  }
  // one send of every unit's activation change into the network's fixed-point rows, split
  // where the work pays at compute level lvl; false (nothing done) when the network cannot
  // take the plan. sent_threaded: whether any sends ran on the tasks (their rows hold sums).
  bool Send(LeabraNetwork* net, float lvl, bool& sent_threaded);
  // forgets the tables (the next Send builds them)
  void Clear();
  // scales of the sending groups changed: copied into the table at the next Send. Called by
  // every sending group from the tasks of a threaded step: after the first, only a read
  void ScalesChanged() {
    if (!scales_changed_.load(std::memory_order_relaxed)) scales_changed_.store(true, std::memory_order_relaxed);
  }
  bool Built() const { return built_gen_ >= 0; }
  // the work of the last Send in connections (each sender counts some more), 0 before one
  double LastWork() const { return last_work_; }

  // whether spec keeps LeabraUnitSpec's Send_NetinDelta / LeabraConSpec's group send
  static bool PlainUnitSend(const LeabraUnitSpec* us);
  static bool PlainConSend(const ConSpec* cs);

 private:
  // one sending group of a unit
  struct Entry {
    const float* wt;        // the group's weights (it owns them)
    const int* idx;         // receivers' flat indices
    const float* sc;        // a scale per receiver, or null (then scale)
    LeabraSendCons* cg;     // for its own send and for refreshing the scales
    float scale;            // the group's scale_eff
    int n;                  // connections
    int st;                 // first receiver when they are one contiguous run, else -1
    int slot;               // the group's projection slot in the receivers (per-projection rows)
    int prjn;               // index into prjns_
    bool own;               // sent through the group's own step
  };
  struct Prjn {
    Projection* p;
    ConSpec* cs;        // the projection's spec when the table was built
    uint8_t mode;       // this send: 0 receivers take no input, 1 flat, 2 through the groups
  };

  std::vector<int> beg_;          // per flat index: first entry (n_flat + 1 of them)
  std::vector<int> ncons_;        // per flat index: connections of its entries
  // the current send: per flat index the change to send and what the unit does (0 nothing,
  // 1 sends through the table, 2 through its own step); the senders in flat order and where
  // each piece of them starts
  std::vector<float> d_;
  std::vector<uint8_t> kind_;
  std::vector<int> senders_;
  std::vector<int> piece_beg_;
  UnitCallThreadMgr::PassCost who_cost_, send_cost_;
  std::vector<Entry> ents_;
  std::vector<Prjn> prjns_;
  int built_gen_ = -1;            // net->struct_gen the table was built at
  int n_flat_ = 0;
  double last_work_ = 0.0;
  std::atomic<bool> scales_changed_{true};

  bool Current(LeabraNetwork* net) const;
  void Build(LeabraNetwork* net);
  void RefreshScales();
  static void WhoRange(void* ctx, int st, int ed, int thread_no);
  static void SendPieces(void* ctx, int st, int ed, int thread_no);
  LeabraNetwork* net_ = nullptr;   // the network of the current Send
};
