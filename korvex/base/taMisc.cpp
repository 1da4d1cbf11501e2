/*
 * Keeps the process-wide settings and turns report calls into messages for the installed sink,
 * next to script recording, text helpers and a memory check. The report calls join their pieces
 * and pass through emit, which adds the script place and the object's path, counts errors and
 * warnings and calls the sink. One recursive mutex covers the sink, the kept reports, the busy
 * depth and appends to the script record; the settings are plain statics without a lock. The
 * recorder renders a member's current value as script text, so it has to run after the change it
 * records. FitsInMemory is meant to be asked before a large allocation and only compares: it
 * reserves nothing.
 */
#include "taMisc.h"
#include "taMsgSink.h"
#include "taEventPoll.h"
#include "taBase.h"
#include "taSmartRef.h"
#include "TypeDef.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>
#include <unistd.h>
#include <sys/resource.h>

taString taMisc::app_name = "korvex";
taString taMisc::app_prefs_key = "korvex";

namespace {
// $CALVETRA_APP_DIR, else the folder above the one holding the executable (<prefix>/bin)
taString DefaultAppDir() {
  // A variable that is set but empty counts as unset, here and in DefaultUserDir.
  if (const char* env = std::getenv("CALVETRA_APP_DIR"); env && *env) return env;
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The error_code form keeps read_symlink from throwing. This runs while statics are initialised,
  // where an exception would end the process before main.
  if (ec) return taString();
  // Two steps up from the executable: /opt/x/bin/prog gives /opt/x.
  return taString(exe.parent_path().parent_path().string());
}
// $CALVETRA_USER_DIR, else ~/calvetra
taString DefaultUserDir() {
  if (const char* env = std::getenv("CALVETRA_USER_DIR"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return home && *home ? taString(std::string(home) + "/calvetra") : taString();
}
}  // namespace

// Both folders are worked out once, before main, so a later change of the environment does not
// move them.
taString taMisc::app_dir = DefaultAppDir();
taString taMisc::user_dir = DefaultUserDir();
taString taMisc::version = "0.0.0";
taVersion taMisc::version_bin;
taString taMisc::svn_rev;
taString taMisc::default_app_install_folder_name;
taString taMisc::web_home;
taString taMisc::web_help_wiki;
taString taMisc::web_help_general;
bool taMisc::use_plugins = false;
bool taMisc::gui_active = false;
bool taMisc::gui_no_win = false;
bool taMisc::interactive = false;
bool taMisc::server_active = false;
bool taMisc::in_dev_exe = false;
bool taMisc::is_loading = false;
bool taMisc::is_saving = false;
bool taMisc::is_duplicating = false;
bool taMisc::is_undo_loading = false;
bool taMisc::is_undo_saving = false;
bool taMisc::undo = false;
int taMisc::undo_depth = 100;
int taMisc::undo_mem_mb = 256;
taVersion taMisc::loading_version;
int taMisc::no_auto_expand = 0;
int taMisc::dmem_nprocs = 1;
int taMisc::dmem_proc = 0;
int taMisc::indent = 0;
bool taMisc::err_cancel = false;
int taMisc::thread_defaults_n_threads = 0;
int taMisc::max_alloc_mb = 0;
taString taMisc::LexBuf;
taBase* tabMisc::root = nullptr;
taBase* tabMisc::cur_undo_save_owner = nullptr;
taBase* tabMisc::cur_undo_mod_obj = nullptr;
bool tabMisc::cur_undo_deep = false;

namespace {
// Recursive because a sink is called with the mutex held: a sink that reports something itself
// locks again on the same thread and would deadlock on a plain mutex.
std::recursive_mutex& msg_mutex() {
  static std::recursive_mutex m;
  return m;
}
taStderrSink& stderr_sink() {
  static taStderrSink s;
  return s;
}
// Null stands for the default sink; GetMsgSink makes the substitution. The reference lets
// SetMsgSink assign through it.
taMsgSink*& cur_sink() {
  static taMsgSink* s = nullptr;
  return s;
}
// Depth of nested Busy calls, not a flag; it does not go below zero.
int g_busy = 0;
// Atomic so that ErrorCount can read it without msg_mutex. Relaxed order is enough, since no other
// data is published through this count.
std::atomic<int> g_errors{0};

// the latest errors and warnings, numbered from 1 in the order reported (under msg_mutex)
struct KeptReports {
  // Goes on growing while last is trimmed; the difference between the two tells which numbers
  // still have a text.
  int count = 0;
  std::deque<taString> last;   // reports count - last.size() + 1 ... count
};
KeptReports g_kept[2];   // [0] warnings, [1] errors
constexpr size_t kKeptReports = 16;

// The innermost place of this thread. A new thread starts with null, so reports from a worker
// carry no place unless it sets up its own.
thread_local taMisc::ReportPlace* t_place = nullptr;

// The single way from a report call to the sink. Place and object path are worked out before emit
// takes the lock; the sink is called under it, so messages from several threads arrive one at a
// time.
void emit(int level, const taString& text, const taBase* obj = nullptr) {
  taMessage m;
  m.level = level;
  m.text = text;
  if (level == taMisc::MSG_ERROR || level == taMisc::MSG_WARNING) m.where = taMisc::ReportPlace::Current();
  if (obj) {
    m.obj_type = obj->GetTypeDef()->name;
    m.obj_path = obj->GetPathNames();
  }
  if (level == taMisc::MSG_ERROR) g_errors.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  // Kept before the sink is called, so a sink that asks for ReportCount or ReportText from within
  // Message already finds this report.
  if (level == taMisc::MSG_ERROR || level == taMisc::MSG_WARNING) {
    KeptReports& k = g_kept[level == taMisc::MSG_ERROR];
    ++k.count;
    k.last.push_back(m.text);
    if (k.last.size() > kKeptReports) k.last.pop_front();
  }
  taMisc::GetMsgSink()->Message(m);
}
}  // namespace

// Pushes this place on the thread's stack. ctx is held as a bare pointer and read only when
// something is reported, so it must outlive the place.
taMisc::ReportPlace::ReportPlace(NameFn name, const void* ctx, int line)
    : name_(name), ctx_(ctx), line_(line), prev_(t_place) {
  t_place = this;
}
// Puts back what the constructor found, which is right only when places end in reverse order on
// the thread that made them, as block scope ensures.
taMisc::ReportPlace::~ReportPlace() { t_place = prev_; }
taString taMisc::ReportPlace::Current() {
  const ReportPlace* p = t_place;
  if (!p || !p->name_) return taString();
  return p->name_(p->ctx_, p->line_);
}

// Info and console lines go to stdout, the rest to stderr, so a batch run's output can be
// separated from its complaints. With place f:3 and an object of type T at path p, an error reads
// "***ERROR: f:3: text (in T p)".
void taStderrSink::Message(const taMessage& m) {
  const char* pre = m.level == taMisc::MSG_ERROR ? "***ERROR: " : m.level == taMisc::MSG_WARNING ? "**WARNING: " : "";
  taString where;
  if (!m.obj_type.empty()) where = " (in " + m.obj_type + (m.obj_path.empty() ? taString() : " " + m.obj_path) + ")";
  if (m.level == taMisc::MSG_INFO || m.level == taMisc::MSG_CONSOLE) {
    std::cout << m.text << std::endl;
  } else {
    std::cerr << pre << (m.where.empty() ? taString() : m.where + ": ") << m.text << where << std::endl;
  }
}

int taStderrSink::Confirm(const taString& text) {
  const int answer = Choice(text, {"Ok", "Cancel"});
  // Leaves a trace in the output of which way an unattended question went; any index but 0 is
  // shown as Cancel.
  std::cout << taString(text).trim() << (answer == 0 ? " [Ok" : " [Cancel") << ": no one to answer in a batch run]" << std::endl;
  return answer;
}

// Reads the current sink before replacing it, so the destructor can put it back; a null, meaning
// the default, is restored as null. Captures nest if they end in reverse order. The sink is
// process-wide, so reports of other threads land here too.
taMsgCapture::taMsgCapture() : prev_(cur_sink()) { taMisc::SetMsgSink(this); }
taMsgCapture::~taMsgCapture() { taMisc::SetMsgSink(prev_); }
int taMsgCapture::Count(int level) const {
  int n = 0;
  for (auto& m : msgs) if (m.level == level) ++n;
  return n;
}
taString taMsgCapture::Last(int level) const {
  // Walks from the newest message back; a negative level matches any level.
  for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) if (level < 0 || it->level == level) return it->text;
  return taString();
}
bool taMsgCapture::Contains(const taString& piece) const {
  for (auto& m : msgs) if (m.text.contains(piece)) return true;
  return false;
}

void taMisc::SetMsgSink(taMsgSink* sink) {
  // Waits for a report under way on another thread, so once this returns no such report is still
  // inside the old sink. The new sink is not owned and must live until it is replaced.
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  cur_sink() = sink;
}
int taMisc::ErrorCount() { return g_errors.load(std::memory_order_relaxed); }

int taMisc::ReportCount(int level) {
  if (level != MSG_ERROR && level != MSG_WARNING) return 0;
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  return g_kept[level == MSG_ERROR].count;
}

taString taMisc::ReportText(int level, int n) {
  if (level != MSG_ERROR && level != MSG_WARNING) return taString();
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  const KeptReports& k = g_kept[level == MSG_ERROR];
  // With 20 reported and 16 kept, first is 5: n = 5 reads last[0], n = 20 reads last[15], and n =
  // 4 is too old and gives an empty text.
  const int first = k.count - (int)k.last.size() + 1;
  if (n < first || n > k.count) return taString();
  return k.last[n - first];
}

// Never null. It takes no lock itself; the calls here that use the result hold msg_mutex from the
// lookup to the end of the sink's work.
taMsgSink* taMisc::GetMsgSink() {
  taMsgSink* s = cur_sink();
  return s ? s : &stderr_sink();
}

taString taMisc::JoinPieces(std::initializer_list<const taString*> pieces) {
  taString r;
  for (const taString* p : pieces) {
    if (p->empty()) continue;
    if (!r.empty()) r += " ";
    r += *p;
  }
  return r;
}

void taMisc::Error(const taString& a, const taString& b, const taString& c, const taString& d,
                   const taString& e, const taString& f, const taString& g, const taString& h,
                   const taString& i) {
  emit(MSG_ERROR, JoinPieces({&a, &b, &c, &d, &e, &f, &g, &h, &i}));
}
void taMisc::Warning(const taString& a, const taString& b, const taString& c, const taString& d,
                     const taString& e, const taString& f, const taString& g, const taString& h,
                     const taString& i) {
  emit(MSG_WARNING, JoinPieces({&a, &b, &c, &d, &e, &f, &g, &h, &i}));
}
void taMisc::Info(const taString& a, const taString& b, const taString& c, const taString& d,
                  const taString& e, const taString& f, const taString& g, const taString& h,
                  const taString& i) {
  emit(MSG_INFO, JoinPieces({&a, &b, &c, &d, &e, &f, &g, &h, &i}));
}
void taMisc::ConsoleOutput(const taString& line) { emit(MSG_CONSOLE, line); }

bool taMisc::Confirm(const taString& question) {
  // Held until the question is answered, so reports from other threads wait for the answer.
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  return GetMsgSink()->Confirm(question) == 0;
}

int taMisc::Choice(const taString& text, const taString& a, const taString& b, const taString& c,
                   const taString& d, const taString& e, const taString& f, const taString& g,
                   const taString& h, const taString& i) {
  std::vector<taString> labels;
  // Empty labels are dropped, so the result indexes the labels given: with a = "Yes", b empty and
  // c = "No", choosing No gives 1, not 2.
  for (const taString* p : {&a, &b, &c, &d, &e, &f, &g, &h, &i}) if (!p->empty()) labels.push_back(*p);
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  return GetMsgSink()->Choice(text, labels);
}

void taMisc::Busy(bool busy) {
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  // Calls nest: after two Busy(true) and one Busy(false) the depth is 1 and the sink is still told
  // busy. A surplus Busy(false) is ignored.
  g_busy += busy ? 1 : (g_busy > 0 ? -1 : 0);
  GetMsgSink()->Busy(g_busy > 0);
}
int taMisc::busy_count() { return g_busy; }

bool taMisc::CheckError(bool test, bool quiet, bool& rval, const taString& a, const taString& b,
                        const taString& c, const taString& d, const taString& e, const taString& f,
                        const taString& g, const taString& h) {
  if (!test) return false;
  // rval is written only on failure, so one flag can run through a series of checks and stay false
  // after the first that fails. quiet drops the report, not the clearing.
  rval = false;
  if (!quiet) emit(MSG_ERROR, JoinPieces({&a, &b, &c, &d, &e, &f, &g, &h}));
  return true;
}

// Returns test so that a caller can report and leave in one if. The message arguments are turned
// into strings before the call, even when test is false, which matters in a tight loop.
bool taMisc::TestError(const taBase* obj, bool test, const char* fun, const taString& a,
                       const taString& b, const taString& c, const taString& d, const taString& e,
                       const taString& f, const taString& g, const taString& h) {
  if (!test) return false;
  taString fn(fun);
  emit(MSG_ERROR, JoinPieces({&fn, &a, &b, &c, &d, &e, &f, &g, &h}), obj);
  return true;
}

bool taMisc::TestWarning(const taBase* obj, bool test, const char* fun, const taString& a,
                         const taString& b, const taString& c, const taString& d, const taString& e,
                         const taString& f, const taString& g, const taString& h) {
  if (!test) return false;
  taString fn(fun);
  emit(MSG_WARNING, JoinPieces({&fn, &a, &b, &c, &d, &e, &f, &g, &h}), obj);
  return true;
}

void (*taMisc::process_events_gui)() = nullptr;

void taMisc::ProcessEvents() {
  if (!gui_active || !process_events_gui) return;
  process_events_gui();
  taEventPoll::Handled();
}

namespace {
// edit distance, letters compared without case (a typo often gets the case wrong too), two
// neighbouring letters swapped counting as one edit ("hdi" for "hid")
int EditDistance(const taString& a, const taString& b) {
  const std::string& s = a.str();
  const std::string& t = b.str();
  const size_t n = s.size(), m = t.size();
  std::vector<int> d((n + 1) * (m + 1));
  // at(i, j) is the distance between the first i bytes of a and the first j bytes of b, so row and
  // column 0 are plain deletions and insertions. Letters of several bytes count once per byte.
  auto at = [&](size_t i, size_t j) -> int& { return d[i * (m + 1) + j]; };
  // The casts are needed: tolower is undefined for a negative char, as bytes above 127 can be.
  auto eq = [&](size_t i, size_t j) { return std::tolower((unsigned char)s[i]) == std::tolower((unsigned char)t[j]); };
  for (size_t i = 0; i <= n; ++i) at(i, 0) = (int)i;
  for (size_t j = 0; j <= m; ++j) at(0, j) = (int)j;
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      int v = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (eq(i - 1, j - 1) ? 0 : 1)});
      // For "hdi" and "hid" at i = j = 3 the three usual edits give 2; the last two letters are
      // crosswise equal, so at(1, 1) + 1 = 1 wins. The i > 1 and j > 1 tests keep the indexes
      // inside the table.
      if (i > 1 && j > 1 && eq(i - 1, j - 2) && eq(i - 2, j - 1)) v = std::min(v, at(i - 2, j - 2) + 1);
      at(i, j) = v;
    }
  return at(n, m);
}
}  // namespace

taString taMisc::DidYouMean(const std::vector<taString>& names, const taString& name) {
  if (name.empty()) return taString();
  // a third of the name may be wrong, at least one letter and at most three
  const int limit = std::clamp(name.length() / 3, 1, 3);
  int best = limit + 1;
  std::vector<taString> found;
  for (const taString& nm : names) {
    if (nm == name) continue;
    // the distance is at least the difference in length: a long hostile name costs nothing
    if (std::abs(nm.length() - name.length()) > best) continue;
    int d = EditDistance(name, nm);
    if (d > best || d >= name.length()) continue;   // not for a name that is all typo
    // A strictly closer name throws out those found so far, while ties are kept in the order of
    // names. A candidate that differs only in case has distance 0 and so displaces those with a
    // real typo.
    if (d < best) { best = d; found.clear(); }
    bool dup = false;
    for (const taString& f : found) dup = dup || f == nm;
    if (!dup) found.push_back(nm);
  }
  if (found.empty()) return taString();
  taString r = " (did you mean ";
  // Of more than three ties the first three are shown, as " (did you mean a, b or c?)".
  const size_t k = std::min<size_t>(found.size(), 3);
  for (size_t i = 0; i < k; ++i) {
    if (i > 0) r += i + 1 == k ? " or " : ", ";
    r += found[i];
  }
  return r + "?)";
}

// Example: "2 units" becomes "2_units" and then "_2_units"; an empty string becomes "_". Different
// inputs can meet in one result, as "a b" and "a-b" do, so uniqueness is the caller's concern.
taString taMisc::StringCVar(const taString& s) {
  taString r;
  for (int i = 0; i < s.length(); ++i) {
    char c = s[i];
    r += (std::isalnum((unsigned char)c) || c == '_') ? c : '_';
  }
  if (r.empty() || std::isdigit((unsigned char)r[0])) r = taString("_") + r;
  return r;
}

// Looks at characters only, so a language keyword passes.
bool taMisc::IsValidIdent(const taString& s) {
  if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
  for (int i = 1; i < s.length(); ++i)
    if (!(std::isalnum((unsigned char)s[i]) || s[i] == '_')) return false;
  return true;
}

taString taMisc::LeadingZeros(int num, int len) {
  taString r(num);
  if (r.length() < len) r = taString(std::string(len - r.length(), '0')) + r;
  return r;
}

taString taMisc::FormatValue(float val, int width, int precision) {
  // With %g the precision counts significant digits, not decimals: 3.14159 with width 8 and
  // precision 3 gives "3.14" after four blanks. The width is a minimum and cuts nothing.
  return taString::format("%*.*g", width, precision, (double)val);
}

// Two blanks a level. n must not be negative, since it would convert to a huge string length.
taString taMisc::Indent(int n) { return taString(std::string(n * 2, ' ')); }

// An item without '=' makes the result false, but the others are still collected: "a=1;;b" gives
// the pair (a, 1) and false. Empty items are skipped without complaint. There is no quoting, so a
// value cannot hold ';' or ','.
bool taMisc::ToNameValuePairs(const taString& text, std::vector<std::pair<taString, taString>>& out) {
  // "a=1; b=two" or "a=1,b=two"
  out.clear();
  taString rest = text;
  bool ok = true;
  while (!rest.trim().empty()) {
    int sep = -1;
    for (int i = 0; i < rest.length(); ++i) if (rest[i] == ';' || rest[i] == ',') { sep = i; break; }
    taString item = (sep < 0 ? rest : rest.before(sep)).trim();
    rest = sep < 0 ? taString() : rest.after(sep);
    if (item.empty()) continue;
    int eq = item.index('=');
    if (eq < 0) { ok = false; continue; }
    out.emplace_back(item.before(eq).trim(), item.after(eq).trim());
  }
  return ok;
}

TypeDef* taMisc::FindTypeName(const taString& nm) { return TypeDef::FindGlobalTypeName(nm); }

void (*tabMisc::delayed_fun_gui)(taBase*, const taString&) = nullptr;

void tabMisc::DelayedFunCall_gui(taBase* obj, const taString& fun_name) {
  // only the GUI has a browser to act on
  if (obj && taMisc::gui_active && delayed_fun_gui) delayed_fun_gui(obj, fun_name);
}

// ---------------------------------------------------------------- script recording

bool taMisc::record_on = false;
taString taMisc::record_script;

void taMisc::RecordScript(const taString& line) {
  if (!record_on) return;
  std::lock_guard<std::recursive_mutex> lk(msg_mutex());
  // The line is appended as it is; callers bring their own line end.
  record_script += line;
}

void taMisc::StartScript(const taBase* obj) {
  if (!record_on || !obj) return;
  RecordScript(obj->GetTypeDef()->name + "* ths = " + obj->GetPath() + ";\n");
}

namespace {
// a string as a script literal: quoted, with quotes, backslashes and line ends escaped
taString ScriptQuote(const taString& s) {
  std::string r = "\"";
  for (char c : s.str()) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\t': r += "\\t"; break;
      default: r += c;
    }
  }
  r += '"';
  return taString(r);
}

// an enum value named by its class, as scripts name constants ("Projection::CUSTOM");
// bit-flag combinations keep their '|' between the scoped names
taString ScopedEnumText(const TypeDef* td, const taString& val) {
  if (!td->owner || val.empty()) return val;
  const taString scope = td->owner->name + "::";
  std::string r;
  std::string cur;
  auto flush = [&] {
    if (cur.empty()) return;
    const bool is_num = std::isdigit((unsigned char)cur[0]) || cur[0] == '-';
    r += is_num ? cur : scope.str() + cur;
    cur.clear();
  };
  for (char c : val.str()) {
    if (c == '|') {
      flush();
      r += '|';
    } else {
      cur += c;
    }
  }
  // The last part has no '|' after it to trigger the flush.
  flush();
  return taString(r);
}
}  // namespace

taString taMisc::ScriptValueText(const taBase* obj, const MemberDef* md) {
  if (!obj || !md || !md->type) return taString();
  const TypeDef* td = md->type;
  // The raw address of the member inside obj. The casts below rely on td->kind telling truly what
  // is stored there.
  const void* addr = md->GetOff(obj);
  switch (td->kind) {
    case TypeDef::TK_STRING:
      return ScriptQuote(md->GetValStr(obj));
    case TypeDef::TK_ENUM:
      return ScopedEnumText(td, md->GetValStr(obj));
    case TypeDef::TK_PTR: {
      // only pointers to objects are registered as TK_PTR
      const taBase* p = *static_cast<taBase* const*>(addr);
      return p ? p->GetPath() : taString("NULL");
    }
    case TypeDef::TK_SMARTREF: {
      const taBase* p = static_cast<const taSmartRef*>(addr)->ptr();
      return p ? p->GetPath() : taString("NULL");
    }
    case TypeDef::TK_TYPEDEF: {
      // a script gives a type by its name in quotes (a bare name is no expression)
      const taString v = md->GetValStr(obj);
      // No type is written as the bare word NULL; in quotes it would be taken for a type of that
      // name.
      return v.empty() || v == "NULL" ? taString("NULL") : ScriptQuote(v);
    }
    case TypeDef::TK_VARIANT:
      return ScriptQuote(md->GetValStr(obj));
    default:
      return md->GetValStr(obj);
  }
}

void taMisc::ScriptRecordAssignment(const taBase* obj, const MemberDef* md) {
  if (!record_on || !obj || !md) return;
  RecordScript(obj->GetPath() + "." + md->name + " = " + ScriptValueText(obj, md) + ";\n");
}

void taMisc::SREAssignment(const taBase* obj, const MemberDef* md) {
  if (!record_on || !obj || !md) return;
  if (!md->type || !md->type->IsEnum()) {
    ScriptRecordAssignment(obj, md);
    return;
  }
  RecordScript(obj->GetPath() + "." + md->name + " = " + ScopedEnumText(md->type, md->GetValStr(obj)) +
               ";\n");
}

namespace {
// the memory limit of the cgroup the process runs in (v2 memory.max, or v1's
// memory.limit_in_bytes); 0 when there is none
double CgroupLimit() {
  std::ifstream cg("/proc/self/cgroup");
  std::string line, v2_path, v1_path;
  while (std::getline(cg, line)) {
    // Only the first two colons split the line, so a path may contain more. b is npos when either
    // is absent, so the next test covers both.
    const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string ctl = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
    if (line.compare(0, a, "0") == 0 && ctl.empty()) v2_path = path;
    else if ((',' + ctl + ',').find(",memory,") != std::string::npos) v1_path = path;
  }
  // A file that is absent, says "max" or does not parse as a positive number gives 0, which walk
  // takes as no limit at this level.
  auto read_num = [](const std::string& f) {
    std::ifstream in(f);
    std::string w;
    if (!(in >> w) || w == "max") return 0.0;
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    // v1 writes its "no limit" as a number near 2^63
    return end && *end == '\0' && v > 0 && v < 4e18 ? v : 0.0;
  };
  // the limit of each cgroup up to the root holds for the process (in a container the
  // process's own folder may not be there: its root is)
  double lim = 0;
  // For /a/b it reads the folders /a/b, /a and the mount itself, and keeps the lowest limit. The
  // loop ends because p starts with '/', so each cut makes it shorter.
  auto walk = [&](const std::string& mount, std::string p, const char* file) {
    for (;;) {
      const double v = read_num(mount + p + "/" + file);
      if (v > 0 && (lim == 0 || v < lim)) lim = v;
      if (p.empty() || p == "/") return;
      p = p.substr(0, p.rfind('/'));
    }
  };
  if (!v2_path.empty()) {
    // The v2 tree may be mounted at either place; the one that is not there reads as no limit.
    walk("/sys/fs/cgroup", v2_path, "memory.max");
    walk("/sys/fs/cgroup/unified", v2_path, "memory.max");
  }
  if (!v1_path.empty()) walk("/sys/fs/cgroup/memory", v1_path, "memory.limit_in_bytes");
  return lim;
}
}  // namespace

// The most one object may take: max_alloc_mb, or by default the memory there is for the
// process (the machine's, or its cgroup's limit when lower); and under an address-space limit
// (ulimit -v, as batch queues set it) never more than is left of it, where a larger size could
// only end in a failed allocation
bool taMisc::FitsInMemory(double bytes) {
  // Worked out once, at the first call, so a cgroup limit changed later goes unnoticed;
  // max_alloc_mb and the address-space limit are read afresh each time.
  static const double machine = [] {
    const double phys = (double)sysconf(_SC_PHYS_PAGES) * (double)sysconf(_SC_PAGESIZE);
    const double cg = CgroupLimit();
    return cg > 0 && cg < phys ? cg : phys;
  }();
  // Written as a negation so that NaN is refused along with negative sizes; NaN would slip through
  // the "greater than" tests below.
  if (!(bytes >= 0)) return false;
  // A setting of 512 allows 536870912 bytes, that size included. A positive setting replaces the
  // machine's figure even when it is the larger one.
  double limit = max_alloc_mb > 0 ? (double)max_alloc_mb * 1024.0 * 1024.0 : machine;
  if (bytes > limit) return false;
  struct rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    // what the process has mapped already (its first field, in pages)
    double mapped = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      unsigned long long pages = 0;
      if (std::fscanf(f, "%llu", &pages) == 1) mapped = (double)pages * (double)sysconf(_SC_PAGESIZE);
      std::fclose(f);
    }
    // With a 4 GB limit and 1 GB mapped, up to 3 GB passes. If statm cannot be read, mapped stays
    // 0 and the whole limit is the measure.
    if (bytes > (double)rl.rlim_cur - mapped) return false;
  }
  return true;
}

taString taMisc::MemText(double bytes) {
  // 1 byte gives "1 MB" and 1048577 bytes give "2 MB". The cap at 9e18 keeps a huge or infinite
  // size within the range of long long, where the cast would otherwise be undefined.
  return taString((long long)std::min(std::ceil(bytes / (1024.0 * 1024.0)), 9e18)) + " MB";
}
