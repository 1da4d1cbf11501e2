// taBase's dump-file and filer entry points (declared in taBase.h).

#include "taBase.h"
#include "DumpFile.h"
#include "taFBase.h"
#include "taFiler.h"
#include "taList_impl.h"
#include "taMisc.h"
#include "taMatrix.h"
#include "taTextBuf.h"

#include <istream>
#include <sstream>

int taBase::Dump_Save_Value(std::ostream& strm, int indent) {
  DumpFile::SaveMembers(strm, this, indent);
  // a matrix's cells are no members: they go as one text item after the geometry
  if (GetTypeDef()->IsMatrix() && !FindMemberName("matrix_data")) {
    // streamed as it is formed: a table of millions of rows is never held as text
    taTextBuf out(strm);
    out.indent(indent);
    out.put("matrix_data = \"");
    static_cast<const taMatrix*>(this)->WriteDataAsQuotedText(out);
    out.put("\";\n");
  }
  if (GetTypeDef()->IsList() && Dump_QuerySaveChildren())
    DumpFile::SaveElements(strm, static_cast<const taList_impl*>(this), indent);
  return 1;
}

int taBase::Dump_Save_impl(std::ostream& strm, taBase*, int indent) {
  DumpFile::SaveRecord(strm, this, indent);
  return 1;
}

int taBase::Dump_Load_Value(std::istream& strm) {
  TestWarning(true, "Dump_Load_Value", "a data block that type", GetTypeDef()->name,
              "does not read was skipped");
  return 1;
}

bool taBase::Save_strm(std::ostream& strm) { return DumpFile::Save(strm, this); }

bool taBase::Load_strm(std::istream& strm, const taString& src_name) {
  return DumpFile::Load(strm, this, src_name);
}

bool taBase::SaveAs(const taString& fname) {
  if (TestError(fname.empty(), "SaveAs", "no file name given (no file chooser without a GUI)")) return false;
  // streamed to the file as it is formed: memory holds one buffer block, not the file; a
  // write that fails part way shows as the commit's error
  const bool gzip = taFiler::IsGzName(fname) || GetTypeDef()->HasOption("COMPRESS");
  taFiler::AtomicOut out(fname, gzip);
  // an object that refuses to be saved has said why: its file stays as it was
  if (!Save_strm(out.strm()) && out.ok()) return false;
  taString err;
  if (!out.Commit(&err)) {
    TestError(true, "SaveAs", err);
    return false;
  }
  if (InheritsFrom(taFBase::StatTypeDef())) static_cast<taFBase*>(this)->file_name = fname;
  return true;
}

bool taBase::Load(const taString& fname) {
  if (TestError(fname.empty(), "Load", "no file name given (no file chooser without a GUI)")) return false;
  std::string text;
  taString err;
  if (!taFiler::ReadFile(fname, text, &err)) {
    TestError(true, "Load", err);
    return false;
  }
  if (!DumpFile::LoadText(taString(std::move(text)), this, fname)) return false;
  if (InheritsFrom(taFBase::StatTypeDef())) static_cast<taFBase*>(this)->file_name = fname;
  return true;
}

taFiler* taBase::GetSaveFiler(const taString& fname, const taString& ext, bool compress) const {
  auto* f = new taFiler(ext, compress);
  if (!f->OpenWrite(fname)) {
    delete f;
    return nullptr;
  }
  return f;
}

taFiler* taBase::GetLoadFiler(const taString& fname, const taString& ext, bool compress) const {
  auto* f = new taFiler(ext, compress);
  if (!f->OpenRead(fname)) {
    delete f;
    return nullptr;
  }
  return f;
}
