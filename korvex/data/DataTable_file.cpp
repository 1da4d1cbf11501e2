// DataTable's text files: the typed tab-separated format and plain CSV/TSV import and
// export (the formats are described in DataTable.h).
#include "DataTable.h"

#include "taFiler.h"
#include "taMisc.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

char TypeMark(taBase::ValType vt) {
  switch (vt) {
    case taBase::VT_STRING: return '$';
    case taBase::VT_FLOAT: return '%';
    case taBase::VT_DOUBLE: return '#';
    case taBase::VT_INT: return '|';
    case taBase::VT_BYTE: return '@';
    case taBase::VT_VARIANT: return '&';
    default: return 0;
  }
}

bool MarkType(char c, taBase::ValType& vt) {
  switch (c) {
    case '$': vt = taBase::VT_STRING; return true;
    case '%': vt = taBase::VT_FLOAT; return true;
    case '#': vt = taBase::VT_DOUBLE; return true;
    case '|': vt = taBase::VT_INT; return true;
    case '@': vt = taBase::VT_BYTE; return true;
    case '&': vt = taBase::VT_VARIANT; return true;
    default: return false;
  }
}

void SplitTabs(const std::string& line, std::vector<taString>& out) {
  out.clear();
  size_t st = 0;
  while (true) {
    size_t p = line.find('\t', st);
    if (p == std::string::npos) {
      out.emplace_back(line.substr(st));
      return;
    }
    out.emplace_back(line.substr(st, p - st));
    st = p + 1;
  }
}

// the text inside a quoted field, escapes undone; false when it is not one whole quoted text
bool Unquote(const taString& f, taString& out) {
  const int len = f.length();
  if (len < 2 || f[0] != '"' || f[len - 1] != '"') return false;
  out.clear();
  for (int i = 1; i < len - 1; ++i) {
    char c = f[i];
    if (c == '\\') {
      if (i + 1 >= len - 1) return false;
      char e = f[++i];
      c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    } else if (c == '"') {
      return false;
    }
    out += c;
  }
  return true;
}

// one column as the header declares it
struct HeaderCol {
  taString name;
  taBase::ValType vt = taBase::VT_FLOAT;
  MatrixGeom geom;   // no dims for a scalar column
  int n_fields = 1;
};

}  // namespace

// ---------------------------------------------------------------- typed format: writing

bool DataTable::SaveData_strm(std::ostream& strm) const {
  strm << "_H:";
  std::vector<const DataCol*> saved;
  for (const DataCol* dc : data) {
    const char mark = TypeMark(dc->valtype);
    if (!mark) continue;   // pointers do not survive a file
    saved.push_back(dc);
    if (!dc->is_matrix) {
      strm << '\t' << mark << dc->name;
      continue;
    }
    const MatrixGeom& g = dc->cell_geom;
    MatrixGeom pos;
    for (int i = 0; i < g.Product(); ++i) {
      g.DimsFmIndex(i, pos);
      strm << '\t' << mark << dc->name << '[';
      if (i == 0) {
        strm << g.dims() << ':';
        for (int d = 0; d < g.dims(); ++d) strm << (d ? "," : "") << g.FastEl(d);
      } else {
        for (int d = 0; d < pos.dims(); ++d) strm << (d ? "," : "") << pos.FastEl(d);
      }
      strm << ']';
    }
  }
  strm << '\n';
  for (int r = 0; r < rows; ++r) {
    strm << "_D:";
    for (const DataCol* dc : saved) {
      const int cs = dc->cell_size();
      for (int c = 0; c < cs; ++c) {
        strm << '\t';
        const int i = r * cs + c;
        if (dc->valtype == VT_STRING) {
          strm << dc->ar->SafeElAsStr_Flat(i).quoted();
        } else if (dc->valtype == VT_VARIANT) {
          Variant v = dc->ar->SafeElAsVar_Flat(i);
          if (v.isNumeric()) strm << v.toString();
          else if (v.isValid()) strm << v.toString().quoted();
        } else {
          strm << dc->ar->SafeElAsStr_Flat(i);
        }
      }
    }
    strm << '\n';
  }
  return (bool)strm;
}

taString DataTable::GetDataText() const {
  std::ostringstream os;
  SaveData_strm(os);
  return taString(os.str());
}

bool DataTable::SaveData(const taString& fname) {
  if (TestError(fname.empty(), "SaveData", "no file name given")) return false;
  // streamed to the file: a failed write shows as the commit's error
  taFiler::AtomicOut out(fname, false);
  SaveData_strm(out.strm());
  taString err;
  if (TestError(!out.Commit(&err), "SaveData", err)) return false;
  file_name = fname;
  return true;
}

// ---------------------------------------------------------------- typed format: reading

namespace {

// parses one header field; pending counts the continuation fields a matrix column still
// expects. Returns "" or what is wrong.
taString ParseHeaderField(const taString& f, std::vector<HeaderCol>& cols, int& pending,
                          MatrixGeom& pos_next) {
  taBase::ValType vt;
  if (f.empty() || !MarkType(f[0], vt))
    return "header field \"" + f + "\" does not start with a type mark ($ % # | @ &)";
  taString rest = f.after(0);
  taString nm = rest;
  taString br;
  const int b = rest.index('[');
  if (b >= 0) {
    if (!rest.endsWith("]")) return "header field \"" + f + "\" has an unclosed \"[\"";
    nm = rest.before(b);
    br = rest.at(b + 1, rest.length() - b - 2);
  }
  if (nm.empty()) return "header field \"" + f + "\" has no column name";
  if (pending > 0) {
    HeaderCol& hc = cols.back();
    MatrixGeom pos;
    if (nm != hc.name || vt != hc.vt || br.contains(':') || !pos.FromString(br) || pos != pos_next)
      return "expected the element " + pos_next.ToString() + " of matrix column \"" + hc.name +
             "\", found \"" + f + "\"";
    --pending;
    if (pending > 0) {
      // next element position, innermost fastest
      MatrixGeom np;
      hc.geom.DimsFmIndex(hc.geom.IndexFmDimsN(pos) + 1, np);
      pos_next.Copy(np);
    }
    return "";
  }
  for (const HeaderCol& c : cols)
    if (c.name == nm) return "column \"" + nm + "\" appears twice";
  HeaderCol hc;
  hc.name = nm;
  hc.vt = vt;
  if (b >= 0) {
    const int colon = br.index(':');
    bool ok = false;
    const int n = colon >= 0 ? br.before(colon).toInt(&ok) : 0;
    if (colon < 0 || !ok || !hc.geom.FromString(br.after(colon)) || hc.geom.dims() != n || n < 1 ||
        n >= MatrixGeom::kMaxDims || !hc.geom.IsValid() || hc.geom.Product() <= 0)
      return "header field \"" + f + "\" has no valid cell geometry \"[n:d0,d1,...]\"";
    hc.n_fields = hc.geom.Product();
    pending = hc.n_fields - 1;
    if (pending > 0) hc.geom.DimsFmIndex(1, pos_next);
  }
  cols.push_back(hc);
  return "";
}

}  // namespace

bool DataTable::LoadData_strm(std::istream& strm, const taString& src_name) {
  DataTable tmp;
  std::vector<HeaderCol> hcols;
  std::vector<DataCol*> dcols;
  int n_fields = 0;
  bool have_header = false;
  std::string line;
  std::vector<taString> fields;
  int line_no = 0;
  auto fail = [&](const taString& what) {
    TestError(true, "LoadData", src_name + ":" + taString(line_no) + ":", what);
    return false;
  };
  while (std::getline(strm, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.size() > taString::kMaxLength)
      return fail("the line holds more than " + taString((long long)taString::kMaxLength) +
                  " characters, the most a text may have");
    SplitTabs(line, fields);
    if (!have_header) {
      if (fields[0] != "_H:") return fail("expected the header line \"_H:\", found \"" + taString(fields[0]).elidedTo(40) + "\"");
      int pending = 0;
      MatrixGeom pos_next;
      for (size_t i = 1; i < fields.size(); ++i) {
        taString err = ParseHeaderField(fields[i], hcols, pending, pos_next);
        if (err.nonempty()) return fail(err);
      }
      if (pending > 0) return fail("matrix column \"" + hcols.back().name + "\" lacks " + taString(pending) + " element fields");
      for (const HeaderCol& hc : hcols) {
        DataCol* dc = tmp.NewColMatrixN(hc.vt, hc.name, hc.geom);
        if (!dc) return fail("cannot make column \"" + hc.name + "\"");
        dcols.push_back(dc);
        n_fields += hc.n_fields;
      }
      have_header = true;
      continue;
    }
    if (fields[0] != "_D:") return fail("expected a data line \"_D:\", found \"" + taString(fields[0]).elidedTo(40) + "\"");
    if ((int)fields.size() - 1 != n_fields)
      return fail("the data line has " + taString((int)fields.size() - 1) + " fields, the header " + taString(n_fields));
    if (!tmp.AddRows(1)) return fail("cannot add a row");
    const int r = tmp.rows - 1;
    int fi = 1;
    for (size_t c = 0; c < dcols.size(); ++c) {
      DataCol* dc = dcols[c];
      const int cs = dc->cell_size();
      for (int k = 0; k < cs; ++k, ++fi) {
        const taString& f = fields[fi];
        const int idx = r * cs + k;
        bool ok = true;
        if (dc->valtype == VT_STRING) {
          taString s;
          ok = Unquote(f, s) && dc->ar->SetFmStr_Flat(s, idx);
        } else if (dc->valtype == VT_VARIANT) {
          taString s;
          if (f.empty()) dc->ar->SetFmVar_Flat(Variant(), idx);
          else if (Unquote(f, s)) dc->ar->SetFmVar_Flat(Variant(s), idx);
          else if (f.isInt()) dc->ar->SetFmVar_Flat(Variant(f.toInt()), idx);
          else {
            double d = f.toDouble(&ok);
            if (ok) dc->ar->SetFmVar_Flat(Variant(d), idx);
          }
        } else {
          ok = dc->ar->SetFmStr_Flat(f, idx);
        }
        if (!ok)
          return fail("field " + taString(fi) + " (column \"" + dc->name + "\"): \"" + f.elidedTo(40) +
                      "\" is not a " + DataCol::ValTypeName(dc->valtype) + " value");
      }
    }
  }
  if (strm.bad()) return fail("the file could not be read");
  if (!have_header) {
    line_no = std::max(line_no, 1);
    return fail("the file has no header line \"_H:\"");
  }
  TakeContents_(tmp);
  return true;
}

bool DataTable::SetDataText(const taString& txt, const taString& src_name) {
  std::istringstream is(txt.str());
  return LoadData_strm(is, src_name);
}

bool DataTable::LoadData(const taString& fname) {
  std::ifstream is(fname.chars(), std::ios::in | std::ios::binary);
  if (TestError(!is, "LoadData", "cannot open file", fname)) return false;
  if (!LoadData_strm(is, fname)) return false;
  file_name = fname;
  return true;
}

void DataTable::TakeContents_(DataTable& src) {
  StructUpdate(true);
  data.Copy(src.data);
  rows = src.rows;
  rd_itr = wr_itr = -1;
  StructUpdate(false);
}

// ---------------------------------------------------------------- dump files

// a column whose cells cannot be made for the table's rows is left with none: every column
// before it gives up its rows too, so that the count and the columns agree
void DataTable::EmptyAfterFailedInit(int col) {
  TestError(true, "Load", "table", name, "cannot hold", taString(rows), "rows of column", data.FastEl(col)->name,
            "in memory -- the table is emptied");
  rows = 0;
  for (int k = 0; k < col; ++k) data.FastEl(k)->ar->EnforceFrames(0);
}

void DataTable::Dump_Load_post() {
  inherited::Dump_Load_post();
  if (TestError(rows < 0, "Load", "table", name, "has a row count of", taString(rows), "-- set to 0")) rows = 0;
  // a row count that the columns cannot be made to hold gives way to the rows they have, so
  // that every column and the count agree (reads and writes would miss the table otherwise)
  double row_bytes = 0;
  int col_rows = 0;
  for (int c = 0; c < data.size; ++c) {
    DataCol* dc = data.FastEl(c);
    if (!dc->ar) continue;
    row_bytes += (double)std::max(dc->cell_geom.dims() > 0 ? dc->cell_geom.Product() : 1, 1) * (double)dc->ar->El_SizeOf();
    col_rows = std::max(col_rows, dc->ar->Frames());
  }
  if (rows != col_rows && !taMisc::FitsInMemory((double)rows * row_bytes)) {
    TestError(true, "Load", "table", name, "claims " + taString(rows) + " rows, more than fit in memory;",
              "its columns hold", taString(col_rows), "-- the table keeps", taString(col_rows));
    rows = col_rows;
  }
  for (int c = 0; c < data.size; ++c) {
    DataCol* dc = data.FastEl(c);
    if (dc->is_matrix != (dc->cell_geom.dims() > 0)) dc->is_matrix = dc->cell_geom.dims() > 0;
    if (!dc->ar || dc->ar->GetDataValType() != dc->valtype) {
      TestError(true, "Load", "column", dc->name, "holds no values of its type",
                DataCol::ValTypeName(dc->valtype), "-- its cells are reset");
      if (!dc->Init(dc->valtype, dc->is_matrix, dc->cell_geom, rows)) EmptyAfterFailedInit(c);
      continue;
    }
    MatrixGeom want;
    want.Copy(dc->cell_geom);
    want.AddDim(rows);
    if (dc->ar->geom == want) continue;
    bool same_cells = dc->ar->dims() == want.dims();
    for (int d = 0; same_cells && d < want.dims() - 1; ++d) same_cells = dc->ar->dim(d) == want.dim(d);
    if (same_cells) {
      TestError(true, "Load", "column", dc->name, "holds", taString(dc->ar->Frames()),
                "rows, the table", taString(rows), "-- the column is made to fit");
      if (!dc->ar->EnforceFrames(rows)) {
        // no memory for the rows the file claims: every column shrinks to what this one holds
        rows = dc->ar->Frames();
        for (int k = 0; k < c; ++k) data.FastEl(k)->ar->EnforceFrames(rows);
      }
    } else {
      TestError(true, "Load", "column", dc->name, "holds values of shape", dc->ar->geom.ToString(),
                "where its cells and rows make", want.ToString(), "-- its cells are reset");
      if (!dc->Init(dc->valtype, dc->is_matrix, dc->cell_geom, rows)) EmptyAfterFailedInit(c);
    }
  }
}

// ---------------------------------------------------------------- plain CSV/TSV

bool DataTable::ImportData_strm(std::istream& strm, const taString& src_name, bool headers, char delim) {
  std::string text((std::istreambuf_iterator<char>(strm)), std::istreambuf_iterator<char>());
  if (TestError(strm.bad(), "ImportData", src_name + ":", "the file could not be read")) return false;
  if (TestError(text.size() > taString::kMaxLength, "ImportData", src_name + ":", "the file holds more than",
                taString((long long)taString::kMaxLength), "characters, the most a text may have"))
    return false;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (delim == 0) {
    size_t eol = text.find('\n');
    delim = text.substr(0, eol).find('\t') != std::string::npos ? '\t' : ',';
  }
  // records of fields, RFC 4180 quoting; rec_line is the line each record starts on
  std::vector<std::vector<taString>> recs;
  std::vector<int> rec_line;
  std::vector<taString> cur;
  std::string field;
  bool in_q = false, any = false;
  int line_no = 1, rec_start = 1;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char c = end ? '\n' : text[i];
    if (in_q) {
      if (end) {
        TestError(true, "ImportData", src_name + ":" + taString(rec_start) + ":", "a quoted field is not closed");
        return false;
      }
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') { field += '"'; ++i; }
        else in_q = false;
      } else {
        if (c == '\n') ++line_no;
        field += c;
      }
      continue;
    }
    if (c == '"' && field.empty()) { in_q = true; any = true; continue; }
    if (c == delim) { cur.emplace_back(field); field.clear(); any = true; continue; }
    if (c == '\r') continue;
    if (c == '\n') {
      if (any || !field.empty()) {
        cur.emplace_back(field);
        recs.push_back(std::move(cur));
        rec_line.push_back(rec_start);
      }
      cur.clear();
      field.clear();
      any = false;
      if (!end) ++line_no;
      rec_start = line_no;
      continue;
    }
    field += c;
    any = true;
  }
  if (TestError(recs.empty(), "ImportData", src_name + ":", "the file holds no data")) return false;
  const size_t n_cols = recs[0].size();
  std::vector<taString> names;
  for (size_t c = 0; c < n_cols; ++c) {
    taString nm = headers ? recs[0][c].trim() : taString();
    if (nm.empty()) nm = "col_" + taString((int)c);
    for (const taString& o : names)
      if (o == nm) { nm = nm + "_" + taString((int)c); break; }
    names.push_back(nm);
  }
  const size_t first = headers ? 1 : 0;
  for (size_t r = first; r < recs.size(); ++r) {
    if (TestError(recs[r].size() != n_cols, "ImportData", src_name + ":" + taString(rec_line[r]) + ":",
                  "the row has", taString((int)recs[r].size()), "fields, the first row",
                  taString((int)n_cols)))
      return false;
  }
  DataTable tmp;
  for (size_t c = 0; c < n_cols; ++c) {
    bool all_int = true, all_num = true;
    for (size_t r = first; r < recs.size() && all_num; ++r) {
      taString f = recs[r][c].trim();
      if (f.empty()) continue;
      if (!f.isInt()) all_int = false;
      bool ok = false;
      f.toDouble(&ok);
      if (!ok) all_num = false;
    }
    ValType vt = !all_num ? VT_STRING : all_int ? VT_INT : VT_DOUBLE;
    tmp.NewCol(vt, names[c]);
  }
  if (!tmp.EnforceRows((int)(recs.size() - first))) return false;   // reported: past the memory limit
  for (size_t r = first; r < recs.size(); ++r) {
    for (size_t c = 0; c < n_cols; ++c) {
      DataCol* dc = tmp.data.FastEl((int)c);
      const taString& f = recs[r][c];
      if (dc->valtype == VT_STRING) dc->ar->SetFmStr_Flat(f, (int)(r - first));
      else if (f.trim().nonempty()) dc->ar->SetFmStr_Flat(f, (int)(r - first));
    }
  }
  TakeContents_(tmp);
  return true;
}

bool DataTable::ImportData(const taString& fname, bool headers, Delimiters delim) {
  std::ifstream is(fname.chars(), std::ios::in | std::ios::binary);
  if (TestError(!is, "ImportData", "cannot open file", fname)) return false;
  // the whole file is read as one text: one past the most a text holds is refused unread
  std::error_code ec;
  const auto fsize = std::filesystem::file_size(fname.str(), ec);
  if (TestError(!ec && fsize > taString::kMaxLength, "ImportData", fname + ":", "the file holds more than",
                taString((long long)taString::kMaxLength), "characters, the most a text may have"))
    return false;
  char d = 0;
  switch (delim) {
    case TAB: d = '\t'; break;
    case SPACE: d = ' '; break;
    case COMMA: d = ','; break;
    case AUTO_DELIM: {
      taString lc = fname.downcase();
      if (lc.endsWith(".csv")) d = ',';
      else if (lc.endsWith(".tsv") || lc.endsWith(".txt")) d = '\t';
      break;
    }
  }
  if (!ImportData_strm(is, fname, headers, d)) return false;
  file_name = fname;
  return true;
}

bool DataTable::LoadAnyData(const taString& fname) {
  std::ifstream is(fname.chars(), std::ios::in | std::ios::binary);
  if (TestError(!is, "LoadAnyData", "cannot open file", fname)) return false;
  std::string line;
  while (std::getline(is, line) && (line.empty() || line == "\r")) {}
  is.close();
  if (line.compare(0, 3, "_H:") == 0) return LoadData(fname);
  return ImportData(fname, true, AUTO_DELIM);
}

// ---------------------------------------------------------------- plain export

namespace {
taString PlainField(const taString& f, char delim) {
  bool quote = false;
  for (char c : f.str())
    if (c == delim || c == '"' || c == '\n' || c == '\r') quote = true;
  if (!quote) return f;
  taString r = "\"";
  for (char c : f.str()) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}
}  // namespace

bool DataTable::ExportData_strm(std::ostream& strm, char delim) const {
  std::vector<const DataCol*> cols;
  bool first = true;
  for (const DataCol* dc : data) {
    if (!TypeMark(dc->valtype)) continue;   // pointers mean nothing outside
    cols.push_back(dc);
    const int cs = dc->is_matrix ? dc->cell_size() : 1;
    for (int c = 0; c < cs; ++c) {
      if (!first) strm << delim;
      first = false;
      strm << PlainField(dc->is_matrix ? dc->name + "_" + taString(c) : dc->name, delim);
    }
  }
  strm << '\n';
  for (int r = 0; r < rows; ++r) {
    first = true;
    for (const DataCol* dc : cols) {
      const int cs = dc->cell_size();
      for (int c = 0; c < cs; ++c) {
        if (!first) strm << delim;
        first = false;
        const int i = r * cs + c;
        if (dc->valtype == VT_STRING || dc->valtype == VT_VARIANT)
          strm << PlainField(dc->ar->SafeElAsVar_Flat(i).toString(), delim);
        else
          strm << dc->ar->SafeElAsStr_Flat(i);
      }
    }
    strm << '\n';
  }
  return (bool)strm;
}

bool DataTable::ExportData(const taString& fname, Delimiters delim) {
  if (TestError(fname.empty(), "ExportData", "no file name given")) return false;
  char d = ',';
  switch (delim) {
    case TAB: d = '\t'; break;
    case SPACE: d = ' '; break;
    case COMMA: d = ','; break;
    case AUTO_DELIM: {
      taString lc = fname.downcase();
      if (lc.endsWith(".gz")) lc = lc.before(lc.length() - 3);
      if (lc.endsWith(".tsv") || lc.endsWith(".txt")) d = '\t';
      break;
    }
  }
  taFiler::AtomicOut out(fname, taFiler::IsGzName(fname));
  ExportData_strm(out.strm(), d);
  taString err;
  if (!out.Commit(&err)) {
    TestError(true, "ExportData", err);
    return false;
  }
  return true;
}
