/*
 * Keeps a table that ties each setting's key to the address of a live variable, with a kind that
 * says how to cast it. Load parses the text line by line and writes through those addresses; Save
 * reads the variables back through the same table. State sits in two function-local lists: the
 * bound entries, and the pairs from the last file read whose key had no entry. A part must
 * therefore bind its key before Load runs, or the value goes to the second list and its variable
 * keeps what it had.
 */
#include "taPreferences.h"
#include "taFiler.h"
#include "taMisc.h"

#include <cstdlib>
#include <cerrno>
#include <sstream>
#include <sys/stat.h>

std::vector<taPreferences::Entry>& taPreferences::entries() {
  // Built on the first call, so a Bind* made during another file's static initialisation already
  // finds the list. Only addresses are taken here; no setting is read yet.
  static std::vector<Entry> e = [] {
    std::vector<Entry> v;
    auto add = [&v](const char* key, const char* desc, Kind kind, void* addr, int min_int = 0) {
      Entry x;
      x.key = key;
      x.desc = desc;
      x.kind = kind;
      x.addr = addr;
      x.min_int = min_int;
      v.push_back(x);
    };
    // With no minimum given it is 0, so n_threads = 0 is accepted and -1 is refused.
    add("n_threads", "number of threads for computation (0 = the machine's cores)", P_INT,
        &taMisc::thread_defaults_n_threads);
    add("undo", "diagnostic output about undo records", P_BOOL, &taMisc::undo);
    add("undo_depth", "the most undo steps each project keeps (the oldest go first; 0 = no undo)", P_INT,
        &taMisc::undo_depth);
    // The minimum of 1 makes set_entry refuse undo_mem_mb = 0, whereas undo_depth takes 0 to mean
    // no undo.
    add("undo_mem_mb", "the most memory, in MB, that each project's undo steps take (the oldest go first)", P_INT,
        &taMisc::undo_mem_mb, 1);
    add("max_alloc_mb",
        "the most memory, in MB, that one object made from a file or a script may take (0 = what the process may "
        "take: the machine's memory, or its cgroup's limit, and no more than is left under its address-space limit)",
        P_INT, &taMisc::max_alloc_mb);
    return v;
  }();
  return e;
}

std::vector<std::pair<taString, taString>>& taPreferences::unknown() {
  static std::vector<std::pair<taString, taString>> u;
  return u;
}

void taPreferences::Bind(const Entry& e) {
  // A key has one entry at most: binding it again replaces the old address, text and minimum in
  // place, so the later binding wins and the order in the saved file stays.
  for (Entry& x : entries()) {
    if (x.key == e.key) { x = e; return; }
  }
  entries().push_back(e);
}

// The entry keeps the bare address, so the variable must outlive every later Load and Save. A
// setting that may go below zero needs its own min_val, as the default is 0.
void taPreferences::BindInt(const taString& key, int* addr, const taString& desc, int min_val) {
  Entry e;
  e.key = key; e.desc = desc; e.kind = P_INT; e.addr = addr; e.min_int = min_val;
  Bind(e);
}
void taPreferences::BindBool(const taString& key, bool* addr, const taString& desc) {
  Entry e;
  e.key = key; e.desc = desc; e.kind = P_BOOL; e.addr = addr;
  Bind(e);
}
void taPreferences::BindFloat(const taString& key, float* addr, const taString& desc) {
  Entry e;
  e.key = key; e.desc = desc; e.kind = P_FLOAT; e.addr = addr;
  Bind(e);
}
void taPreferences::BindString(const taString& key, taString* addr, const taString& desc) {
  Entry e;
  e.key = key; e.desc = desc; e.kind = P_STRING; e.addr = addr;
  Bind(e);
}

// The result points into the vector; a Bind that adds an entry may move the elements, so use it at
// once and don't store it.
const taPreferences::Entry* taPreferences::FindEntry(const taString& key) {
  for (const Entry& e : entries()) if (e.key == key) return &e;
  return nullptr;
}

taString taPreferences::UnknownValue(const taString& key) {
  // A key that stands twice in the file is listed twice; the first one's value is returned.
  for (auto& [k, v] : unknown()) if (k == key) return v;
  return taString();
}

taString taPreferences::PrefsFile() {
  taString base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset. With HOME=/home/u the base becomes
  // /home/u/.config, and without HOME it is .config under the working directory.
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = taString(home && *home ? home : ".") + "/.config";
  }
  return base + "/" + taMisc::app_prefs_key + "/prefs";
}

namespace {
taString entry_text(const taPreferences::Entry& e) {
  // The casts are right only while kind matches the type behind addr; the Bind* functions set the
  // two together for that reason.
  switch (e.kind) {
    case taPreferences::P_INT: return taString(*static_cast<int*>(e.addr));
    case taPreferences::P_BOOL: return taString(*static_cast<bool*>(e.addr));
    case taPreferences::P_FLOAT: return taString(*static_cast<float*>(e.addr));
    case taPreferences::P_STRING: return *static_cast<taString*>(e.addr);
  }
  return taString();
}

// Parses v completely before writing, so on false the variable still has its old value, which Load
// then quotes in its warning.
bool set_entry(const taPreferences::Entry& e, const taString& v) {
  bool ok = false;
  switch (e.kind) {
    case taPreferences::P_INT: {
      int x = v.toInt(&ok);
      // The entry's own minimum applies here: undo_mem_mb = 0 parses well but is below 1, so it is
      // refused.
      if (!ok || x < e.min_int) return false;
      *static_cast<int*>(e.addr) = x;
      return true;
    }
    case taPreferences::P_BOOL: {
      // Lower case first, so "Yes" and "TRUE" are taken too; any word outside the two lists is
      // refused rather than read as false.
      taString t = v.downcase();
      if (t == "true" || t == "1" || t == "yes" || t == "on") *static_cast<bool*>(e.addr) = true;
      else if (t == "false" || t == "0" || t == "no" || t == "off") *static_cast<bool*>(e.addr) = false;
      else return false;
      return true;
    }
    case taPreferences::P_FLOAT: {
      float x = v.toFloat(&ok);
      if (!ok) return false;
      *static_cast<float*>(e.addr) = x;
      return true;
    }
    case taPreferences::P_STRING:
      *static_cast<taString*>(e.addr) = v;
      return true;
  }
  return false;
}

// makes the folders above path
void make_parent_dirs(const taString& path) {
  // Starts at 1 to skip the leading slash. For /a/b/prefs it makes /a, then /a/b; the last part
  // has no slash after it and is left for the file. The results of mkdir are ignored because a
  // folder that exists also fails; a real failure shows when the file is written.
  for (int i = 1; i < path.length(); ++i) {
    if (path[i] != '/') continue;
    taString d = path.before(i);
    ::mkdir(d.chars(), 0755);
  }
}
}  // namespace

bool taPreferences::Load(const taString& path_in) {
  taString path = path_in.empty() ? PrefsFile() : path_in;
  struct stat st;
  if (::stat(path.chars(), &st) != 0) return true;   // no file yet: the defaults stand
  std::string text;
  taString err;
  if (!taFiler::ReadFile(path, text, &err)) {
    taMisc::Error("Preferences:", err);
    return false;
  }
  // Cleared only once the text has been read, so a missing or unreadable file leaves the kept
  // pairs for the next Save.
  unknown().clear();
  std::istringstream is(text);
  std::string raw;
  int line = 0;
  bool ok = true;
  // a file that is not one of preferences (a binary, another program's) would give a warning
  // for nearly every line: the first few tell what is wrong, one line says how many more
  const int kMaxWarned = 10;
  int bad = 0;
  // Every bad line is counted and makes Load return false, but only the first ten are reported one
  // by one. With 12 bad lines, ten are shown and the closing line says 2 more of 12.
  auto warn_bad = [&](auto&&... pieces) {
    ok = false;
    if (++bad <= kMaxWarned) taMisc::Warning("Preferences:", path.excerpt() + ": line " + taString(line) + ":", pieces...);
  };
  // a line ends in LF, CR LF or a CR alone
  taString why;
  for (taFiler::LineRead got; (got = taFiler::GetLine(is, raw, &why)) != taFiler::END;) {
    ++line;
    // Not counted in bad, since reading stops here; the settings from earlier lines stay applied.
    if (got == taFiler::TOO_LONG) {
      taMisc::Warning("Preferences:", path + ": line " + taString(line) + ":", why, "-- the lines from there on are not read");
      ok = false;
      break;
    }
    taString l = taString(raw).trim();
    if (l.empty() || l[0] == '#') continue;
    int eq = l.index('=');
    // Catches both a line without '=' and one with nothing before it, such as "= 5".
    if (eq <= 0) {
      warn_bad("expected key = value, got:", l.excerpt());
      continue;
    }
    taString key = l.before(eq).trim();
    taString val = l.after(eq).trim();
    // Values take effect as they are read, so when a bound key is repeated the last valid line
    // wins.
    const Entry* e = FindEntry(key);
    if (!e) {
      unknown().emplace_back(key, val);
      continue;
    }
    if (!set_entry(*e, val)) warn_bad("bad value", val.quoted_start(), "for", key.excerpt(), "-- keeping", entry_text(*e));
  }
  if (bad > kMaxWarned)
    taMisc::Warning("Preferences:", path.excerpt() + ":", taString(bad - kMaxWarned),
                    bad - kMaxWarned == 1 ? "more bad line" : "more bad lines", "(of " + taString(bad) + ")",
                    bad - kMaxWarned == 1 ? "is" : "are", "not shown -- is this a preferences file?");
  return ok;
}

bool taPreferences::Save(const taString& path_in) {
  taString path = path_in.empty() ? PrefsFile() : path_in;
  std::ostringstream os;
  os << "# " << taMisc::app_name << " preferences\n";
  // The description goes out as a '#' line, which Load skips, so saving again doesn't pile up old
  // descriptions.
  for (const Entry& e : entries()) os << "# " << e.desc << "\n" << e.key << " = " << entry_text(e) << "\n";
  for (auto& [k, v] : unknown()) os << k << " = " << v << "\n";
  // The first save of a new user has no folder yet, and the write would fail without it.
  make_parent_dirs(path);
  taString err;
  if (!taFiler::WriteFileAtomic(path, os.str(), false, &err)) {
    taMisc::Error("Preferences:", err);
    return false;
  }
  return true;
}
