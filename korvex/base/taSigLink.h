#pragma once
// taSigLink: the change-notification link of one object. Clients (views, smart references)
// register on it and receive the object's signals; when the object is destroyed every client
// is told and the link goes with the object. It also holds the nesting counters of
// StructUpdate and DataUpdate.
//
// Clients keep the order they registered in. An object can have very many (every chunk of
// a large memory refers to its chunk type): past kSetFrom clients a hash set answers
// membership, and removal looks from the newest end, where short-lived clients are.

#include <memory>
#include <unordered_set>
#include <vector>

class taBase;
class taSigLink;

class ISigLinkClient {
 public:
  virtual ~ISigLinkClient() = default;
  virtual void SigLinkRecv(taSigLink* dl, int sls, void* op1, void* op2) = 0;
  virtual void SigLinkDestroying(taSigLink* dl) = 0;
};

class taSigLink {
 public:
  explicit taSigLink(taBase* d) : data_(d) {}
  taBase* data() const { return data_; }
  const std::vector<ISigLinkClient*>& clients() const { return clients_; }
  bool AddClient(ISigLinkClient* c);
  bool RemoveClient(ISigLinkClient* c);
  void Emit(int sls, void* op1, void* op2);
  void DataDestroying();   // tells every client, then forgets them

  int struct_updt = 0;
  int data_updt = 0;

 private:
  static constexpr size_t kSetFrom = 64;
  bool Has(ISigLinkClient* c) const;
  taBase* data_;
  std::vector<ISigLinkClient*> clients_;
  std::unique_ptr<std::unordered_set<ISigLinkClient*>> set_;
};

// Enumerates the clients of a link, skipping those removed during the walk.
class taSigLinkItr {
 public:
  void Reset() { i_ = 0; }
  template <class T> T* NextEl(taSigLink* dl) {
    if (!dl) return nullptr;
    while (i_ < (int)dl->clients().size()) {
      if (T* r = dynamic_cast<T*>(dl->clients()[i_++])) return r;
    }
    return nullptr;
  }
 private:
  int i_ = 0;
};
