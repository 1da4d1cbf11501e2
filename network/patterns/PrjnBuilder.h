#pragma once
// PrjnBuilder: one pass of a pattern's geometry, then the connections made group by group.
// A pattern names each receiver with the room its group gets, then that receiver's senders in
// connection order. Make gives each sending group room for every time it was named (what a
// counting pass gave it), the receiving groups their rooms in one block, and connects each
// receiver to its senders in one pass over both sides' arrays. The connections, their order and
// every group's room are those of a counting pass followed by connecting pair by pair, so stored
// projects (whose dumps carry the rooms) and the weights drawn afterwards are unchanged.
//
// A pattern whose receivers' connections come interleaved with each other's (a reciprocal
// tiling, a lateral stencil) names each connection with Pair, in the order it is made: both
// sides then fill in that order, as connecting pair by pair did. A side's room is what
// RecvRoom / SendRoom gave it (a pattern that sized its groups before connecting), else the
// times it was named (a counting pass). Where a room is too small, the connections past it
// fail as they did pair by pair.
//
// Senders are kept by flat index: a pattern that has them as indices (SendFi, SendOnceFi)
// never reads a unit object per connection, and the connecting pass reads each sending unit
// once.

#include <vector>

class BaseCons;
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
  // Send / SendOnce of the unit at flat index fi of the network (0: none, passed over)
  void SendFi(int fi) {
    if (fi > 0 && fi < n_flat_ && !rus_.empty()) Add(fi, false);
  }
  void SendOnceFi(int fi) {
    if (fi > 0 && fi < n_flat_ && !rus_.empty()) Add(fi, true);
  }
  // the next connection: ru from su
  void Pair(Unit* ru, Unit* su);
  // the room of ru's receiving / su's sending group, in place of the times it is named
  void RecvRoom(Unit* ru, int room);
  void SendRoom(Unit* su, int room);
  // allocates and connects everything named; the builder is empty afterwards
  void Make();

 private:
  Projection* prjn_;
  int n_flat_ = 0;                  // the network's flat unit count: the index range counted
  std::vector<Unit*> rus_;          // a receiver per run of senders, in order
  std::vector<int> first_;          // where each run's senders start in sus_
  std::vector<int> sus_;            // every run's senders (flat index; -1 - k: extra_[k])
  std::vector<Unit*> extra_;        // senders outside the flat table (not expected once built)
  std::vector<int> n_sent_;         // by flat index: times a sender was named
  std::vector<int> n_recv_;         // by flat index: a receiver's connections named
  std::vector<int> send_room_;      // by flat index: a sending group's given room, else -1
  std::vector<int> recv_room_;      // by flat index: a receiving group's given room, else -1
  std::vector<int> senders_;        // each sender once (flat index), in the order first named
  std::vector<Unit*> receivers_;    // each receiver once, in the order first named
  std::vector<int> seen_;           // by flat index: last run (1-based) that named it
  std::vector<char> listed_;        // by flat index: 1 in senders_, 2 in receivers_ (bits)
  void Add(int fi, bool once) {
    if (once) {
      if (seen_[fi] == (int)rus_.size()) {
        ++n_sent_[fi];   // a repeat still takes its room on the sending side
        return;
      }
    }
    seen_[fi] = (int)rus_.size();
    if (n_sent_[fi]++ == 0 && !(listed_[fi] & 1)) {
      listed_[fi] |= 1;
      senders_.push_back(fi);
    }
    ++n_recv_[cur_fi_];
    sus_.push_back(fi);
  }
  int cur_fi_ = 0;                  // the current run's receiver (0: outside the flat table)
  int FlatOf(const Unit* u) const;  // u's flat index if this builder counts it, else 0
  void ListRecv(Unit* ru);
  void Run(Unit* ru);               // starts a run of ru's senders
  void AddUnit(Unit* su, bool once);
};
