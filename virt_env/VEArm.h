#pragma once
// VEArm: a human-like arm in a virtual world: three capsule bodies (humerus, ulna, hand)
// hung from a torso body of another object by a ball shoulder, a hinge elbow and a fixed
// wrist, and 11 or 12 muscles between insertion points on the torso, the upper arm and the
// forearm. Bodies and joints are reached by index (ArmBodies, ArmJoints), so their order
// must not change; bodies 3 and up are the insertion-point spheres while they are shown.
//
// Every world step the arm runs one control step before the physics (Step_pre): it senses
// muscle lengths, speeds and the hand, computes a stimulus per muscle that drives the
// lengths toward the target lengths of TargetLengths (PID or error-minus-velocity control),
// passes the signals through the effector, proprioceptive and visual delays, derives an
// error signal from the delayed values, and applies the delayed stimuli's muscle forces to
// the bodies. After the physics step it moves the insertion points with the bodies.
//
// The built-in insertion-point tables are in the Z-up right-arm frame, shoulder-relative;
// the other sides and up axes are derived from them. A table of points is a float_Matrix of
// geometry (3, N), one point per row; a 3x3 rotation is stored by rows.
//
// The delay histories are data tables that the arm finds or makes among the objects of the
// Program that owns it; each keeps only the rows its delayed read needs, so a long run does
// not grow them. The per-step work allocates nothing once the first step has sized the
// vectors, and looks no column up by name: the columns are cached when a table is set up.

#include "VEObject.h"
#include "VEMuscle_List.h"
#include "VEBody.h"
#include "float_Matrix.h"
#include "taVector3f.h"
#include "taSmartRef.h"
#include "DataTable.h"
#include "ColorScale.h"

#include <memory>

class DataCol;
using DataTableRef = taSmartRefT<DataTable>;

class VEArmLengths : public taOBase {
 public:
  float humerus, humerus_radius, ulna, ulna_radius, hand, hand_radius;
  float elbow_gap, wrist_gap;
  float sh_off_x, sh_off_y, sh_off_z;   // additional shoulder offset
  float sh_x, sh_y, sh_z;               // full shoulder offset from the torso's centre
  float humerus_mid, ulna_mid, hand_mid, elbow_gap_mid, wrist_gap_mid;
  float La;     // shoulder to elbow: elbow_gap_mid + humerus
  float Lf;     // elbow to the hand's centre
  float Ltot;   // La + Lf

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(VEArmLengths, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};

class VEArmAngles : public taOBase {
 public:
  float vert_axis_rot;   // rotation of the upper arm about the vertical axis
  float abduction;       // angle of the upper arm with the torso
  float rotation;        // rotation of the humerus about its own axis
  float elbow;           // 0 = straight, positive closes the elbow
  bool up_y;             // Y is the vertical axis
  float alpha, beta, gamma, delta;   // the canonical names

  void GreekToEnglish();
  void EnglishToGreek();
  void UpdateAfterEdit_impl() override { inherited::UpdateAfterEdit_impl(); EnglishToGreek(); }
  TA_SIMPLE_BASEFUNS(VEArmAngles, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};

class VEArmDelays : public taOBase {
 public:
  float pro_ms;   // proprioceptive delay
  float vis_ms;   // visual delay
  float eff_ms;   // effector delay
  float step_ms;  // one control step
  int pro_st, vis_st, eff_st;   // the delays in steps, at least 1 (1 = no delay)

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(VEArmDelays, taOBase);
 private:
  void Initialize();
  void Destroy() {}
};

class VEArmGains : public taOBase {
 public:
  float stim, musc_vel_norm, hand_vel_norm, hand_vra_dt, ev;
  TA_SIMPLE_BASEFUNS(VEArmGains, taOBase);
 private:
  void Initialize() { stim = 200.0f; musc_vel_norm = 100.0f; hand_vel_norm = 1000.0f; hand_vra_dt = 0.1f; ev = 2.0f; }
  void Destroy() {}
};

class VEArmPID : public taOBase {
 public:
  float p, i, d, dra_dt, max_err;
  // limit of each muscle's stimulus, either sign: from the straight-down pose the shoulder's
  // non-wrapping pair turns the hanging arm about its own long axis, whose inertia is tiny, and
  // the derivative term overshoots further at every step until the physics blows up
  float max_stim;
  TA_SIMPLE_BASEFUNS(VEArmPID, taOBase);
 private:
  void Initialize() { p = 40.0f; i = 5.0f; d = 5.0f; dra_dt = 1.0f; max_err = 0.05f; max_stim = 10.0f; }
  void Destroy() {}
};

class VEArmIOErr : public taOBase {
 public:
  float ra_dt, hand_thr, musc_thr;
  TA_SIMPLE_BASEFUNS(VEArmIOErr, taOBase);
 private:
  void Initialize() { ra_dt = 1.0f; hand_thr = 0.07f; musc_thr = 0.01f; }
  void Destroy() {}
};

class VEArmDamping : public taOBase {
 public:
  float fac, thr;
  TA_SIMPLE_BASEFUNS(VEArmDamping, taOBase);
 private:
  void Initialize() { fac = 0.0f; thr = 0.05f; }
  void Destroy() {}
};

class VEArm : public VEObject {
 public:
  enum ArmBodies { HUMERUS = 0, ULNA = 1, HAND = 2, N_ARM_BODIES = 3 };
  enum ArmJoints { SHOULDER = 0, ELBOW = 1, WRIST = 2, N_ARM_JOINTS = 3 };
  enum ArmSide { RIGHT_ARM = 0, LEFT_ARM = 1 };
  enum UpAxis { Y = 0, Z = 1 };
  enum MuscGeo { OLD_GEO = 0, NEW_GEO = 1 };
  enum MuscType { LINEAR = 0, HILL = 1 };
  enum ControlType { PID = 0, ERR_VEL = 1 };
  enum ShowIPType {
    NO_IPS = 0, IP_STIM = 1, IP_GAINS = 2, IP_LEN = 3, IP_VEL = 4, IP_TRG = 5, IP_ERR = 6,
    IP_ERR_DRV = 7, IP_DEL_ERR = 8, IP_DEL_ERR_DT = 9, IP_IO_ERR = 10, IP_MUSC = 11,
  };

  VEBodyRef torso;
  DataTableRef arm_input_data;
  DataTableRef arm_log_data;
  DataTableRef arm_pro_data;
  DataTableRef arm_vis_data;
  DataTableRef arm_eff_data;
  ShowIPType show_ips;
  taString name_prefix;
  ArmSide arm_side;
  UpAxis up_axis;
  MuscGeo musc_geo;
  MuscType musc_type;
  float hill_mu;
  ControlType ctrl_type;
  float world_step;
  float arm_time;
  VEArmDelays delays;
  VEArmGains gains;
  VEArmPID pid;
  VEArmIOErr io_err;
  VEArmDamping damping;
  VEArmLengths alens;
  VEArmAngles init_angs;
  VEArmAngles targ_angs;
  VEArmAngles cur_angs;
  int n_musc;
  VEMuscle_List muscles;
  float_Matrix R;
  float_Matrix ShouldIP, ArmIP, FarmIP, p1, p2;
  float_Matrix ct;
  taVector3f should_loc;
  float_Matrix max_lens, min_lens, rest_lens, spans;

  // sensing and control state
  float_Matrix lens, vels, lens_norm, vels_norm;
  float lens_mag, vels_mag;
  float_Matrix stims_p, stims_i, stims_d, stims;
  float stims_p_mag, stims_i_mag, stims_d_mag, stims_mag, stims_max;
  float_Matrix gains_cur;
  float gains_mag, gains_max;
  float_Matrix forces;
  float_Matrix targ_lens, targ_lens_norm;
  float targ_lens_mag;
  float_Matrix err_len, err_len_prv, err_itg, err_drv, err_drv_dra;
  float err_len_mag, err_itg_mag, err_drv_dra_mag;
  taVector3f targ_pos_abs, targ_pos_rel, targ_pos_norm;
  float targ_rel_d;
  taVector3f hand_pos_abs, hand_pos_rel, hand_pos_norm, hand_pos_prv, hand_pos_norm_prv;
  taVector3f hand_vel, hand_vel_norm;
  float hand_vel_mag, hand_vra;
  taVector3f hand_pos_err;
  float hand_pos_err_mag;
  float avg_time, total_dist, max_vel, iso_err;
  // delayed values and the error signal
  float_Matrix del_lens_norm, del_vels_norm;
  taVector3f del_hand_pos_norm, del_hand_vel_norm;
  float_Matrix del_stims, del_gains;
  taVector3f del_hand_err;
  float del_hand_err_mag, del_hand_err_prv, del_hand_err_dt, del_hand_err_dt_ra;
  bool hand_io_err;
  float_Matrix del_lens_err, del_lens_err_prv, del_lens_err_dt, musc_io_err;
  float musc_io_err_mag;

  // --- VEObject hooks
  void Init() override;
  void Init_Joints() override;
  void HangingElbowAxes(VEJoint* el) const;   // the elbow's axes on the straight hanging arm
  void Step_pre() override;
  void CurFromODE(bool updt_disp = false) override;

  // --- structure and geometry
  virtual bool CheckArm(bool quiet = false);
  virtual void InitMuscles();
  virtual bool ConfigArm(float humerus_length = 0.28f, float humerus_radius = 0.015f, float ulna_length = 0.22f,
                         float ulna_radius = 0.015f, float hand_length = 0.08f, float hand_radius = 0.03f,
                         float elbow_gap = 0.08f, float wrist_gap = 0.03f, float sh_off_x = 0.0f,
                         float sh_off_y = 0.0f, float sh_off_z = 0.0f);
  virtual bool ReConfigArm();
  virtual void InitState();
  virtual void InitState_Base();
  virtual void InitState_Hand();
  // --- posing and targets
  virtual void SetTarget(taVector3f& target_abs, taVector3f& target_rel, VEArmAngles& angs, float x, float y,
                         float z, bool noisy);
  virtual void ComputeRMatrix(float alpha, float beta, float gamma);
  virtual bool MoveToTarget(float trg_x, float trg_y, float trg_z, bool shoulder = true);
  virtual bool SetPose(float vert_axis_rot, float abduction, float rotation, float elbow_ang);
  virtual bool SetPose_impl();
  virtual bool Bender(taVector3f& p3, const taVector3f& a, const taVector3f& c, const taVector3f& p1,
                      const taVector3f& p2);
  virtual bool TargetLengths(float trg_x, float trg_y, float trg_z);
  virtual bool NoisyTargetLengths(float trg_x, float trg_y, float trg_z);
  virtual bool AngToLengths(float_Matrix& lens, float alpha, float beta, float gamma, float delta);
  virtual void GetRandomTarget(float& trg_x, float& trg_y, float& trg_z, float x_ang_min = 0.0f,
                               float x_ang_max = 1.5f, float y_ang_min = 0.0f, float y_ang_max = 0.0f,
                               float z_ang_min = -3.14159f, float z_ang_max = 3.14159f, float min_dist = 0.2f,
                               float max_dist = 0.9f);
  // --- control
  virtual void StartNewReach();
  virtual void UpdateArmStep();
  virtual void CurStateFmArm();
  virtual bool ComputeStim();
  virtual bool ComputeStim_EV();
  virtual bool ComputeStim_PID();
  virtual void InitState_Stim();
  virtual void ApplyDelayedStim();
  virtual bool ApplyStim(const float_Matrix& stms, float_Matrix& fs, bool flip_sign = true);
  virtual void ComputeIOErr();
  virtual void InitState_IOErr();
  virtual bool UpdateIPs();
  virtual void ShowIP(int musc, int which, taVector3f& ip);
  virtual bool SetMuscGains(const float_Matrix& new_gains);
  virtual bool SetAllMuscGains(float all_gain = 1.0f);
  virtual float SetMuscGain(int musc_no, float gn = 1.0f);
  virtual float IncrMuscGain(int musc_no, float gain_inc);
  virtual float DecayMuscGain(int musc_no, float decay_rate);
  virtual void Lengths(float_Matrix& len);
  virtual void NormLengths(float_Matrix& len_nrm, const float_Matrix& len);
  virtual void Vels(float_Matrix& vel);
  virtual void NormVels(float_Matrix& vel_nrm, const float_Matrix& vel);
  virtual void IsoMaxVel();
  virtual void IsoError();
  virtual void HandPos(taVector3f& hpos);
  virtual void HandPosRel(taVector3f& hpos);
  virtual void HandPosNorm(taVector3f& hpos_nrm, const taVector3f& hpos);
  // --- delays and tables
  virtual void InitArmData();
  virtual DataTable* GetProgramTable(const taString& name);
  virtual void InitArmInputData();
  virtual void InitArmLogData();
  virtual void InitArmProData();
  virtual void InitArmVisData();
  virtual void InitArmEffData();
  virtual void PadArmData();
  virtual void PadArmProData();
  virtual void PadArmVisData();
  virtual void PadArmEffData();
  virtual void WriteArmData();
  virtual void WriteArmProData();
  virtual void WriteArmVisData();
  virtual void WriteArmEffData();
  virtual void WriteArmInputData();
  virtual void WriteArmLogData();
  virtual void ReadArmDelData();
  virtual void ReadArmDelProData();
  virtual void ReadArmDelVisData();
  virtual void ReadArmDelEffData();
  virtual bool SetTargetLengthsFmTable();

  int MuscJ() const { return musc_geo == OLD_GEO ? 8 : 9; }   // index of the shoulder-forearm muscle
  VEBody* ArmBody(int i) { return bodies.size > i ? bodies.FastEl(i) : nullptr; }
  VEJoint* ArmJoint(int i) { return joints.size > i ? joints.FastEl(i) : nullptr; }

  void UpdateAfterEdit_impl() override;
  void Dump_Load_post() override;
  void CutLinks() override;

  TA_BASEFUNS(VEArm, VEObject);
 public:
  void Copy_(const VEArm& cp);
 private:
  // the muscle layout of the configured geometry: insertion-point index of J and the two
  // shoulder muscles that never wrap
  bool NonWrapping(int i) const;
  void FillInsertionTables();
  void BuildGeometry();          // the insertion tables in the arm's frame, and n_musc
  void ComputeLengthRanges();    // max_lens, min_lens, rest_lens, spans
  void ArmFrameTables();
  void ShoulderOffset();
  void ElbowTransform(float_Matrix& F, const float_Matrix& farm, float delta);
  void InitArmTable(DataTableRef& ref, const char* suffix, const char* what, const char* delay_name);
  void PadArmTable(DataTable* dt, int st, float ms, int which);
  bool CheckPadding(DataTable* dt, int st, const char* fun, const char* msg, int which);
  void CacheCols();
  bool DelayColsLive(int which);                       // 0 pro, 1 vis, 2 eff
  void WriteDelayRow(DataTable* t, int st, int which);
  bool RollRows(DataTable* t);

 public:
  // script forms of the operations with reference arguments (a matrix or vector is passed
  // by object, and GetRandomTarget's three outputs come back in one vector)
  void Lengths_script(float_Matrix* len) { if (len) Lengths(*len); }
  void NormLengths_script(float_Matrix* len_nrm, float_Matrix* len) { if (len_nrm && len) NormLengths(*len_nrm, *len); }
  void Vels_script(float_Matrix* vel) { if (vel) Vels(*vel); }
  void NormVels_script(float_Matrix* vel_nrm, float_Matrix* vel) { if (vel_nrm && vel) NormVels(*vel_nrm, *vel); }
  void HandPos_script(taVector3f* h) { if (h) HandPos(*h); }
  void HandPosRel_script(taVector3f* h) { if (h) HandPosRel(*h); }
  void HandPosNorm_script(taVector3f* n, taVector3f* h) { if (n && h) HandPosNorm(*n, *h); }
  bool SetMuscGains_script(float_Matrix* g) { return g && SetMuscGains(*g); }
  bool ApplyStim_script(float_Matrix* s, float_Matrix* f, bool flip) { return s && f && ApplyStim(*s, *f, flip); }
  void GetRandomTarget_script(taVector3f* trg, float x_ang_min, float x_ang_max, float y_ang_min, float y_ang_max,
                              float z_ang_min, float z_ang_max, float min_dist, float max_dist);

 private:

  struct ColCache {
    DataCol* time = nullptr;
    DataCol* a = nullptr;
    DataCol* b = nullptr;
  };
  ColCache pro_cols_, vis_cols_, eff_cols_;
  DataCol* in_cols_[8] = {};
  DataCol* log_cols_[28] = {};
  int pro_idx_[3] = {-1, -1, -1}, vis_idx_[3] = {-1, -1, -1}, eff_idx_[3] = {-1, -1, -1};
  int in_idx_[8] = {}, log_idx_[28] = {};
  float_Matrix pad_a_, pad_b_;
  bool has_target_ = false;   // TargetLengths has set a target for the current muscles
  DataTable* in_tab_ = nullptr;
  DataTable* log_tab_ = nullptr;
  std::unique_ptr<ColorScale> color_scale_;
  float_Matrix scratch_a_, scratch_f_;   // per-step scratch of UpdateIPs / AngToLengths
  taVector3f euler_scratch_;

  void Initialize();
  void Destroy();
};

using VEArmRef = taSmartRefT<VEArm>;
