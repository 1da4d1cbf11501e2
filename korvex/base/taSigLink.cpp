#include "taSigLink.h"
#include <algorithm>

bool taSigLink::Has(ISigLinkClient* c) const {
  if (set_) return set_->count(c) > 0;
  return std::find(clients_.begin(), clients_.end(), c) != clients_.end();
}

bool taSigLink::AddClient(ISigLinkClient* c) {
  if (!c) return false;
  if (set_) {
    if (!set_->insert(c).second) return false;
  } else if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) {
    return false;
  }
  clients_.push_back(c);
  if (!set_ && clients_.size() > kSetFrom)
    set_ = std::make_unique<std::unordered_set<ISigLinkClient*>>(clients_.begin(), clients_.end());
  return true;
}

bool taSigLink::RemoveClient(ISigLinkClient* c) {
  if (set_ && set_->erase(c) == 0) return false;
  auto it = std::find(clients_.rbegin(), clients_.rend(), c);
  if (it == clients_.rend()) return false;
  clients_.erase(std::next(it).base());
  return true;
}

void taSigLink::Emit(int sls, void* op1, void* op2) {
  // a client may remove itself while it is told: walk a copy, on the stack for the usual few
  // clients (objects that change every step, such as a table a model writes, notify per step)
  const size_t n = clients_.size();
  if (n == 0) return;
  ISigLinkClient* few[8];
  std::vector<ISigLinkClient*> many;
  ISigLinkClient** cl = few;
  if (n > 8) {
    many = clients_;
    cl = many.data();
  } else {
    std::copy(clients_.begin(), clients_.end(), few);
  }
  for (size_t i = 0; i < n; ++i) {
    ISigLinkClient* c = cl[i];
    if (Has(c)) c->SigLinkRecv(this, sls, op1, op2);
  }
}

void taSigLink::DataDestroying() {
  while (!clients_.empty()) {
    ISigLinkClient* c = clients_.back();
    clients_.pop_back();
    if (set_) set_->erase(c);
    c->SigLinkDestroying(this);
  }
}
