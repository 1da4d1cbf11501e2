#pragma once
// AuditoryProc: the auditory front end. It cuts a sound into overlapping windows that advance
// by a step, takes each window's power spectrum (fft_real, no window function), passes it
// through a mel filter bank (log, optional renormalisation and cepstrum), and filters each
// trial window of steps with up to three banks of time-frequency Gabors and their k-WTA
// competition; every trial goes into one row of its data table, in columns named after the
// processor. It owns its matrices and refers to (does not own) the table; all of it runs on
// the calling thread.
//
// Matrices are written innermost first: the trial matrices [dft_use][total_steps][channels]
// are indexed (bin, step, channel); a trial window holds border steps, the trial proper, then
// trailing border steps. Each step of a sound position is computed once: moving on copies
// steps inside the trial matrices; the Gabors are recomputed over the whole window.
//
// Beyond the plain protocol: power smoothing keeps the previous power of each channel (a
// channel's values never depend on another's); Init runs again whenever a matrix no longer
// fits the settings (window, channels, steps, Gabor sizes); a channel the sound lacks reads
// as zeros; mel edges are kept inside the spectrum and a filter whose edges share a bin
// peaks there; filter rows are as wide as the widest filter; a Gabor set with no frequency
// positions is off, with a warning; a table row is added only once a trial will run.

#include "AudDftSpec.h"
#include "AudGaborSpec.h"
#include "AudInputSpec.h"
#include "AudRenormSpec.h"
#include "DataTable.h"
#include "ImgProcThreadBase.h"
#include "MelCepstrumSpec.h"
#include "MelFBankSpec.h"
#include "V1KwtaSpec.h"
#include "XYNGeom.h"
#include "complex_float_Matrix.h"
#include "float_Matrix.h"
#include "int_Matrix.h"
#include "taSmartRef.h"

#include <vector>

class taSound;

class AuditoryProc : public ImgProcThreadBase {
 public:
  enum SaveMode { NONE_SAVE = 0, FIRST_ROW = 1, ADD_ROW = 2 };

  taSmartRefT<DataTable> data_table;   // the table that receives the results (not owned)
  SaveMode save_mode;
  AudInputSpec input;
  AudDftSpec dft;
  MelFBankSpec mel_fbank;
  AudRenormSpec fbank_renorm;
  AudGaborSpec gabor1;
  AudGaborSpec gabor2;
  AudGaborSpec gabor3;
  MelCepstrumSpec mfcc;
  V1KwtaSpec gabor_kwta;

  int dft_size;              // transform length (= win_samples after Init)
  int dft_use;               // bins used: dft_size / 2 + 1
  int mel_n_filters_eff;     // mel_fbank.n_filters + 2 after Init
  float_Matrix mel_pts_mel;  // [n + 2] filter edges in mels
  float_Matrix mel_pts_hz;   // [n + 2] in Hz
  int_Matrix mel_pts_bin;    // [n + 2] as transform bins (kept below dft_use)
  int mel_filt_max_bins;     // weights per filter row: the widest filter
  float_Matrix mel_filters;  // [mel_filt_max_bins][n] weights, from each filter's lowest bin
  float_Matrix gabor1_filters;
  float_Matrix gabor2_filters;
  float_Matrix gabor3_filters;
  bool first_step;           // no step of the sound processed yet
  int input_pos;             // sample where the next step's window starts
  int trial_start_pos;
  int trial_end_pos;
  XYNGeom gabor1_geom;       // Gabor positions: x over time, y over frequency
  XYNGeom gabor2_geom;
  XYNGeom gabor3_geom;
  float_Matrix sound_full;             // [frames] or [channels][frames]
  float_Matrix window_in;              // [win_samples]
  complex_float_Matrix dft_out;        // [2][dft_size]
  float_Matrix dft_power_out;          // [dft_use] this step's power (after smoothing)
  float_Matrix dft_log_power_out;      // [dft_use]
  float_Matrix dft_power_trial_out;    // [dft_use][total_steps][channels]
  float_Matrix dft_log_power_trial_out;
  float_Matrix mel_fbank_out;          // [n]
  float_Matrix mel_fbank_trial_out;    // [n][total_steps][channels]
  float_Matrix gabor_gci;              // inhibition kept by the competition of gabor1
  float_Matrix gabor1_trial_raw;       // [n_filters][2][y][x][channels]
  float_Matrix gabor1_trial_out;
  float_Matrix gabor2_trial_raw;
  float_Matrix gabor2_trial_out;
  float_Matrix gabor3_trial_raw;
  float_Matrix gabor3_trial_out;
  float_Matrix mfcc_dct_out;           // [n]
  float_Matrix mfcc_dct_trial_out;     // [n][total_steps][channels]
  float_Matrix dft_prv_power;          // [dft_use][channels] each channel's last power

  virtual bool NeedsInit();
  virtual bool Init();
  virtual void InitFromSound(taSound* sound, int n_chans = 1, int chan = 0);
  virtual bool InitSound();
  virtual bool LoadSound(taSound* sound);
  virtual bool StartNewSound();
  virtual int InputStepsLeft();
  virtual bool ProcessTrial();
  virtual bool StepToSample(int samp_pos);
  virtual bool WrapBorder(int chan);
  virtual bool StepForward(int chan);
  virtual bool CopyStepFromStep(int to_step, int fm_step, int chan);
  virtual bool ProcessStep(int chan, int step);
  virtual bool SoundToWindow(int in_pos, int chan);
  virtual bool FilterWindow(int chan, int step);
  virtual bool FilterTrial(int chan);
  virtual bool NewTableRow();
  virtual bool OutputToTable(int chan);
  virtual void PlotMelFilters(DataTable* disp_data = nullptr);
  virtual void GridGaborFilters(DataTable* disp_data = nullptr, int gabor_n = 1);

  // whether a Gabor set is filtered: on, with the filter bank on and frequency positions
  bool GaborActive(const AudGaborSpec& g) const;

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(AuditoryProc, ImgProcThreadBase);

 protected:
  virtual void UpdateConfig();
  virtual bool InitFilters();
  virtual bool InitFilters_Mel();
  virtual bool InitOutMatrix();
  virtual bool InitDataTable();
  virtual bool InitDataTable_chan(int chan);
  virtual bool MelOutputToTable(DataTable* dtab, int chan, bool fmt_only);
  virtual void DftInput(int chan, int step);
  virtual void PowerOfDft(int chan, int step);
  virtual void MelFilterDft(int chan, int step);
  virtual void CepstrumDctMel(int chan, int step);
  virtual void GaborFilter_impl(int chan, const AudGaborSpec& spec, const float_Matrix& filters,
                                float_Matrix& out_raw, float_Matrix& out);

 private:
  struct SetSlices {
    float_Matrix* raw = nullptr;   // channel frame views of the raw and final outputs
    float_Matrix* out = nullptr;
  };
  std::vector<SetSlices> slices_[3];   // per Gabor set, per channel
  float_Matrix gci_23_[2];              // the same for gabor2 and gabor3: each keeps its shape
  std::vector<char> chan_stepped_;      // per channel: a step of this sound was processed
  std::vector<taString> col_names_;     // [chan][part] column names, made once per name/channels
  taString col_names_for_;
  int col_names_chans_ = 0;
  bool col_names_multi_ = false;
  void ReleaseSlices_();
  void MakeSlices_();
  bool MatricesFit_() const;
  void GaborGeomFor_(const AudGaborSpec& g, int& x, int& y) const;
  const taString& ColName_(int chan, int part);
  void Initialize();
  void Destroy();
};
