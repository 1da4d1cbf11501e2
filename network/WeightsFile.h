#pragma once
// WeightsFile: the readers, writers and skippers of weights files, at every level (network,
// layer, unit group, projection, unit, connection group). The network, layer, projection,
// unit-group, unit and connection-group entry points forward here.
//
// The stream is a sequence of tag lines ("<Tag value>\n", "</Tag>\n") and value records,
// numbers as text or as raw 32-bit little-endian values as the "Fmt" header says. Text
// floats are written in the shortest form that reads back to the same float (at most 9
// significant digits), so a text save restores every weight exactly; files written with
// fewer digits read as before.
//
// Reading never changes structure: it stores connection weights, bias weights and the
// network's epoch into what is built. An entry that names no usable sending unit is
// reported with its place in the stream and skipped; the connection it stood for keeps its
// weight. Every count and index read is checked before it is used; nothing is allocated
// from a count in the file, and entries a group has no room for are read and passed over
// so that the stream stays in step.
//
// Messages about size and entry mismatches are issued once per run of mismatches (two
// process-wide flags, cleared by a matching group or entry, and at the start of every
// network load); quiet suppresses warnings, never errors.

#include <functional>
#include <iosfwd>

#include "taMisc.h"
#include "taString.h"

class BaseCons;
class Unit;
class Unit_Group;
class Layer;
class Projection;
class Network;
class Weights;
class Weights_List;

class WeightsFile {
 public:
  // the two value formats; anything else reaching a reader or writer is refused
  enum Fmt { TEXT = 0, BINARY = 1 };

  // --- tag checks (status values are taMisc::ReadTagStatus)
  // reads one tag: 0 for a start tag named tag (its value in val), TAG_END for an end tag,
  // 2 for a start tag of another name, the reader's status otherwise
  static int LoadWeights_StartTag(std::istream& strm, const taString& tag, taString& val, bool quiet);
  // checks cur_tag when stat is already TAG_END, else reads one tag into cur_tag and stat;
  // TAG_END when it is the end tag trg_tag, otherwise a failure status (never TAG_END)
  static int LoadWeights_EndTag(std::istream& strm, const taString& trg_tag, taString& cur_tag, int& stat,
                                bool quiet);

  // --- connection groups (ru: the unit that holds the group)
  static bool SaveCons(BaseCons* cg, std::ostream& strm, Unit* ru, Network* net, int fmt);
  static int LoadCons(BaseCons* cg, std::istream& strm, Unit* ru, Network* net, int fmt, bool quiet);
  static int SkipCons(std::istream& strm, int fmt, bool quiet);

  // --- units (prjn null: every receiving group; the reader is not restricted by it)
  static bool SaveUnit(Unit* un, std::ostream& strm, Projection* prjn, int fmt);
  static int LoadUnit(Unit* un, std::istream& strm, Projection* prjn, int fmt, bool quiet);
  static int SkipUnit(std::istream& strm, int fmt, bool quiet);

  // --- unit groups and layers (a layer's block is that of its units group)
  static bool SaveUnitGroup(Unit_Group* ug, std::ostream& strm, int fmt);
  static int LoadUnitGroup(Unit_Group* ug, std::istream& strm, int fmt, bool quiet);
  static int SkipUnitGroup(std::istream& strm, int fmt, bool quiet);
  static bool SaveLayer(Layer* lay, std::ostream& strm, int fmt);
  static int LoadLayer(Layer* lay, std::istream& strm, int fmt, bool quiet);

  // --- projections: one unit block per receiving unit, restricted to the projection
  static bool SaveProjection(Projection* prjn, std::ostream& strm, int fmt);
  static int LoadProjection(Projection* prjn, std::istream& strm, int fmt, bool quiet);

  // --- networks: a header ("Fmt", "Name", "Epoch") and one block per layer that is not
  // lesioned. fmt may be the network's NET_FMT (2): its wt_save_fmt is used. The loader
  // returns false when the file could not be read through (errors say where).
  static bool SaveNetwork(Network* net, std::ostream& strm, int fmt);
  static bool LoadNetwork(Network* net, std::istream& strm, bool quiet);

  // --- file forms: through korvex's filer (".wts" added to a bare name, gzip for ".gz",
  // written aside and renamed). The savers return false when nothing was written.
  static bool SaveToFile(const taString& fname, const std::function<bool(std::ostream&)>& writer);
  // the reader's status, or 0 when the file cannot be opened
  static int LoadFromFile(const taString& fname, const std::function<int(std::istream&)>& reader);
  static bool SaveNetworkFile(Network* net, const taString& fname, int fmt);
  // reports "aborted due to inability to load weights file" when the file cannot be opened
  static bool LoadNetworkFile(Network* net, const taString& fname, bool quiet);

  // --- saved weight sets (always text)
  static void SaveToWeights(Network* net, Weights* wts, Weights_List* list);
  static bool LoadFmWeights(Network* net, Weights* wts, bool quiet);
  static void SaveToFirstWeights(Network* net, Weights_List& list);
  static bool LoadFmFirstWeights(Network* net, Weights_List& list);

  // the once-only message flags (see above)
  static void ResetWarnFlags();

  // writes f in the shortest text that reads back to the same float
  static void WriteFloat(std::ostream& strm, float f);
  // strict readers of the numbers in a file: the whole text must be a decimal integer /
  // a finite float (leading and trailing blanks allowed)
  static bool ParseInt(const taString& txt, int& val);
  static bool ParseFloat(const taString& txt, float& val);
  // "line n" (text) or "byte n" (binary) of the reading position, "" when unknown
  static taString StreamPlace(std::istream& strm, int fmt);
};
