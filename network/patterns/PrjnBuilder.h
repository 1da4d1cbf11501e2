#pragma once
// PrjnBuilder: one pass of a pattern's geometry, then the connections made group by group.
// A pattern names each receiver with the room its group gets, then that receiver's senders in
// connection order. Make gives each sending group room for every time it was named (what a
// counting pass gave it), the receiving groups their rooms in one block, and connects each
// receiver to its senders in one pass over both sides' arrays. The connections, their order and
// every group's room are those of a counting pass followed by connecting pair by pair, so stored
// projects (whose dumps carry the rooms) and the weights drawn afterwards are unchanged.

#include <vector>

class Projection;
class Unit;

class PrjnBuilder {
 public:
  explicit PrjnBuilder(Projection* prjn);
  // starts the senders of ru, whose group gets room for room connections
  void Recv(Unit* ru, int room);
  // the next sender of the current receiver
  void Send(Unit* su);
  // the same, unless su already is one of the current receiver's senders (it still takes room
  // on the sending side, as in a counting pass that does not look)
  void SendOnce(Unit* su);
  // allocates and connects everything named; the builder is empty afterwards
  void Make();

 private:
  Projection* prjn_;
  int n_flat_ = 0;                  // the network's flat unit count: the index range counted
  std::vector<Unit*> rus_;          // receivers in order
  std::vector<int> rooms_;          // their rooms
  std::vector<int> first_;          // where each receiver's senders start in sus_
  std::vector<Unit*> sus_;          // every receiver's senders, one after another
  std::vector<int> n_sent_;         // by flat index: times a sender was named
  std::vector<Unit*> senders_;      // each sender once, in the order first named
  std::vector<int> seen_;           // by flat index: last receiver (1-based) that named it
  bool Count(Unit* su);             // counts su on the sending side; false if it has no group
};
