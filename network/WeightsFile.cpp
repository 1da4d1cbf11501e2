/*
 * Writes and reads network weights as nested tagged blocks: a network holds layers, a layer its
 * units, a unit its bias and receiving groups, and a group its counted connection records. Tags
 * are text in both formats; in BINARY the bias and the records are raw 32-bit values. Each load
 * function has to consume its block exactly through the end tag, because its caller reads on from
 * there, so blocks with no target in the network go through the matching Skip function. Status
 * codes carry the outcome upwards, and the first unexpected one stops the load. The warning flags
 * and the line count are shared by the nested readers.
 */
#include "WeightsFile.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "BaseCons.h"
#include "ConSpec.h"
#include "Layer.h"
#include "Network.h"
#include "Projection.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "TypeDef.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "Weights.h"
#include "Weights_List.h"
#include "taFiler.h"

static_assert(std::endian::native == std::endian::little,
              "binary weights are little-endian 32-bit values: a big-endian build must swap them");

namespace {

// Status convention of the block readers: TAG_END means the block was read through its own end tag
// and the caller may go on. TAG_GOT from a tag read means a start tag was found. After a nested
// block, any result but TAG_END makes the caller return or stop.
constexpr int TAG_GOT = taMisc::TAG_GOT;
constexpr int TAG_END = taMisc::TAG_END;
constexpr int TAG_NONE = taMisc::TAG_NONE;
constexpr int TAG_EOF = taMisc::TAG_EOF;

// once-only message flags: one for group size mismatches, one for bad or mismatching entries
bool size_warned = false;
// Cleared again by the next good entry in LoadCons, so a run of bad entries gives one message and
// a later, separate run gives another.
bool entry_warned = false;

// Line numbers are counted only when a message needs one. The count is kept for the stream
// being read, so that a run of messages stays linear in the length of the stream; it is
// dropped whenever an outermost reader starts.
struct LineCache {
  // Compared with the current stream's buffer to see whether the count belongs to it; it is not
  // read through.
  const std::streambuf* buf = nullptr;
  std::streamoff pos = 0;   // offset up to which newlines were counted
  long newlines = 0;        // line ends: LF, CR LF (counted at its CR) or a CR alone
  bool last_cr = false;     // the byte before pos was a CR
};
// Kept per thread together with the depth below, so readers on different threads do not disturb
// each other's count.
thread_local LineCache line_cache;
thread_local int read_depth = 0;

// Counts nested readers, so that LoadNetwork and the layer, unit and connection readers under it
// share one line count. The outermost one drops the old count because a new stream buffer may sit
// at the address of an earlier one, and the cache would then take its count for valid.
struct ReadScope {
  ReadScope() {
    if (read_depth++ == 0) line_cache = LineCache();
  }
  ~ReadScope() { --read_depth; }
};

// Pairs the two Busy calls by scope, so the early returns in LoadNetwork also switch the busy
// state off.
struct BusyScope {
  BusyScope() { taMisc::Busy(true); }
  ~BusyScope() { taMisc::Busy(false); }
};

bool FmtOk(int fmt) { return fmt == WeightsFile::TEXT || fmt == WeightsFile::BINARY; }

// Returns true when the format is bad, after reporting it through the object if there is one.
// NET_FMT has to be resolved before this test, as SaveNetwork does.
bool BadFmt(const taBase* obj, int fmt, const char* fun) {
  if (FmtOk(fmt)) return false;
  taString f(fmt);
  if (obj) obj->TestError(true, fun, "unknown weights format:", f, "-- must be TEXT or BINARY");
  else taMisc::Error(fun, "unknown weights format:", f, "-- must be TEXT or BINARY");
  return true;
}

// "(line 12)" for messages; empty when the stream cannot tell
taString Where(std::istream& strm, int fmt) {
  taString p = WeightsFile::StreamPlace(strm, fmt);
  return p.empty() ? p : "(" + p + ")";
}

// BINARY copies the four bytes of the float as they lie in memory, which is why the build is held
// to little-endian machines.
void WriteValue(std::ostream& strm, int fmt, float v) {
  if (fmt == WeightsFile::BINARY) strm.write(reinterpret_cast<const char*>(&v), 4);
  else WeightsFile::WriteFloat(strm, v);
}

// the unit at the other end of a group's connections lives in this layer
Layer* OtherLayer(const BaseCons* cg) {
  // For a receiving group the other end is the projection's sending layer, for a sending group its
  // receiving layer. Null makes SaveCons write an empty block and LoadCons skip the block it
  // finds.
  if (!cg->prjn) return nullptr;
  return cg->IsRecv() ? cg->prjn->from.ptr() : cg->prjn->layer;
}

// One connection record. 0: read (ok tells whether its numbers parse); 1: a tag line came
// first (a text block with fewer records than its count); -1: the stream ended.
int ReadConRecord(std::istream& strm, int fmt, int& idx, float& wt, bool& ok, taString& text) {
  ok = false;
  text.clear();
  // A binary record is 8 bytes, the leaf index and then the weight. Any byte can occur in it, so
  // an early end tag cannot be recognised here and the count in the Cn tag must be right.
  if (fmt == WeightsFile::BINARY) {
    int32_t i = 0;
    float w = 0.0f;
    if (!strm.read(reinterpret_cast<char*>(&i), 4) || !strm.read(reinterpret_cast<char*>(&w), 4)) return -1;
    idx = i;
    wt = w;
    ok = std::isfinite(w);   // a nan or infinite weight is no weight: the entry is skipped
    if (!ok) text = taString(i) + " " + taString(w);
    return 0;
  }
  // white space skipped and the line taken straight from the stream's buffer (as
  // taMisc::skip_white and a line read would, without a stream call per character), the
  // record kept on the stack; only a line the fast form does not take goes through the
  // general parse (and only a bad one is kept as text)
  std::streambuf* sb = strm.rdbuf();
  // Reading from the buffer directly bypasses the stream's own state checks, so they are made by
  // hand here and at the end of the data below.
  if (!sb || !strm.good()) {
    strm.setstate(std::ios::failbit);
    return -1;
  }
  int c = sb->sgetc();
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') c = sb->snextc();
  if (c == EOF) {
    strm.setstate(std::ios::eofbit);
    return -1;
  }
  // The '<' is looked at but not taken, so that the end tag reader still finds the whole tag.
  if (c == '<') return 1;
  // A line that fits stays on the stack. A 200-character line moves to longer in pieces: 96
  // characters, another 96, and the last 8 after the loop.
  char rec[96];
  size_t n = 0;
  std::string longer;   // the part of a longer line that did not fit
  // a line ends in LF, CR LF or a CR alone
  for (int ch = sb->sbumpc(); ch != EOF && ch != '\n'; ch = sb->sbumpc()) {
    if (ch == '\r') {
      // Taking the LF of a CR LF pair here keeps it from being left over at the start of the next
      // read.
      if (sb->sgetc() == '\n') sb->sbumpc();
      break;
    }
    if (n == sizeof rec) {
      longer.append(rec, n);
      n = 0;
    }
    rec[n++] = (char)ch;
  }
  if (!longer.empty()) longer.append(rec, n);
  const char* const b = longer.empty() ? rec : longer.data();
  const size_t len = longer.empty() ? n : longer.size();
  const char* p = b;
  const char* e = b + len;
  while (p < e && (*p == ' ' || *p == '\t')) ++p;
  while (e > p && (e[-1] == ' ' || e[-1] == '\t')) --e;
  // The index and the weight must be separated by a space; a line without one ends below with ok
  // false.
  const char* sp = static_cast<const char*>(std::memchr(p, ' ', e - p));
  if (sp) {
    const char* q = sp;
    while (q < e && (*q == ' ' || *q == '\t')) ++q;
    int iv = 0;
    float fv = 0.0f;
    auto ri = std::from_chars(p, sp, iv);
    auto rf = std::from_chars(q, e, fv);
    // Both numbers must fill their part of the line completely. "3 0.25" passes, while "+3 0.25"
    // does not, since from_chars takes no plus sign; the general parse below accepts it. idx and
    // wt are set after all tests, so a half-read line does not change them.
    if (ri.ec == std::errc() && ri.ptr == sp && rf.ec == std::errc() && rf.ptr == e && q < e && std::isfinite(fv)) {
      idx = iv;
      wt = fv;
      ok = true;
      return 0;
    }
  }
  // the line as text stops at a NUL, as the reader always took it
  text = taString(std::string(b, len).c_str());
  taString t = text.trim();
  int tsp = t.index(' ');
  // Still returns 0, because the line has been consumed and counts as one entry; ok stays false
  // and the caller skips it.
  if (tsp < 0) return 0;
  ok = WeightsFile::ParseInt(t.before(tsp), idx) && WeightsFile::ParseFloat(t.after(tsp), wt);
  return 0;
}

// the bias record: 0 read (ok: it parses), -1 the stream ended
int ReadBias(std::istream& strm, int fmt, float& wt, bool& ok, taString& text) {
  ok = false;
  text.clear();
  if (fmt == WeightsFile::BINARY) {
    float w = 0.0f;
    if (!strm.read(reinterpret_cast<char*>(&w), 4)) return -1;
    // SaveUnit ends the bias with a newline in both formats. Left in place, it would stand before
    // the next tag.
    strm.get();   // the line end after the record
    wt = w;
    ok = std::isfinite(w);
    if (!ok) text = taString(w);
    return 0;
  }
  if (strm.peek() == EOF) return -1;
  taMisc::read_till_eol(strm, false);
  text = taMisc::LexBuf;
  ok = WeightsFile::ParseFloat(text, wt);
  return 0;
}

// the index before the first blank of a tag value ("3 name", "0 Fm:layer")
taString FirstWord(const taString& val) {
  taString t = val.triml();
  int sp = t.index(' ');
  return sp < 0 ? t : t.before(sp);
}

// The flag is set in quiet mode too. Up to six text pieces are passed on to TestWarning.
void EntryWarning(BaseCons* cg, bool quiet, const taString& a, const taString& b = "", const taString& c = "",
                  const taString& d = "", const taString& e = "", const taString& f = "") {
  if (!quiet && !entry_warned) cg->TestWarning(true, "LoadWeights_strm", a, b, c, d, e, f);
  entry_warned = true;
}

}  // namespace

// ---------------------------------------------------------------- numbers and places

void WeightsFile::WriteFloat(std::ostream& strm, float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof(buf), f);
  strm.write(buf, res.ptr - buf);
}

// Accepts a whole decimal number with blanks around it: " 12 " gives 12, while "12x" and an empty
// text fail. val is left untouched on failure, which LoadCons relies on to tell a negative count
// from an unreadable one.
bool WeightsFile::ParseInt(const taString& txt, int& val) {
  taString t = txt.trim();
  if (t.empty()) return false;
  const char* s = t.chars();
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // long may be wider than 32 bits, so ERANGE alone would let through values that do not fit an
  // int.
  if (end == s || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  val = (int)v;
  return true;
}

bool WeightsFile::ParseFloat(const taString& txt, float& val) {
  taString t = txt.trim();
  if (t.empty()) return false;
  const char* s = t.chars();
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s, &end);
  if (end == s || *end != '\0') return false;
  // underflow still gives the nearest float (denormals must read back); overflow does not,
  // nor does a nan or infinity written as such: no weight is one
  if (!std::isfinite(v)) return false;
  val = v;
  return true;
}

// Gives "byte N" for binary data and "line N" for text, or an empty string if the stream has no
// position. The stream is left where it was, with its state restored, so a message can be built in
// the middle of a load.
taString WeightsFile::StreamPlace(std::istream& strm, int fmt) {
  std::ios::iostate st = strm.rdstate();
  // tellg gives -1 on a stream in a failed state, so the state is saved above and cleared before
  // asking.
  strm.clear();
  std::streamoff pos = (std::streamoff)strm.tellg();
  if (pos < 0) {
    strm.setstate(st);
    return taString();
  }
  if (fmt == BINARY) {
    strm.setstate(st);
    return "byte " + taString((long long)pos);
  }
  // the line of the last character read
  std::streamoff upto = pos > 0 ? pos - 1 : 0;
  LineCache& lc = line_cache;
  // The count only runs forwards, so a different stream or a position before the cached one starts
  // it again from the beginning.
  if (lc.buf != strm.rdbuf() || lc.pos > upto) lc = LineCache{strm.rdbuf(), 0, 0, false};
  strm.seekg(lc.pos);
  char buf[4096];
  while (lc.pos < upto && strm) {
    std::streamsize want = (std::streamsize)std::min<std::streamoff>(sizeof(buf), upto - lc.pos);
    strm.read(buf, want);
    std::streamsize got = strm.gcount();
    for (std::streamsize k = 0; k < got; ++k) {
      lc.newlines += buf[k] == '\r' || (buf[k] == '\n' && !lc.last_cr);
      // Remembered in the cache rather than locally, so a CR LF pair split between two pieces
      // still counts once.
      lc.last_cr = buf[k] == '\r';
    }
    lc.pos += got;
    if (got < want) break;
  }
  strm.clear();
  strm.seekg(pos);
  strm.setstate(st);
  return "line " + taString((long long)(lc.newlines + 1));
}

// LoadNetwork calls this at its start, so messages held back in one load do not stay held back in
// the next.
void WeightsFile::ResetWarnFlags() {
  size_warned = false;
  entry_warned = false;
}

// ---------------------------------------------------------------- tags

int WeightsFile::LoadWeights_StartTag(std::istream& strm, const taString& tag, taString& val, bool quiet) {
  taString in_tag;
  int stat = taMisc::read_tag(strm, in_tag, val);
  if (stat == TAG_END) return TAG_NONE;
  if (stat != TAG_GOT) {
    if (!quiet) taMisc::Warning("BaseCons::LoadWeights: bad read of start tag:", tag, Where(strm, TEXT));
    return stat;
  }
  if (in_tag != tag) {
    if (!quiet)
      taMisc::Warning("BaseCons::LoadWeights: read different start tag:", in_tag.excerpt(), "expecting:", tag, Where(strm, TEXT));
    return TAG_NONE;
  }
  return TAG_GOT;
}

// stat is both input and output. TAG_END on entry says the caller has already read an end tag into
// cur_tag, so just its name is compared; any other value makes this read the next tag. Callers
// that need a fresh read therefore set stat to TAG_GOT first.
int WeightsFile::LoadWeights_EndTag(std::istream& strm, const taString& trg_tag, taString& cur_tag, int& stat,
                                    bool quiet) {
  if (stat != TAG_END) {
    taString val;
    stat = taMisc::read_tag(strm, cur_tag, val);
  }
  if (stat == TAG_END && cur_tag == trg_tag) return stat;
  if (!quiet)
    taMisc::Warning("BaseCons::LoadWeights: bad read of end tag:", trg_tag, "got:", cur_tag.excerpt(), "stat:", taString(stat),
                    Where(strm, TEXT));
  // An end tag with the wrong name must not reach the caller as TAG_END, which would count as
  // success.
  if (stat == TAG_END) stat = TAG_NONE;
  return stat;
}

// ---------------------------------------------------------------- connection groups

bool WeightsFile::SaveCons(BaseCons* cg, std::ostream& strm, Unit* ru, Network* net, int fmt) {
  if (!cg || BadFmt(cg, fmt, "SaveWeights_strm")) return false;
  Layer* oth = OtherLayer(cg);
  if (!oth) {
    // An empty block is still a block: the Cg tag around it is followed by the Cn block a reader
    // expects.
    strm << "<Cn 0>\n</Cn>\n";
    return true;
  }
  if (!net && ru) net = ru->own_net();
  strm << "<Cn " << cg->size << ">\n";
  // records go through one buffer, written out in large pieces
  char buf[1 << 15];
  // No record comes near the 64 bytes kept free at the end of the buffer: a text one is at most an
  // index, a blank, a short float and a newline. Testing for room once per record is therefore
  // enough.
  int used = 0;
  for (int i = 0; i < cg->size; ++i) {
    Unit* su = net ? cg->Un(i, net) : nullptr;
    int lfi = su ? su->GetMyLeafIndex() : -1;
    if (lfi < 0) {
      cg->TestWarning(true, "SaveWeights_strm", "can't find unit");
      // The tag above has already announced size records, so a record is written here as well,
      // under index 0, and the count stays true.
      lfi = 0;
    }
    float wt = cg->SafeFastCn(i, BaseCons::WT, net);
    if (used > (int)sizeof(buf) - 64) {
      strm.write(buf, used);
      used = 0;
    }
    if (fmt == BINARY) {
      int32_t li = lfi;
      std::memcpy(buf + used, &li, 4);
      std::memcpy(buf + used + 4, &wt, 4);
      used += 8;
    } else {
      char* q = std::to_chars(buf + used, buf + sizeof(buf), lfi).ptr;
      *q++ = ' ';
      q = std::to_chars(q, buf + sizeof(buf), wt).ptr;   // shortest form that reads back exactly
      *q++ = '\n';
      used = (int)(q - buf);
    }
  }
  strm.write(buf, used);
  // Puts the end tag on a line of its own after the raw records; text records bring their own
  // newline.
  if (fmt == BINARY) strm << '\n';
  strm << "</Cn>\n";
  return (bool)strm;
}

// Returns TAG_END when the block was read through its end tag. Weights are assigned by position:
// entry e goes to connection e, and the leaf index in the file is used to check the unit.
// Connections without a usable entry keep the weight they have.
int WeightsFile::LoadCons(BaseCons* cg, std::istream& strm, Unit* ru, Network* net, int fmt, bool quiet) {
  ReadScope rs;
  if (BadFmt(cg, fmt, "LoadWeights_strm")) return TAG_NONE;
  Layer* oth = cg ? OtherLayer(cg) : nullptr;
  // The block must be consumed even if the group has nothing to load into, or the caller would
  // meet its records where it expects a tag.
  if (!oth) return SkipCons(strm, fmt, quiet);
  if (!net && ru) net = ru->own_net();

  taString val;
  int stat = LoadWeights_StartTag(strm, "Cn", val, quiet);
  if (stat != TAG_GOT) return stat;
  int n = 0;
  if (!ParseInt(val, n) || n < 0) {
    // nothing is sized or indexed from a count that does not read
    if (!quiet)
      cg->TestWarning(true, "LoadWeights_strm", n < 0 ? "read size < 0" : "unreadable connection count:",
                      n < 0 ? taString() : val.excerpt(), Where(strm, TEXT));
    return TAG_NONE;
  }

  // Loading never adds connections: entries at or beyond the group's size are read and
  // passed over, whatever alloc_size leaves room for.
  const int size = cg->size;
  const int alloc = cg->alloc_size;
  // With a group size of 3, a file count of 5 sets connections 0 to 2 and reads past entries 3 and
  // 4; a count of 2 leaves connection 2 as it was. A matching group clears the flag, so the next
  // mismatch is reported again.
  if (n == size) {
    size_warned = false;
  } else {
    if (!quiet && !size_warned) {
      if (n < size)
        cg->TestWarning(true, "LoadWeights_strm", "weights file has fewer connections:", taString(n),
                        "than existing group size of:", taString(size));
      else if (size >= alloc)
        cg->TestWarning(true, "LoadWeights_strm", "weights file has more connections:", taString(n),
                        "than allocated size:", taString(alloc), "-- only alloc_size will be loaded");
      else
        cg->TestWarning(true, "LoadWeights_strm", "weights file has more connections:", taString(n),
                        "than existing group size of:", taString(size),
                        "-- only size will be loaded (loading adds no connections)");
    }
    size_warned = true;
  }

  // The sending unit keeps its own group for this projection at other_idx, so for a receiving
  // group that index is checked against the unit's send groups before the weight is taken.
  const bool check_send = cg->IsRecv();
  const int oth_idx = cg->other_idx;   // the projection's group index on the other unit
  const int n_oth = oth->units.leaves;
  for (int e = 0; e < n; ++e) {
    int idx = 0;
    float wt = 0.0f;
    bool ok = false;
    taString text;
    int r = ReadConRecord(strm, fmt, idx, wt, ok, text);
    if (r < 0) {
      cg->TestWarning(!quiet, "LoadWeights_strm", "weights file ends inside a connection block, after", taString(e),
                      "of", taString(n), "entries");
      return TAG_EOF;
    }
    if (r > 0) {
      EntryWarning(cg, quiet, "connection block has only", taString(e), "of its", taString(n), "entries",
                   Where(strm, fmt));
      // The tag that ended the records is still unread, so the end tag reader below can go on as
      // after a full block.
      break;
    }
    // Tested after the record was read, to keep the stream in step, and before the entry is
    // checked, so surplus entries give no entry messages.
    if (e >= size) continue;
    if (!ok) {
      EntryWarning(cg, quiet, "unreadable connection entry:", text.excerpt(), Where(strm, fmt),
                   "-- entry skipped, the connection keeps its weight");
      continue;
    }
    Unit* su = (idx >= 0 && idx < n_oth) ? oth->units.Leaf(idx) : nullptr;
    if (!su) {
      EntryWarning(cg, quiet, "unit at leaf index: ", taString(idx), "not found in layer:", oth->name,
                   Where(strm, fmt), "-- entry skipped, the connection keeps its weight");
      continue;
    }
    if (check_send && (oth_idx < 0 || oth_idx >= su->send.size)) {
      EntryWarning(cg, quiet, "unit at leaf index: ", taString(idx), "does not have proper send group:",
                   taString(oth_idx), Where(strm, fmt) + " -- entry skipped, the connection keeps its weight");
      continue;
    }
    // A different unit at this position gives a message, but the weight is still stored below; the
    // connection itself is not changed.
    if (cg->Un(e, net) != su)
      EntryWarning(cg, quiet, "unit at index:", taString(e),
                   "in cons group does not match the loaded unit -- weights will be off", Where(strm, fmt));
    else
      entry_warned = false;
    cg->SafeFastCn(e, BaseCons::WT, net) = wt;
  }

  taString cur;
  int est = TAG_GOT;
  LoadWeights_EndTag(strm, "Cn", cur, est, quiet);
  // Runs after the weights are in place, and also when the end tag did not match, since the group
  // has been changed by then.
  cg->Init_Weights_post(ru, net);
  return est;
}

// Makes the same walk as LoadCons and drops the records. The format is still needed, because it
// decides how far each record reaches.
int WeightsFile::SkipCons(std::istream& strm, int fmt, bool quiet) {
  ReadScope rs;
  if (BadFmt(nullptr, fmt, "SkipWeights_strm")) return TAG_NONE;
  taString val;
  int stat = LoadWeights_StartTag(strm, "Cn", val, quiet);
  if (stat != TAG_GOT) return stat;
  int n = 0;
  if (!ParseInt(val, n) || n < 0) return TAG_NONE;
  for (int e = 0; e < n; ++e) {
    int idx;
    float wt;
    bool ok;
    taString text;
    int r = ReadConRecord(strm, fmt, idx, wt, ok, text);
    if (r < 0) return TAG_EOF;
    if (r > 0) break;
  }
  taString cur;
  int est = TAG_GOT;
  return LoadWeights_EndTag(strm, "Cn", cur, est, quiet);
}

// ---------------------------------------------------------------- units

bool WeightsFile::SaveUnit(Unit* un, std::ostream& strm, Projection* prjn, int fmt) {
  if (!un || BadFmt(un, fmt, "SaveWeights_strm")) return false;
  Network* net = un->own_net();
  strm << "<Un>\n";
  // A unit without a bias connection writes 0, which keeps the line that ReadBias expects.
  float bwt = un->bias.size > 0 ? un->bias.SafeFastCn(0, BaseCons::WT, net) : 0.0f;
  WriteValue(strm, fmt, bwt);
  strm << '\n';
  for (int g = 0; g < un->recv.size; ++g) {
    RecvCons* rg = un->recv.FastEl(g);
    Projection* p = rg->prjn;
    // Groups from a missing or lesioned layer are left out while g keeps counting, so the numbers
    // in the Cg tags can have gaps.
    if (!p || !p->from.ptr() || p->from->lesioned()) continue;
    // With a projection given, just its groups are written; the unit's bias goes out in either
    // case.
    if (prjn && p != prjn) continue;
    strm << "<Cg " << g << " Fm:" << p->from->name.chars() << ">\n";
    SaveCons(rg, strm, un, net, fmt);
    strm << "</Cg>\n";
  }
  strm << "</Un>\n";
  return (bool)strm;
}

// Sets the bias, then takes Cg blocks until something other than a start tag comes. Groups of the
// unit that the file does not mention are not touched.
int WeightsFile::LoadUnit(Unit* un, std::istream& strm, Projection* prjn, int fmt, bool quiet) {
  ReadScope rs;
  if (!un) return SkipUnit(strm, fmt, quiet);
  if (BadFmt(un, fmt, "LoadWeights_strm")) return TAG_NONE;
  Network* net = un->own_net();
  taString tag, val;
  int stat = LoadWeights_StartTag(strm, "Un", val, quiet);
  if (stat != TAG_GOT) return stat;

  float bwt = 0.0f;
  bool ok = false;
  taString text;
  if (ReadBias(strm, fmt, bwt, ok, text) < 0) {
    un->TestWarning(!quiet, "LoadWeights_strm", "weights file ends inside a unit block");
    return TAG_EOF;
  }
  // An unreadable bias does not stop the load: the unit keeps its bias, and its groups are still
  // read.
  if (!ok) un->TestWarning(!quiet, "LoadWeights_strm", "unreadable bias weight:", text.excerpt(), Where(strm, fmt));
  else if (un->bias.size > 0) un->bias.SafeFastCn(0, BaseCons::WT, net) = bwt;

  stat = taMisc::read_tag(strm, tag, val);
  while (stat == TAG_GOT) {
    if (tag != "Cg") {
      if (!quiet)
        taMisc::Warning("BaseCons::LoadWeights: read different start tag:", tag.excerpt(), "expecting:", "Cg",
                        Where(strm, TEXT));
      return TAG_NONE;
    }
    int g = -1;
    bool gok = ParseInt(FirstWord(val), g);
    taString fm_nm = val.after("Fm:");
    RecvCons* rg = nullptr;
    // The number is trusted only if the sending layer's name agrees. For "2 Fm:Hidden", group 2 is
    // used when it comes from Hidden; otherwise the group is looked up by that name, so a file
    // still loads after groups have changed places. If neither finds one, the block is skipped.
    if (gok && g >= 0 && g < un->recv.size) {
      RecvCons* c = un->recv.FastEl(g);
      if (c->prjn && c->prjn->from.ptr() && c->prjn->from->name == fm_nm) rg = c;
    }
    if (!rg) rg = un->recv.FindFromName(fm_nm);
    stat = rg ? LoadCons(rg, strm, un, net, fmt, quiet) : SkipCons(strm, fmt, quiet);
    if (stat != TAG_END) return stat;
    // tag still holds "Cg" from the start tag. With stat left at TAG_END the end tag check would
    // match it without reading, and the real end tag would stay in the stream.
    stat = TAG_GOT;
    if (LoadWeights_EndTag(strm, "Cg", tag, stat, quiet) != TAG_END) return stat;
    stat = taMisc::read_tag(strm, tag, val);
  }
  if (stat != TAG_END) {
    if (!quiet) taMisc::Warning("BaseCons::LoadWeights: bad read of end tag:", "Un", Where(strm, TEXT));
    return stat;
  }
  // The loop ended on an end tag already read, so this call compares its name with "Un" and reads
  // nothing more.
  return LoadWeights_EndTag(strm, "Un", tag, stat, quiet);
}

// Follows the tag structure alone: group numbers and layer names are not looked at, since nothing
// is stored.
int WeightsFile::SkipUnit(std::istream& strm, int fmt, bool quiet) {
  ReadScope rs;
  if (BadFmt(nullptr, fmt, "SkipWeights_strm")) return TAG_NONE;
  taString tag, val;
  int stat = LoadWeights_StartTag(strm, "Un", val, quiet);
  if (stat != TAG_GOT) return stat;
  float bwt;
  bool ok;
  taString text;
  if (ReadBias(strm, fmt, bwt, ok, text) < 0) return TAG_EOF;
  stat = taMisc::read_tag(strm, tag, val);
  while (stat == TAG_GOT) {
    if (tag != "Cg") return TAG_NONE;
    stat = SkipCons(strm, fmt, quiet);
    if (stat != TAG_END) return stat;
    stat = TAG_GOT;
    if (LoadWeights_EndTag(strm, "Cg", tag, stat, quiet) != TAG_END) return stat;
    stat = taMisc::read_tag(strm, tag, val);
  }
  if (stat != TAG_END) return stat;
  return LoadWeights_EndTag(strm, "Un", tag, stat, quiet);
}

// ---------------------------------------------------------------- unit groups and layers

bool WeightsFile::SaveUnitGroup(Unit_Group* ug, std::ostream& strm, int fmt) {
  if (!ug || BadFmt(ug, fmt, "SaveWeights_strm")) return false;
  strm << "<Ug>\n";
  FOREACH_LEAF(Unit, u, *ug) {
    // The name is there for people reading the file; loading goes by the leaf index.
    strm << "<UgUn " << u->GetMyLeafIndex() << " " << u->name.chars() << ">\n";
    SaveUnit(u, strm, nullptr, fmt);
    strm << "</UgUn>\n";
  }
  strm << "</Ug>\n";
  return (bool)strm;
}

int WeightsFile::LoadUnitGroup(Unit_Group* ug, std::istream& strm, int fmt, bool quiet) {
  ReadScope rs;
  if (!ug) return SkipUnitGroup(strm, fmt, quiet);
  if (BadFmt(ug, fmt, "LoadWeights_strm")) return TAG_NONE;
  taString tag, val;
  int stat = LoadWeights_StartTag(strm, "Ug", val, quiet);
  if (stat != TAG_GOT) return stat;
  // the file holds layer leaf indices: a sub-group's own leaves start at its first one's
  const int n_leaves = ug->leaves;
  // An empty group has no first leaf to ask, so base is 0 and the units in the file are skipped.
  const int base = n_leaves > 0 ? ug->Leaf(0)->GetMyLeafIndex() : 0;
  stat = taMisc::read_tag(strm, tag, val);
  while (stat == TAG_GOT) {
    if (tag != "UgUn") {
      if (!quiet)
        taMisc::Warning("BaseCons::LoadWeights: read different start tag:", tag.excerpt(), "expecting:", "UgUn",
                        Where(strm, TEXT));
      return TAG_NONE;
    }
    int lfi = -1;
    if (!ParseInt(FirstWord(val), lfi)) {
      ug->TestWarning(!quiet, "LoadWeights_strm", "unreadable unit index:", val.excerpt(), Where(strm, TEXT),
                      "-- unit skipped");
      lfi = -1;
    }
    // In a sub-group whose first unit is leaf 25 of the layer, file index 27 gives leaf 2, while
    // 24 gives -1 and is skipped. This lets a whole layer's block be read into one of its groups.
    int i = lfi >= 0 ? lfi - base : -1;
    if (i >= 0 && i < n_leaves) stat = LoadUnit(ug->Leaf(i), strm, nullptr, fmt, quiet);
    else stat = SkipUnit(strm, fmt, quiet);
    if (stat != TAG_END) return stat;
    stat = TAG_GOT;
    if (LoadWeights_EndTag(strm, "UgUn", tag, stat, quiet) != TAG_END) return stat;
    stat = taMisc::read_tag(strm, tag, val);
  }
  if (stat != TAG_END) {
    if (!quiet) taMisc::Warning("BaseCons::LoadWeights: bad read of end tag:", "Ug", Where(strm, TEXT));
    return stat;
  }
  return LoadWeights_EndTag(strm, "Ug", tag, stat, quiet);
}

// LoadNetwork also uses this for a layer it cannot find by name, so the layers after it can still
// be read.
int WeightsFile::SkipUnitGroup(std::istream& strm, int fmt, bool quiet) {
  ReadScope rs;
  if (BadFmt(nullptr, fmt, "SkipWeights_strm")) return TAG_NONE;
  taString tag, val;
  int stat = LoadWeights_StartTag(strm, "Ug", val, quiet);
  if (stat != TAG_GOT) return stat;
  stat = taMisc::read_tag(strm, tag, val);
  while (stat == TAG_GOT) {
    if (tag != "UgUn") return TAG_NONE;
    stat = SkipUnit(strm, fmt, quiet);
    if (stat != TAG_END) return stat;
    stat = TAG_GOT;
    if (LoadWeights_EndTag(strm, "UgUn", tag, stat, quiet) != TAG_END) return stat;
    stat = taMisc::read_tag(strm, tag, val);
  }
  if (stat != TAG_END) return stat;
  return LoadWeights_EndTag(strm, "Ug", tag, stat, quiet);
}

bool WeightsFile::SaveLayer(Layer* lay, std::ostream& strm, int fmt) {
  return lay ? SaveUnitGroup(&lay->units, strm, fmt) : false;
}

// A null layer still consumes its block.
int WeightsFile::LoadLayer(Layer* lay, std::istream& strm, int fmt, bool quiet) {
  return lay ? LoadUnitGroup(&lay->units, strm, fmt, quiet) : SkipUnitGroup(strm, fmt, quiet);
}

// ---------------------------------------------------------------- projections

bool WeightsFile::SaveProjection(Projection* prjn, std::ostream& strm, int fmt) {
  if (!prjn || !prjn->layer || BadFmt(prjn, fmt, "SaveWeights_strm")) return false;
  FOREACH_LEAF(Unit, u, prjn->layer->units) SaveUnit(u, strm, prjn, fmt);
  return (bool)strm;
}

int WeightsFile::LoadProjection(Projection* prjn, std::istream& strm, int fmt, bool quiet) {
  ReadScope rs;
  // Without a projection or its layer nothing is read and TAG_GOT comes back; a layer with no
  // units gives the same. Otherwise success is the TAG_END of the last unit.
  if (!prjn || !prjn->layer) return TAG_GOT;
  if (BadFmt(prjn, fmt, "LoadWeights_strm")) return TAG_NONE;
  int stat = TAG_GOT;
  FOREACH_LEAF(Unit, u, prjn->layer->units) {
    stat = LoadUnit(u, strm, prjn, fmt, quiet);
    if (stat != TAG_END) return stat;
  }
  return stat;
}

// ---------------------------------------------------------------- networks

bool WeightsFile::SaveNetwork(Network* net, std::ostream& strm, int fmt) {
  if (!net) return false;
  if (fmt == Network::NET_FMT) fmt = net->wt_save_fmt;
  if (fmt == Network::NET_FMT) {
    // the network's own setting cannot defer again: text is the portable choice
    net->TestWarning(true, "SaveWeights_strm", "wt_save_fmt is NET_FMT -- saving weights as TEXT");
    fmt = TEXT;
  }
  if (BadFmt(net, fmt, "SaveWeights_strm")) return false;
  BusyScope busy;
  taString fmt_nm;
  if (TypeDef* etd = net->GetTypeDef()->FindSubType("WtSaveFormat")) fmt_nm = etd->GetEnumString(fmt);
  // Falls back to a fixed name if the type information gives none or just the number, because the
  // reader looks the format up by name.
  if (fmt_nm.empty() || fmt_nm == taString(fmt)) fmt_nm = fmt == BINARY ? "BINARY" : "TEXT";
  // Fmt, Name and Epoch must come first and in this order: LoadNetwork checks them one by one and
  // refuses the file otherwise.
  strm << "<Fmt " << fmt_nm.chars() << ">\n";
  strm << "<Name " << net->name.chars() << ">\n";
  strm << "<Epoch " << net->epoch << ">\n";
  FOREACH_LEAF(Layer, lay, net->layers) {
    if (lay->lesioned()) continue;
    strm << "<Lay " << lay->name.chars() << ">\n";
    SaveLayer(lay, strm, fmt);
    strm << "</Lay>\n";
  }
  return (bool)strm;
}

// The three opening tags are checked before the network is changed, so a refused file leaves it as
// it was. After that, layers are found by name, so their order in the file does not matter. False
// after that point means part of the weights may already be loaded.
bool WeightsFile::LoadNetwork(Network* net, std::istream& strm, bool quiet) {
  if (!net) return false;
  ReadScope rs;
  BusyScope busy;
  ResetWarnFlags();
  if (net->TestError(strm.peek() == '#', "LoadWeights_strm",
                     "cannot read old formats from version 3.2 -- must use network save"))
    return false;
  taString tag, val;
  int stat = taMisc::read_tag(strm, tag, val);
  if (net->TestError(stat != TAG_GOT || tag != "Fmt", "LoadWeights_strm",
                     "did not got find Fmt tag at start of weights file -- probably file not found"))
    return false;
  const EnumDef* ed = nullptr;
  if (TypeDef* etd = RecvCons::StatTypeDef()->FindSubType("WtSaveFormat")) ed = etd->FindEnumName(val.trim());
  if (net->TestError(!ed || !FmtOk(ed->enum_no), "LoadWeights_strm", "unknown weights format:", val.excerpt(),
                     "-- must be TEXT or BINARY"))
    return false;
  const int fmt = ed->enum_no;

  stat = taMisc::read_tag(strm, tag, val);
  // Just the tag is required; its value is not compared with the network's name, so weights saved
  // from one network can be loaded into another.
  if (net->TestError(stat != TAG_GOT || tag != "Name", "LoadWeights_strm", "no Name tag after the Fmt tag",
                     Where(strm, TEXT), "-- nothing loaded"))
    return false;
  stat = taMisc::read_tag(strm, tag, val);
  int ep = 0;
  if (net->TestError(stat != TAG_GOT || tag != "Epoch" || !ParseInt(val, ep), "LoadWeights_strm",
                     "no readable Epoch tag after the Name tag", Where(strm, TEXT), "-- nothing loaded"))
    return false;
  net->epoch = ep;
  net->weights_fresh = false;   // even a load that stops part way has replaced some
  net->cons_need_init = false;

  bool ok = true;
  stat = taMisc::read_tag(strm, tag, val);
  while (stat == TAG_GOT) {
    if (tag != "Lay") {
      ok = false;
      break;
    }
    Layer* lay = net->layers.FindLeafName(val);
    if (lay) {
      stat = LoadLayer(lay, strm, fmt, quiet);
    } else {
      net->TestWarning(!quiet, "LoadWeights", "Layer not found:", val.excerpt());
      stat = SkipUnitGroup(strm, fmt, quiet);
    }
    if (stat != TAG_END) {
      ok = false;
      break;
    }
    // As in LoadUnit, this makes the check below read the closing tag instead of accepting the
    // "Lay" still held in tag.
    stat = TAG_GOT;
    if (LoadWeights_EndTag(strm, "Lay", tag, stat, quiet) != TAG_END) {
      ok = false;
      break;
    }
    stat = taMisc::read_tag(strm, tag, val);
  }
  // A complete file ends right after the last closing Lay tag, so the read that follows has to
  // report the end of the stream.
  if (stat != TAG_EOF) ok = false;   // a stray end tag or text after the last layer
  net->TestError(!ok, "LoadWeights_strm", "weights file is malformed", Where(strm, fmt),
                 "-- loading stopped there; the weights read before it are kept");
  // Also done after a malformed file, since the layers before the fault have new weights by then.
  net->UpdateAllViews();
  return ok;
}

// ---------------------------------------------------------------- files

bool WeightsFile::SaveToFile(const taString& fname, const std::function<bool(std::ostream&)>& writer) {
  taFiler f(".wts", true);
  if (!f.OpenWrite(fname)) return false;
  if (!writer(*f.ostrm())) {
    // a write the file refused is reported as such by Close; anything else drops the file
    if (!f.ostrm()->good()) f.Close();
    else f.Cancel();
    return false;
  }
  return f.Close();
}

// Returns 0 when the file cannot be opened, otherwise whatever the reader returned. A caller that
// must tell the two apart needs its own sign from the reader, as Weights::LoadWeights has.
int WeightsFile::LoadFromFile(const taString& fname, const std::function<int(std::istream&)>& reader) {
  taFiler f(".wts", true);
  if (!f.OpenRead(fname)) return 0;
  int stat = reader(*f.istrm());
  f.Close();
  return stat;
}

bool WeightsFile::SaveNetworkFile(Network* net, const taString& fname, int fmt) {
  if (!net) return false;
  return SaveToFile(fname, [&](std::ostream& strm) { return SaveNetwork(net, strm, fmt); });
}

bool WeightsFile::LoadNetworkFile(Network* net, const taString& fname, bool quiet) {
  if (!net) return false;
  taFiler f(".wts", true);
  if (!f.OpenRead(fname)) {
    net->TestError(true, "LoadWeights", "aborted due to inability to load weights file");
    return false;
  }
  bool ok = LoadNetwork(net, *f.istrm(), quiet);
  f.Close();
  return ok;
}

// ---------------------------------------------------------------- saved weight sets

void WeightsFile::SaveToWeights(Network* net, Weights* wts, Weights_List* list) {
  if (!net) return;
  if (!wts) {
    if (net->TestError(!list, "SaveToWeights", "no Weights object given and no list to make one in")) return;
    wts = list->New(1, nullptr, "(default name)");
    if (!wts) return;
  }
  // always text, whatever wt_save_fmt says: a set is a portable weights file
  std::ostringstream os;
  SaveNetwork(net, os, TEXT);
  wts->wt_file = os.str();
  wts->epoch = net->epoch;
  wts->batch = net->batch;
  // A name containing "Weights" is replaced by the network's name; other names are kept.
  if (wts->name.contains("Weights") && !net->name.empty()) wts->SetName(net->name);
  // Sent last, so that whoever is told of the update finds the text, name and counters already in
  // place.
  wts->SigEmitUpdated();
}

bool WeightsFile::LoadFmWeights(Network* net, Weights* wts, bool quiet) {
  if (!net) return false;
  if (net->TestError(!wts, "LoadFmWeights", "Weights object is NULL")) return false;
  if (!wts->HasWeights(true)) return false;
  // The saved text goes through the same reader as a file, so its checks and messages apply here
  // too.
  std::istringstream is(wts->wt_file.str());
  return LoadNetwork(net, is, quiet);
}

void WeightsFile::SaveToFirstWeights(Network* net, Weights_List& list) {
  if (!net) return;
  if (list.size == 0) list.New(1, nullptr, "(default name)");
  // The list is passed along so that SaveToWeights can still make a set if element 0 is null.
  SaveToWeights(net, list.SafeEl(0), &list);
}

bool WeightsFile::LoadFmFirstWeights(Network* net, Weights_List& list) {
  if (!net) return false;
  if (net->TestError(list.size == 0, "LoadFmWeights",
                     "There is not an existing first Weights object -- nothing to load from -- must call SaveToFirstWeights first"))
    return false;
  // Passes false for quiet, so the reader's messages appear here whatever the set's quiet_load
  // says.
  return LoadFmWeights(net, list.FastEl(0), false);
}
