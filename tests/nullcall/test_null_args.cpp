// Scripts may pass NULL for any object argument. For every registered type that can be made,
// views and windows included (placed in a project's tree where it needs an owner), every
// script-callable method with object arguments is called from a script with NULL for those and
// defaults for the rest (and, with several objects, once more for each with only that one
// NULL), each call in a forked child: a crash, an abort or a hang is listed, and any listed
// call fails.
//
// NULLCALL_ONLY=Type::Method (comma-separated) runs just those calls; NULLCALL_VERBOSE=1 prints
// each call's messages.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BpNetwork.h"
#include "BpProject.h"
#include "CalvetraRoot.h"
#include "CsNetwork.h"
#include "CsProject.h"
#include "LeabraNetwork.h"
#include "LeabraProject.h"
#include "SoNetwork.h"
#include "SoProject.h"
#include "TypeDef.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "ZscVarSlot.h"
#include "taList_impl.h"
#include "taMisc.h"

#include <QApplication>

namespace {

struct Call {
  TypeDef* type;
  MethodDef* meth;
  int null_arg = -1;   // the one object argument given as NULL (the others real), -1 = all NULL
  std::string Name() const {
    return type->name.str() + "::" + meth->name.str() + (null_arg < 0 ? "" : " (NULL " + meth->arg_names[null_arg].str() + ")");
  }
  std::string Owner() const { return meth->owner_type ? meth->owner_type->name.str() : "?"; }
};

bool IsObjectArg(const TypeDef* at) {
  return at->IsPointer() || at->IsSmartRef() || at->kind == TypeDef::TK_TYPEDEF || at->kind == TypeDef::TK_MEMBERDEF;
}

// methods that ask the user for a file or write where the caller names
bool Skipped(const MethodDef* m) {
  for (const taString& o : m->options.opts)
    if (o.startsWith("FILE_DIALOG")) return true;
  return false;
}

std::vector<Call> AllCalls() {
  std::vector<Call> calls;
  std::set<std::string> only;
  if (const char* s = getenv("NULLCALL_ONLY")) {
    std::stringstream ss(s);
    for (std::string w; std::getline(ss, w, ',');) only.insert(w);
  }
  for (TypeDef* td : TypeDef::AllTypes()) {
    if (!td->IsClass() || td->IsAbstract() || td->name.empty()) continue;
    for (MethodDef* m : td->methods()) {
      bool obj_arg = false;
      for (TypeDef* at : m->arg_types) obj_arg = obj_arg || IsObjectArg(at);
      if (!obj_arg || Skipped(m)) continue;
      Call c{td, m};
      if (!only.empty() && !only.count(td->name.str() + "::" + m->name.str())) continue;
      calls.push_back(c);
      // with several objects, each one NULL beside real ones: a method may check only some
      int n_obj = 0;
      for (TypeDef* at : m->arg_types) n_obj += IsObjectArg(at);
      for (int i = 0; n_obj > 1 && i < m->ArgCount(); ++i)
        if (IsObjectArg(m->arg_types[i])) calls.push_back(Call{td, m, i});
    }
  }
  return calls;
}

// A root with one project of each model family, each with a small connected network, so
// that a layer, a spec, a unit ... is made where the program would have it.
struct World {
  CalvetraRoot* root = nullptr;
  std::vector<taBase*> nets;

  World() {
    root = new CalvetraRoot;
    taBase::Ref(root);
    root->SetName("root");
    tabMisc::root = root;
    struct Fam {
      TypeDef* prj;
      TypeDef* net;
    } fams[] = {{LeabraProject::StatTypeDef(), LeabraNetwork::StatTypeDef()},
                {BpProject::StatTypeDef(), BpNetwork::StatTypeDef()},
                {CsProject::StatTypeDef(), CsNetwork::StatTypeDef()},
                {SoProject::StatTypeDef(), SoNetwork::StatTypeDef()}};
    for (const Fam& f : fams) {
      auto* prj = static_cast<ProjectBase*>(root->projects.New(1, f.prj));
      auto* net = static_cast<Network*>(prj->networks.New(1, f.net));
      for (const char* nm : {"Input", "Output"}) {
        Layer* l = net->layers.New(1);
        l->SetName(nm);
        l->un_geom.x = 2;
        l->un_geom.y = 2;
        l->UpdateAfterEdit();
      }
      Projection* p = net->layers.FastEl(1)->projections.New(1);
      p->from_type = Projection::CUSTOM;
      p->from = net->layers.FastEl(0);
      p->UpdateAfterEdit();
      net->Build();
      net->Connect();
      prj->GetNewInputDataTable("Inputs");
      prj->GetNewProgram("Prog");
      nets.push_back(net);
    }
  }

  ~World() {
    tabMisc::root = nullptr;
    taBase::unRefDone(root);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // every list in the tree under obj, by walking inline members and list elements
  static void Lists(taBase* obj, std::vector<taList_impl*>& out, int depth = 0) {
    if (!obj || depth > 12) return;
    if (auto* l = dynamic_cast<taList_impl*>(obj)) {
      out.push_back(l);
      for (taBase* el : l->els())
        if (el && el->GetOwner() == l) Lists(el, out, depth + 1);
    }
    for (MemberDef* md : obj->GetTypeDef()->members()) {
      if (md->is_static || !md->type->IsClass()) continue;
      Lists(static_cast<taBase*>(md->GetOff(obj)), out, depth + 1);
    }
  }

  // the family a type belongs to, by the first base named for one: the network that owns it
  static int Family(const TypeDef* td) {
    const char* pre[] = {"Leabra", "Bp", "Cs", "So"};
    for (; td; td = td->parent)
      for (int i = 0; i < 4; ++i)
        if (td->name.startsWith(pre[i])) return i;
    return 0;
  }

  // the first object of type td in the family's project (depth first), null when none
  static taBase* Find(taBase* obj, const TypeDef* td, int depth = 0) {
    if (!obj || depth > 12) return nullptr;
    if (obj->InheritsFrom(td)) return obj;
    if (auto* l = dynamic_cast<taList_impl*>(obj))
      for (taBase* el : l->els())
        if (el && el->GetOwner() == l)
          if (taBase* f = Find(el, td, depth + 1)) return f;
    for (MemberDef* md : obj->GetTypeDef()->members()) {
      if (md->is_static || !md->type->IsClass()) continue;
      if (taBase* f = Find(static_cast<taBase*>(md->GetOff(obj)), td, depth + 1)) return f;
    }
    return nullptr;
  }

  // a new object of td, owned by the narrowest list of its family's project that takes it
  // (free-standing when none does)
  taBase* Make(TypeDef* td) {
    std::vector<taList_impl*> lists;
    Lists(root->projects.FastEl(Family(td)), lists);
    taList_impl* best = nullptr;
    int best_depth = -1;
    for (taList_impl* l : lists) {
      const TypeDef* req = l->ReqElType();
      if (!req || !td->InheritsFrom(req)) continue;
      int d = 0;
      for (const TypeDef* t = req; t; t = t->parent) ++d;
      if (d > best_depth) best = l, best_depth = d;
    }
    if (best)
      if (taBase* obj = best->New_(1, td)) return obj;
    taBase* obj = td->MakeToken();
    if (obj) taBase::Ref(obj);
    return obj;
  }
};

// the script line that calls m on `this` with NULL for object arguments: values of the others
// are host variables (their default, else zero) up to the last object argument
bool CallScript(World& w, const Call& c, ZscStandaloneHost& host, std::string& text) {
  MethodDef* m = c.meth;
  int last = -1;
  for (int i = 0; i < m->ArgCount(); ++i)
    if (IsObjectArg(m->arg_types[i])) last = i;
  int n = std::max(last + 1, m->MinArgs());
  text = "this." + m->name.str() + "(";
  for (int i = 0; i < n; ++i) {
    TypeDef* at = m->arg_types[i];
    const std::string nm = std::string("a").append(std::to_string(i));
    if (i) text += ", ";
    if (IsObjectArg(at) && (c.null_arg < 0 || c.null_arg == i || !at->pointee)) {
      text += "NULL";
      continue;
    }
    if (IsObjectArg(at)) {
      taBase* real = World::Find(w.root->projects.FastEl(World::Family(c.type)), at->pointee);
      if (!real || !host.AddVar(nm, at->pointee, Variant(real))) return false;
      text += nm;
      continue;
    }
    Variant v;
    taString def = m->arg_defs[i];
    if (def.startsWith("\"") && def.endsWith("\"") && def.length() >= 2) def = def.at(1, def.length() - 2);
    if (def.empty() || !ZscVarSlot::Convert(Variant(def), at, v)) ZscVarSlot::Convert(Variant(0), at, v);
    if (!host.AddVar(nm, at, v)) return false;
    text += nm;
  }
  text += ");\n";
  return true;
}

enum Outcome { OK = 0, NOT_MADE = 3, NO_SCRIPT = 4, NO_OBJECT = 5 };

// in the child: make the object, call, report how it went by the exit code
[[noreturn]] void RunChild(World& w, const Call& c) {
  alarm(20);
  taBase* obj = w.Make(c.type);
  if (!obj) _exit(NOT_MADE);
  ZscStandaloneHost host;
  host.SetThis(obj);
  std::string text;
  if (!CallScript(w, c, host, text)) _exit(c.null_arg < 0 ? NO_SCRIPT : NO_OBJECT);
  ZscScript s;
  if (getenv("NULLCALL_VERBOSE")) fprintf(stderr, "%s: %s", c.Name().c_str(), text.c_str());
  if (!s.Compile(text.c_str(), &host)) _exit(NO_SCRIPT);
  s.Run();
  fflush(stdout);
  fflush(stderr);
  _exit(OK);
}

struct Result {
  Call call;
  int status;
};

// runs the calls in forked children, jobs at a time; the failures as "Type::Method: what"
std::vector<std::string> RunAll(World& w, const std::vector<Call>& calls, int jobs, int& not_made) {
  std::vector<std::string> bad;
  std::map<pid_t, size_t> running;
  size_t next = 0;
  const bool verbose = getenv("NULLCALL_VERBOSE") != nullptr;
  fflush(stdout);
  fflush(stderr);
  while (next < calls.size() || !running.empty()) {
    while (next < calls.size() && (int)running.size() < jobs) {
      pid_t pid = fork();
      if (pid == 0) {
        int fd = open("/dev/null", O_RDWR);
        dup2(fd, 0);
        if (!verbose) {
          dup2(fd, 1);
          dup2(fd, 2);
        }
        RunChild(w, calls[next]);
      }
      if (pid < 0) {
        bad.push_back("fork failed");
        return bad;
      }
      running[pid] = next++;
    }
    int st = 0;
    pid_t pid = waitpid(-1, &st, 0);
    if (pid <= 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    const Call& c = calls[it->second];
    running.erase(it);
    if (WIFSIGNALED(st)) {
      int sig = WTERMSIG(st);
      bad.push_back(c.Name() + " (of " + c.Owner() + "): " + (sig == SIGALRM ? std::string("hangs") : "signal " + std::to_string(sig)));
    } else if (WEXITSTATUS(st) == NOT_MADE || WEXITSTATUS(st) == NO_OBJECT) {
      ++not_made;
    } else if (WEXITSTATUS(st) != OK) {
      bad.push_back(c.Name() + ": exit " + std::to_string(WEXITSTATUS(st)));
    }
  }
  return bad;
}

}  // namespace

// the view and window types need an application; offscreen, so no display is needed
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

TEST(NullObjectArguments, NoScriptCallableMethodCrashes) {
  const std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("nullcall." + std::to_string(getpid()));
  std::filesystem::create_directories(tmp);
  const auto old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(tmp);   // whatever a call writes lands here
  World w;
  std::vector<Call> calls = AllCalls();
  ASSERT_FALSE(calls.empty());
  int not_made = 0;
  const char* j = getenv("NULLCALL_JOBS");
  std::vector<std::string> bad = RunAll(w, calls, j ? atoi(j) : 4, not_made);
  std::filesystem::current_path(old_cwd);
  std::filesystem::remove_all(tmp);
  printf("%zu calls, %d of them not made (no object of the type or of a real argument's)\n", calls.size(), not_made);
  std::string list;
  for (const std::string& b : bad) list += "  " + b + "\n";
  EXPECT_TRUE(bad.empty()) << bad.size() << " of " << calls.size() << " calls with NULL objects failed:\n" << list;
}
