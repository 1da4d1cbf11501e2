#pragma once
// DumpFile: saves and loads reflected object trees as text.
//
// Format (format version 1):
//
//   // calvetra dump v1 app=<taMisc::app_name> version=<taMisc::version>
//   Type "name" {
//     member = value;
//     inline_obj = Type {
//       ...
//     };
//     [2];                      a list's element count, then its elements:
//     ElType "el0" { ... };     an owned element, as a record of its own
//     &".path";                 a linked (not owned) element
//     { ... };                  a block an object's Dump_Save_Value override adds
//     ~"name";                  (undo records only) an element left out: the list's element
//                               of that name stays as it is, at this place
//   };
//
// Values: numbers as their shortest exact text, enums by name ("A|B" for bit flags), bool
// as true/false, strings and chars quoted with \" \\ \n \t \r escapes, variants as
// TypeName:"text", arrays as {v; v; ...}, an object of a type flagged DUMP_VALSTR as its
// GetValStr text (a MatrixGeom as [3,2]), a matrix's cells (with their geometry) as one item
// after its members, matrix_data = "<taMatrix::GetDataAsText>". References (pointer and smart-reference members,
// linked elements) are &"path" relative to the saved top object (&"" is the top itself),
// $"path" from the root for objects outside the saved tree, or NULL. They are resolved only
// after the whole file is read. Members flagged NO_SAVE, static members and members a class
// declines through Dump_QuerySaveMember are not written; "//" starts a comment line. A
// pointer member flagged OWN_POINTER whose object it owns is written as that object's record
// (member = Type { ... };) and loaded into an object of that type that the member owns.
//
// Loading reads the whole text, converts it when it is from an older version (see
// DumpFileCvt), and parses and checks it completely (syntax, type names, element counts)
// before touching the target: a truncated or garbled file is reported with its line and
// changes nothing. Then members are set (unknown members are warned about and skipped),
// lists are made to hold exactly the file's elements (an existing element of the same type
// is loaded in place), references are resolved, the extra blocks go to Dump_Load_Value,
// and every loaded object gets UpdateAfterEdit_impl and Dump_Load_post, children before
// their owners. While this runs taMisc::is_loading is set and taMisc::loading_version holds
// the file's version (0.0.0 for a file without a version line).

#include "taString.h"
#include "taVersion.h"

#include <iosfwd>
#include <vector>

class taBase;
class taList_impl;
class TypeDef;
class MemberDef;

class DumpFile {
 public:
  static constexpr int kFormatVersion = 1;
  // records nested inside each other at the most: far above any real file (a project nests
  // some twenty deep), far below what the recursive parse, check, load and teardown of a
  // file can take on a thread's stack. A save of deeper objects is refused, as its file
  // could not be loaded.
  static constexpr int kMaxDepth = 256;

  static taString VersionLine();
  // reads a version line; false when the line is not one of ours
  static bool ParseVersionLine(const taString& line, int& format, taVersion& app_version);
  // a file without our version line, or written by a lower version, is older
  static bool IsOlderFile(const taString& text, taVersion* file_version = nullptr);

  // false, with a message, when writing fails or obj holds objects nested past kMaxDepth
  // (the stream then holds a partial text)
  static bool Save(std::ostream& strm, const taBase* obj);
  // loads into obj; src_name names the file in messages
  static bool Load(std::istream& strm, taBase* obj, const taString& src_name = "");
  // (the text is parsed in place, older files converted in it: hand it over with std::move
  // where it is not needed after, and a large file is not copied)
  static bool LoadText(taString text, taBase* obj, const taString& src_name = "");
  // makes a new object of the type the file holds (owned by the caller, refn 0)
  static taBase* LoadNew(std::istream& strm, const taString& src_name = "");
  // the load under way on this thread (0 when none): each load, a nested one too, has a
  // number of its own, so that a step of it can tell an answer given earlier in the same load
  static unsigned long CurrentLoad();
 private:
  static bool LoadText_impl(taString& text, taBase* obj, const taString& src_name);
 public:

  // --- pieces for Dump_Save_Value overrides
  static void SaveRecord(std::ostream& strm, const taBase* obj, int indent);
  static void SaveMembers(std::ostream& strm, const taBase* obj, int indent);
  static void SaveElements(std::ostream& strm, const taList_impl* list, int indent);
  // the place of an element that an undo record leaves out (see ~"name" above)
  static void SaveKeptPlace(std::ostream& strm, const taBase* obj, int indent);
  // the saved text of a reference to target, relative to the object being saved
  static taString RefText(const taBase* target);
  // for a check before an undo load: whether the loader puts the record of each owned
  // element of a list, saved under the names saved (in order), back into the element at its
  // place when the list still holds those elements, now named live; false, with the name
  // that would send a record into another element (or make one anew), when not
  static bool UndoLoadsInPlace(const std::vector<taString>& saved, const std::vector<taString>& live,
                               taString& clash);
  // a type by name, or by an "AKA_<name>" alias of a registered type
  static TypeDef* FindType(const taString& nm);
  // a member by name, or by an "AKA_<name>" alias
  static MemberDef* FindMember(const TypeDef* td, const taString& nm);
};
