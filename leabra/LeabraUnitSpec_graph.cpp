// The unit spec's diagnostic graphs -- the membrane potential and the activation as
// functions of net input or potential, the spike conductance over time -- as tables of a
// project with a graph view of each where the GUI library is there, and a timing of the
// exponential functions.

#include "LeabraUnitSpec.h"

#include <cmath>

#include "DataTable.h"
#include "LeabraNetwork.h"
#include "LeabraUnit.h"
#include "MTRnd.h"
#include "TimeUsedHR.h"
#include "taMath_double.h"
#include "taMath_float.h"
#include "taMisc.h"
#include "taProject.h"

namespace {

// graph_data or a new analysis table of the spec's project named after it, emptied, inside
// one structure update (the caller ends it)
DataTable* GraphTable(LeabraUnitSpec* us, DataTable* graph_data, const char* suffix) {
  if (!graph_data) {
    taProject* proj = us->GetMyOwner<taProject>();
    if (us->TestError(!proj, "Graph", "no table given and this spec is in no project to make one in")) return nullptr;
    graph_data = proj->GetNewAnalysisDataTable(us->name + suffix, true);
    if (!graph_data) return nullptr;
  }
  // Opens a structure update that each graph function must close with StructUpdate(false) once its
  // rows are in.
  graph_data->StructUpdate(true);
  graph_data->ResetData();
  return graph_data;
}

DataCol* Col(DataTable* dt, const char* nm) {
  int idx = -1;
  return dt->FindMakeColName(nm, idx, DataTable::VT_FLOAT);
}

// The floor keeps a zero or negative increment from dividing by zero or giving a negative point
// count in ForPoints.
inline float Step(float incr) { return incr < 0.001f ? 0.001f : incr; }

// the points min, min + incr, ... up to max inclusive, counted (a summed step would lose the
// last point to rounding)
template <class F> void ForPoints(float min, float max, float incr, F f) {
  incr = Step(incr);
  // The 1e-3 makes up for a quotient that rounds just below a whole number: 0 to 1 by 0.1 must
  // give floor(10.001) + 1 = 11 points even if the division yields 9.9999. A max below min gives
  // no points.
  const int n = max < min ? 0 : (int)std::floor((max - min) / incr + 1e-3f) + 1;
  for (int i = 0; i < n; ++i) f(min + (float)i * incr);
}

}  // namespace

void LeabraUnitSpec::GraphVmFun(DataTable* graph_data, float g_i, float min, float max, float incr) {
  DataTable* dt = GraphTable(this, graph_data, "_VmFun");
  if (!dt) return;
  Col(dt, "Net");
  Col(dt, "Vm");
  ForPoints(min, max, incr, [&](float x) {
    // The equilibrium potential is the mean of the reversal potentials weighted by their
    // conductances. With g_i 0, x 0.4, g_bar.e 1, e_rev.e 1, g_bar.l 0.1 and e_rev.l 0.3 it is
    // (0.4 + 0.03) / 0.5 = 0.86.
    const float vm = (g_i * g_bar.i * e_rev.i + x * g_bar.e * e_rev.e + g_bar.l * e_rev.l) /
                     (g_i * g_bar.i + x * g_bar.e + g_bar.l);
    const int r = dt->AddBlankRow();
    dt->SetValAsFloat(x, "Net", r);
    dt->SetValAsFloat(vm, "Vm", r);
  });
  dt->StructUpdate(false);
  dt->FindMakeGraphView();   // none without the GUI library
}

void LeabraUnitSpec::GraphActFmVmFun(DataTable* graph_data, float min, float max, float incr) {
  if (TestError(act.gelin, "GraphActFmVmFun",
                "cannot graph act from vm when act.gelin = true, because act does not depend on vm in this case!  "
                "Use GraphActFmNetFun instead."))
    return;
  LeabraNetwork* net = GetMyOwner<LeabraNetwork>();
  // Checked before GraphTable, which empties the table it is given, so a failed call leaves the
  // caller's data in place.
  if (TestError(!net, "GraphActFmVmFun", "this spec belongs to no network: the activation step needs one")) return;
  DataTable* dt = GraphTable(this, graph_data, "_ActFmVmFun");
  if (!dt) return;
  Col(dt, "Vm");
  Col(dt, "Act");
  LeabraUnit un;   // a scratch unit
  ForPoints(min, max, incr, [&](float x) {
    // Set anew for each point, since the activation step may change v_m, as a spike does. Anything
    // else the step leaves in the scratch unit carries over to the next point.
    un.v_m = x;
    Compute_ActFmVm(&un, net);
    const int r = dt->AddBlankRow();
    // Records x and not un.v_m, which the step may have reset.
    dt->SetValAsFloat(x, "Vm", r);
    dt->SetValAsFloat(un.act, "Act", r);
  });
  dt->StructUpdate(false);
  dt->FindMakeGraphView();   // none without the GUI library
}

void LeabraUnitSpec::GraphActFmNetFun(DataTable* graph_data, float g_i, float min, float max, float incr,
                                      float g_e_thr, float lin_gain) {
  DataTable* dt = GraphTable(this, graph_data, "_ActFmNetFun");
  if (!dt) return;
  Col(dt, "Net");
  if (DataCol* c = Col(dt, "Act")) {
    c->SetUserData("PLOT_1", true);
    c->SetUserData("MIN", 0.0f);
    c->SetUserData("MAX", 1.0f);
  }
  if (DataCol* c = Col(dt, "Linear")) c->SetUserData("PLOT_2", true);
  ForPoints(min, max, incr, [&](float x) {
    float val;
    // With gelin the activation is driven by the distance of the net input from its threshold, so
    // g_i plays no part; otherwise it is driven by the distance of the equilibrium potential from
    // act.thr.
    if (act.gelin) {
      val = x - g_e_thr;
    } else {
      const float vm = (g_i * g_bar.i * e_rev.i + x * g_bar.e * e_rev.e + g_bar.l * e_rev.l) /
                       (g_i * g_bar.i + x * g_bar.e + g_bar.l);
      val = vm - act.thr;
    }
    // Reads nxx1_fun as it stands; the table is not rebuilt here after a change of parameters.
    const float a = Compute_ActValFmVmVal_rate_impl(val, act, nxx1_fun);
    // A straight line for comparison, clipped to 0 and 1: x 0.6, g_e_thr 0.5 and lin_gain 2 give
    // 0.2.
    const float lin = std::min(1.0f, std::max(0.0f, x - g_e_thr) * lin_gain);
    const int r = dt->AddBlankRow();
    dt->SetValAsFloat(x, "Net", r);
    dt->SetValAsFloat(a, "Act", r);
    dt->SetValAsFloat(lin, "Linear", r);
  });
  dt->StructUpdate(false);
  dt->FindMakeGraphView();   // none without the GUI library
}

void LeabraUnitSpec::GraphSpikeAlphaFun(DataTable* graph_data, bool force_alpha) {
  DataTable* dt = GraphTable(this, graph_data, "_SpikeAlphFun");
  if (!dt) return;
  Col(dt, "time_fm_spike");
  Col(dt, "conductance");
  auto row = [dt](float t, float g) {
    const int r = dt->AddBlankRow();
    dt->SetValAsFloat(t, "time_fm_spike", r);
    dt->SetValAsFloat(g, "conductance", r);
  };
  float sum = 0.0f;
  int t = 0;
  // The same choice that IntegSpikes makes, so the graph shows the form in use unless force_alpha
  // asks for the alpha function.
  if (force_alpha || !(spike.rise == 0.0f && spike.decay > 0.0f)) {
    // Times 0 to last inclusive, at least three rows even for a window of 0 or 1.
    const int last = std::max(spike.window, 2);
    for (; t <= last; ++t) {
      const float g = spike.ComputeAlpha((float)t);
      sum += g;
      row((float)t, g);
    }
  } else {
    float g = 0.0f;
    for (; t < 21; ++t) {
      // The response to a single spike of size 1: it feeds g for window steps, then only decay
      // remains. With window 3, gg_decay 3 and decay 5, g runs 1, 1.8, 2.44, 1.952.
      g = g + (t < spike.window ? spike.gg_decay / (float)spike.window : 0.0f) - g / spike.decay;
      sum += g;
      row((float)t, g);
    }
  }
  // Brings the curve back to 0 before the last row, which is no time point: it holds the sum of
  // all conductances plotted.
  row((float)t, 0.0f);
  row((float)(t + 1), sum);
  dt->StructUpdate(false);
  dt->FindMakeGraphView();   // none without the GUI library
}

void LeabraUnitSpec::TimeExp(int mode, int nreps) {
  static const char* const names[] = {"double sum", "double exp", "double exp_fast",
                                      "float sum", "float exp", "float exp_fast"};
  // A mode out of range falls back to 0, which also keeps the index into names valid.
  if (mode < 0 || mode > 5) mode = 0;
  TimeUsedHR tm;
  tm.StartTimer(true);
  double dsum = 0.0;
  float fsum = 0.0f;
  for (int i = 0; i < nreps; ++i) {
    const double r = MTRnd::GenRandRes53();
    // Spreads the arguments over -50 to 50. The draw and both conversions are timed in every mode,
    // so modes 0 and 3 give the baseline to subtract from the exponential ones.
    const double x = 100.0 * r - 50.0;
    const float xf = (float)x;
    switch (mode) {
      // Each step leaves x + 0.01 * dsum, so the total stays near the size of the latest term
      // however many repetitions run.
      case 0: dsum += x - 0.99 * dsum; break;
      case 1: dsum += std::exp(x) - 0.99 * dsum; break;
      case 2: dsum += taMath_double::exp_fast(x) - 0.99 * dsum; break;
      case 3: fsum += xf - 0.99f * fsum; break;
      case 4: fsum += std::exp(xf) - 0.99f * fsum; break;
      default: fsum += taMath_float::exp_fast(xf) - 0.99f * fsum; break;
    }
  }
  tm.EndTimer();
  // Printing the sums makes their values matter, so the compiler cannot drop the timed loop as
  // having no effect.
  taMisc::Info("mode: " + taString(mode) + " " + names[mode] + " seconds used: " + taString(tm.GetTotSecs()) +
               " dsum: " + taString(dsum) + " fsum: " + taString(fsum));
}
