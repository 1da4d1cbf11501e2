#pragma once
// ConRemover: removes many connections of one network in one pass per connection group.
//
// Removing one connection from an owning group shifts every later connection down, and each
// shifted connection's partner entry on the other side must be re-pointed; done one removal
// at a time that is a scan of the partner group per later connection. Instead the calls
// that remove connections (pruning, lesioning, disconnecting) only mark them while a
// remover is open on the network; when the outermost remover closes, every owning group
// with marks is compacted once (old index -> new index), and every group pointing into one
// of them is compacted once, dropping the entries of removed connections and re-pointing
// the others through that map. Work is linear in the connections of the groups touched,
// whatever the number removed; connection order within each group is kept.
//
// Removers nest: a layer-wide operation opens one, and the unit and group operations it
// calls join it, so the whole operation compacts each group once.

#include <vector>

class BaseCons;
class Network;
class Unit;

class ConRemover {
 public:
  // joins the network's open remover, or opens one (net may be null: nothing is removed)
  explicit ConRemover(Network* net);
  // the outermost remover removes everything marked
  ~ConRemover();
  ConRemover(const ConRemover&) = delete;
  ConRemover& operator=(const ConRemover&) = delete;

  // marks connection i of group cg, whichever side cg is on; false when the connection or
  // the unit at its other end cannot be found (nothing marked). A connection marked twice
  // (from both sides) is removed once.
  bool Mark(BaseCons* cg, int i);

 private:
  struct Owned {
    BaseCons* cg;
    std::vector<int> map;   // per connection: its new index, -1 = removed (filled at apply)
    std::vector<char> mark;
  };
  Network* net_;
  ConRemover* outer_;   // the remover this one joined, or null
  std::vector<Owned> owned_;   // the owning groups with marks (outermost only)

  Owned& OwnedFor(BaseCons* og);
  bool KeepRun_(BaseCons* pg);
  void Apply();
};
