// calvetra_refdoc: writes the reference of the script-callable types from the type registry:
// an index (README.md) and one page per class, with its own members (type, default, help
// text) and methods (arguments with their defaults, help text), its nested enums, and links
// to its base and derived classes. Inherited members are documented on the base's page.
//
//   calvetra_refdoc DIR           writes the pages into DIR (files no longer made are removed)
//   calvetra_refdoc --check DIR   compares DIR with what would be written; exit 1 when stale
//
// The calls that scripts make outside the registry (taMisc's reports and settings, the String
// methods, the operations every object has) come from the script engine's own table, with
// their help texts. The text depends on the registrations only, so it is the same on every
// machine.

#include "Network.h"
#include "TypeDef.h"
#include "ZscBuiltins.h"
#include "taString.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* kRegenerate = "make docs";

// one table cell: no line breaks, no column breaks
std::string Cell(const taString& s) {
  std::string r;
  const std::string t = s.trim().str();
  for (char c : t) {
    if (c == '\n' || c == '\r' || c == '\t') r += ' ';
    else if (c == '|') r += "\\|";
    else r += c;
  }
  return r;
}

// a non-owning pointer list (a member scripts read as a read-only view of its entries)
bool IsPtrList(const TypeDef* td) { return td && td->kind == TypeDef::TK_OTHER && td->pointee && td->ops.get_var; }

bool Documented(const TypeDef* td) { return td && (td->IsClass() || IsPtrList(td)) && !td->name.empty(); }

std::string Link(const TypeDef* td) {
  if (!Documented(td)) return td ? td->name.str() : "?";
  return "[" + td->name.str() + "](" + td->name.str() + ".md)";
}

std::string TypeText(const TypeDef* td, bool link) {
  if (!td) return "?";
  switch (td->kind) {
    case TypeDef::TK_VOID: return "void";
    case TypeDef::TK_STRING: return "String";
    case TypeDef::TK_VARIANT: return "Variant";
    case TypeDef::TK_PTR:
    case TypeDef::TK_SMARTREF:
      if (td->pointee) return (link ? Link(td->pointee) : td->pointee->name.str()) + "*";
      return td->name.str();
    case TypeDef::TK_ENUM:
      return td->owner ? td->owner->name.str() + "::" + td->name.str() : td->name.str();
    case TypeDef::TK_CLASS: return link ? Link(td) : td->name.str();
    default: return link && IsPtrList(td) ? Link(td) : td->name.str();
  }
}

// the directives a reader of a script cares about
std::string Notes(const OptionList& o) {
  std::string r;
  for (const char* w : {"READ_ONLY", "HIDDEN", "NO_SAVE", "NO_INHERIT"}) {
    if (!o.Has(w)) continue;
    if (!r.empty()) r += ", ";
    r += w;
  }
  return r;
}

std::string Signature(const MethodDef* m) {
  std::string s = m->is_static ? "static " : "";
  s += TypeText(m->type, false) + " " + m->name.str() + "(";
  for (int i = 0; i < m->ArgCount(); ++i) {
    if (i) s += ", ";
    s += TypeText(m->arg_types[i], false);
    // passed by reference: an object itself, or a variable that takes the method's value
    if (m->arg_types[i]->IsClass() || m->HasOption("ARG_REF_" + taString(i))) s += "&";
    if (i < (int)m->arg_names.size() && !m->arg_names[i].empty()) s += " " + m->arg_names[i].str();
    if (i < (int)m->arg_defs.size() && !m->arg_defs[i].empty()) s += " = " + m->arg_defs[i].str();
  }
  return s + ")";
}

std::string Page(const TypeDef* td) {
  std::ostringstream o;
  o << "# " << td->name << "\n\n";
  if (!td->desc.trim().empty()) o << Cell(td->desc) << "\n\n";
  if (IsPtrList(td)) {
    o << "A list of " << Link(td->pointee) << " pointers that does not own them. A script reads it as it is at\n"
      << "that moment and cannot change it: its `size`, and its elements by index (`list[i]`, 0 first).\n";
    return o.str();
  }
  if (td->parent) o << "Inherits from " << Link(td->parent) << ".";
  else o << "A base class.";
  if (td->IsAbstract()) o << " Abstract: scripts use it through its derived classes.";
  o << "\n";
  std::vector<const TypeDef*> kids;
  for (const TypeDef* c : td->children)
    if (Documented(c)) kids.push_back(c);
  std::sort(kids.begin(), kids.end(), [](auto* a, auto* b) { return a->name < b->name; });
  if (!kids.empty()) {
    o << "Derived classes:";
    for (size_t i = 0; i < kids.size(); ++i) o << (i ? ", " : " ") << Link(kids[i]);
    o << ".\n";
  }

  std::vector<const MemberDef*> mems;
  for (const MemberDef* m : td->members())
    if (m->owner_type == td) mems.push_back(m);
  if (!mems.empty()) {
    o << "\n## Members\n\n| member | type | default | notes | help |\n|---|---|---|---|---|\n";
    for (const MemberDef* m : mems)
      o << "| `" << m->name << "` | " << TypeText(m->type, true) << " | " << Cell(m->GetDefault()) << " | "
        << Notes(m->options) << " | " << Cell(m->desc) << " |\n";
  }

  std::vector<const MethodDef*> meths;
  for (const MethodDef* m : td->methods())
    if (m->owner_type == td) meths.push_back(m);
  if (!meths.empty()) {
    o << "\n## Methods\n\n";
    for (const MethodDef* m : meths) {
      o << "- `" << Signature(m) << "`";
      if (!m->desc.trim().empty()) o << " -- " << Cell(m->desc);
      o << "\n";
    }
  }

  for (const TypeDef* e : td->sub_types) {
    if (!e->IsEnum()) continue;
    e->FillEnumVals();
    o << "\n## Enum " << td->name << "::" << e->name << (e->HasOption("BITS") ? " (bit flags)" : "") << "\n\n";
    if (!e->desc.trim().empty()) o << Cell(e->desc) << "\n\n";
    o << "| name | value | help |\n|---|---|---|\n";
    for (const EnumDef& v : e->enum_vals) o << "| `" << v.name << "` | " << v.enum_no << " | " << Cell(v.desc) << " |\n";
  }
  return o.str();
}

// a class of static calls the script engine provides (taMisc, taiMiscCore)
std::string BuiltinClassPage(const std::string& cls) {
  std::ostringstream o;
  o << "# " << cls << "\n\n";
  if (cls == "taMisc")
    o << "Reports, questions and settings of the program, called as `taMisc::Info(...)`. Not a reflected class:\n"
      << "the script engine provides these calls.\n";
  else
    o << "The program's own operations, called as `" << cls << "::Quit()`. Not a reflected class: the script\n"
      << "engine provides these calls.\n";
  std::string vals, calls;
  for (int i = 0; i < ZscBuiltins::NStatics(); ++i) {
    const ZscBuiltinFun& f = ZscBuiltins::Static(i);
    if (cls != f.cls) continue;
    if (f.is_value) vals += std::string("| `") + f.name + "` | " + Cell(f.desc) + " |\n";
    else calls += std::string("- `") + f.name + "(" + f.args + ")` -- " + Cell(f.desc) + "\n";
  }
  if (!vals.empty()) o << "\n## Values\n\nRead without a call: `bool g = " << cls << "::gui_active;`\n\n| value | help |\n|---|---|\n" << vals;
  if (!calls.empty()) o << "\n## Calls\n\n" << calls;
  return o.str();
}

// the methods of every String value
std::string StringPage() {
  std::ostringstream o;
  o << "# String\n\n"
    << "A text value (`String nm = \"Hidden\";`). `+` joins texts, and numbers or objects with them; `==`,\n"
    << "`!=`, `<` ... compare texts. Positions count from 0. The methods that edit change the variable\n"
    << "they are called on.\n\n## Methods\n\n";
  for (int i = 0; i < ZscBuiltins::NStringMethods(); ++i) {
    const ZscStringMethod& m = ZscBuiltins::StringMethod(i);
    o << "- `" << m.name << "(" << m.args << ")` -- " << Cell(m.desc) << "\n";
  }
  return o.str();
}

// the operations of every object, whatever its type registers
std::string ObjectMethodsSection() {
  std::ostringstream o;
  o << "\n## Methods every object has\n\n";
  for (int i = 0; i < ZscBuiltins::NObjMethods(); ++i) {
    const ZscObjMethod& m = ZscBuiltins::ObjMethod(i);
    o << "- `" << m.name << "(" << m.args << ")` -- " << Cell(m.desc) << "\n";
  }
  return o.str();
}

std::map<std::string, std::string> AllPages() {
  // the model library's types are registered when it loads: make sure it is linked in
  (void)Network::StatTypeDef();
  std::vector<const TypeDef*> types;
  for (const TypeDef* td : TypeDef::AllTypes())
    if (Documented(td)) types.push_back(td);
  std::sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
  std::map<std::string, std::string> pages;
  std::ostringstream idx;
  idx << "# Script reference\n\n"
      << "The classes that scripts (ZSC) and programs reach: their members with their help texts, their\n"
      << "methods with argument names and defaults, and their enums. Each page lists what its class\n"
      << "declares; inherited members and methods are on the pages of its bases.\n\n"
      << "Generated from the type registry by `calvetra_refdoc`; after changing a registration run\n"
      << "`" << kRegenerate << "` (a test fails while these pages are stale).\n\n"
      << "| class | base | description |\n|---|---|---|\n";
  for (const TypeDef* td : types) {
    pages[td->name.str() + ".md"] = Page(td);
    if (td->name == "taBase") pages["taBase.md"] += ObjectMethodsSection();
    idx << "| " << Link(td) << " | " << (td->parent ? td->parent->name.str() : "") << " | " << Cell(td->desc) << " |\n";
  }
  idx << "\nProvided by the script engine itself: [String](String.md) (the methods of text values),\n"
      << "[taMisc](taMisc.md) (reports, questions, settings), [taiMiscCore](taiMiscCore.md), and the methods\n"
      << "every object has (on the [taBase](taBase.md) page). The language is described in\n"
      << "[../zsc.md](../zsc.md).\n";
  pages["String.md"] = StringPage();
  pages["taMisc.md"] = BuiltinClassPage("taMisc");
  pages["taiMiscCore.md"] = BuiltinClassPage("taiMiscCore");
  pages["README.md"] = idx.str();
  return pages;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Check(const fs::path& dir, const std::map<std::string, std::string>& pages) {
  std::vector<std::string> stale;
  for (const auto& [name, text] : pages) {
    fs::path p = dir / name;
    if (!fs::is_regular_file(p)) stale.push_back(name + " (missing)");
    else if (ReadAll(p) != text) stale.push_back(name + " (differs)");
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".md" && !pages.count(e.path().filename().string()))
      stale.push_back(e.path().filename().string() + " (no such class any more)");
  if (stale.empty()) {
    std::cout << "reference is current: " << pages.size() << " pages in " << dir.string() << "\n";
    return 0;
  }
  std::cerr << "the script reference in " << dir.string() << " is stale (" << stale.size() << " pages):\n";
  for (size_t i = 0; i < stale.size() && i < 20; ++i) std::cerr << "  " << stale[i] << "\n";
  if (stale.size() > 20) std::cerr << "  ...\n";
  std::cerr << "regenerate it with: " << kRegenerate << "\n";
  return 1;
}

int Write(const fs::path& dir, const std::map<std::string, std::string>& pages) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".md" && !pages.count(e.path().filename().string())) fs::remove(e.path(), ec);
  for (const auto& [name, text] : pages) {
    fs::path p = dir / name;
    if (fs::is_regular_file(p) && ReadAll(p) == text) continue;
    fs::path tmp = p;
    tmp += ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out.flush()) {
        std::cerr << "cannot write " << tmp.string() << "\n";
        return 1;
      }
    }
    fs::rename(tmp, p, ec);
    if (ec) {
      std::cerr << "cannot write " << p.string() << ": " << ec.message() << "\n";
      return 1;
    }
  }
  std::cout << "wrote " << pages.size() << " pages into " << dir.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (!(argc == 2 && argv[1][0] != '-') && !check) {
    std::cerr << "usage: calvetra_refdoc [--check] DIR\n";
    return 2;
  }
  fs::path dir = argv[argc - 1];
  auto pages = AllPages();
  return check ? Check(dir, pages) : Write(dir, pages);
}
