/*
 * Sends the units' activation changes through a flat table of sending groups instead of walking
 * the group objects. Send rebuilds the table when the structure or a spec changed, refreshes the
 * scales when flagged, and then runs two passes over the thread pool: WhoRange finds who sends and
 * how much, and SendPieces adds weight times change into integer net-input rows. Units and specs
 * that override the send step keep their own calls. The working arrays belong to the plan, so only
 * one Send may run on it at a time.
 */
#include "LeabraSendPlan.h"

#include "LeabraConSpec.h"
#include "LeabraLayer.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "LeabraUnitSteps.h"
#include "NetinFix.h"
#include "Projection.h"

#include <algorithm>
#include <typeinfo>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
// Compares the function that a virtual call on this object would reach with the base class's own.
// Equal means not overridden, so the plan may do the step itself; this uses a GCC extension for
// member pointers.
bool LeabraSendPlan::PlainUnitSend(const LeabraUnitSpec* us) {
  auto* self = const_cast<LeabraUnitSpec*>(us);
  using Fn = void (*)(LeabraUnitSpec*, LeabraUnit*, LeabraNetwork*, int);
  return (Fn)(self->*(&LeabraUnitSpec::Send_NetinDelta)) == (Fn)(&LeabraUnitSpec::Send_NetinDelta);
}
bool LeabraSendPlan::PlainConSend(const ConSpec* cs) {
  const LeabraConSpec* lcs = LeabraConSpec::FromSpec(const_cast<ConSpec*>(cs));
  if (!lcs) return false;
  auto* self = const_cast<LeabraConSpec*>(lcs);
  using Fn = void (*)(LeabraConSpec*, LeabraSendCons*, LeabraNetwork*, int, float);
  return (Fn)(self->*(&LeabraConSpec::Send_NetinDelta)) == (Fn)(&LeabraConSpec::Send_NetinDelta);
}
#pragma GCC diagnostic pop
#else
// Without that extension the exact type is compared. This is stricter: a subclass that leaves the
// send step alone also goes through its own call.
bool LeabraSendPlan::PlainUnitSend(const LeabraUnitSpec* us) { return typeid(*us) == typeid(LeabraUnitSpec); }
bool LeabraSendPlan::PlainConSend(const ConSpec* cs) { return typeid(*cs) == typeid(LeabraConSpec); }
#endif

void LeabraSendPlan::Clear() {
  beg_.clear();
  ncons_.clear();
  ents_.clear();
  prjns_.clear();
  built_gen_ = -1;
  n_flat_ = 0;
  last_work_ = 0.0;
  scales_changed_.store(true, std::memory_order_relaxed);   // new entries need their scales
}

// the table stands while the structure does and every projection keeps the spec it had
bool LeabraSendPlan::Current(LeabraNetwork* net) const {
  // The generation has to be compared before the loop: the stored projection pointers may be
  // followed only while the structure they were taken from still stands.
  if (built_gen_ != net->struct_gen || n_flat_ != net->units_flat.size) return false;
  for (const Prjn& pr : prjns_)
    if (pr.p->GetConSpec() != pr.cs) return false;
  return true;
}

void LeabraSendPlan::Build(LeabraNetwork* net) {
  Clear();
  const int n_flat = std::max(0, net->units_flat.size);
  Unit* const* flat = net->units_flat.Els();
  // One element more than there are units, so that beg_[fi + 1] ends the entries of the last unit
  // too.
  beg_.assign(n_flat + 1, 0);
  ncons_.assign(n_flat + 1, 0);
  std::vector<Projection*> seen;   // projections in first-met order, small
  // Flat index 0 holds no sender; WhoRange skips it as well.
  for (int fi = 1; fi < n_flat; ++fi) {
    beg_[fi] = (int)ents_.size();
    Unit* u = flat[fi];
    for (int g = 0; g < u->send.size; ++g) {
      LeabraSendCons* sg = static_cast<LeabraSendCons*>(u->send.FastEl(g));
      Projection* p = sg->prjn;
      if (sg->size <= 0 || !p || !p->layer) continue;
      ConSpec* cs = sg->GetConSpec();
      if (!LeabraConSpec::FromSpec(cs)) continue;   // the group's own step sends nothing
      const float* wt = sg->OwnCons() ? sg->OwnCnVar(ConSpec::WT) : nullptr;
      // Marks groups that must send through their own method: the weights are not held here, the
      // group's spec differs from its projection's, or the spec overrides the step.
      const bool own = !wt || cs != p->GetConSpec() || !PlainConSend(cs);
      int pi = (int)(std::find(seen.begin(), seen.end(), p) - seen.begin());
      // seen and prjns_ grow together, so pi is a valid index into both.
      if (pi == (int)seen.size()) {
        seen.push_back(p);
        prjns_.push_back({p, p->GetConSpec(), 0});
      }
      Entry e{};
      // The entries hold raw addresses of the group's arrays, so whatever moves those arrays must
      // also change struct_gen.
      e.wt = wt;
      e.idx = sg->UnIdxArray();
      e.cg = sg;
      e.n = sg->size;
      e.st = sg->ContigUnStart();
      e.slot = sg->other_idx;
      e.prjn = pi;
      e.own = own;
      ents_.push_back(e);
      ncons_[fi] += e.n;
    }
  }
  beg_[n_flat] = (int)ents_.size();
  n_flat_ = n_flat;
  built_gen_ = net->struct_gen;
}

void LeabraSendPlan::RefreshScales() {
  for (Entry& e : ents_) {
    e.scale = e.cg->scale_eff;
    e.sc = e.cg->ScalePerCon();
  }
}

// pass 1: which units send, and what; each unit writes only its own entries
void LeabraSendPlan::WhoRange(void* ctx, int st, int ed, int) {
  auto* self = static_cast<LeabraSendPlan*>(ctx);
  LeabraNetwork* net = self->net_;
  Unit* const* flat = net->units_flat.Els();
  uint8_t* kind = self->kind_.data();
  float* dd = self->d_.data();
  const LeabraUnitSpec* last = nullptr;
  bool last_plain = false;
  for (int fi = st; fi < ed; ++fi) {
    // 0 means silent, 1 means the plan sends the change in dd, and 2 means the unit runs its own
    // Send_NetinDelta in the second pass.
    kind[fi] = 0;
    Unit* u = flat[fi];
    if (fi == 0 || u->skips_unit_calls()) continue;
    LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(u->GetUnitSpec());
    if (!us) continue;
    // Neighbouring units mostly share a spec, so the override test runs once for each run of equal
    // specs.
    if (us != last) {
      last = us;
      last_plain = PlainUnitSend(us);
    }
    // Nothing is taken or noted for such a unit here, because its own method does the whole step
    // later.
    if (!last_plain) {
      kind[fi] = 2;
      continue;
    }
    float d;
    const bool sent = leabra_steps::TakeSendDelta(*us, static_cast<LeabraUnit*>(u), d);
    net->NoteSent(fi, sent);
    if (!sent) continue;
    kind[fi] = 1;
    dd[fi] = d;
  }
}

// pass 2: the senders of pieces st .. ed - 1
void LeabraSendPlan::SendPieces(void* ctx, int st, int ed, int thread_no) {
  auto* self = static_cast<LeabraSendPlan*>(ctx);
  LeabraNetwork* net = self->net_;
  const bool per_prjn = net->NetinPerPrjn();
  // A negative thread number comes from a call outside the tasks and uses the rows of task 0. The
  // original number still goes to the units' own methods.
  const int t = thread_no < 0 ? 0 : thread_no;
  const Entry* ents = self->ents_.data();
  const int* beg = self->beg_.data();
  const Prjn* prjns = self->prjns_.data();
  const int* senders = self->senders_.data();
  const uint8_t* kind = self->kind_.data();
  const float* dd = self->d_.data();
  Unit* const* flat = net->units_flat.Els();
  for (int si = self->piece_beg_[st], se = self->piece_beg_[ed]; si < se; ++si) {
    const int fi = senders[si];
    if (kind[fi] == 2) {
      static_cast<LeabraUnit*>(flat[fi])->Send_NetinDelta(net, thread_no);
      continue;
    }
    const float d = dd[fi];
    for (int k = beg[fi], ke = beg[fi + 1]; k < ke; ++k) {
      const Entry& e = ents[k];
      const uint8_t mode = prjns[e.prjn].mode;
      if (mode == 0) continue;
      if (e.own || mode == 2) {
        // the group's own step takes the unit spec's thread number (task 0 per projection)
        e.cg->Send_NetinDelta(net, thread_no < 0 && per_prjn ? 0 : thread_no, d);
        continue;
      }
      // Each task adds into its own row, so no locking is needed, and integer sums come out the
      // same however the pieces are shared out. The slot chooses a row per projection only when
      // net input is kept that way.
      int64_t* row = net->NetinFixRow(t, per_prjn ? e.slot : 0);
      if (!row) continue;
      // Differing scales come first, as one common factor would be wrong for them. Otherwise
      // receivers in one unbroken run need no index: with e.st 40 and e.n 3 the weights go to
      // row[40] to row[42].
      if (e.sc) NetinFix::AxpyIdxScaled(row, e.wt, e.sc, d, e.idx, e.n);
      else if (e.st >= 0) NetinFix::Axpy(row + e.st, e.wt, d * e.scale, e.n);
      else NetinFix::AxpyIdx(row, e.wt, d * e.scale, e.idx, e.n);
    }
  }
}

namespace {
// connections per piece of the send: a few microseconds of work, so that the tasks share
// the senders evenly however their connection counts differ
constexpr int kPieceCons = 16384;
// the work of a sender beyond its connections, in connections
constexpr int kSenderWork = 32;
// units per piece of the first pass
constexpr int kWhoChunk = 256;
}  // namespace

bool LeabraSendPlan::Send(LeabraNetwork* net, float lvl, bool& sent_threaded) {
  sent_threaded = false;
  // False tells the caller that nothing was sent by the plan; true is returned even when no unit
  // had anything to send.
  if (!net || !net->netin_fixed) return false;
  if (!Current(net)) Build(net);
  // Comes after Build, which raises the flag because new entries have no scales yet. The exchange
  // reads and clears in one step, so a change reported afterwards is kept for the next send.
  if (scales_changed_.exchange(false, std::memory_order_relaxed)) RefreshScales();
  const bool per_prjn = net->NetinPerPrjn();
  // the receiving side, once per send: what SendAll checks per group
  for (Prjn& pr : prjns_) {
    Layer* rl = pr.p->layer;
    const bool takes = rl && !rl->lesioned() &&
                       !(rl->InheritsFrom(LeabraLayer::StatTypeDef()) && static_cast<LeabraLayer*>(rl)->hard_clamped);
    const LeabraConSpec* cs = LeabraConSpec::FromSpec(pr.cs);
    // inhibition without per-projection rows goes the groups' own way (which never adds it
    // as excitation)
    pr.mode = !takes ? 0 : (cs && cs->inhib && !per_prjn) ? 2 : 1;
  }
  net_ = net;
  UnitCallThreadMgr& th = net->threads;
  kind_.resize(n_flat_);
  d_.resize(n_flat_);
  th.RunRangesStep(&LeabraSendPlan::WhoRange, this, n_flat_, kWhoChunk, who_cost_, n_flat_, lvl);
  // the senders in flat order, cut into pieces of about kPieceCons connections
  senders_.clear();
  piece_beg_.assign(1, 0);
  double work = 0.0;
  int acc = 0;
  const uint8_t* kind = kind_.data();
  for (int fi = 1; fi < n_flat_; ++fi) {
    if (!kind[fi]) continue;
    senders_.push_back(fi);
    // A sender with 100 connections counts as 132, so the 125th of them brings the total to 16500
    // and closes the piece. A sender is never split: one with 50000 connections closes its piece
    // by itself.
    const int w = ncons_[fi] + kSenderWork;
    acc += w;
    work += w;
    if (acc >= kPieceCons) {
      piece_beg_.push_back((int)senders_.size());
      acc = 0;
    }
  }
  // The last senders rarely fill a piece; without this they would not be sent.
  if (acc > 0) piece_beg_.push_back((int)senders_.size());
  last_work_ = work;
  const int n_pieces = (int)piece_beg_.size() - 1;
  if (n_pieces > 0)
    sent_threaded = th.RunRangesStep(&LeabraSendPlan::SendPieces, this, n_pieces, 1, send_cost_, work, lvl);
  // The network pointer is only lent to the two passes and is not kept between sends.
  net_ = nullptr;
  return true;
}
