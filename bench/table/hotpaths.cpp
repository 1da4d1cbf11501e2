// The hot paths side by side with their peers and floors, measured in one run and printed as
// one table of ratios: net input against OpenBLAS sgemv and the STREAM triad, online
// backpropagation against PyTorch on the CPU and a hand BLAS-2 floor, building and weight
// initialisation against a bare allocate-and-fill loop (with bytes per connection), weights
// files in MB/s, thread dispatch, removing connections, a numeric ZSC loop against python3
// and C++, and Leabra: the cycle against sgemv and the triad, its thread scaling, the small
// network's cycles per second, one training epoch of the demo network on one thread and on
// all, and bytes per connection against the stored variables plus one index. Goals are printed beside the figures; nothing here asserts them.
//
//   calvetra_hotpaths [--quick] [--only section] [--peers-script path/to/peers.py]
//
// Times are the best of several repetitions, so other work on the machine inflates them
// less. PyTorch and python3 run in a child process (bench/table/peers.py); without python3
// or torch their rows say so.

#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "BpLayer.h"
#include "BpNetwork.h"
#include "BpUnit.h"
#include "BpUnitSpec.h"
#include "BpConSpec.h"
#include "ConSpec.h"
#include "Layer.h"
#include "LeabraLayer.h"
#include "LeabraLayerSpec.h"
#include "LeabraNetwork.h"
#include "LeabraPrjn.h"
#include "LeabraUnit.h"
#include "MTRnd.h"
#include "Random.h"
#include "Network.h"
#include "Network_Group.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "RandomPrjnSpec.h"
#include "RecvCons.h"
#include "SendCons.h"
#include "TesselPrjnSpec.h"
#include "UniformRndPrjnSpec.h"
#include "Unit.h"
#include "UnitCallThreadMgr.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taMsgSink.h"
#include "../LeabraChainNet.h"

extern "C" void openblas_set_num_threads(int);

namespace {

using Clock = std::chrono::steady_clock;
bool g_quick = false;
std::string g_only;   // run only this section (netin, dispatch, bp, build, weights, lesion, zsc, leabra)
bool Want(const char* sec) { return g_only.empty() || g_only == sec; }
int g_all = 1;   // all threads: the machine's cores

double Now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// best time of one call over reps repetitions (at least min_s seconds in total)
double Best(const std::function<void()>& f, int reps = 5, double min_s = 0.3) {
  f();   // warm
  double best = 1e30, tot = 0.0;
  for (int r = 0; r < reps || tot < min_s; ++r) {
    const double t0 = Now();
    f();
    const double dt = Now() - t0;
    best = std::min(best, dt);
    tot += dt;
    if (r > 200) break;
  }
  return best;
}

// bytes the allocator has handed out and not taken back (heap and mapped blocks)
long HeapBytes() {
  struct mallinfo2 mi = mallinfo2();
  return (long)(mi.uordblks + mi.hblkhd);
}

// the load averages as uptime prints them (1, 5 and 15 minutes), for the threaded rows
std::string Uptime() {
  double l[3] = {0, 0, 0};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &l[0], &l[1], &l[2]) != 3) l[0] = l[1] = l[2] = 0.0;
    std::fclose(f);
  }
  char b[96];
  std::snprintf(b, sizeof b, "load %.2f, %.2f, %.2f", l[0], l[1], l[2]);
  return b;
}

// ------------------------------------------------------------------ table
struct Row {
  std::string what, ours, peer, ratio, goal;
};
std::vector<Row> g_rows;
std::string Fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
void Add(std::string what, std::string ours, std::string peer, std::string ratio, std::string goal) {
  g_rows.push_back({std::move(what), std::move(ours), std::move(peer), std::move(ratio), std::move(goal)});
  std::fprintf(stderr, "  %s: %s | %s | %s\n", g_rows.back().what.c_str(), g_rows.back().ours.c_str(),
               g_rows.back().peer.c_str(), g_rows.back().ratio.c_str());
}

// ------------------------------------------------------------------ networks
struct Owned {
  Network_Group* group;
  Owned() {
    group = new Network_Group;
    taBase::Ref(group);
  }
  ~Owned() { taBase::unRefDone(group); }
};

template <class NetT, class LayT>
NetT* MakeChain(Owned& o, const std::vector<int>& sizes, int n_threads, bool split_every = true) {
  auto* net = static_cast<NetT*>(o.group->New(1, NetT::StatTypeDef()));
  net->threads.n_threads = n_threads;
  if (split_every) net->threads.min_units = 1;   // else the manager's own choice
  Layer* prev = nullptr;
  int k = 0;
  for (int n : sizes) {
    Layer* lay = net->layers.New(1, LayT::StatTypeDef());
    lay->SetName("l" + taString(k++));
    lay->un_geom.x = n;
    lay->un_geom.y = 1;
    lay->UpdateAfterEdit();
    if (prev) {
      Projection* p = lay->projections.New(1, Projection::StatTypeDef());
      p->from_type = Projection::CUSTOM;
      p->from = prev;
      p->UpdateAfterEdit();
    }
    prev = lay;
  }
  net->Build();   // builds the units and connects
  MTRnd::GetRnd()->seed(3);
  net->Init_Weights();
  return net;
}

void SetThreads(Network* net, int n) {
  net->threads.n_threads = n;
  net->BuildUnits_Threads();
}

// ------------------------------------------------------------------ peers in C++
double TriadGBs(int n_thr) {
  const size_t n = g_quick ? (size_t)8 << 20 : (size_t)48 << 20;   // floats per array
  std::vector<float> a(n), b(n, 1.0f), c(n, 2.0f);
  auto run = [&] {
    std::vector<std::thread> th;
    const size_t per = (n + n_thr - 1) / n_thr;
    for (int t = 0; t < n_thr; ++t)
      th.emplace_back([&, t] {
        const size_t s = t * per, e = std::min(n, s + per);
        float* __restrict pa = a.data();
        const float* __restrict pb = b.data();
        const float* __restrict pc = c.data();
        for (size_t i = s; i < e; ++i) pa[i] = pb[i] + 3.0f * pc[i];
      });
    for (auto& t : th) t.join();
  };
  const double s = Best(run, 5);
  return 3.0 * 4.0 * (double)n / s / 1e9;
}

// ------------------------------------------------------------------ net input
void NetinRows(int N, double triad_all) {
  Owned o;
  Network* net = MakeChain<Network, Layer>(o, {N, N}, 1);
  for (int fi = 1; fi < net->units_flat.size; ++fi) net->UnFmIdx(fi)->act = 0.25f + 0.5f * ((fi * 7) % 11) / 11.0f;
  Layer* in = net->layers.Leaf(0);
  Layer* out = net->layers.Leaf(1);
  std::vector<float> W((size_t)N * N), x(N), y(N);
  for (int j = 0; j < N; ++j) x[j] = in->units.Leaf(j)->act;
  for (int r = 0; r < N; ++r) {
    RecvCons* cg = out->units.Leaf(r)->recv.FastEl(0);
    std::memcpy(&W[(size_t)r * N], cg->OwnCnVar(0), sizeof(float) * N);
  }
  const double n_cons = (double)N * N;
  for (int thr : {1, g_all}) {
    SetThreads(net, thr);
    const double ours = Best([&] { net->Compute_Netin(); });
    openblas_set_num_threads(thr);
    const double blas = Best([&] { cblas_sgemv(CblasRowMajor, CblasNoTrans, N, N, 1.0f, W.data(), N, x.data(), 1, 0.0f, y.data(), 1); });
    const std::string nm = "net input " + std::to_string(N) + "x" + std::to_string(N) + ", " + std::to_string(thr) + " thr" +
                           (thr > 1 ? ", " + Uptime() : std::string());
    Add(nm + " (ns/con vs sgemv)", Fmt("%.3f", ours / n_cons * 1e9), Fmt("%.3f", blas / n_cons * 1e9),
        Fmt("%.2fx", ours / blas), "<= 1.5x (1 thr)");
    if (thr == g_all) {
      const double gbs = n_cons * 4.0 / ours / 1e9;
      Add("net input " + std::to_string(N) + " weight GB/s vs triad, " + std::to_string(thr) + " thr, " + Uptime(),
          Fmt("%.1f", gbs), Fmt("%.1f", triad_all), Fmt("%.0f%%", 100.0 * gbs / triad_all), ">= 50%");
    }
  }
  // dispatch: a step whose units do nothing, on the same network
  SetThreads(net, g_all);
}

// ------------------------------------------------------------------ dispatch
struct NopUnit {
  void Nop(Network*, int) {}
};
void DispatchRows() {
  Owned o;
  Network* net = MakeChain<Network, Layer>(o, {4096}, 1);
  for (int thr : {2, 4, 8, g_all}) {
    if (thr > g_all) continue;
    SetThreads(net, thr);
    UnitCallThreadMgr& m = net->threads;
    auto nop = [](void*, int, int, int) {};
    // one chunk per task: the cost of waking the tasks and waiting for them
    const int reps = 2000;
    const double t = Best([&] {
      for (int i = 0; i < reps; ++i) m.RunRanges(nop, nullptr, thr, 1, true);
    }, 3) / reps;
    Add("threaded step dispatch, " + std::to_string(thr) + " thr (us), " + Uptime(), Fmt("%.1f", t * 1e6), "-", "-", "< 20 us");
    // each dispatch on its own: a mean far above the median is a few dispatches that waited
    // for a task preempted by another process (the load average says how likely)
    std::vector<double> one(reps);
    for (int i = 0; i < reps; ++i) {
      const double t0 = Now();
      m.RunRanges(nop, nullptr, thr, 1, true);
      one[i] = Now() - t0;
    }
    std::sort(one.begin(), one.end());
    Add("threaded step dispatch, " + std::to_string(thr) + " thr: median / 99th pct / max (us), " + Uptime(),
        Fmt("%.1f", one[reps / 2] * 1e6) + " / " + Fmt("%.1f", one[reps * 99 / 100] * 1e6) + " / " +
            Fmt("%.0f", one.back() * 1e6),
        "-", "-", "< 20 us");
  }
}

// ------------------------------------------------------------------ backprop
struct BpPass {
  double per_pattern;
};
double BpPattern(const std::vector<int>& sizes, int thr, bool split_every = true) {
  Owned o;
  BpNetwork* net = MakeChain<BpNetwork, BpLayer>(o, sizes, thr, split_every);
  Layer* in = net->layers.Leaf(0);
  Layer* out = net->layers.Leaf(net->layers.leaves - 1);
  in->ext_flag = Unit::EXT;
  out->ext_flag = Unit::TARG;
  int i = 0;
  FOREACH_LEAF(Unit, u, in->units) {
    u->ext = (i++ % 3) ? 1.0f : 0.0f;
    u->ext_flag = Unit::EXT;
  }
  i = 0;
  FOREACH_LEAF(Unit, v, out->units) {
    v->targ = (i++ % 2) ? 1.0f : 0.0f;
    v->ext_flag = Unit::TARG;
  }
  net->wt_update = Network::ON_LINE;
  const int reps = sizes[1] >= 2048 ? 3 : 50;
  return Best([&] {
    for (int k = 0; k < reps; ++k) {
      net->Trial_Run();
      net->Compute_Weights();
    }
  }, 3) / reps;
}

double Blas2Floor(int ni, int nh, int no) {
  openblas_set_num_threads(1);
  std::vector<float> W1((size_t)nh * ni, 0.01f), W2((size_t)no * nh, 0.01f), x(ni, 1.0f), h(nh), o(no), t(no, 1.0f),
      dh(nh), dout(no);
  const int reps = 50;
  return Best([&] {
    for (int k = 0; k < reps; ++k) {
      cblas_sgemv(CblasRowMajor, CblasNoTrans, nh, ni, 1.0f, W1.data(), ni, x.data(), 1, 0.0f, h.data(), 1);
      for (float& v : h) v = 1.0f / (1.0f + std::exp(-v));
      cblas_sgemv(CblasRowMajor, CblasNoTrans, no, nh, 1.0f, W2.data(), nh, h.data(), 1, 0.0f, o.data(), 1);
      for (int j = 0; j < no; ++j) {
        o[j] = 1.0f / (1.0f + std::exp(-o[j]));
        dout[j] = (t[j] - o[j]) * o[j] * (1.0f - o[j]);
      }
      cblas_sgemv(CblasRowMajor, CblasTrans, no, nh, 1.0f, W2.data(), nh, dout.data(), 1, 0.0f, dh.data(), 1);
      for (int j = 0; j < nh; ++j) dh[j] *= h[j] * (1.0f - h[j]);
      cblas_sger(CblasRowMajor, no, nh, 0.1f, dout.data(), 1, h.data(), 1, W2.data(), nh);
      cblas_sger(CblasRowMajor, nh, ni, 0.1f, dh.data(), 1, x.data(), 1, W1.data(), ni);
    }
  }, 3) / reps;
}

std::map<std::string, double> RunPeers(const std::string& script) {
  std::map<std::string, double> r;
  std::string cmd = std::string(access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3") + " '" + script + "' " + std::to_string(g_all) + (g_quick ? " --quick" : "") + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    char key[256];
    double v;
    if (std::sscanf(line, "%255s %lf", key, &v) == 2) r[key] = v;
  }
  pclose(p);
  return r;
}

void BpRows(const std::map<std::string, double>& peers) {
  const double floor = Blas2Floor(256, 512, 256);
  for (int thr : {1, g_all}) {
    const double ours = BpPattern({256, 512, 256}, thr);
    const std::string key = "torch_bp_256_512_256_t" + std::to_string(thr);
    auto it = peers.find(key);
    const std::string nm = "online bp 256-512-256, " + std::to_string(thr) + " thr (us/pattern)" +
                           (thr > 1 ? ", " + Uptime() : std::string());
    if (it != peers.end())
      Add(nm + " vs PyTorch", Fmt("%.1f", ours * 1e6), Fmt("%.1f", it->second * 1e6),
          Fmt("%.2fx faster", it->second / ours), ">= 2x faster (1 thr)");
    else
      Add(nm + " vs PyTorch", Fmt("%.1f", ours * 1e6), "no torch", "-", ">= 2x faster (1 thr)");
    if (thr == 1) {
      Add("online bp 256-512-256, 1 thr vs BLAS-2 floor (us)", Fmt("%.1f", ours * 1e6), Fmt("%.1f", floor * 1e6),
          Fmt("%.2fx", ours / floor), "<= 3x");
      const double t_auto = BpPattern({256, 512, 256}, g_all, false);
      Add("online bp 256-512-256 (us/pattern), automatic choice of " + std::to_string(g_all) + " thr vs 1, " + Uptime(),
          Fmt("%.1f", t_auto * 1e6), Fmt("%.1f", ours * 1e6), Fmt("%.2fx speed-up", ours / t_auto), ">= 1x");
    }
  }
  const int W = g_quick ? 1024 : 2048;
  {
    // the Bp family's weight init (a draw, limits, pdw and dwt cleared) against the base one
    Owned ob, on;
    BpNetwork* bnet = MakeChain<BpNetwork, BpLayer>(ob, {W, W}, 1);
    Network* net = MakeChain<Network, Layer>(on, {W, W}, 1);
    const double n_cons = (double)W * W;
    const double t_bp = Best([&] { bnet->Init_Weights(); }, 3) / n_cons;
    const double t_base = Best([&] { net->Init_Weights(); }, 3) / n_cons;
    Add("Bp Init_Weights " + std::to_string(W) + "x" + std::to_string(W) + " (ns/con) vs base network",
        Fmt("%.1f", t_bp * 1e9), Fmt("%.1f", t_base * 1e9), Fmt("%.2fx", t_bp / t_base), "-");
  }
  const double one = BpPattern({W, W, W}, 1);
  const double all = BpPattern({W, W, W}, g_all);
  const std::string big = "online bp " + std::to_string(W) + "-" + std::to_string(W) + "-" + std::to_string(W);
  Add(big + " (ms/pattern), 1 vs " + std::to_string(g_all) + " thr, " + Uptime(), Fmt("%.2f", all * 1e3), Fmt("%.2f", one * 1e3),
      Fmt("%.2fx speed-up", one / all), "faster with threads");
  const double t_auto = BpPattern({W, W, W}, g_all, false);
  Add(big + " (ms/pattern), automatic choice of " + std::to_string(g_all) + " thr vs 1, " + Uptime(),
      Fmt("%.2f", t_auto * 1e3), Fmt("%.2f", one * 1e3), Fmt("%.2fx speed-up", one / t_auto), ">= 1x");
}

// ------------------------------------------------------------------ building
void BuildRows() {
  const int N = g_quick ? 1024 : 3464;   // N*N connections: 12 million for the full run
  const double n_cons = (double)N * N;
  double t_build = 0, t_init = 0;
  long bytes = 0;
  {
    Owned o;
    const long heap0 = HeapBytes();
    const double t0 = Now();
    Network* net = MakeChain<Network, Layer>(o, {N, N}, 1);
    t_build = Now() - t0;
    bytes = HeapBytes() - heap0;
    t_init = Best([&] { net->Init_Weights(); }, 3);
    t_build -= t_init;   // MakeChain initialised the weights once
  }
  // the floor: allocate and fill what is stored, the variables (wt, dwt) and one index per
  // connection, a block per receiver
  const double t_bare = Best([&] {
    std::vector<std::unique_ptr<float[]>> vals(N);
    std::vector<std::unique_ptr<int[]>> ridx(N);
    for (int r = 0; r < N; ++r) {
      vals[r].reset(new float[2 * (size_t)N]);
      ridx[r].reset(new int[N]);
      for (int s = 0; s < N; ++s) {
        vals[r][s] = 0.1f;
        vals[r][N + s] = 0.0f;
        ridx[r][s] = s + 1;
      }
    }
  }, 2);
  Add("build " + Fmt("%.1f", n_cons / 1e6) + "M cons (ns/con) vs bare allocate-and-fill", Fmt("%.1f", t_build / n_cons * 1e9),
      Fmt("%.1f", t_bare / n_cons * 1e9), Fmt("%.2fx", t_build / t_bare), "<= 3x");
  Add("Init_Weights (ns/con)", Fmt("%.1f", t_init / n_cons * 1e9), "-", "-", "-");
  Add("memory (bytes/con) vs floor (wt, dwt + one index = 12)", Fmt("%.1f", bytes / n_cons), "12.0",
      Fmt("%.2fx", bytes / n_cons / 12.0), "<= 1.3x");
  // pattern projections: connecting (with the pattern's own geometry or draws, and the
  // initial weights) against the same bare loop per connection
  const double bare_con = t_bare / n_cons;
  auto pattern_row = [&](const std::string& nm, TypeDef* td, int side, const std::function<void(ProjectionSpec*)>& setup) {
    Owned o;
    auto* net = static_cast<Network*>(o.group->New(1, Network::StatTypeDef()));
    Layer* lays[2];
    for (int k = 0; k < 2; ++k) {
      lays[k] = net->layers.New(1, Layer::StatTypeDef());
      lays[k]->SetName("l" + taString(k));
      lays[k]->un_geom.x = lays[k]->un_geom.y = side;
      lays[k]->UpdateAfterEdit();
    }
    Projection* p = lays[1]->projections.New(1, Projection::StatTypeDef());
    p->from_type = Projection::CUSTOM;
    p->from = lays[0];
    p->UpdateAfterEdit();
    auto* ps = static_cast<ProjectionSpec*>(net->specs.New(1, td));
    setup(ps);
    p->spec.SetSpec(ps);
    net->Build();
    const double t = Best([&] { p->Connect(); }, 3);
    const double nc = std::max(1, net->n_cons);
    Add("build " + nm + ", " + Fmt("%.2f", nc / 1e6) + "M cons (ns/con) vs bare allocate-and-fill",
        Fmt("%.1f", t / nc * 1e9), Fmt("%.1f", bare_con * 1e9), Fmt("%.2fx", t / nc / bare_con), "<= 3x");
    if (auto* ts = dynamic_cast<TesselPrjnSpec*>(ps)) {
      // the same connections made pair by pair, as the pattern did before: a counting pass,
      // then each receiver allocated and connected with the duplicate check (its script-callable
      // per-receiver step), then packed and initialised as Connect does
      Layer* rl = lays[1];
      Layer* sl = lays[0];
      const double t_pairs = Best([&] {
        p->RemoveCons();
        ts->PreConnect(p);
        for (int pass = 0; pass < 2; ++pass) {
          for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
              if (Unit* ru = rl->UnitAtCoord(x, y)) ts->Connect_RecvUnit(ru, taVector2i(x, y), p, pass == 0);
          if (pass == 0) sl->SendConsPostAlloc(p);
        }
        ts->PackBlocks(p);
        ts->Init_Weights(p);
      }, 3);
      Add("build " + nm + " (ns/con) vs the same pair by pair", Fmt("%.1f", t / nc * 1e9), Fmt("%.1f", t_pairs / nc * 1e9),
          Fmt("%.2fx faster", t_pairs / t), "-");
    }
  };
  const int side = g_quick ? 64 : 160;
  pattern_row("tessel 7x7 ellipse " + std::to_string(side) + "^2", TesselPrjnSpec::StatTypeDef(), side,
              [](ProjectionSpec* ps) { static_cast<TesselPrjnSpec*>(ps)->MakeEllipse(3, 3, 0, 0); });
  pattern_row("uniform random p 0.05 " + std::to_string(side / 2) + "^2", UniformRndPrjnSpec::StatTypeDef(), side / 2,
              [](ProjectionSpec* ps) { static_cast<UniformRndPrjnSpec*>(ps)->p_con = 0.05f; });
  pattern_row("random p 0.05 " + std::to_string(side / 2) + "^2", RandomPrjnSpec::StatTypeDef(), side / 2,
              [](ProjectionSpec* ps) { static_cast<RandomPrjnSpec*>(ps)->p_con = 0.05f; });
}

// ------------------------------------------------------------------ weights files
void WeightsRows() {
  Owned o;
  const int N = g_quick ? 512 : 2048;
  Network* net = MakeChain<Network, Layer>(o, {N, N}, 1);
  for (auto fmt : {Network::TEXT, Network::BINARY}) {
    std::string data;
    const double ts = Best([&] {
      std::ostringstream os;
      net->SaveWeights_strm(os, fmt);
      data = os.str();
    }, 3);
    const double tl = Best([&] {
      std::istringstream is(data);
      net->LoadWeights_strm(is, true);
    }, 3);
    const double mb = data.size() / 1e6;
    const char* nm = fmt == Network::TEXT ? "text" : "binary";
    Add(std::string("weights file ") + nm + " write / read (MB/s)", Fmt("%.0f", mb / ts), Fmt("%.0f", mb / tl), "-",
        ">= 100 MB/s");
  }
}

// ------------------------------------------------------------------ removing connections
void LesionRows() {
  Owned o;
  Network* net = MakeChain<Network, Layer>(o, {1024, 1024}, 1);
  Projection* p = net->layers.Leaf(1)->projections.FastEl(0);
  const double t0 = Now();
  const int n = p->LesionCons(0.5f, true);
  const double t = Now() - t0;
  Add("lesion half of 1024x1024 (s)", Fmt("%.3f", t), "-", "-", "< 0.1 s");
  (void)n;
}

// ------------------------------------------------------------------ ZSC
void ZscRows(const std::map<std::string, double>& peers) {
  const int n = g_quick ? 200000 : 2000000;
  ZscStandaloneHost host;
  host.AddVar("n", TypeOf<int>(), Variant(n));
  ZscScript script;
  if (!script.Compile("double s = 0;\nfor (int i = 0; i < n; i++) {\n  s += i * 0.5;\n}\nreturn s;\n", &host)) {
    Add("ZSC numeric for loop", "compile failed", "-", "-", "-");
    return;
  }
  const double t = Best([&] { script.Run(); }, 3) / n;
  volatile double sink = 0;
  const double tc = Best([&] {
    double s = 0;
    for (int i = 0; i < n; ++i) {
      s += i * 0.5;
      asm volatile("" : "+x"(s));
    }
    sink = s;
  }, 3) / n;
  auto it = peers.find("python_loop");
  Add("ZSC numeric for loop (ns/pass) vs python3", Fmt("%.0f", t * 1e9),
      it != peers.end() ? Fmt("%.0f", it->second * 1e9) : std::string("no python3"),
      it != peers.end() ? Fmt("%.2fx", t / it->second) : std::string("-"), "<= 1x");
  Add("ZSC numeric for loop (ns/pass) vs C++", Fmt("%.0f", t * 1e9), Fmt("%.2f", tc * 1e9), Fmt("%.0fx", t / tc), "-");
}


// ------------------------------------------------------------------ Leabra
// one training epoch of the demo network (Input 10, Hidden 20, Output 10 with a projection
// back from Output; 8 patterns) through the schedule: trial start, the phases of settling
// cycles and their ends, the weight update after each trial
double LeabraDemoEpoch(int n_thr) {
  LeabraNetwork* net = new LeabraNetwork;
  taBase::Ref(net);
  Layer* in = AddChainLayer(net, LeabraLayer::StatTypeDef(), LeabraPrjn::StatTypeDef(), "Input", 5, 2, nullptr);
  Layer* hid = AddChainLayer(net, LeabraLayer::StatTypeDef(), LeabraPrjn::StatTypeDef(), "Hidden", 5, 4, in);
  Layer* out = AddChainLayer(net, LeabraLayer::StatTypeDef(), LeabraPrjn::StatTypeDef(), "Output", 5, 2, hid);
  in->layer_type = Layer::INPUT;
  out->layer_type = Layer::TARGET;
  Projection* back = hid->projections.New(1, LeabraPrjn::StatTypeDef());
  back->from_type = Projection::CUSTOM;
  back->from = out;
  back->UpdateAfterEdit();
  net->Build();
  net->Connect();
  // the thread manager's own choice for the threads asked for (a network this small may stay
  // on the calling thread)
  net->threads.n_threads = n_thr;
  net->threads.UpdateAfterEdit();
  net->BuildUnits_Threads();
  MTRnd::GetRnd()->seed(3);
  net->UpdateAfterEdit();
  net->Init_Weights();
  net->train_mode = Network::TRAIN;
  auto epoch = [&] {
    for (int p = 0; p < 8; ++p) {
      in->Init_InputData(net);
      out->Init_InputData(net);
      for (int i = 0; i < 10; ++i) {
        Unit* u = in->units.Leaf(i);
        u->ext = ((i * 3 + p) % 4 == 0) ? 1.0f : 0.0f;
        u->ext_flag = Unit::EXT;
        Unit* o = out->units.Leaf(i);
        o->targ = ((i + 2 * p) % 5 == 0) ? 1.0f : 0.0f;
        o->ext_flag = Unit::TARG;
      }
      in->SetExtFlag(Unit::EXT);
      out->SetExtFlag(Unit::TARG);
      net->Trial_Init();
      while (net->phase_no < net->phase_max) {
        net->Settle_Init();
        for (net->cycle = 0; net->cycle < net->cycle_max; ++net->cycle) net->Cycle_Run();
        net->Settle_Final();
        net->phase_no += 1;
        net->Trial_UpdatePhase();
      }
      net->Trial_Final();
      net->Compute_Weights();
    }
  };
  const double t = Best(epoch, 5);
  taBase::unRefDone(net);
  return t;
}

// the floor of the sender pass: every sender of the three full projections adds its weight
// row times one change to a float row of its receivers, weights as three matrices
double SenderFloor(int N) {
  std::vector<std::vector<float>> W(3, std::vector<float>((size_t)N * N, 0.3f));
  std::vector<std::vector<float>> y(3, std::vector<float>(N, 0.0f));
  return Best([&] {
    for (int k = 0; k < 3; ++k) {
      float* __restrict yr = y[k].data();
      for (int s = 0; s < N; ++s) {
        const float* __restrict w = W[k].data() + (size_t)s * N;
        const float d = 0.1f + 1e-3f * (float)(s & 7);
        for (int r = 0; r < N; ++r) yr[r] += w[r] * d;
      }
    }
  });
}

// the cycle step by step as Cycle_Run takes them, every sender changed first, over some
// cycles: the send, the layer passes (statistics and inhibition, on the calling thread for
// any thread count) and the whole, per cycle, each the best of its cycles
struct CycleParts {
  double send = 1e30, layer = 1e30, all = 1e30;
};
CycleParts TimeCycleParts(LeabraChainNet& c, int n_senders, int& it, int cycles) {
  LeabraNetwork* n = c.net;
  CycleParts p;
  for (int k = 0; k < cycles; ++k) {
    c.ChangeSenders(n_senders, it);
    const double t0 = Now();
    n->Send_Netin();
    const double t1 = Now();
    n->Compute_ExtraNetin();
    n->Compute_NetinInteg();
    const double t2 = Now();
    n->Compute_NetinStats();
    n->Compute_Inhib();
    n->Compute_ApplyInhib();
    const double t3 = Now();
    n->Compute_Act();
    const double t4 = Now();
    n->Compute_CycleStats();
    const double t5 = Now();
    n->Compute_CycSynDep();
    n->Compute_SRAvg_State();
    n->Compute_SRAvg();
    n->Compute_XCalC_dWt();
    n->Compute_MidMinus();
    n->ct_cycle += 1;
    n->time += n->time_inc;
    const double t6 = Now();
    p.send = std::min(p.send, t1 - t0);
    p.layer = std::min(p.layer, (t3 - t2) + (t5 - t4));
    p.all = std::min(p.all, t6 - t0);
  }
  return p;
}

// a 50-cycle settle from its start (not timed), best of three, per cycle: few senders change
// after the first cycles
double NaturalSettle(LeabraChainNet& c) {
  double best = 1e30;
  for (int r = 0; r < 4; ++r) {
    c.Start();
    const double t0 = Now();
    for (c.net->cycle = 0; c.net->cycle < 50; ++c.net->cycle) c.net->Cycle_Run();
    if (r > 0) best = std::min(best, Now() - t0);
  }
  return best / 50.0;
}

void LeabraRows(double triad_all) {
  const int side = g_quick ? 32 : 50;
  const int N = g_quick ? 1024 : 2500;
  const double n_cons = 3.0 * N * N;
  int it = 0;
  std::vector<int> counts = {1, 2, 4, 8};
  if (g_all != 1 && g_all != 2 && g_all != 4 && g_all != 8) counts.push_back(g_all);
  {
    LeabraChainNet c({N, N, N, N}, side);
    // three matrices of their own, as the network's three projections: no cache reuse
    std::vector<std::vector<float>> W(3, std::vector<float>((size_t)N * N, 0.3f));
    std::vector<float> x(N, 0.5f), y(N);
    c.Threads(1, true);
    c.Start();
    const double one = Best([&] { c.FullCycle(3 * N, it); });
    const double send = Best([&] {
      c.ChangeSenders(3 * N, it);
      c.net->Send_Netin();
    });
    const double floor = SenderFloor(N);
    openblas_set_num_threads(1);
    const double blas = Best([&] {
      for (int k = 0; k < 3; ++k)
        cblas_sgemv(CblasRowMajor, CblasNoTrans, N, N, 1.0f, W[k].data(), N, x.data(), 1, 0.0f, y.data(), 1);
    });
    const std::string nm = "Leabra cycle 4 x " + std::to_string(N) + " units";
    Add(nm + " (ns/con vs sgemv), 1 thr", Fmt("%.3f", one / n_cons * 1e9), Fmt("%.3f", blas / n_cons * 1e9),
        Fmt("%.2fx", one / blas), "<= 2x");
    Add(nm + ": sender pass (ns/con) vs float sender loop, 1 thr", Fmt("%.3f", send / n_cons * 1e9),
        Fmt("%.3f", floor / n_cons * 1e9), Fmt("%.2fx", send / floor), "<= 1.3x");
    Add(nm + ": whole cycle (ns/con) vs float sender loop, 1 thr", Fmt("%.3f", one / n_cons * 1e9),
        Fmt("%.3f", floor / n_cons * 1e9), Fmt("%.2fx", one / floor), "-");
    // thread scaling of the same cycle, every pass split; then the manager's own choice
    double t_all = one;
    for (int thr : counts) {
      if (thr > g_all || thr == 1) continue;
      c.Threads(thr, true);
      c.Start();
      const double t = Best([&] { c.FullCycle(3 * N, it); });
      if (thr == g_all) t_all = t;
      Add(nm + " (ms/cycle), " + std::to_string(thr) + " thr split vs 1, " + Uptime(),
          Fmt("%.2f", t * 1e3), Fmt("%.2f", one * 1e3), Fmt("%.2fx speed-up", one / t), ">= 4x (all, idle)");
    }
    // where the time of a split cycle goes: the send scales, the layer passes do not
    for (int thr : {1, g_all}) {
      c.Threads(thr, true);
      c.Start();
      const CycleParts p = TimeCycleParts(c, 3 * N, it, g_quick ? 10 : 30);
      Add(nm + " by part (ms/cycle: send / layer passes / whole), " + std::to_string(thr) + " thr split" +
              (thr > 1 ? ", " + Uptime() : std::string()),
          Fmt("%.2f", p.send * 1e3) + " / " + Fmt("%.2f", p.layer * 1e3) + " / " + Fmt("%.2f", p.all * 1e3), "-",
          Fmt("layer passes %.0f%%", 100.0 * p.layer / p.all), "-");
    }
    c.Threads(g_all, false);
    c.Start();
    const double t_auto = Best([&] { c.FullCycle(3 * N, it); });
    Add(nm + " (ms/cycle), automatic choice of " + std::to_string(g_all) + " thr vs 1, " + Uptime(),
        Fmt("%.2f", t_auto * 1e3), Fmt("%.2f", one * 1e3), Fmt("%.2fx speed-up", one / t_auto), ">= 1x");
    t_all = std::min(t_all, t_auto);
    const double gbs = n_cons * 4.0 / t_all / 1e9;
    Add(nm + " weight GB/s vs triad, " + std::to_string(g_all) + " thr, " + Uptime(), Fmt("%.1f", gbs), Fmt("%.1f", triad_all),
        triad_all > 0 ? Fmt("%.0f%%", 100.0 * gbs / triad_all) : std::string("-"), ">= 50%");
    // a natural settle: after the first cycles few senders change
    c.Threads(1, true);
    const double nat1 = NaturalSettle(c);
    for (int thr : counts) {
      if (thr > g_all || thr == 1) continue;
      c.Threads(thr, true);
      const double t = NaturalSettle(c);
      Add(nm + " natural settle (ms/cycle), " + std::to_string(thr) + " thr split vs 1, " + Uptime(), Fmt("%.3f", t * 1e3),
          Fmt("%.3f", nat1 * 1e3), Fmt("%.2fx speed-up", nat1 / t), "-");
    }
    c.Threads(g_all, false);
    const double nat_auto = NaturalSettle(c);
    Add(nm + " natural settle (ms/cycle), automatic choice of " + std::to_string(g_all) + " thr vs 1, " + Uptime(),
        Fmt("%.3f", nat_auto * 1e3), Fmt("%.3f", nat1 * 1e3), Fmt("%.2fx speed-up", nat1 / nat_auto), ">= 1x");
  }
  {
    // a large sparse network: many units, few connections each
    LeabraChainNet c({N, N, N, N}, side, 0.02f);
    c.Threads(1, true);
    const double one = NaturalSettle(c);
    c.Threads(g_all, false);
    const double aut = NaturalSettle(c);
    Add("Leabra sparse 4 x " + std::to_string(N) + " units, 2% projections, settle (ms/cycle), automatic choice of " +
            std::to_string(g_all) + " thr vs 1, " + Uptime(),
        Fmt("%.3f", aut * 1e3), Fmt("%.3f", one * 1e3), Fmt("%.2fx speed-up", one / aut), ">= 1x");
  }
  {
    // the small network: a 50-cycle settle from its start, against sgemv over its weights
    LeabraChainNet c({25, 100, 100, 25}, 5);
    c.Threads(1, true);
    const double t = Best([&] {
      c.Start();
      for (c.net->cycle = 0; c.net->cycle < 50; ++c.net->cycle) c.net->Cycle_Run();
    }) / 50.0;
    const int rows[] = {100, 100, 25}, cols[] = {25, 100, 100};
    std::vector<std::vector<float>> ws;
    for (int i = 0; i < 3; ++i) ws.emplace_back((size_t)rows[i] * cols[i], 0.3f);
    std::vector<float> x(100, 0.5f), y(100);
    openblas_set_num_threads(1);
    const double tb = Best([&] {
      for (int i = 0; i < 3; ++i)
        cblas_sgemv(CblasRowMajor, CblasNoTrans, rows[i], cols[i], 1.0f, ws[i].data(), cols[i], x.data(), 1, 0.0f, y.data(), 1);
    });
    Add("Leabra small 25-100-100-25 (cycles/s vs sgemv passes/s), 1 thr", Fmt("%.0f", 1.0 / t), Fmt("%.0f", 1.0 / tb),
        Fmt("%.1fx slower", t / tb), ">= 50k cycles/s");
  }
  {
    const double one = LeabraDemoEpoch(1);
    const double all = LeabraDemoEpoch(g_all);
    Add("Leabra demo network training epoch (ms), " + std::to_string(g_all) + " vs 1 thr, " + Uptime(), Fmt("%.2f", all * 1e3),
        Fmt("%.2f", one * 1e3), Fmt("%.2fx speed-up", one / all), "no slower with threads");
  }
  {
    // memory: a built network against its stored per-connection variables plus one index
    const int M = g_quick ? 512 : 1024;
    const long heap0 = HeapBytes();
    long bytes = 0;
    int n_vars = 0;
    {
      LeabraChainNet c({M, M}, 32);
      bytes = HeapBytes() - heap0;
      Unit* u = c.net->layers.Leaf(0)->units.Leaf(0);
      n_vars = u->send.size > 0 ? u->send.FastEl(0)->NConVars() : 0;
      // Init_Weights: drawn receiver by receiver into the senders' rows, then lwt and swt;
      // the floor draws the same number of uniform weights into one array
      const double mc = (double)M * M;
      const double t_init = Best([&] { c.net->Init_Weights(); }, 3);
      std::vector<float> w((size_t)M * M);
      Random rnd;
      rnd.type = Random::UNIFORM;
      rnd.var = 0.25;
      const double t_draw = Best([&] { rnd.GenArray(w.data(), (int)w.size(), -1); }, 3);
      Add("Leabra Init_Weights " + std::to_string(M) + "^2 (ns/con) vs bare uniform draw-and-fill",
          Fmt("%.2f", t_init / mc * 1e9), Fmt("%.2f", t_draw / mc * 1e9), Fmt("%.2fx", t_init / t_draw), "-");
      // the same steps called connection by connection, as the group passes replace them
      Network* net = c.net;
      const double t_one = Best([&] {
        FOREACH_LEAF(Layer, lay, net->layers) {
          FOREACH_LEAF(Unit, ru, lay->units) {
            for (RecvCons* cg : ru->recv) {
              ConSpec* cs = cg->GetConSpec();
              for (int i = 0; i < cg->size; ++i) cs->C_Init_Weights(cg, i, ru, cg->Un(i, net), net);
              for (int i = 0; i < cg->size; ++i) cs->C_Init_dWt(cg, i, ru, cg->Un(i, net), net);
              for (int i = 0; i < cg->size; ++i) cs->C_Init_Weights_post(cg, i, ru, cg->Un(i, net), net);
            }
          }
        }
      }, 3);
      Add("Leabra Init_Weights " + std::to_string(M) + "^2 (ns/con) vs its steps per connection",
          Fmt("%.2f", t_init / mc * 1e9), Fmt("%.2f", t_one / mc * 1e9), Fmt("%.2fx faster", t_one / t_init), "-");
    }
    const double mc = (double)M * M;
    const double floor_b = 4.0 * n_vars + 4.0;
    Add("Leabra memory (bytes/con) vs floor (" + std::to_string(n_vars) + " stored vars + one index)", Fmt("%.1f", bytes / mc),
        Fmt("%.1f", floor_b), Fmt("%.2fx", bytes / mc / floor_b), "<= 1.3x");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string peers_script = "bench/table/peers.py";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) g_quick = true;
    else if (!std::strcmp(argv[i], "--peers-script") && i + 1 < argc) peers_script = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) g_only = argv[++i];
  }
  g_all = std::max(1, (int)std::thread::hardware_concurrency());
  taMsgCapture quiet;
  std::map<std::string, double> peers;
  if (Want("bp") || Want("zsc")) {
    std::fprintf(stderr, "peers (python3, PyTorch) ...\n");
    peers = RunPeers(peers_script);
  }
  double triad_all = 0.0;
  if (Want("netin") || Want("leabra")) {
    const double triad1 = TriadGBs(1);
    triad_all = TriadGBs(g_all);
    Add("STREAM triad (GB/s), 1 / " + std::to_string(g_all) + " thr, " + Uptime(), Fmt("%.1f", triad1), Fmt("%.1f", triad_all), "-", "-");
    if (Want("netin")) {
      NetinRows(2048, triad_all);
      if (!g_quick) NetinRows(8192, triad_all);
    }
  }
  if (Want("dispatch")) DispatchRows();
  if (Want("bp")) BpRows(peers);
  if (Want("build")) BuildRows();
  if (Want("weights")) WeightsRows();
  if (Want("lesion")) LesionRows();
  if (Want("zsc")) ZscRows(peers);
  if (Want("leabra")) LeabraRows(triad_all);

  size_t w0 = 4, w1 = 4, w2 = 4, w3 = 5, w4 = 4;
  for (auto& r : g_rows) {
    w0 = std::max(w0, r.what.size());
    w1 = std::max(w1, r.ours.size());
    w2 = std::max(w2, r.peer.size());
    w3 = std::max(w3, r.ratio.size());
    w4 = std::max(w4, r.goal.size());
  }
  std::printf("| %-*s | %*s | %*s | %*s | %-*s |\n", (int)w0, "path", (int)w1, "ours", (int)w2, "peer", (int)w3, "ratio",
              (int)w4, "goal");
  std::printf("|%s|%s:|%s:|%s:|%s|\n", std::string(w0 + 2, '-').c_str(), std::string(w1 + 1, '-').c_str(),
              std::string(w2 + 1, '-').c_str(), std::string(w3 + 1, '-').c_str(), std::string(w4 + 2, '-').c_str());
  for (auto& r : g_rows)
    std::printf("| %-*s | %*s | %*s | %*s | %-*s |\n", (int)w0, r.what.c_str(), (int)w1, r.ours.c_str(), (int)w2,
                r.peer.c_str(), (int)w3, r.ratio.c_str(), (int)w4, r.goal.c_str());
  return 0;
}
