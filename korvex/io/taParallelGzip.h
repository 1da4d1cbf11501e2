#pragma once
// taParallelGzip: writes a text as one gzip stream, deflating its blocks on the thread pool.
//
// Each block is deflated on its own, primed with the last 32 KB of the block before it (so
// the compression hardly differs from one pass over the whole text), and ends on a byte
// boundary (a sync flush), the last block with the stream's end; the blocks' outputs, in
// order, are then one deflate stream, written with one gzip header and one trailer (the CRC
// combined from the blocks'). The file is a plain single-member gzip file that any reader
// takes, and it inflates as fast as one written in one pass.
//
// The caller hands over full blocks as it forms the text; at most a few blocks are in flight
// (about two per thread), so the memory is a bounded set of blocks, never the text. The
// compressed bytes go to the sink in order, on the caller's thread. The first failure (of
// the sink or of the compression) is kept and every later call returns false.

#include "taString.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class taParallelGzip {
 public:
  // writes n bytes; false when they could not be written (errno says why)
  using Sink = std::function<bool(const char* p, size_t n)>;

  // level: zlib's 0..9 or -1 (its default), for the first fast_after bytes; a large text
  // goes on at the fastest level (a saved network's numbers compress nearly as well at it,
  // in a third of the time). n_threads: deflating at once (1 = on the caller's thread only;
  // 0 = the preference's thread count)
  static constexpr unsigned long long kFastAfter = 4ull << 20;
  taParallelGzip(Sink sink, int level = -1, int n_threads = 0, unsigned long long fast_after = kFastAfter);
  ~taParallelGzip();   // waits for the blocks in flight; writes nothing more
  taParallelGzip(const taParallelGzip&) = delete;
  taParallelGzip& operator=(const taParallelGzip&) = delete;

  // takes the block's bytes: block is swapped with an empty buffer of earlier use (its
  // capacity kept), so the caller can go on filling it without allocating
  bool Write(std::vector<char>& block);
  // compresses what is left, writes the rest and the trailer
  bool Finish();
  // why it failed ("" while all went well)
  const taString& error() const { return error_; }

  struct Slot;

 private:
  bool Submit(std::vector<char>& block, bool last);
  bool Retire(bool wait);   // writes finished blocks at the head; wait: at least one
  bool Fail(const taString& why);
  static void RunJob(void* ctx, int idx);

  Sink sink_;
  int level_;
  unsigned long long fast_after_;
  unsigned long long handed_ = 0;   // bytes handed over so far
  int n_threads_;
  std::vector<std::unique_ptr<Slot>> slots_;
  int head_ = 0;       // the oldest block in flight
  int n_flight_ = 0;
  int prev_ = -1;      // the slot of the last block handed over (its tail primes the next)
  unsigned long crc_ = 0;
  unsigned long long total_ = 0;
  bool header_done_ = false;
  bool finished_ = false;
  taString error_;
};
