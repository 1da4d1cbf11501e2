// DataTable's text files: the typed tab-separated format and plain CSV/TSV import and
// export (the formats are described in DataTable.h).
#include "DataTable.h"

#include "taFiler.h"
#include "taMisc.h"
#include "UserDataItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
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

// "float [5,2]", "String": a column's type and cell shape
taString ColumnShape(const DataCol* dc) {
  const taString tp = DataCol::ValTypeName(dc->valtype);
  return dc->is_matrix ? tp + " " + dc->cell_geom.ToString() : tp;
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
  for (;;) {
    taString why;
    const taFiler::LineRead got = taFiler::GetLine(strm, line, &why);
    if (got == taFiler::END) break;
    ++line_no;
    if (got == taFiler::TOO_LONG) return fail(why);
    if (line.empty()) continue;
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
  // a table that programs use keeps its columns (as ImportData does)
  std::vector<taString> users;
  if (data.size > 0 && users_hook) users_hook(this, users);
  if (!users.empty()) {
    taString what;
    for (const DataCol* dc : data) {
      if (!TypeMark(dc->valtype)) continue;
      const DataCol* fc = tmp.data.FindName(dc->name);
      if (!fc) what += taString(what.empty() ? "" : "; ") + "no column " + dc->name;
      else if (fc->valtype != dc->valtype || fc->is_matrix != dc->is_matrix || (dc->is_matrix && fc->cell_geom != dc->cell_geom))
        what += (what.empty() ? "" : "; ") + taString("column ") + dc->name + " is " + ColumnShape(fc) + ", not " + ColumnShape(dc);
    }
    for (const DataCol* fc : tmp.data)
      if (!data.FindName(fc->name)) what += taString(what.empty() ? "" : "; ") + "column " + fc->name + " fits none of the table's";
    if (what.nonempty()) {
      TestError(true, "LoadData", src_name + ":", "the table", name, "is used by", users[0] + (users.size() > 1 ? ", ..." : ""),
                "and keeps its columns:", what, "-- nothing was loaded");
      return false;
    }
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

namespace {

// the cell element a plain header field names for matrix column col: "col_3" or "col[3]",
// flat, innermost dimension fastest (as ExportData numbers them); -1 when it names none
int CellFieldIndex(const taString& field, const taString& col) {
  const int n = col.length(), len = field.length();
  if (len < n + 2 || !field.startsWith(col)) return -1;
  int end = len;
  if (field[n] == '[') {
    if (field[len - 1] != ']') return -1;
    end = len - 1;
  } else if (field[n] != '_') {
    return -1;
  }
  const int st = n + 1;
  if (end - st < 1 || end - st > 9 || (field[st] == '0' && end - st > 1)) return -1;
  int v = 0;
  for (int i = st; i < end; ++i) {
    if (field[i] < '0' || field[i] > '9') return -1;
    v = v * 10 + (field[i] - '0');
  }
  return v;
}

// the matrix column a plain header field would name a cell element of ("col" for "col_3" and
// "col[3]"; "" for none): the one name CellFieldIndex can take it for
taString CellFieldColumn(const taString& field) {
  const int len = field.length();
  int sep = -1;
  if (len >= 3 && field[len - 1] == ']') {
    sep = field.index('[', -1);
  } else {
    sep = field.index('_', -1);
  }
  if (sep <= 0) return taString();
  const taString col = field.before(sep);
  return CellFieldIndex(field, col) >= 0 ? col : taString();
}

// a number's text whose value lies beyond the range of a float (float) or a double (any
// other type): an infinity it does not spell ("inf" and "-Infinity" are no such number)
bool PastRange(const taString& txt, taBase::ValType vt = taBase::VT_DOUBLE) {
  const taString t = txt.trim();
  if (t.contains('i') || t.contains('I')) return false;
  bool ok = false;
  const double d = vt == taBase::VT_FLOAT ? double(t.toFloat(&ok)) : t.toDouble(&ok);
  return ok && std::isinf(d);
}

bool IsNumberText(const taString& txt) {
  bool ok = false;
  txt.trim().toDouble(&ok);
  return ok;
}

// a column as a plain file gives it: "Name (String)", "Input (float, Input_0 ... Input_9)"
taString ColumnFields(const DataCol* dc) {
  const taString tp = DataCol::ValTypeName(dc->valtype);
  if (!dc->is_matrix) return dc->name + " (" + tp + ")";
  const int cs = dc->cell_size();
  return dc->name + " (" + tp + ", " + dc->name + "_0" + (cs > 2 ? " ... " : cs > 1 ? ", " : "") +
         (cs > 1 ? dc->name + "_" + taString(cs - 1) : taString()) + ")";
}

}  // namespace

DataCol* DataTable::NewColLike_(const DataCol* like) {
  DataCol* nc = NewColMatrixN(like->valtype, like->name, like->is_matrix ? like->cell_geom : MatrixGeom());
  if (!nc) return nullptr;
  nc->desc = like->desc;
  if (UserDataItem_List* ud = like->GetUserDataList(); ud && ud->size > 0) nc->GetUserDataList(true)->Copy(*ud);
  return nc;
}


bool DataTable::ImportData_strm(std::istream& strm, const taString& src_name, bool headers, char delim) {
  std::string text((std::istreambuf_iterator<char>(strm)), std::istreambuf_iterator<char>());
  if (TestError(strm.bad(), "ImportData", src_name + ":", "the file could not be read")) return false;
  if (TestError(text.size() > taString::kMaxLength, "ImportData", src_name + ":", "the file holds more than",
                taString((long long)taString::kMaxLength), "characters, the most a text may have"))
    return false;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (delim == 0) {
    const size_t eol = text.find_first_of("\r\n");
    delim = text.substr(0, eol).find('\t') != std::string::npos ? '\t' : ',';
  }
  // records of fields, RFC 4180 quoting; rec_line is the line each record starts on. A line
  // ends in LF, CR LF or a CR alone (as older tools write them)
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
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line_no;
        field += c;
      }
      continue;
    }
    if (c == '"' && field.empty()) { in_q = true; any = true; continue; }
    if (c == delim) { cur.emplace_back(field); field.clear(); any = true; continue; }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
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
  // every step below is linear in the fields: a file may have a million columns
  std::vector<taString> names;
  std::unordered_set<std::string> seen;
  for (size_t c = 0; c < n_cols; ++c) {
    taString nm = headers ? recs[0][c].trim() : taString();
    if (nm.empty()) nm = "col_" + taString((int)c);
    if (seen.count(nm.str())) nm = nm + "_" + taString((int)c);
    seen.insert(nm.str());
    names.push_back(nm);
  }
  const size_t first = headers ? 1 : 0;
  for (size_t r = first; r < recs.size(); ++r) {
    if (TestError(recs[r].size() != n_cols, "ImportData", src_name + ":" + taString(rec_line[r]) + ":",
                  "the row has", taString((int)recs[r].size()), "fields, the first row",
                  taString((int)n_cols)))
      return false;
  }
  const int n_rows = (int)(recs.size() - first);

  // the fields that go into columns the table has: a scalar column by its name, a matrix
  // column by one field per cell element (name_0 ... or name[0] ...), all of them
  std::vector<const DataCol*> tcols;   // the table's columns a file can hold
  int t_fields = 0;
  for (const DataCol* dc : data)
    if (TypeMark(dc->valtype)) { tcols.push_back(dc); t_fields += dc->cell_size(); }
  std::vector<int> fcol(n_cols, -1), fcell(n_cols, 0);   // index into tcols, cell element
  std::vector<int> n_found(tcols.size(), 0);             // of a matrix column not taken: fields seen
  std::vector<bool> taken(tcols.size(), false);
  // the fields that may name a cell element, by the column name they would belong to (each
  // names at most one: the digits end the field)
  std::unordered_map<std::string, std::vector<int>> cell_fields;
  if (headers) {
    std::unordered_map<std::string, int> field_of;   // names are unique
    for (size_t f = 0; f < n_cols; ++f) {
      field_of.emplace(names[f].str(), (int)f);
      const taString col = CellFieldColumn(names[f]);
      if (col.nonempty()) cell_fields[col.str()].push_back((int)f);
    }
    for (size_t t = 0; t < tcols.size(); ++t) {
      if (tcols[t]->is_matrix) continue;
      auto it = field_of.find(tcols[t]->name.str());
      if (it != field_of.end() && fcol[it->second] < 0) { fcol[it->second] = (int)t; taken[t] = true; }
    }
    for (size_t t = 0; t < tcols.size(); ++t) {
      const DataCol* dc = tcols[t];
      if (!dc->is_matrix) continue;
      const int cs = dc->cell_size();
      std::vector<int> at(cs, -1);
      bool fits = true;
      auto it = cell_fields.find(dc->name.str());
      if (it == cell_fields.end()) continue;
      for (const int f : it->second) {
        if (fcol[f] >= 0) continue;
        const int k = CellFieldIndex(names[f], dc->name);
        if (k < 0) continue;
        ++n_found[t];
        if (k >= cs || at[k] >= 0) fits = false;
        else at[k] = f;
      }
      if (!fits || n_found[t] != cs) continue;
      for (int k = 0; k < cs; ++k) { fcol[at[k]] = (int)t; fcell[at[k]] = k; }
      taken[t] = true;
    }
  } else if ((int)n_cols == t_fields) {
    // no names: a row of as many fields as the table's columns take fills them in order
    size_t f = 0;
    for (size_t t = 0; t < tcols.size(); ++t) {
      for (int k = 0; k < tcols[t]->cell_size(); ++k, ++f) { fcol[f] = (int)t; fcell[f] = k; }
      taken[t] = true;
    }
  }

  // a table that programs use keeps its columns: the file must fill every one, and only them
  std::vector<taString> users;
  if (!tcols.empty() && users_hook) users_hook(this, users);
  const bool keep_cols = !users.empty();
  auto refuse = [&](const taString& what) {
    taString who;
    for (size_t i = 0; i < users.size() && i < 3; ++i) who += (i ? ", " : "") + users[i];
    if (users.size() > 3) who += ", ...";
    taString want;
    for (const DataCol* dc : tcols) want += (want.empty() ? "" : ", ") + ColumnFields(dc);
    TestError(true, "ImportData", src_name + ":", "the table", name, "is used by", who,
              "and keeps its columns:", what, "-- nothing was imported: give the file the table's columns (" +
              want + ") or import it into a new table");
    return false;
  };
  if (keep_cols) {
    taString what;
    if (!headers && (int)n_cols != t_fields) {
      what = "the file's rows have " + taString((int)n_cols) + " fields, its columns take " + taString(t_fields);
    } else {
      for (size_t t = 0; t < tcols.size(); ++t) {
        if (taken[t]) continue;
        const DataCol* dc = tcols[t];
        taString w = !dc->is_matrix ? "no field " + dc->name
                     : n_found[t] == 0 ? "no fields for " + ColumnFields(dc)
                     : "the file has " + taString(n_found[t]) + " fields for " + ColumnFields(dc);
        what += (what.empty() ? "" : "; ") + w;
      }
      taString extra;
      int n_extra = 0;
      std::unordered_set<std::string> matrix_cols;
      for (const DataCol* dc : tcols)
        if (dc->is_matrix) matrix_cols.insert(dc->name.str());
      for (size_t f = 0; f < n_cols; ++f) {
        if (fcol[f] >= 0) continue;
        // counted above, with the column it names a cell of
        const bool cell_of_col = matrix_cols.count(CellFieldColumn(names[f]).str()) > 0;
        if (!cell_of_col && ++n_extra <= 5) extra += (extra.empty() ? "" : ", ") + names[f].elidedTo(40);
      }
      if (n_extra > 5) extra += ", ...";
      if (n_extra > 0) what += (what.empty() ? "" : "; ") + taString("no column takes the file's ") + extra;
    }
    if (what.nonempty()) return refuse(what);
  }

  // the values of a field that goes into a column must be of its type. A table in use refuses
  // the file; otherwise the column gives way to the file's own (its fields become columns of
  // the type their values have, as in a table without columns; without names all of them do)
  {
    std::vector<std::vector<int>> fields_of(tcols.size());
    for (size_t f = 0; f < n_cols; ++f)
      if (fcol[f] >= 0) fields_of[fcol[f]].push_back((int)f);
    taMatrix* scratch = nullptr;
    for (size_t f = 0; f < n_cols; ++f) {
      const int t = fcol[f];
      if (t < 0) continue;
      const DataCol* dc = tcols[t];
      if (!scratch || scratch->GetDataValType() != dc->valtype) {
        if (scratch) taBase::unRefDone(scratch);
        scratch = DataCol::MakeMatrix(dc->valtype);
        taBase::Ref(scratch);
        scratch->SetGeom(1, 1);
      }
      const bool real = dc->valtype == VT_FLOAT || dc->valtype == VT_DOUBLE;
      for (size_t r = first; r < recs.size(); ++r) {
        // a number past the column's range is no value of it (the conversion would make it inf)
        if (DataCol::SetFlatFromText(scratch, 0, dc->valtype, recs[r][f]) &&
            !(real && PastRange(recs[r][f], dc->valtype)))
          continue;
        if (keep_cols) {
          taBase::unRefDone(scratch);
          return refuse("line " + taString(rec_line[r]) + ", field " + names[f].elidedTo(40) + ": \"" +
                        recs[r][f].elidedTo(40) + "\" is not a " + DataCol::ValTypeName(dc->valtype) +
                        " value for column " + dc->name +
                        (real && IsNumberText(recs[r][f]) ? " (the number lies beyond its range)" : ""));
        }
        if (headers) {
          for (const int g : fields_of[t]) fcol[g] = -1;
        } else {
          std::fill(fcol.begin(), fcol.end(), -1);
        }
        break;
      }
    }
    if (scratch) taBase::unRefDone(scratch);
  }

  // the new contents: a table that keeps its columns in their order, otherwise the file's
  // columns in its order (a column of the table it fills keeps its description and settings)
  DataTable tmp;
  std::vector<DataCol*> tmp_of(tcols.size(), nullptr);
  std::vector<DataCol*> fdc(n_cols, nullptr);
  if (keep_cols) {
    size_t t = 0;
    for (const DataCol* dc : data) {
      DataCol* nc = tmp.NewColLike_(dc);
      if (!nc) return false;
      if (t < tcols.size() && tcols[t] == dc) tmp_of[t++] = nc;
    }
  }
  for (size_t f = 0; f < n_cols; ++f) {
    const int t = fcol[f];
    if (t >= 0) {
      if (!tmp_of[t] && !(tmp_of[t] = tmp.NewColLike_(tcols[t]))) return false;
      fdc[f] = tmp_of[t];
      continue;
    }
    bool all_int = true, all_num = true;
    for (size_t r = first; r < recs.size() && all_num; ++r) {
      taString v = recs[r][f].trim();
      if (v.empty()) continue;
      bool ok = false;
      v.toInt(&ok);
      if (!ok) all_int = false;
      // a number past even a double's range is no value a column can hold: an error of its cell
      if (TestError(PastRange(v), "ImportData", src_name + ":" + taString(rec_line[r]) + ":", "field",
                    names[f].elidedTo(40) + ": \"" + v.elidedTo(40) + "\" lies beyond the range of a number",
                    "(about -1.8e308 to 1.8e308; write inf or -inf for an infinite value) -- nothing was imported"))
        return false;
      v.toDouble(&ok);
      if (!ok) all_num = false;
    }
    fdc[f] = tmp.NewCol(!all_num ? VT_STRING : all_int ? VT_INT : VT_DOUBLE, names[f]);
    if (!fdc[f]) return false;
  }
  if (!tmp.EnforceRows(n_rows)) return false;   // reported: past the memory limit
  for (size_t r = first; r < recs.size(); ++r) {
    const int row = (int)(r - first);
    for (size_t f = 0; f < n_cols; ++f) {
      DataCol* dc = fdc[f];
      const int cs = dc->cell_size();
      DataCol::SetFlatFromText(dc->ar, row * cs + fcell[f], dc->valtype, recs[r][f]);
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
  while (taFiler::GetLine(is, line, nullptr) == taFiler::LINE && line.empty()) {}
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
