// The vocal tract synthesizer: its parameter records, the tube set-up per voice, the control
// loop and the sound it renders.
#include <gtest/gtest.h>

#include "DataCol.h"
#include "DataTable.h"
#include "VocalTract.h"
#include "speech_test_util.h"
#include "complex_float_Matrix.h"
#include "taMath_float.h"
#include "taMsgSink.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

#include <cmath>
#include <functional>
#include <vector>

// Exercises the synthesizer from its parameter records up to finished sound. VoiceParams fixes the
// tube for a speaker, VocalTractCtrl carries the fifteen values that change over time, and
// VocalTract combines the two, adding about one control period of samples to OutputData() per
// Synthesize() call. The tests that render from hand-set cur_ctrl values call InitSynth() first,
// so the sound begins at those values. The script tests drive the same records through a host that
// holds pointers to them, so results are read back from the C++ objects.
TEST(VocalTractParams, VoicesAndControlRecords) {
  VoiceParams v;
  EXPECT_EQ(v.tract_length, 15.0f);
  EXPECT_EQ(v.glot_pulse_fall_min, 32.0f);
  EXPECT_EQ(v.glot_pulse_fall_max, 32.0f);
  EXPECT_EQ(v.glot_pitch_ref, 0.0f);
  EXPECT_EQ(v.breathiness, 1.5f);
  EXPECT_EQ(v.nose_radius_3, 1.91f);
  struct Preset {
    VoiceParams::VoiceDefs d;
    float len, fall, pitch, breath;
  } presets[] = {{VoiceParams::MALE, 17.5f, 24, -12, 0.5f},
                 {VoiceParams::CHILD_LG, 12.5f, 24, 2.5f, 1.5f},
                 {VoiceParams::CHILD_SM, 10, 24, 5, 1.5f},
                 {VoiceParams::BABY, 7.5f, 24, 7.5f, 1.5f},
                 {VoiceParams::FEMALE, 15, 32, 0, 1.5f}};
  for (const Preset& p : presets) {
    v.aperture_radius = 9;   // a preset resets the global defaults too
    v.SetDefault(p.d);
    EXPECT_EQ(v.tract_length, p.len);
    EXPECT_EQ(v.glot_pulse_fall_max, p.fall);
    EXPECT_EQ(v.glot_pitch_ref, p.pitch);
    EXPECT_EQ(v.breathiness, p.breath);
    EXPECT_EQ(v.aperture_radius, 3.05f);
  }
  // The loop above ends on the female voice, so a length of 15 holds here whether the call leaves
  // the record alone or applies the female defaults.
  v.SetDefault((VoiceParams::VoiceDefs)7);
  EXPECT_EQ(v.tract_length, 15.0f);
  EXPECT_EQ(v.NoseRadiusVal(4), 0.73f);
  {
    taMsgCapture cap;
    EXPECT_EQ(v.NoseRadiusVal(5), 0.0f);
    EXPECT_EQ(cap.errors(), 1);
  }

  VocalTractCtrl c;
  // RadiusVal counts from 0 while the fields count from 1, so index 7 reads radius_8. A negative
  // index gives the same value as index 0.
  EXPECT_EQ(c.RadiusVal(0), 0.8f);
  EXPECT_EQ(c.RadiusVal(-3), 0.8f);
  c.radius_8 = 2.5f;
  EXPECT_EQ(c.RadiusVal(7), 2.5f);
  float half[15];
  for (float& h : half) h = 0.5f;
  // With the flag true each value is a fraction of its parameter's range, so 0.5 gives the
  // midpoint: fric_cf runs from 864 to 5500 and lands on 3182.
  c.SetFromFloats(half, true);
  EXPECT_FLOAT_EQ(c.radius_6, 1.5005f);
  EXPECT_FLOAT_EQ(c.glot_pitch, -5.0f);
  EXPECT_FLOAT_EQ(c.fric_cf, 864 + (5500 - 864) * 0.5f);
  c.SetFromFloat(1.5f, VocalTractCtrl::GLOT_VOL, true);
  EXPECT_FLOAT_EQ(c.glot_vol, 90.0f);   // extrapolated, not clamped
  c.SetFromFloat(123.0f, VocalTractCtrl::FRIC_BW, false);
  EXPECT_EQ(c.fric_bw, 123.0f);
  // matrices: at least 15 values, read in storage order
  float_Matrix m14, m35;
  // The first argument is the number of dimensions. m14 is one value short, while m35 is 3 by 5
  // and has exactly 15, so its shape does not matter, only its count.
  m14.SetGeom(1, 14);
  m35.SetGeom(2, 3, 5);
  for (int i = 0; i < 15; ++i) m35.el[i] = (float)i;
  {
    taMsgCapture cap;
    // The copy is taken before the refused call: a matrix of 14 values must change nothing, not
    // even the 14 parameters it could have filled.
    const VocalTractCtrl before(c);
    EXPECT_FALSE(c.SetFromMatrix(m14, false));
    EXPECT_TRUE(cap.Contains("need at least 15 elements in the matrix!"));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(c.ParamVal(i), before.ParamVal(i));
  }
  ASSERT_TRUE(c.SetFromMatrix(m35, false));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(c.ParamVal(i), (float)i);
  // a table cell, and a column that is not there
  DataTable dt;
  dt.NewColMatrix(taBase::VT_FLOAT, "ctrl", 1, 15);
  dt.AddBlankRow();
  // The table has a single row, so the start of the column's storage is also the start of that
  // row's cell.
  float* cell = static_cast<float_Matrix*>(dt.FindColName("ctrl")->AR())->el;
  for (int i = 0; i < 15; ++i) cell[i] = 1.0f;
  ASSERT_TRUE(c.SetFromDataTable(dt, "ctrl", 0, true));
  EXPECT_FLOAT_EQ(c.fric_pos, 7.0f);
  {
    taMsgCapture cap;
    EXPECT_FALSE(c.SetFromDataTable(dt, "none", 0, true));
    EXPECT_TRUE(cap.Contains("matrix column not found"));
    // Parameters are numbered 0 to 14, so 15 is out of range: it reads as 0 and reports an error,
    // the second one after the missing column.
    EXPECT_EQ(c.GetParamVal(15), 0.0f);
    EXPECT_EQ(cap.errors(), 2);
  }
  // deltas ignore del_max
  VocalTractCtrl cur, prv, d1, d2, big, small;
  cur.glot_vol = 60;
  big.DefaultMaxDeltas();
  EXPECT_FLOAT_EQ(big.glot_vol, 60.0f / 501);
  EXPECT_FLOAT_EQ(big.fric_cf, 3000.0f / 501);
  for (int i = 0; i < 15; ++i) small.ParamVal(i) = 1e-9f;
  // The delta is the difference times the last argument: glot_vol goes from 0 to 60, and 60 * 0.5
  // is 30. The limits in big and small differ by orders of magnitude, yet both results must match.
  d1.ComputeDeltas(cur, prv, big, 0.5f);
  d2.ComputeDeltas(cur, prv, small, 0.5f);
  EXPECT_EQ(d1.glot_vol, 30.0f);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(d1.ParamVal(i), d2.ParamVal(i));
}

// The tube rate is the samples per control period times 40 periods a second (584 * 40 = 23360),
// and the converter's ratio is 44100 over that rate. The short baby tract needs 46760, above the
// output rate, so its ratio falls below 1 and the converter has to down-sample.
TEST(VocalTract, TubeSetUpPerVoice) {
  struct Voice {
    VoiceParams::VoiceDefs d;
    int period, rate;
    float ratio;
    int pad;
  } voices[] = {{VoiceParams::FEMALE, 584, 23360, 1.8878424f, 13},
                {VoiceParams::MALE, 501, 20040, 2.2005987f, 13},
                {VoiceParams::BABY, 1169, 46760, 0.94311374f, 14}};
  // Volumes are in decibels with 60 as full amplitude: 54 is 6 dB lower, 10^(-6/20) = 0.501. Zero
  // is a special case, since the formula alone would give 0.001 and silence could not be exact.
  EXPECT_EQ(VocalTract::amplitude(60), 1.0f);
  EXPECT_NEAR(VocalTract::amplitude(54), 0.501f, 1e-3);
  EXPECT_EQ(VocalTract::amplitude(0), 0.0f);
  EXPECT_NEAR(VocalTract::frequency(0), 261.6f, 0.05f);
  for (const Voice& v : voices) {
    SCOPED_TRACE(v.rate);
    VocalTract vt;
    EXPECT_EQ(vt.MaximumOutputSampleValue(), 0.0f);   // no converter yet
    vt.SetVoice(v.d);
    EXPECT_EQ(vt.ctrl_period(), v.period);
    EXPECT_EQ(vt.tube_rate(), v.rate);
    ASSERT_TRUE(vt.resampler());
    EXPECT_FLOAT_EQ(vt.resampler()->ratio, v.ratio);
    EXPECT_EQ(vt.resampler()->pad, v.pad);
    const int taps = vt.glottis()->lowpass.n_taps();
    EXPECT_TRUE(taps == 49 || taps == 51);
    EXPECT_EQ(vt.SampleRate(), 44100);
    EXPECT_EQ(vt.ChannelCount(), 1);
    EXPECT_EQ(vt.FrameCount(), 1102);   // one control period
    if (v.rate == 23360) {
      EXPECT_NEAR(vt.tube_length(), 15.0086f, 1e-3);
      EXPECT_NEAR(vt.mouth_coefficient(), 0.5719f, 1e-4);
    }
  }
}

TEST(VocalTract, SilenceFricationTapsAndIllegalLength) {
  VocalTract vt;
  vt.Synthesize();   // initialises first
  for (int i = 0; i < 20; ++i) vt.Synthesize();
  ASSERT_GT(vt.OutputData().size(), 0u);
  for (float s : vt.OutputData()) ASSERT_EQ(s, 0.0f);   // every volume 0: exact silence
  float_Matrix m;
  // The copy is scaled by the utterance's largest sample, which is 0 here. Dividing by it would
  // fill the matrix with NaN, so silence needs its own path.
  ASSERT_TRUE(vt.SoundToMatrix(&m, 0));
  for (int i = 0; i < m.size; ++i) ASSERT_EQ(m.el[i], 0.0f);   // an all-silent utterance is zeros

  struct Tap {
    float pos;
    int i;
    float w, w_next;
  } taps[] = {{4, 4, 1, 0}, {4.25f, 4, 0.75f, 0.25f}, {7.5f, 7, 0.5f, 0}};
  // The whole part of fric_pos picks a tap and the fraction moves that share to the next one: 4.25
  // puts 0.75 on tap 4 and 0.25 on tap 5. At 7.5 the other half would belong to tap 8, past the
  // last, and is dropped. A fric_vol of 60 is amplitude 1, so the taps show the bare weights.
  for (const Tap& t : taps) {
    vt.cur_ctrl.fric_vol = 60;
    vt.cur_ctrl.fric_pos = t.pos;
    vt.InitSynth();
    vt.Synthesize();
    const auto& ft = vt.fric_tap();
    for (int i = 0; i < 8; ++i) {
      const float want = i == t.i ? t.w : (i == t.i + 1 ? t.w_next : 0.0f);
      EXPECT_FLOAT_EQ(ft[i], want) << t.pos << " " << i;
    }
  }

  VocalTract bad;
  bad.voice.tract_length = 0;
  taMsgCapture cap;
  // The second call shows that a failed set-up is not taken for a finished one: there is still no
  // output.
  bad.Synthesize();
  bad.Synthesize();
  EXPECT_TRUE(cap.Contains("Illegal tube length"));
  EXPECT_TRUE(bad.OutputData().empty());
  bad.voice.Female();
  bad.cur_ctrl.glot_vol = 60;
  // Correcting the voice and initialising again is enough to recover; the same object then renders
  // sound.
  bad.InitSynth();
  for (int i = 0; i < 10; ++i) bad.Synthesize();
  EXPECT_FALSE(bad.OutputData().empty());
}

TEST(VocalTract, AVoicedToneAtItsPitchNormalisedToTheBuffer) {
  VocalTract vt;
  vt.cur_ctrl.glot_vol = 60;
  vt.InitSynth();
  for (int i = 0; i < 40; ++i) vt.Synthesize();   // one second
  const std::vector<float>& o = vt.OutputData();
  // Forty periods make about 44100 samples, but the converter holds back input until it has a full
  // block, so the bound is set lower.
  ASSERT_GT(o.size(), 40000u);
  for (float s : o) ASSERT_TRUE(std::isfinite(s));
  // periodic at frequency(0) = 261.6 Hz: the autocorrelation of the steady part peaks at
  // 44100 / 261.6 = 168.6 samples
  const int st = 20000, len = 8000;
  int best = 0;
  double bv = -1e30;
  // The lags take in one pitch period, 168.6 samples, but not two, 337.2, which would correlate
  // about as well. Starting at sample 20000 skips the onset, and the highest index read, 28298, is
  // inside the 40000 samples asserted above.
  for (int lag = 100; lag < 300; ++lag) {
    double a = 0;
    for (int i = st; i < st + len; ++i) a += (double)o[i] * o[i + lag];
    if (a > bv) { bv = a; best = lag; }
  }
  EXPECT_NEAR(best, 168.6, 1.5);
  // the buffer holds the utterance scaled to 0.95 of full scale at the largest sample
  float_Matrix m;
  ASSERT_TRUE(vt.SoundToMatrix(&m, 0));
  EXPECT_EQ(m.size, (int)o.size());
  float mx = 0;
  for (int i = 0; i < m.size; ++i) mx = std::max(mx, std::fabs(m.el[i]));
  EXPECT_NEAR(mx, 0.95f, 1e-3);
  float omax = 0;
  for (float s : o) omax = std::max(omax, std::fabs(s));
  // This is the peak before scaling, so it is compared with the raw output and not with the
  // matrix.
  EXPECT_EQ(vt.MaximumOutputSampleValue(), omax);
  // a reset starts a new utterance with the controls at cur_ctrl; a new period length
  // re-initialises and discards the sound so far
  vt.Synthesize(true);
  // One period is about 1102 samples, so a size below 2000 shows that the earlier second of sound
  // is gone.
  EXPECT_LT(vt.OutputData().size(), 2000u);
  for (int i = 0; i < 10; ++i) vt.Synthesize();
  // A 10 ms period is 441 samples and gives 1000 / 10 = 100 periods a second. Had the eleven
  // earlier periods been kept, the output would be far above 1000 samples.
  vt.synth_dur_msec = 10;
  vt.Synthesize();
  EXPECT_LT(vt.OutputData().size(), 1000u);
  EXPECT_FLOAT_EQ(vt.ctrl_rate(), 100.0f);
}

TEST(VocalTract, FricationLandsInItsBandAndVoicingBelowIt) {
  // frication alone (no voicing) centred at 4 kHz: most of the output's energy lies between
  // 2.5 and 6 kHz; voicing alone keeps most of it below 2.5 kHz
  auto band_share = [](bool fric) {
    // Each call builds its own tract, so no filter or converter state passes from one measurement
    // to the other.
    VocalTract vt;
    vt.SetVoice(VoiceParams::MALE);
    if (fric) {
      vt.cur_ctrl.fric_vol = 24;
      vt.cur_ctrl.fric_cf = 4000;
      vt.cur_ctrl.fric_bw = 1000;
      vt.cur_ctrl.fric_pos = 6;
      vt.cur_ctrl.radius_7 = 0.2f;   // a narrowing behind the teeth, as for a sibilant
    } else {
      vt.cur_ctrl.glot_vol = 60;
    }
    vt.InitSynth();
    for (int i = 0; i < 20; ++i) vt.Synthesize();
    const std::vector<float>& o = vt.OutputData();
    // Twenty periods give roughly 22000 samples, less what the converter holds back, so a window
    // of 8192 near the end starts well after the onset.
    const int n = 8192, st = (int)o.size() - n - 100;
    return fric ? BandShare(o, st, n, 2500, 6000) : BandShare(o, st, n, 0, 2500);
  };
  EXPECT_GT(band_share(true), 0.7);
  EXPECT_GT(band_share(false), 0.8);
}

// a program copies the parameters of one control record into another
TEST(VocalTractParams, ScriptCopiesTheParameters) {
  VocalTractCtrl a_obj, b_obj;   // before the host, so that they outlive its references
  VocalTractCtrl* a = &a_obj;
  VocalTractCtrl* b = &b_obj;
  // Two fields of b are moved off their defaults, one by range fraction and one directly, so that
  // a copy that does nothing would show.
  b->SetFromFloat(0.5f, VocalTractCtrl::GLOT_VOL, true);
  b->velum = 1.2f;
  ZscStandaloneHost host;
  host.SetScriptName("ctrl.zsc");
  host.AddVar("a", VocalTractCtrl::StatTypeDef(), Variant((taBase*)a));
  host.AddVar("b", VocalTractCtrl::StatTypeDef(), Variant((taBase*)b));
  ZscScript script;
  taMsgCapture cap;
  ASSERT_TRUE(script.Compile("a.SetFromParams(b); b.SetFromParams(NULL);", &host)) << cap.Last();
  script.Run();
  // b is read after the script's NULL call, so equality also shows that the refused copy left b as
  // it was.
  for (int i = 0; i < VocalTractCtrl::N_PARAMS; ++i) EXPECT_EQ(a->ParamVal(i), b->ParamVal(i)) << i;
  EXPECT_EQ(a->velum, 1.2f);
  EXPECT_EQ(cap.errors(), 1) << "the null one is refused";
}

// a program sets the tract's current controls from a matrix and from a table cell, by the
// column's name or index, as the record's own SetFromMatrix does
TEST(VocalTractParams, ScriptSetsTheControlsFromAMatrixOrATableCell) {
  VocalTract vt_obj;   // before the host, so that they outlive its references
  float_Matrix m_obj;
  DataTable dt_obj;
  VocalTract* vt = &vt_obj;
  m_obj.SetGeom(1, VocalTractCtrl::N_PARAMS);
  for (int i = 0; i < m_obj.size; ++i) m_obj.FastEl_Flat(i) = 0.05f * (float)(i + 1);
  int idx = 0;
  DataCol* col = dt_obj.FindMakeColName("ctrl", idx, taBase::VT_FLOAT, 1, VocalTractCtrl::N_PARAMS);
  ASSERT_TRUE(col);
  dt_obj.AddBlankRow();
  // The cell holds 1 minus the matrix value, so the sources can be told apart: 0.95 against 0.05
  // at index 0. Only index 9 is 0.5 in both.
  for (int i = 0; i < m_obj.size; ++i) dt_obj.SetValAsFloatM(1.0f - m_obj.FastEl_Flat(i), "ctrl", 0, i);
  VocalTractCtrl from_m, from_t;
  from_m.SetFromMatrix(m_obj, true);
  // from_t holds the raw matrix values, not the table's; it is the expected result of the call
  // with the flag false.
  from_t.SetFromMatrix(m_obj, false);
  ZscStandaloneHost host;
  host.SetScriptName("ctrl.zsc");
  host.AddVar("vt", VocalTract::StatTypeDef(), Variant((taBase*)vt));
  host.AddVar("m", float_Matrix::StatTypeDef(), Variant((taBase*)&m_obj));
  host.AddVar("dt", DataTable::StatTypeDef(), Variant((taBase*)&dt_obj));
  struct Case {
    const char* what;
    const char* text;
    std::function<float(int)> want;
  } cases[] = {
      {"CtrlFromMatrix, normalized", "return vt.CtrlFromMatrix(m);", [&](int i) { return from_m.ParamVal(i); }},
      {"CtrlFromMatrix, raw", "return vt.CtrlFromMatrix(m, false);", [&](int i) { return from_t.ParamVal(i); }},
      {"CtrlFromDataTable by name", "return vt.CtrlFromDataTable(dt, \"ctrl\", 0);",
       [&](int i) {
         VocalTractCtrl c;
         c.SetFromDataTable(dt_obj, Variant("ctrl"), 0, true);
         return c.ParamVal(i);
       }},
      {"CtrlFromDataTable by index, raw", "return vt.CtrlFromDataTable(dt, 0, 0, false);",
       [&](int i) { return 1.0f - m_obj.FastEl_Flat(i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The controls go back to their defaults before each case; otherwise a script that set nothing
    // could pass on values left by the one before.
    vt->cur_ctrl.SetFromParams(VocalTractCtrl());
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(c.text, &host)) << cap.Last();
    ASSERT_EQ(script.Run(), ZscScript::RUN_OK) << cap.Last();
    EXPECT_TRUE(script.return_value().toBool());
    for (int i = 0; i < VocalTractCtrl::N_PARAMS; ++i) EXPECT_FLOAT_EQ(vt->cur_ctrl.ParamVal(i), c.want(i)) << i;
  }
  // The last case left the raw table value 0.95 here, and neither failing call may overwrite it.
  const float keep = vt->cur_ctrl.ParamVal(0);
  for (const char* bad : {"vt.CtrlFromMatrix(NULL);", "vt.CtrlFromDataTable(dt, \"none\", 0);"}) {
    SCOPED_TRACE(bad);
    ZscScript script;
    taMsgCapture cap;
    ASSERT_TRUE(script.Compile(bad, &host)) << cap.Last();
    script.Run();
    EXPECT_GE(cap.errors(), 1);
    EXPECT_EQ(vt->cur_ctrl.ParamVal(0), keep);
  }
}
