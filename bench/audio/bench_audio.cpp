// The auditory front end against FFTW (single precision), side by side in one run:
//   fft/ours/N, fft/fftw/N:   a real DFT of N values (ours: taMath_float::fft_real, the full
//                             spectrum into a matrix; FFTW: one r2c plan, FFTW_MEASURE)
//   dct/ours/N, dct/fftw/N:   the orthonormal DCT-II in place (FFTW: REDFT10 plus the scaling)
//   stage/ours/RATE, stage/fftw/RATE: the spectrum and mel stage of every step of one second
//                             of sound: window, transform, power, smoothing with the previous
//                             step, the same mel weights, log (ours: AuditoryProc::ProcessStep
//                             with the cepstrum, log power and renormalisation off)
//   trial/RATE:               whole trials (all stages, Gabors, k-WTA, table writes, FIRST_ROW),
//                             with the real-time factor (seconds of sound per second of
//                             compute) and operator-new calls per trial after the first
// Items are transforms, steps or trials.

#include <benchmark/benchmark.h>

#include "AuditoryProc.h"
#include "DataTable.h"
#include "complex_float_Matrix.h"
#include "taMath_float.h"
#include "taSound.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef CALVETRA_HAVE_FFTW
#include <fftw3.h>
#endif

#include "../AllocCount.h"

namespace {

std::vector<float> Signal(int n) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = std::sin(0.013f * i * (1 + 0.0001f * i)) + 0.1f * std::cos(1.7f * i);
  return v;
}

std::unique_ptr<taSound> Speechlike(int rate, int frames) {
  auto s = std::make_unique<taSound>();
  s->InitBuffer(frames, rate, 1);
  for (int i = 0; i < frames; ++i) {
    const double t = (double)i / rate;
    const double f = 150 + 100 * std::sin(2 * M_PI * 3 * t);
    const double v = 0.3 * std::sin(2 * M_PI * f * t) + 0.1 * std::sin(2 * M_PI * 7 * f * t) * std::sin(2 * M_PI * 5 * t);
    taSound::WriteFloatAtIdx((float)v, s->SampleData(), i, 1, 16);
  }
  return s;
}

void BM_FftOurs(benchmark::State& st) {
  const int n = (int)st.range(0);
  float_Matrix in;
  in.SetGeom(1, n);
  const auto sig = Signal(n);
  std::memcpy(in.el, sig.data(), sizeof(float) * n);
  complex_float_Matrix out;
  taMath_float::fft_real(&out, &in);
  for (auto _ : st) {
    taMath_float::fft_real(&out, &in);
    benchmark::DoNotOptimize(out.el);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_FftOurs)->Name("fft/ours")->Arg(400)->Arg(512)->Arg(1103)->Arg(65521);

void BM_DctOurs(benchmark::State& st) {
  const int n = (int)st.range(0);
  float_Matrix m;
  m.SetGeom(1, n);
  const auto sig = Signal(n);
  for (auto _ : st) {
    std::memcpy(m.el, sig.data(), sizeof(float) * n);
    taMath_float::dct(&m);
    benchmark::DoNotOptimize(m.el);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_DctOurs)->Name("dct/ours")->Arg(32)->Arg(400)->Arg(512)->Arg(65521);

#ifdef CALVETRA_HAVE_FFTW
void BM_FftFftw(benchmark::State& st) {
  const int n = (int)st.range(0);
  float* in = fftwf_alloc_real(n);
  fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
  fftwf_plan p = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
  const auto sig = Signal(n);
  std::memcpy(in, sig.data(), sizeof(float) * n);
  for (auto _ : st) {
    fftwf_execute(p);
    benchmark::DoNotOptimize(out);
  }
  st.SetItemsProcessed(st.iterations());
  fftwf_destroy_plan(p);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_FftFftw)->Name("fft/fftw")->Arg(400)->Arg(512)->Arg(1103)->Arg(65521);

void BM_DctFftw(benchmark::State& st) {
  const int n = (int)st.range(0);
  float* buf = fftwf_alloc_real(n);
  fftwf_plan p = fftwf_plan_r2r_1d(n, buf, buf, FFTW_REDFT10, FFTW_MEASURE);
  const auto sig = Signal(n);
  const float s0 = std::sqrt(1.0f / n) * 0.5f, sk = std::sqrt(2.0f / n) * 0.5f;
  for (auto _ : st) {
    std::memcpy(buf, sig.data(), sizeof(float) * n);
    fftwf_execute(p);
    buf[0] *= s0;
    for (int k = 1; k < n; ++k) buf[k] *= sk;
    benchmark::DoNotOptimize(buf);
  }
  st.SetItemsProcessed(st.iterations());
  fftwf_destroy_plan(p);
  fftwf_free(buf);
}
BENCHMARK(BM_DctFftw)->Name("dct/fftw")->Arg(32)->Arg(400)->Arg(512)->Arg(65521);
#endif

std::unique_ptr<AuditoryProc> StageProc(int rate) {
  auto ap = std::make_unique<AuditoryProc>();
  ap->input.sample_rate = rate;
  ap->dft.prv_smooth = 0.3f;
  ap->dft.log_pow = false;
  ap->fbank_renorm.on = false;
  ap->mfcc.on = false;
  ap->dft.UpdateAfterEdit();
  ap->UpdateAfterEdit();
  return ap;
}

void BM_StageOurs(benchmark::State& st) {
  const int rate = (int)st.range(0);
  auto ap = StageProc(rate);
  auto snd = Speechlike(rate, rate);
  ap->LoadSound(snd.get());
  const int steps = ap->InputStepsLeft(), T = ap->input.total_steps;
  for (auto _ : st) {
    ap->StartNewSound();
    for (int s = 0; s < steps; ++s) ap->ProcessStep(0, s % T);
    benchmark::DoNotOptimize(ap->mel_fbank_out.el);
  }
  st.SetItemsProcessed(st.iterations() * steps);
}
BENCHMARK(BM_StageOurs)->Name("stage/ours")->Arg(16000)->Arg(44100);

#ifdef CALVETRA_HAVE_FFTW
void BM_StageFftw(benchmark::State& st) {
  const int rate = (int)st.range(0);
  auto ap = StageProc(rate);   // its mel weights and sizes, and its sound
  auto snd = Speechlike(rate, rate);
  ap->LoadSound(snd.get());
  const int W = ap->input.win_samples, S = ap->input.step_samples, U = ap->dft_use;
  const int n = ap->mel_fbank.n_filters, MW = ap->mel_filt_max_bins;
  const int frames = ap->sound_full.Frames(), steps = ap->InputStepsLeft();
  const float* sound = ap->sound_full.el;
  const float* wts = ap->mel_filters.el;
  const int* bins = ap->mel_pts_bin.el;
  const float ps = ap->dft.prv_smooth, cs = ap->dft.cur_smooth, off = ap->mel_fbank.log_off, lmin = ap->mel_fbank.log_min;
  float* in = fftwf_alloc_real(W);
  fftwf_complex* out = fftwf_alloc_complex(U);
  fftwf_plan p = fftwf_plan_dft_r2c_1d(W, in, out, FFTW_MEASURE);
  std::vector<float> pw(U), mel(n);
  for (auto _ : st) {
    for (int s = 0; s < steps; ++s) {
      const int pos = s * S, k = std::min(W, frames - pos);
      std::memcpy(in, sound + pos, sizeof(float) * std::max(k, 0));
      if (k < W) std::memset(in + std::max(k, 0), 0, sizeof(float) * (W - std::max(k, 0)));
      fftwf_execute(p);
      for (int i = 0; i < U; ++i) {
        const float q = out[i][0] * out[i][0] + out[i][1] * out[i][1];
        pw[i] = s == 0 ? q : ps * pw[i] + cs * q;
      }
      for (int j = 0; j < n; ++j) {
        const int lo = bins[j], hi = bins[j + 2];
        float sum = 0;
        for (int b = lo; b <= hi; ++b) sum += wts[j * MW + b - lo] * pw[b];
        const float v = sum + off;
        mel[j] = v == 0 ? lmin : std::log(v);
      }
    }
    benchmark::DoNotOptimize(mel.data());
  }
  st.SetItemsProcessed(st.iterations() * steps);
  fftwf_destroy_plan(p);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_StageFftw)->Name("stage/fftw")->Arg(16000)->Arg(44100);
#endif

void BM_Trial(benchmark::State& st) {
  const int rate = (int)st.range(0);
  auto ap = std::make_unique<AuditoryProc>();
  ap->input.sample_rate = rate;
  ap->UpdateAfterEdit();
  DataTable dt;
  ap->data_table = &dt;
  auto snd = Speechlike(rate, rate * 4);
  ap->LoadSound(snd.get());
  ap->ProcessTrial();   // the first trial of a sound makes the columns and the row
  long trials = 0, allocs = 0;
  for (auto _ : st) {
    if (ap->InputStepsLeft() < ap->input.trial_steps) {
      st.PauseTiming();
      ap->StartNewSound();
      ap->ProcessTrial();
      st.ResumeTiming();
    }
    const long a0 = g_allocs.load();
    ap->ProcessTrial();
    allocs += g_allocs.load() - a0;
    ++trials;
  }
  st.SetItemsProcessed(trials);
  st.counters["allocs_per_trial"] = (double)allocs / (double)std::max(1L, trials);
  // seconds of sound per second of compute
  st.counters["real_time_factor"] =
      benchmark::Counter(ap->input.trial_msec * 0.001 * (double)trials, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Trial)->Name("trial")->Arg(16000)->Arg(44100)->UseRealTime();

}  // namespace

// --- the vocal tract: real-time factor per voice on one thread, and one call's cost after
// 1 s and after 10 s of speech (a call must not grow with the utterance)
#include "VocalTract.h"

namespace {

void Voiced(VocalTract& vt, VoiceParams::VoiceDefs v) {
  vt.SetVoice(v);
  vt.cur_ctrl.glot_vol = 60;
  vt.cur_ctrl.radius_4 = 0.8f;
  vt.InitSynth();
}

void BM_VocalTractVoice(benchmark::State& st) {
  VocalTract vt;
  Voiced(vt, (VoiceParams::VoiceDefs)st.range(0));
  long calls = 0;
  for (auto _ : st) {
    if (calls % 400 == 0) {
      st.PauseTiming();
      vt.SynthReset(true);
      st.ResumeTiming();
    }
    vt.cur_ctrl.radius_4 = 0.5f + 0.5f * (float)(calls % 7) / 7.0f;   // something to interpolate
    vt.Synthesize();
    ++calls;
  }
  // seconds of speech per second of compute
  st.counters["real_time_factor"] =
      benchmark::Counter(vt.synth_dur_msec * 0.001 * (double)calls, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VocalTractVoice)->Name("speech/voice")->DenseRange(0, 4)->UseRealTime();

void BM_VocalTractCallAfter(benchmark::State& st) {
  VocalTract vt;
  Voiced(vt, VoiceParams::FEMALE);
  const int before = (int)st.range(0) * 40;   // 40 calls of 25 ms per second
  for (int i = 0; i < before; ++i) vt.Synthesize();
  int n = 0;
  for (auto _ : st) {
    vt.Synthesize();
    if (++n == 40) {   // stay near the same length
      st.PauseTiming();
      vt.SynthReset(true);
      for (int i = 0; i < before; ++i) vt.Synthesize();
      n = 0;
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_VocalTractCallAfter)->Name("speech/call_after_s")->Arg(1)->Arg(10)->UseRealTime();

}  // namespace

// --- the pronouncing dictionary: its load from the library's resource, and a word lookup
// (the key column indexed once per load; the peer is the table's own linear FindVal)
namespace {

void BM_DictLoad(benchmark::State& st) {
  for (auto _ : st) {
    VocalTract vt;
    vt.LoadEnglishDict();
    benchmark::DoNotOptimize(vt.dict_table.rows);
  }
}
BENCHMARK(BM_DictLoad)->Name("speech/dict_load")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DictLookup(benchmark::State& st) {
  VocalTract vt;
  vt.LoadEnglishDict();
  const char* words[] = {"zygote", "absent", "the", "mississippi", "quixotic", "yellowstone"};
  int i = 0;
  for (auto _ : st) {
    const int r = st.range(0) == 0 ? vt.FindDictRow(words[i++ % 6]) : vt.dict_table.FindVal(words[i++ % 6], "word");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DictLookup)->Name("speech/word_lookup")->Arg(0)->Arg(1);   // 0 indexed, 1 linear

}  // namespace
