/*
 * Collects a pattern's connections as runs, each a receiver followed by its senders, and makes
 * them all at once in Make. Naming only counts and lists; Make then allocates the sending groups,
 * then the receiving groups, and connects run by run. The tables indexed by flat index share one
 * convention: index 0 means a unit outside the table, which is handled by pointer instead.
 */
#include "PrjnBuilder.h"

#include <algorithm>

#include "BaseCons.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "Unit.h"

PrjnBuilder::PrjnBuilder(Projection* prjn) : prjn_(prjn) {
  Network* net = prjn && prjn->layer ? prjn->layer->own_net : nullptr;
  n_flat_ = net ? net->units_flat.size : 0;
  n_sent_.assign(n_flat_, 0);
  n_recv_.assign(n_flat_, 0);
  // -1 marks a room that was not given, so that a given room of 0 stays distinct.
  send_room_.assign(n_flat_, -1);
  recv_room_.assign(n_flat_, -1);
  seen_.assign(n_flat_, 0);
  listed_.assign(n_flat_, 0);
}

int PrjnBuilder::FlatOf(const Unit* u) const { return u->flat_idx > 0 && u->flat_idx < n_flat_ ? u->flat_idx : 0; }

// Callers check FlatOf first, because flat_idx is used here as an index unchecked. Receivers and
// senders have separate bits since a unit can be both in a self projection.
void PrjnBuilder::ListRecv(Unit* ru) {
  char& l = listed_[ru->flat_idx];
  if (l & 2) return;
  l |= 2;
  receivers_.push_back(ru);
}

void PrjnBuilder::Run(Unit* ru) {
  cur_fi_ = FlatOf(ru);
  if (cur_fi_) ListRecv(ru);
  rus_.push_back(ru);
  first_.push_back((int)sus_.size());
}

void PrjnBuilder::RecvRoom(Unit* ru, int room) {
  if (!ru) return;
  if (!FlatOf(ru)) {   // a unit outside the flat table (not expected once built): sized at once
    ru->RecvConsPreAlloc(room, prjn_);
    return;
  }
  ListRecv(ru);
  recv_room_[ru->flat_idx] = std::max(room, 0);
}

void PrjnBuilder::SendRoom(Unit* su, int room) {
  if (!su) return;
  const int fi = FlatOf(su);
  if (!fi) {
    su->SendConsPreAlloc(room, prjn_);
    return;
  }
  if (!(listed_[fi] & 1)) {
    listed_[fi] |= 1;
    senders_.push_back(fi);
  }
  // A sender given room here but never named is still listed, so Make allocates its group too.
  send_room_[fi] = std::max(room, 0);
}

void PrjnBuilder::Recv(Unit* ru, int room) {
  if (!ru) return;
  RecvRoom(ru, room);
  Run(ru);
}

void PrjnBuilder::AddUnit(Unit* su, bool once) {
  if (!su || rus_.empty()) return;
  if (const int fi = FlatOf(su)) {
    Add(fi, once);
    return;
  }
  // a unit outside the flat table: counted on its group at once, kept by pointer
  SendCons* sg = su->FindMakeSendCons(prjn_);
  if (!sg) return;
  if (sg->other_idx < 0) sg->other_idx = prjn_->recv_idx;
  // Room is added before the repeat check, so a repeated sender takes sending room but no
  // receiving room, as in Add.
  sg->ConnectAllocInc(1);
  if (once) {
    for (size_t k = first_.back(); k < sus_.size(); ++k)
      if (sus_[k] < 0 && extra_[-1 - sus_[k]] == su) return;
  }
  if (cur_fi_) ++n_recv_[cur_fi_];
  // Pointer k is stored as -1 - k, so 0 becomes -1 and 3 becomes -4, never clashing with the
  // positive flat indices.
  sus_.push_back(-1 - (int)extra_.size());
  extra_.push_back(su);
}

void PrjnBuilder::Send(Unit* su) { AddUnit(su, false); }
void PrjnBuilder::SendOnce(Unit* su) { AddUnit(su, true); }

// Interleaved pairs open a new run at each change of receiver: A, A, B, A gives three runs. A is
// still listed once, so its group is allocated once for all its connections.
void PrjnBuilder::Pair(Unit* ru, Unit* su) {
  if (!ru || !su) return;
  if (rus_.empty() || rus_.back() != ru) Run(ru);
  AddUnit(su, false);
}

void PrjnBuilder::Make() {
  if (!prjn_ || !prjn_->layer || !prjn_->from.ptr()) return;
  Network* net = prjn_->layer->own_net;
  // each sending unit read once: its group, by flat index, for the connecting pass
  std::vector<BaseCons*> sg_of(n_flat_, nullptr);
  for (int fi : senders_) {
    Unit* su = net->units_flat.FastEl(fi);
    SendCons* sg = su ? su->FindMakeSendCons(prjn_) : nullptr;
    if (!sg) continue;
    if (sg->other_idx < 0) sg->other_idx = prjn_->recv_idx;
    sg->ConnectAllocInc(send_room_[fi] >= 0 ? send_room_[fi] : n_sent_[fi]);
    sg_of[fi] = sg;
  }
  // Runs after every sender's room has been added and before any connection is made.
  prjn_->from->SendConsPostAlloc(prjn_);
  std::vector<BaseCons*> rgs;
  std::vector<int> rooms;
  for (Unit* ru : receivers_) {
    if (RecvCons* rg = ru->FindMakeRecvCons(prjn_)) {
      const int fi = ru->flat_idx;
      rgs.push_back(rg);
      rooms.push_back(recv_room_[fi] >= 0 ? recv_room_[fi] : n_recv_[fi]);
    }
  }
  BaseCons::AllocConsBlock(rgs.data(), rooms.data(), (int)rgs.size());
  std::vector<int> fis;
  std::vector<BaseCons*> cons;
  for (size_t i = 0; i < rus_.size(); ++i) {
    const int st = first_[i];
    // A run ends where the next starts: starts 0 and 3 with five senders give lengths 3 and 2.
    const int n = (i + 1 < rus_.size() ? first_[i + 1] : (int)sus_.size()) - st;
    if (n <= 0) continue;
    Unit* ru = rus_[i];
    RecvCons* rg = ru->FindMakeRecvCons(prjn_);
    if (!rg) continue;
    if (rg->other_idx < 0) rg->other_idx = prjn_->send_idx;
    fis.resize(n);
    cons.resize(n);
    for (int k = 0; k < n; ++k) {
      const int c = sus_[st + k];
      if (c > 0) {
        fis[k] = c;
        cons[k] = sg_of[c];
      } else {
        Unit* su = extra_[-1 - c];
        fis[k] = su->flat_idx;
        cons[k] = su->FindMakeSendCons(prjn_);
      }
    }
    int made = rg->ConnectFlatBulk(ru->flat_idx, fis.data(), cons.data(), n);
    ru->n_recv_cons += made;
    // what the bulk pass could not take (a full group) goes the usual way, which reports it
    for (int k = made; k < n; ++k) {
      const int c = sus_[st + k];
      ru->ConnectFrom(c > 0 ? net->units_flat.FastEl(c) : extra_[-1 - c], prjn_);
    }
  }
  // Only the entries of units that were used are reset. seen_ must be among them: run numbers
  // restart at 1, and an old mark would make SendOnce drop a sender.
  for (int fi : senders_) {
    n_sent_[fi] = 0;
    send_room_[fi] = -1;
    listed_[fi] = 0;
    seen_[fi] = 0;
  }
  for (Unit* ru : receivers_) {
    n_recv_[ru->flat_idx] = 0;
    recv_room_[ru->flat_idx] = -1;
    listed_[ru->flat_idx] = 0;
  }
  rus_.clear();
  first_.clear();
  sus_.clear();
  extra_.clear();
  senders_.clear();
  receivers_.clear();
}
