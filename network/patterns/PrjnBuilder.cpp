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
  seen_.assign(n_flat_, 0);
}

void PrjnBuilder::Recv(Unit* ru, int room) {
  if (!ru) return;
  rus_.push_back(ru);
  rooms_.push_back(room);
  first_.push_back((int)sus_.size());
}

bool PrjnBuilder::Count(Unit* su) {
  const int fi = su->flat_idx;
  if (fi > 0 && fi < n_flat_) {
    if (n_sent_[fi]++ == 0) senders_.push_back(su);
    return true;
  }
  // a unit outside the flat table (not expected once built): counted on its group at once
  SendCons* sg = su->FindMakeSendCons(prjn_);
  if (!sg) return false;
  if (sg->other_idx < 0) sg->other_idx = prjn_->recv_idx;
  sg->ConnectAllocInc(1);
  return true;
}

void PrjnBuilder::Send(Unit* su) {
  if (!su || rus_.empty() || !Count(su)) return;
  const int fi = su->flat_idx;
  if (fi > 0 && fi < n_flat_) seen_[fi] = (int)rus_.size();
  sus_.push_back(su);
}

void PrjnBuilder::SendOnce(Unit* su) {
  if (!su || rus_.empty() || !Count(su)) return;
  const int fi = su->flat_idx;
  const int stamp = (int)rus_.size();
  if (fi > 0 && fi < n_flat_) {
    if (seen_[fi] == stamp) return;
    seen_[fi] = stamp;
  } else if (std::find(sus_.begin() + first_.back(), sus_.end(), su) != sus_.end()) {
    return;
  }
  sus_.push_back(su);
}

void PrjnBuilder::Make() {
  if (!prjn_ || !prjn_->layer || !prjn_->from.ptr()) return;
  for (Unit* su : senders_) {
    SendCons* sg = su->FindMakeSendCons(prjn_);
    if (!sg) continue;
    if (sg->other_idx < 0) sg->other_idx = prjn_->recv_idx;
    sg->ConnectAllocInc(n_sent_[su->flat_idx]);
  }
  prjn_->from->SendConsPostAlloc(prjn_);
  std::vector<BaseCons*> rgs;
  std::vector<int> rooms;
  for (size_t i = 0; i < rus_.size(); ++i) {
    if (RecvCons* rg = rus_[i]->FindMakeRecvCons(prjn_)) {
      rgs.push_back(rg);
      rooms.push_back(rooms_[i]);
    }
  }
  BaseCons::AllocConsBlock(rgs.data(), rooms.data(), (int)rgs.size());
  for (size_t i = 0; i < rus_.size(); ++i) {
    const int st = first_[i];
    const int n = (i + 1 < rus_.size() ? first_[i + 1] : (int)sus_.size()) - st;
    if (n > 0) rus_[i]->ConnectFromAll(sus_.data() + st, n, prjn_);
  }
  for (Unit* su : senders_) n_sent_[su->flat_idx] = 0;
  std::fill(seen_.begin(), seen_.end(), 0);
  rus_.clear();
  rooms_.clear();
  first_.clear();
  sus_.clear();
  senders_.clear();
}
