#include "taSigLink.h"
#include <algorithm>

bool taSigLink::AddClient(ISigLinkClient* c) {
  if (!c || std::find(clients_.begin(), clients_.end(), c) != clients_.end()) return false;
  clients_.push_back(c);
  return true;
}

bool taSigLink::RemoveClient(ISigLinkClient* c) {
  auto it = std::find(clients_.begin(), clients_.end(), c);
  if (it == clients_.end()) return false;
  clients_.erase(it);
  return true;
}

void taSigLink::Emit(int sls, void* op1, void* op2) {
  // a client may remove itself while it is told: walk a copy
  std::vector<ISigLinkClient*> cl = clients_;
  for (ISigLinkClient* c : cl) {
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c->SigLinkRecv(this, sls, op1, op2);
  }
}

void taSigLink::DataDestroying() {
  while (!clients_.empty()) {
    ISigLinkClient* c = clients_.back();
    clients_.pop_back();
    c->SigLinkDestroying(this);
  }
}
