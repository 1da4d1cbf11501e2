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
  send_room_.assign(n_flat_, -1);
  recv_room_.assign(n_flat_, -1);
  seen_.assign(n_flat_, 0);
  listed_.assign(n_flat_, 0);
}

inline bool PrjnBuilder::InFlat(const Unit* u) const { return u->flat_idx > 0 && u->flat_idx < n_flat_; }

void PrjnBuilder::List(Unit* u, char side) {
  char& l = listed_[u->flat_idx];
  if (l & side) return;
  l |= side;
  (side == 1 ? senders_ : receivers_).push_back(u);
}

void PrjnBuilder::Run(Unit* ru) {
  if (InFlat(ru)) List(ru, 2);
  rus_.push_back(ru);
  first_.push_back((int)sus_.size());
}

void PrjnBuilder::Room(Unit* u, int room, char side) {
  if (!u) return;
  if (!InFlat(u)) {   // a unit outside the flat table (not expected once built): sized at once
    if (side == 1) u->SendConsPreAlloc(room, prjn_);
    else u->RecvConsPreAlloc(room, prjn_);
    return;
  }
  List(u, side);
  (side == 1 ? send_room_ : recv_room_)[u->flat_idx] = std::max(room, 0);
}

void PrjnBuilder::RecvRoom(Unit* ru, int room) { Room(ru, room, 2); }
void PrjnBuilder::SendRoom(Unit* su, int room) { Room(su, room, 1); }

void PrjnBuilder::Recv(Unit* ru, int room) {
  if (!ru) return;
  RecvRoom(ru, room);
  Run(ru);
}

bool PrjnBuilder::Count(Unit* su) {
  if (InFlat(su)) {
    ++n_sent_[su->flat_idx];
    List(su, 1);
    return true;
  }
  // a unit outside the flat table: counted on its group at once
  SendCons* sg = su->FindMakeSendCons(prjn_);
  if (!sg) return false;
  if (sg->other_idx < 0) sg->other_idx = prjn_->recv_idx;
  sg->ConnectAllocInc(1);
  return true;
}

void PrjnBuilder::Send(Unit* su) {
  if (!su || rus_.empty() || !Count(su)) return;
  if (InFlat(su)) seen_[su->flat_idx] = (int)rus_.size();
  if (InFlat(rus_.back())) ++n_recv_[rus_.back()->flat_idx];
  sus_.push_back(su);
}

void PrjnBuilder::SendOnce(Unit* su) {
  if (!su || rus_.empty() || !Count(su)) return;
  const int stamp = (int)rus_.size();
  if (InFlat(su)) {
    if (seen_[su->flat_idx] == stamp) return;
    seen_[su->flat_idx] = stamp;
  } else if (std::find(sus_.begin() + first_.back(), sus_.end(), su) != sus_.end()) {
    return;
  }
  if (InFlat(rus_.back())) ++n_recv_[rus_.back()->flat_idx];
  sus_.push_back(su);
}

void PrjnBuilder::Pair(Unit* ru, Unit* su) {
  if (!ru || !su) return;
  if (rus_.empty() || rus_.back() != ru) Run(ru);
  Send(su);
}

void PrjnBuilder::Make() {
  if (!prjn_ || !prjn_->layer || !prjn_->from.ptr()) return;
  for (Unit* su : senders_) {
    SendCons* sg = su->FindMakeSendCons(prjn_);
    if (!sg) continue;
    if (sg->other_idx < 0) sg->other_idx = prjn_->recv_idx;
    const int fi = su->flat_idx;
    sg->ConnectAllocInc(send_room_[fi] >= 0 ? send_room_[fi] : n_sent_[fi]);
  }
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
  for (size_t i = 0; i < rus_.size(); ++i) {
    const int st = first_[i];
    const int n = (i + 1 < rus_.size() ? first_[i + 1] : (int)sus_.size()) - st;
    if (n > 0) rus_[i]->ConnectFromAll(sus_.data() + st, n, prjn_);
  }
  for (Unit* su : senders_) {
    n_sent_[su->flat_idx] = 0;
    send_room_[su->flat_idx] = -1;
    listed_[su->flat_idx] = 0;
  }
  for (Unit* ru : receivers_) {
    n_recv_[ru->flat_idx] = 0;
    recv_room_[ru->flat_idx] = -1;
    listed_[ru->flat_idx] = 0;
  }
  std::fill(seen_.begin(), seen_.end(), 0);
  rus_.clear();
  first_.clear();
  sus_.clear();
  senders_.clear();
  receivers_.clear();
}
