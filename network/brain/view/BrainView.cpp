/*
 * Shows a network's activations on slices of a brain volume, and writes volume and atlas files for
 * scripts. New makes the view; BuildAll reads a volume and adds the BrainVolumeView child that
 * stands for the brain, so without a volume there is no child. Render_pre makes the scene node and
 * the list of unit variables, then Render_impl sets caption, scale and text. The slice setters
 * collect change bits in last_state_change and send them to the panel, if there is one. After a
 * load, Dump_Load_post builds the view again from the saved file names.
 */
#include "BrainView.h"
#include "BrainVolumeView.h"
#include "NiftiReader.h"
#include "BrainAtlasUtils.h"
#include "Network_Group.h"
#include "taBrainAtlas_List.h"
#include "BrainAtlasInfo.h"
#include "BrainAtlasLabel.h"
#include "FSLBrainAtlasFileComposer.h"
#include "String_Matrix.h"
#include "int_Matrix.h"
#include "T3BrainNode.h"
#include "T3NetNode.h"
#include "iViewPanelOfBrain.h"
#include "Layer.h"
#include "Layer_Group.h"
#include "NetView.h"
#include "Network.h"
#include "Voxel_List.h"
#include "NewViewHelper.h"
#include "T3ExaminerViewer.h"
#include "T3Misc.h"
#include "T3Panel.h"
#include "iT3Panel.h"
#include "taProject.h"
#include "taMisc.h"
#include "TypeRegRef.h"

#include <Inventor/SbBox3f.h>
#include <Inventor/SoPath.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QColor>
#include <QFileInfo>
#include <QTimer>
#include "taEventPoll.h"

#include <sys/stat.h>

#include <cmath>
#include <memory>

namespace {
// One of these three options is enough to keep a member out of the variable list that GetMembs
// builds.
bool Viewable(const MemberDef* md) {
  return !md->HasOption("NO_VIEW") && !md->HasOption("HIDDEN") && !md->HasOption("READ_ONLY");
}
bool FloatOrDouble(const TypeDef* t) { return t && (t->kind == TypeDef::TK_FLOAT || t->kind == TypeDef::TK_DOUBLE); }
// GetMembs and NetworkBrainAreas share this test, so the variables offered and the areas named
// come from the same layers. A layer without a brain_area has no place in the volume and is passed
// over.
bool LayerShown(const Layer* lay) { return lay && !lay->lesioned() && !lay->Iconified() && !lay->brain_area.empty(); }
// The tests run from left to right and each guards the next: FastEl(0) may be read once the list
// is known to have an element. The first voxel's size stands for the whole list here; a size of 0
// counts as not shown.
bool UnitShown(const Unit* u) {
  return u && !(u->flags & Unit::LESIONED) && u->voxels && u->voxels->size > 0 && u->voxels->FastEl(0)->size != 0.0f;
}
// the hook through which the model library opens brain views
struct InstallHooks {
  // The constructor runs while the program's static objects are set up, through the install_hooks
  // object below. From then on Network can open a brain view through the hook, and its type gains
  // NewBrainView when the fill function runs, with a missing frame argument defaulting to NULL.
  InstallHooks() {
    Network::view_hooks.new_brain_view = [](Network* net, T3Panel* fr) { return BrainView::New(net, fr); };
    Network::StatTypeDef()->AddFillFun([](TypeDef* td) {
      TypeReg<Network> reg(td);
      reg.Method(&Network::NewBrainView, "NewBrainView", "NULL_OK NULL_TEXT_0_NewFrame MENU_BUTTON MENU_ON_NetView CAT_Display",
                 "Create an fMRI-style brain visualization to show activations in defined brain areas.", {"fr"}, {"NULL"});
    });
  }
} install_hooks;
}  // namespace

void BrainView::InitNodeClasses() {
  NetView::InitNodeClasses();
  // Render_pre calls this at each full render, but a Coin node class is to be registered once per
  // process; the flag sees to that.
  static bool done = false;
  if (done) return;
  done = true;
  T3BrainNode::initClass();
}

void BrainView::Initialize() {
  data_base = Network::StatTypeDef();
  display = true;
  lay_mv = true;
  net_text = false;
  net_text_xform.scale = 0.7f;
  net_text_xform.rotate.SetXYZR(1, 0, 0, (float)M_PI / 2);
  net_text_xform.translate.SetXYZ(0, 1, -1);
  net_text_rot = -90;
  unit_con_md = false;
  unit_disp_md = nullptr;
  unit_disp_idx = -1;
  n_counters = 0;
  unit_sr = nullptr;
  unit_md_flags = MD_UNKNOWN;
  view_params.unit_trans = 0.9f;
  scale.background.Set(0, 0, 0);   // the frame's black, which the view asks for (bgColor)
  state_valid = false;
  brain_data_name = "NULL";
  // These starting values agree with one another: the axial plane takes its slice count from z,
  // which is 182, and the range below runs from 1 to 182. A volume of the same size therefore
  // leaves them as they are, since SetDimensions returns early.
  brain_dimensions.SetXYZ(182, 218, 182);
  view_plane = AXIAL;
  slice_start = 1;
  slice_end = 182;
  num_slices = 182;
  lock_num_slices = false;
  slice_spacing = 1;
  slice_transparency = 90;
  unit_val_transparency = 90;
  last_state_change = NONE;
  color_brain = false;
  color_brain_regexp = ".*/.*/.*/.*/.*";
  show_atlas = false;
  brain_area_regexp = ".*/.*/.*/.*/Hippocampus";
  // Must be null before ReadVolume runs at the end of this method: the setters it reaches send
  // their news to panel whenever it is not null.
  panel = nullptr;
  // quietly: a view made by the type system (documentation, copies) says nothing; the build
  // says once what is missing
  const taString def = DefaultDataName();
  if (!def.empty()) ReadVolume(def, true);
}

void BrainView::InitLinks() {
  inherited::InitLinks();
  taBase::Own(&scale, this);
  taBase::Own(&scale_ranges, this);
  taBase::Own(&cur_unit_vals, this);
  taBase::Own(&view_params, this);
  taBase::Own(&net_text_xform, this);
}

void BrainView::CutLinks() {
  // The panel was built with a pointer to this view, so it goes before the view's own parts are
  // cut loose.
  delete panel;   // its destructor clears panel
  panel = nullptr;
  view_params.CutLinks();
  cur_unit_vals.CutLinks();
  scale_ranges.CutLinks();
  scale.CutLinks();
  inherited::CutLinks();
}

// An empty result means that no application folder is set, and callers test for it before they
// read. Dump_QuerySaveMember compares against this path as well, so that a view on the standard
// volume saves no path of its own.
taString BrainView::DefaultDataName() {
  if (taMisc::app_dir.empty()) return taString();
  return taMisc::app_dir + "/data/standard/MNI152_T1_1mm_brain.nii";
}

// Returns an empty string when the path leads to a regular file, otherwise a message ending in a
// colon, after which callers put the path. It looks at the file's kind and not its content, so
// ReadVolume still has to ask NiftiReader whether it can be read.
taString BrainView::VolumeFileProblem(const taString& path) {
  struct stat st;
  if (path.empty() || ::stat(path.chars(), &st) != 0) return "File does not exist:";
  if (!S_ISREG(st.st_mode)) return "Not a regular file (a brain volume is read from a NIfTI file):";
  return taString();
}

// Copies the matrix into 16-bit values in its flat order and writes them with the three dimensions
// as x, y and z. All voxels are checked before the writer is called, so a value out of range
// leaves no half-written file: 32767 passes, 32768 stops the call with an error that gives the
// voxel's flat index.
bool BrainView::SaveVolume(const taString& file_name, int_Matrix* voxels) {
  if (!voxels || voxels->dims() != 3) {
    taMisc::Error("BrainView::SaveVolume: the voxels of", file_name.quoted(), "must be a 3-dimensional int_Matrix [x][y][z], got",
                  voxels ? "one of " + taString(voxels->dims()) + " dimensions" : taString("NULL"));
    return false;
  }
  std::vector<std::int16_t> v(voxels->size);
  for (int i = 0; i < voxels->size; ++i) {
    const int x = voxels->FastEl_Flat(i);
    if (x < INT16_MIN || x > INT16_MAX) {
      taMisc::Error("BrainView::SaveVolume: voxel", taString(i), "of", file_name.quoted(), "is", taString(x),
                    "-- the volume holds 16-bit values (-32768 to 32767)");
      return false;
    }
    v[i] = std::int16_t(x);
  }
  taString why;
  if (!NiftiReader::Write(file_name, voxels->dim(0), voxels->dim(1), voxels->dim(2), v, &why)) {
    taMisc::Error("BrainView::SaveVolume: could not write", file_name.quoted(), "--", why);
    return false;
  }
  return true;
}

// Checks the arguments, then composes the header and the labels and saves them. The else-if chain
// reports the first problem alone. The label volume is judged by its path and is not opened, so it
// may be written before or after the atlas file.
bool BrainView::SaveAtlas(const taString& file_name, const taString& atlas_name, const taString& label_volume,
                          String_Matrix* labels, String_Matrix* colors) {
  const QFileInfo atlas_fi(QString::fromStdString(file_name.str())), vol_fi(QString::fromStdString(label_volume.str()));
  taString why;
  if (!labels || labels->size == 0) why = "no labels given";
  else if (colors && colors->size != labels->size) why = "one colour per label is needed";
  else if (!file_name.endsWith(".xml")) why = "atlas files end in \".xml\"";
  else if (vol_fi.absolutePath() != atlas_fi.absolutePath() || !vol_fi.fileName().contains("1mm"))
    why = "the label volume must lie beside the atlas file and have \"1mm\" in its name";
  if (why.nonempty()) {
    taMisc::Error("BrainView::SaveAtlas: cannot write", file_name.quoted(), "--", why);
    return false;
  }
  FSLBrainAtlasFileComposer out(atlas_fi.filePath());
  BrainAtlasInfo info;
  info.name = QString::fromStdString(atlas_name.str());
  // The folder is dropped and the bare file name is written behind a slash, which is why the
  // volume has to lie beside the atlas file.
  info.image_filename = "/" + vol_fi.fileName();
  out.ComposeHeader(info);
  QList<BrainAtlasLabel> labs;
  // Label i gets the voxel value i + 1: three labels mark the values 1, 2 and 3, and 0 belongs to
  // no label. Without colours, each label is white.
  for (int i = 0; i < labels->size; ++i)
    labs.append(BrainAtlasLabel(QString::fromStdString(labels->FastEl_Flat(i).str()), unsigned(i + 1),
                                colors ? QColor(QString::fromStdString(colors->FastEl_Flat(i).str())) : QColor(Qt::white),
                                taVector3i(0, 0, 0)));
  out.ComposeLabels(labs);
  if (!out.Save()) {
    taMisc::Error("BrainView::SaveAtlas: could not write", file_name.quoted(), "(check that the folder exists and is writable)");
    return false;
  }
  return true;
}

// An unchecked cast that relies on the view being given a Network, as data_base declares. The
// result can be null, so callers test it.
Network* BrainView::net() const { return static_cast<Network*>(m_data); }
T3NetNode* BrainView::node_so() const { return static_cast<T3NetNode*>(node_so_); }
// BuildAll adds the volume view as the first child, and does so once a volume was read. Until then
// this is null, and the callers skip their work.
BrainVolumeView* BrainView::volumeView() const {
  return children.size > 0 ? dynamic_cast<BrainVolumeView*>(children.FastEl(0)) : nullptr;
}

// True with a GUI application object; with none, or with a plain QCoreApplication as in a run
// without windows, the cast gives null and nothing is drawn.
bool BrainView::CanShow() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Puts the message off until control is back in the event loop. New passes a delay of 0; if a
// script is still polling events when the timer fires, the call sets itself up again 50 ms later.
// The lambda holds a smart reference and not a bare pointer, and tests it, because the view may be
// gone by then.
void BrainView::ReportMissingWhenTurnEnds(std::shared_ptr<taSmartRefT<BrainView>> ref, int delay_ms) {
  QTimer::singleShot(delay_ms, [ref] {
    // a script's statements handle the window's events as it runs: its turn is not over
    if (taEventPoll::Polling()) {
      ReportMissingWhenTurnEnds(ref, 50);
      return;
    }
    // still missing once the maker's turn is over (a volume read since has cleared it)
    BrainView* v = ref->ptr();
    if (v && v->missing_pending_ && !v->in_new_) v->ReportMissingVolume();
  });
}

// fr is a reference, so a frame made here is handed back to the caller. The result is null when
// the helper finds frame and network unusable. The view gets its data and name before it joins the
// frame, and the frame is shown after the build.
BrainView* BrainView::New(Network* net, T3Panel*& fr) {
  // the frame was asked for once, with the call (NewBrainView's "NewFrame"): none given is a
  // new frame, named (and its tab) after the view
  if (!fr && net) {
    auto* proj = static_cast<taProject*>(net->GetOwner(taProject::StatTypeDef()));
    fr = T3Panel::NewFrame(proj, net->name + "_BrainView");
  }
  NewViewHelper nvh(fr, net, "brain");
  if (!nvh.isValid(false)) return nullptr;
  fr->bg_color.Set(0, 0, 0, 1);
  fr->bg_color.QuantizeFloats();
  fr->text_color.Set(0.8f, 0.8f, 0.8f, 1);
  fr->text_color.QuantizeFloats();
  auto* bv = new BrainView;
  // (adding the view to a frame on screen may build it already)
  bv->in_new_ = true;
  bv->SetData(net);
  bv->UpdateName();
  fr->AddView(bv);
  // A tilt of 0.35 radians, about 20 degrees, around the x axis.
  bv->main_xform.rotate.SetXYZR(1, 0, 0, 0.35f);
  bv->BuildAll();
  nvh.showFrame();
  // Cleared before the timer is set, since the timer's function and Render_pre stay silent while
  // it is true. The application object is tested because a timer needs one to fire.
  bv->in_new_ = false;
  if (bv->missing_pending_ && QCoreApplication::instance()) {
    auto ref = std::make_shared<taSmartRefT<BrainView>>();
    *ref = bv;
    ReportMissingWhenTurnEnds(ref, 0);
  }
  return bv;
}

iColor BrainView::bgColor(bool& ok) const {
  ok = true;
  return iColor(scale.background);
}

// The view is renamed when its name does not contain the network's name. With a network "Face",
// both "Face_BrainView" and a user's "My Face" stay; once the network is called "Hand", either
// becomes "Hand_BrainView".
void BrainView::UpdateName() {
  if (Network* nt = net()) {
    if (name.index(nt->name) < 0) SetName(nt->name + "_BrainView");
  } else if (name.empty()) {
    SetName("no_network");
  }
}

// ---------------------------------------------------------------- volume

void BrainView::SetDataName(const taString& data_name) { ReadVolume(data_name, false); }

// Takes in the volume of a file, or leaves the view exactly as it was: name, dimensions and
// state_valid are touched after the reader has accepted the file, so a failed read keeps the
// earlier volume. quiet suppresses the two messages, for callers that report a failure in their
// own way.
void BrainView::ReadVolume(const taString& data_name, bool quiet) {
  // (a name loaded with the view is read once it is wanted, though it is the name already)
  if (data_name == brain_data_name && state_valid) return;
  const taString problem = VolumeFileProblem(data_name);
  if (!problem.empty()) {
    if (!quiet) taMisc::Info(problem, data_name.excerpt());
    return;
  }
  NiftiReader reader(data_name);
  if (!reader.IsValid()) {
    if (!quiet) taMisc::Info("NiftiReader could not read:", data_name.excerpt());
    return;
  }
  // given a volume, the view has missed nothing: a build or a draw while it takes the volume
  // in (the state is valid only at the end) must not report the standard one missing
  const bool was_in_new = in_new_;
  in_new_ = true;
  missing_pending_ = false;
  brain_data_name = data_name;
  SetDimensions(reader.Dimensions());
  // Set here too, because SetDimensions returns early for a volume of the same size, and the new
  // content still needs a full render.
  last_state_change |= MAJOR;
  if (panel) panel->EmitDataNameChanged(brain_data_name);
  ValidateState();
  state_valid = true;
  // Put back rather than cleared: this method also runs inside New, by way of BuildAll, and New
  // still needs the flag set after it returns.
  in_new_ = was_in_new;
  missing_pending_ = false;
}

namespace {
QString AbsPath(const taString& file_name) { return QFileInfo(QString::fromStdString(file_name.str())).absoluteFilePath(); }
}  // namespace

// Finds the atlas of a file in the process-wide list, comparing absolute paths so that a relative
// and a full spelling of one file match. A file not yet listed is parsed and added, so later calls
// get the same object. On failure the result is null and why says what is wrong, worded to follow
// the file name; on success why is not touched.
taBrainAtlas* BrainView::AtlasOfFile(const taString& file_name, taString& why) {
  const QString path = AbsPath(file_name);
  taBrainAtlas_List& known = Network_Group::BrainAtlases();
  for (int i = 0; i < known.size; ++i)
    if (AbsPath(known.FastEl(i)->filepath) == path) return known.FastEl(i);
  if (!QFileInfo(path).isFile()) {
    why = "does not exist";
    return nullptr;
  }
  const BrainAtlasInfo info = BrainAtlasUtils::ParseAtlasHeader(path);
  if (info.atlas_filename.isEmpty() || info.image_filename.isEmpty()) {
    why = "is no brain atlas that can be used: an atlas .xml file names its label volume (with \"1mm\" in its name) beside it";
    return nullptr;
  }
  auto* atlas = new taBrainAtlas(info);
  known.Add(atlas);
  return atlas;
}

// Atlas and name are set together and before AssignVoxels, which maps the layers onto the
// network's current atlas. RestoreAtlas passes render false because it is called in the middle of
// a build.
void BrainView::UseAtlas(taBrainAtlas* atlas, bool render) {
  Network* nt = net();
  if (!nt || !atlas) return;
  nt->brain_atlas = atlas;
  nt->brain_atlas_name = atlas->name;   // the name that is saved with the network
  nt->UpdateAfterEdit();
  nt->AssignVoxels();
  if (render) ScheduleRender(true);
}

bool BrainView::SetAtlasFile(const taString& file_name) {
  if (!net()) return false;
  taString why;
  taBrainAtlas* atlas = AtlasOfFile(file_name, why);
  if (!atlas) {
    taMisc::Error("Brain view", name, ": the file", file_name.quoted_start(), why);
    return false;
  }
  // Kept as an absolute path, so that it still names the same file when the working folder is
  // another one. It is set after the atlas was found, so a file that fails leaves the earlier
  // choice in place.
  brain_atlas_file = taString(AbsPath(file_name).toStdString());
  UseAtlas(atlas, true);
  return true;
}

// False as soon as the network has been given another atlas. The file name is then not saved with
// the view, so a choice that was replaced elsewhere does not come back at the next load.
bool BrainView::NetHasChosenAtlas() const {
  Network* nt = net();
  return nt && nt->brain_atlas.ptr() && brain_atlas_file.nonempty() &&
         AbsPath(nt->brain_atlas->filepath) == AbsPath(brain_atlas_file);
}

// Gives the network back the atlas file saved with the view. Nothing happens when no file was
// saved or the network has that atlas already, which spares it a second mapping of its voxels. If
// the file cannot be used, the network keeps what it has and a warning says so.
void BrainView::RestoreAtlas() {
  Network* nt = net();
  if (!nt || brain_atlas_file.empty() || NetHasChosenAtlas()) return;
  taString why;
  taBrainAtlas* atlas = AtlasOfFile(brain_atlas_file, why);
  if (!atlas) {
    taMisc::Warning("Brain view", name, ": its brain atlas", brain_atlas_file.quoted_start(), why, "-- the network",
                    nt->name, nt->brain_atlas.ptr() ? "keeps the atlas " + nt->brain_atlas->name.quoted() : taString("has no atlas"));
    return;
  }
  UseAtlas(atlas, false);
}

// Rebuilds the child from nothing: old children go, a pending atlas is restored, a volume is found
// and the volume view is added. The atlas comes before the CanShow test, because the network's
// voxel mapping is wanted even where nothing is drawn.
void BrainView::BuildAll() {
  Network* nt = net();
  if (!nt) {
    Reset();
    return;
  }
  Reset();
  children.Reset();
  if (restore_atlas_) {
    // Cleared first: RestoreAtlas updates the network, and a build set off by that would otherwise
    // restore the atlas again.
    restore_atlas_ = false;
    RestoreAtlas();
  }
  if (!CanShow()) return;   // nothing is drawn: nothing to read or to miss
  // the volume the user chose (or the view was saved with) stays; the default serves only
  // while none was read
  const taString def = DefaultDataName();
  // A copy, because reading the standard volume below overwrites brain_data_name. Say "t1.nii" was
  // saved and is unreadable: the first read fails and leaves the name, the second puts the
  // standard path there, and the difference from chosen brings up the warning, once per view.
  const taString chosen = brain_data_name;
  const bool had_choice = !state_valid && chosen != "NULL" && chosen.nonempty() && chosen != def;
  if (!state_valid && had_choice) ReadVolume(chosen, true);
  if (!state_valid && !def.empty()) ReadVolume(def, true);
  if (state_valid && had_choice && brain_data_name != chosen && !missing_reported_) {
    missing_reported_ = true;
    taMisc::Warning("Brain view", name, ": its brain volume", chosen.quoted_start(), "cannot be read --",
                    VolumeFileProblem(chosen).empty() ? taString("NiftiReader could not read it;") : VolumeFileProblem(chosen),
                    "it shows the standard volume");
  }
  if (!state_valid) {
    // a view made by a script that then gives it its volume has missed nothing: while it is
    // made, what is missing is said only when it is drawn next or its maker's turn has ended
    if (in_new_) missing_pending_ = true;
    else ReportMissingVolume();
    return;
  }
  auto* bvv = new BrainVolumeView;
  bvv->SetData(nt);
  AddChildView(bvv);
  bvv->BuildAll();
}

// Reached from BuildAll, from Render_pre and from the timer that New starts. Dropping the pending
// flag at the top settles the matter for whichever of them comes later.
void BrainView::ReportMissingVolume() {
  missing_pending_ = false;
  // once per view (every build of the network builds the view again): what is missing and
  // where it belongs
  if (state_valid || missing_reported_) return;
  missing_reported_ = true;
  const taString def = DefaultDataName();
  const taString msg = def.empty()
      ? taString("Invalid brain view data -- no brain volume was read: choose one in the view's panel (Volume...) or read one with SetDataName")
      : "Invalid brain view data -- Failed to set path to brain data... " + def + " -- " +
            (VolumeFileProblem(def).empty() ? taString("NiftiReader could not read it;") : VolumeFileProblem(def)) +
            " the standard 1 mm brain volume belongs there; or choose any NIfTI volume in the atlas's space in the view's panel (Volume...) or with SetDataName";
  // an error for the user at the window; a batch run's script may read its own volume next
  if (taMisc::gui_active && !taMisc::gui_no_win) taMisc::Error(msg);
  else taMisc::Warning(msg);
}

// The light way to redraw: the existing volume view refreshes its slices and the scene is shown
// again, with no build and no new nodes.
void BrainView::AsyncRenderUpdate() {
  if (BrainVolumeView* bvv = volumeView()) bvv->UpdateSlices();
  if (T3ExaminerViewer* vw = GetViewer()) vw->updateScene();
}

// ---------------------------------------------------------------- slice state

int BrainView::MaxSlices() const {
  switch (view_plane) {
    case SAGITTAL: return brain_dimensions.x;
    case CORONAL: return brain_dimensions.y;
    default: return brain_dimensions.z;
  }
}

// Sends the bits gathered since the last call and starts afresh, so one emission can carry MINOR
// and MAJOR together. ValidateState calls this even when nothing has changed, and the panel then
// gets NONE.
void BrainView::EmitAndClearState() {
  if (panel) panel->EmitStateChanged(last_state_change);
  last_state_change = NONE;
}

// Start and end setters call each other. This ends because each stores its own value first, so the
// call back finds it equal and returns. Locked at a distance of 20 in 182 slices, a start of 30
// moves the end to 50, while 170 is ignored since 190 is past the last slice. Unlocked, a start of
// 100 with an end of 60 pulls the end up to 100. Values out of range are dropped, not clamped.
void BrainView::SetSliceStart(int start) {
  if (start == slice_start) return;
  const int M = MaxSlices();
  if (lock_num_slices) {
    if (start <= 0 || start + num_slices > M) return;
    slice_start = start;
    SetSliceEnd(start + num_slices);
  } else {
    if (start <= 0 || start > M) return;
    slice_start = start;
    if (slice_end < start) SetSliceEnd(start);
  }
  last_state_change |= MINOR;
  if (panel) panel->EmitSliceStartChanged(slice_start);
  ValidateState();
}

// The mirror image of SetSliceStart. Locked at a distance of 20, the smallest end accepted is 21,
// which puts the start at 1; an end of 20 would need a start of 0 and is ignored. Unlocked, an end
// below the start takes the start down with it.
void BrainView::SetSliceEnd(int end) {
  if (end == slice_end) return;
  const int M = MaxSlices();
  if (lock_num_slices) {
    if (end - num_slices <= 0 || end > M) return;
    slice_end = end;
    SetSliceStart(end - num_slices);
  } else {
    if (end <= 0 || end > M) return;
    slice_end = end;
    if (end < slice_start) SetSliceStart(end);
  }
  last_state_change |= MINOR;
  if (panel) panel->EmitSliceEndChanged(slice_end);
  ValidateState();
}

void BrainView::SetLockSlices(int state) {
  // 2 is the value Qt gives a checked box.
  const bool lock = state == 2;
  if (lock == lock_num_slices) return;
  lock_num_slices = lock;
  // This is the distance from start to end, one less than the slices shown: a range of 1 to 182
  // gives 181. It is worked out here at each change of the lock, and the slice setters rely on it
  // while the lock is on.
  num_slices = slice_end - slice_start;
  last_state_change |= MINOR;
  EmitAndClearState();
}

// Brings a range back into the plane after the plane or the volume has changed, then sends the
// pending bits. Going from 218 slices to 182, an unlocked range of 200 to 210 becomes 1 to 182:
// the start returns to 1, the second pass finds 210 too high and cuts it. A range of 175 to 200
// locked at 25 slides to 157 to 182, because SetSliceEnd takes the start along.
void BrainView::ValidateState() {
  const int M = MaxSlices();
  if (slice_start > M && slice_start != 1) {
    if (lock_num_slices && num_slices < M) {
      // Stored directly, ahead of SetSliceEnd: the locked end setter works out num_slices + 1 -
      // num_slices, which is 1, and its call to SetSliceStart then returns at once. A locked range
      // of 200 to 210 in a plane of 182 ends up as 1 to 11.
      slice_start = 1;
      SetSliceEnd(num_slices + 1);
      last_state_change |= MINOR;
      if (panel) panel->EmitSliceStartChanged(1);
      ValidateState();
    } else if (!lock_num_slices && M >= 1) {
      slice_start = 1;
      if (slice_end <= 0) SetSliceEnd(1);
      last_state_change |= MINOR;
      if (panel) panel->EmitSliceStartChanged(1);
      ValidateState();
    }
  }
  if (slice_end > M) SetSliceEnd(M);
  EmitAndClearState();
}

void BrainView::SetViewPlane(int plane) {
  if (plane == view_plane) return;
  if (plane < AXIAL || plane > CORONAL) return;   // only the three planes have slices
  last_state_change |= MAJOR;
  // Set before ValidateState, since MaxSlices reads it to know the new limit.
  view_plane = (AnatomicalPlane)plane;
  if (panel) panel->EmitViewPlaneChanged(plane);
  ValidateState();
}

void BrainView::SetDimensions(const taVector3i& d) {
  if (d.x == brain_dimensions.x && d.y == brain_dimensions.y && d.z == brain_dimensions.z) return;
  brain_dimensions.SetXYZ(d.x, d.y, d.z);
  last_state_change |= MAJOR;
  if (panel) panel->EmitDimensionsChanged(brain_dimensions);
  ValidateState();
}

void BrainView::SetSliceSpacing(int spacing) {
  if (spacing == slice_spacing) return;
  // Spacing, plane, volume, atlas and colouring changes count as MAJOR, which calls for a full
  // render; moving the range or changing a transparency is MINOR.
  last_state_change |= MAJOR;
  slice_spacing = spacing;
  if (panel) panel->EmitSliceSpacingChanged(spacing);
  EmitAndClearState();
}

// The percentage is stored as it is given. SliceTransparencyXformed turns it into the value used
// for drawing.
void BrainView::SetSliceTransparency(int t) {
  if (t == slice_transparency) return;
  last_state_change |= MINOR;
  slice_transparency = t;
  if (panel) panel->EmitSliceTransparencyChanged(t);
  EmitAndClearState();
}

void BrainView::SetUnitValuesTransparency(int t) {
  if (t == unit_val_transparency) return;
  last_state_change |= MINOR;
  unit_val_transparency = t;
  if (panel) panel->EmitUnitValuesTransparencyChanged(t);
  EmitAndClearState();
}

void BrainView::SetColorBrain(int state) {
  // A box's partly checked state, 1, counts as off.
  const bool on = state == 2;
  if (on == color_brain) return;
  color_brain = on;
  last_state_change |= MAJOR;
  EmitAndClearState();
}

void BrainView::SetViewAtlas(int state) {
  const bool on = state == 2;
  if (on == show_atlas) return;
  show_atlas = on;
  last_state_change |= MAJOR;
  EmitAndClearState();
}

void BrainView::SetColorBrainRegexp(const taString& regexp) {
  if (regexp == color_brain_regexp) return;
  color_brain_regexp = regexp;
  last_state_change |= MAJOR;
  EmitAndClearState();
}

void BrainView::SetViewAtlasRegexp(const taString& regexp) {
  if (regexp == brain_area_regexp) return;
  brain_area_regexp = regexp;
  last_state_change |= MAJOR;
  EmitAndClearState();
}

// For a panel that has heard none of the earlier changes, as after its creation in
// OnWindowBind_impl or after a load.
void BrainView::EmitAll() {
  if (!panel) return;
  panel->EmitViewPlaneChanged(view_plane);
  panel->EmitSliceStartChanged(slice_start);
  panel->EmitSliceEndChanged(slice_end);
  panel->EmitSliceTransparencyChanged(slice_transparency);
  panel->EmitUnitValuesTransparencyChanged(unit_val_transparency);
  panel->EmitColorBrainAreaRegexpChanged(color_brain_regexp);
  panel->EmitViewAtlasRegexpChanged(brain_area_regexp);
}

// Light passing n slices of transparency t is reduced to t to the power n, so a thin stack would
// look clearer than a deep one. The exponent kClearDepth / n evens this out. With kClearDepth at
// 60, t = 0.95 and n = 30, each slice is drawn at 0.95 squared, 0.9025, and all 30 together let
// through about 0.046, as 60 slices of 0.95 would. Fully opaque and fully clear values stay as
// they are; n is the plane's slice count, not the shown range.
float BrainView::SliceTransparencyDrawn() const {
  const float t = SliceTransparencyXformed();
  const int n = MaxSlices();
  if (t <= 0.0f || t >= 1.0f || n <= 0 || n >= kClearDepth) return t;
  return std::pow(t, float(kClearDepth) / float(n));
}

float BrainView::SliceTransparencyXformed() const {
  // A single slice hides nothing behind it and is drawn opaque, whatever percentage is set.
  if (slice_end == slice_start) return 0.0f;
  // The logarithm squeezes 0 to 100 percent into about 0.87 to 1: 0 gives log 100 / log 200 =
  // 0.869, the initial 90 gives 0.990 and 100 gives 1. Slices in a stack thus stay largely clear
  // even at 0 percent.
  return (float)(std::log(slice_transparency + 100.0) / std::log(200.0));
}

// Joins the areas as alternatives: "A/.*" and "B/.*" give "(A/.*|B/.*)". With no area the result
// is empty and not "()", which as an expression would match any text.
taString BrainView::NetworkBrainAreas() const {
  Network* nt = net();
  if (!nt) return taString();
  taString areas;
  for (int i = 0; i < nt->layers.leaves; ++i) {
    Layer* lay = nt->layers.Leaf(i);
    if (!LayerShown(lay)) continue;
    if (!areas.empty()) areas += "|";
    areas += lay->brain_area;
  }
  return areas.empty() ? taString() : "(" + areas + ")";
}

// ---------------------------------------------------------------- variables and scale

taString BrainView::unitDispVar() const { return unit_disp_md ? unit_disp_md->name : taString(); }

void BrainView::setUnitSrc(Unit* unit) {
  if (unit == unit_src.ptr()) return;
  unit_src = unit;
}

void BrainView::setUnitDisp(int value) { setUnitDispMd(membs.SafeEl(value)); }

// Lists the float and double variables of the units on show, as copies that this view owns. The
// shown variable is dropped on the way, so a caller has to choose one again, as InitDisplay does
// by name.
void BrainView::GetMembs() {
  Network* nt = net();
  if (!nt) return;
  // Connection variables need a unit to start from; with none picked, the first unit of the last
  // layer serves.
  if (!unit_src.ptr() && nt->layers.leaves > 0) {
    Layer* last = nt->layers.Leaf(nt->layers.leaves - 1);
    if (last && last->units.leaves > 0) unit_src = last->units.Leaf(0);
  }
  // Must come before the copies are freed: unit_disp_md points to one of them. For the same reason
  // membs, which holds bare pointers, is emptied before membs_own_.
  setUnitDispMd(nullptr);
  membs.Reset();
  membs_own_.clear();
  auto has = [&](const taString& nm) {
    for (int i = 0; i < membs.size; ++i)
      if (membs.FastEl(i)->name == nm) return true;
    return false;
  };
  auto add = [&](const MemberDef* md, const taString& nm) {
    if (has(nm)) return;
    // A copy, since the name may be changed to "member.sub" and the type's own definition must
    // keep its name.
    auto cp = std::make_unique<MemberDef>(*md);
    cp->name = nm;
    membs.Add(cp.get());
    membs_own_.push_back(std::move(cp));
  };
  TypeDef* prev = nullptr;
  for (int li = 0; li < nt->layers.leaves; ++li) {
    Layer* lay = nt->layers.Leaf(li);
    if (!LayerShown(lay)) continue;
    for (int ui = 0; ui < lay->units.leaves; ++ui) {
      Unit* u = lay->units.Leaf(ui);
      if (!UnitShown(u)) continue;
      TypeDef* td = u->GetTypeDef();
      // Units of one type usually follow one another, so this skips their members cheaply. It
      // compares with the previous type alone; a type that turns up again later is looked through
      // once more, and has() keeps its names from being listed twice.
      if (td == prev) continue;
      prev = td;
      for (MemberDef* md : td->members()) {
        if (!Viewable(md)) continue;
        if (FloatOrDouble(md->type)) {
          add(md, md->name);
          continue;
        }
        // an object member (inline or pointed to) contributes its own numbers as "member.sub"
        TypeDef* ot = nullptr;
        // An object held by value is described by its member type. For a pointer the type comes
        // from what it points to, and a pointer that is null in this unit adds nothing. Groups and
        // lists are left out next. A float "x" in an object member "m" is listed as "m.x".
        if (md->type->IsTaBase()) ot = md->type;
        else if (md->type->IsPointer() && md->type->pointee && *static_cast<void**>(md->GetOff(u))) ot = md->type->pointee;
        if (!ot || ot->InheritsFromName("taGroup_impl") || ot->IsList()) continue;
        for (MemberDef* sm : ot->members())
          if (Viewable(sm) && FloatOrDouble(sm->type)) add(sm, md->name + "." + sm->name);
      }
    }
  }
  // With no variables found, as before the units are built, the user's selection is kept for
  // later. Otherwise names that no longer exist are removed, from the end backwards so that a
  // removal does not shift the entries still to be checked.
  if (membs.size > 0) {
    for (int i = cur_unit_vals.size - 1; i >= 0; --i)
      if (!has(cur_unit_vals[i])) cur_unit_vals.RemoveIdx(i);
  }
}

// md is expected to be an element of membs, since its index is found by comparing pointers; -1
// stays if it is not there. Passing null shows no variable and leaves no colour range attached.
void BrainView::setUnitDispMd(MemberDef* md) {
  if (md == unit_disp_md) return;
  unit_disp_md = md;
  unit_disp_idx = -1;
  for (int i = 0; md && i < membs.size; ++i)
    if (membs.FastEl(i) == md) unit_disp_idx = i;
  unit_sr = nullptr;
  unit_md_flags = MD_UNKNOWN;
  unit_con_md = false;
  if (!md) return;
  if (md->type->kind == TypeDef::TK_FLOAT) unit_md_flags = MD_FLOAT;
  else if (md->type->kind == TypeDef::TK_DOUBLE) unit_md_flags = MD_DOUBLE;
  else if (md->type->kind == TypeDef::TK_INT) unit_md_flags = MD_INT;
  unit_con_md = md->name.startsWith("r.") || md->name.startsWith("s.");
  // Ranges are kept by variable name, so coming back to a variable brings back its own minimum and
  // maximum. A name seen for the first time starts at -1 to 1 without auto scaling. The range is
  // then loaded into scale, which does the colouring.
  unit_sr = scale_ranges.FindVar(md->name);
  if (!unit_sr) {
    unit_sr = static_cast<ScaleRange*>(scale_ranges.New(1));
    unit_sr->SetName("(default name)");
    unit_sr->var_name = md->name;
    InitScaleRange(*unit_sr);
  }
  unit_sr->SetFromScaleRange(scale);
}

void BrainView::UpdateViewerModeForMd(MemberDef* md) {
  T3ExaminerViewer* vw = GetViewer();
  if (!vw || !md) return;
  // The same two prefixes decide unit_con_md in setUnitDispMd; a new kind of connection variable
  // has to be added in both places.
  vw->setInteractionModeOn(md->name.startsWith("r.") || md->name.startsWith("s."));
}

// Without add, the earlier selection is replaced. A name that is not in membs is not selected and
// leaves no variable shown, so GetMembs has to have run first.
void BrainView::SelectVar(const taString& var_name, bool add, bool update) {
  if (!add) cur_unit_vals.Reset();
  MemberDef* found = nullptr;
  for (int i = 0; i < membs.size; ++i)
    if (membs.FastEl(i)->name == var_name) found = membs.FastEl(i);
  if (found && cur_unit_vals.FindEl(var_name) < 0) cur_unit_vals.Add(var_name);
  setUnitDispMd(found);
  if (update) UpdateDisplay(true);
}

void BrainView::InitScaleRange(ScaleRange& sr) {
  sr.auto_scale = false;
  sr.min = -1;
  sr.max = 1;
}

// With auto scaling on, the limits passed in are ignored. The result is also stored in the shown
// variable's range, otherwise the next change of variable would lose it.
void BrainView::SetScaleData(bool auto_scale, float scale_min, float scale_max, bool update_panel) {
  scale.auto_scale = auto_scale;
  if (!auto_scale) scale.SetMinMax(scale_min, scale_max);
  if (unit_sr) unit_sr->SetFromScale(scale);
  if (update_panel) UpdatePanel();
}

void BrainView::SetScaleDefault() {
  if (unit_sr) {
    InitScaleRange(*unit_sr);
    unit_sr->SetFromScaleRange(scale);
  } else {
    scale.auto_scale = false;
    scale.SetMinMax(-1, 1);
  }
}

void BrainView::SetColorSpec(ColorScaleSpec* color_spec) {
  scale.SetColorSpec(color_spec);
  UpdateDisplay(true);
}

void BrainView::GetUnitColor(float val, iColor& col, float& sc_val) {
  iColor main;
  scale.GetColor(val, sc_val, &main);
  col = main;
}

// val is read as well as written: it keeps the caller's value when no variable is shown, and that
// value is then coloured, so it should be set beforehand. Without a unit the colour is a light
// grey and sc_val stays at the scale's reference value.
void BrainView::GetUnitDisplayVals(BrainVolumeView* bvv, Unit* unit, float& val, T3Color& col, float& sc_val) {
  sc_val = scaleRefValue();
  if (unit_disp_md && unit_md_flags != MD_UNKNOWN && bvv) {
    void* base = nullptr;
    val = bvv->GetUnitDisplayVal(unit, base);
  }
  if (!unit) {
    col.setValue(0.8f, 0.8f, 0.8f);
    return;
  }
  iColor main;
  scale.GetColor(val, sc_val, &main);
  col.setValue(main.redf(), main.greenf(), main.bluef());
}

void BrainView::GetUnitDisplayVals_Script(BrainVolumeView* bvv, Unit* unit, float& val, taColor& col, float& sc_val) {
  T3Color c;
  GetUnitDisplayVals(bvv, unit, val, c, sc_val);
  col.Set(c[0], c[1], c[2], 1.0f);
}

// updated stays false when there is no volume view or it has no range to offer. The scale then
// goes to -1 to 1, and the range stored for the variable is left alone.
void BrainView::UpdateAutoScale() {
  bool updated = false;
  if (BrainVolumeView* bvv = volumeView()) bvv->UpdateAutoScale(updated);
  if (updated) {
    scale.SymRange();
    if (unit_sr) unit_sr->SetFromScale(scale);
    if (panel) panel->ColorScaleFromData();
  } else {
    scale.SetMinMax(-1, 1);
  }
}

// ---------------------------------------------------------------- display

void BrainView::InitPanel() {
  if (panel) panel->InitPanel();
}

void BrainView::UpdatePanel() {
  if (panel) panel->UpdatePanel();
}

void BrainView::InitDisplay(bool init_panel) {
  GetMembs();
  if (init_panel) {
    InitPanel();
    UpdatePanel();
  }
  // GetMembs has just cleared the shown variable, and its old pointer is gone, so it is found
  // again by name: the first selected one, or "act" when nothing is selected. SelectVar is told
  // not to update, because this runs within Render_pre, where UpdateDisplay would draw too early.
  if (!unit_disp_md && membs.size > 0) {
    MemberDef* first = nullptr;
    if (cur_unit_vals.size > 0)
      for (int i = 0; i < membs.size; ++i)
        if (membs.FastEl(i)->name == cur_unit_vals[0]) first = membs.FastEl(i);
    if (first) setUnitDispMd(first);
    else SelectVar("act", false, false);
  }
  if (BrainVolumeView* bvv = volumeView()) bvv->InitDisplay();
}

// Goes straight to Render_impl, so the nodes made by the last Render_pre are kept and the variable
// list is not built again.
void BrainView::UpdateDisplay(bool update_panel) {
  if (update_panel) UpdatePanel();
  Render_impl();
  if (T3ExaminerViewer* vw = GetViewer()) vw->updateScene();
}

void BrainView::UpdateUnitValues() {
  if (BrainVolumeView* bvv = volumeView()) bvv->UpdateUnitValues();
}

void BrainView::CopyFromView(BrainView* cp) {
  if (!cp || cp == this) return;
  display = cp->display;
  CopyFromViewFrame(cp);
}

// ---------------------------------------------------------------- notifications

void BrainView::SigRecvUpdateAfterEdit_impl() {
  UpdateName();
  InitDisplay(true);
  UpdateDisplay(true);
}

void BrainView::SigRecvUpdateView_impl() {
  // With display off, a program can run through many steps without paying for a redraw at each
  // one. When it is on, values and network text are refreshed and the caption and scale are left
  // alone.
  if (!display) return;
  UpdateUnitValues();
  if (net_text) Render_net_text();
  if (T3ExaminerViewer* vw = GetViewer()) vw->updateScene();
}

void BrainView::SigRecvStructUpdateEnd_impl() {
  // the network's units may be new: nothing may read the old ones until the squares (and the
  // value addresses with them) are made again
  if (BrainVolumeView* bvv = volumeView()) bvv->DropUnits();
  // Dropped because it may be one of the old units; GetMembs picks a new default at the next
  // render.
  unit_src = nullptr;
  ScheduleRender(true);
}

bool BrainView::Dump_QuerySaveMember(MemberDef* md) {
  // Not worth saving, since BuildAll makes the child again from the volume file.
  if (md->name == "children") return false;
  // the volume is the user's choice: saved when it is one (the default is found again where
  // the program is installed)
  if (md->name == "brain_data_name") return state_valid && brain_data_name != DefaultDataName();
  // the atlas file chosen, while it is still the network's
  if (md->name == "brain_atlas_file") return NetHasChosenAtlas();
  return inherited::Dump_QuerySaveMember(md);
}

// Initialize may already have read the standard volume, and the load has then put the saved name
// over its path. state_valid has to be false here: ReadVolume would otherwise see the wanted name
// marked as read and return at once. BuildAll runs even where nothing can be shown, because it
// also restores the atlas.
void BrainView::Dump_Load_post() {
  inherited::Dump_Load_post();
  if (taMisc::is_undo_loading) return;
  // the loaded names are the choices, taken when the view is built with its network
  restore_atlas_ = brain_atlas_file.nonempty();
  state_valid = false;
  Reset();
  BuildAll();
  if (!CanShow()) return;
  Render();
  EmitAll();
}

void BrainView::OnWindowBind_impl(iT3Panel* vw) {
  // A view has one panel; binding it to a window again makes no second one.
  if (!vw || panel) return;
  panel = new iViewPanelOfBrain(this);
  panel->InitPanel();
  vw->RegisterPanel(panel);
  EmitAll();
}

namespace {
// a click that lands on the brain (or a weight line) is not a selection of the volume view
void PickFilter(void* data, SoEventCallback* ecb) {
  auto* bv = static_cast<BrainView*>(data);
  const SoEvent* ev = ecb->getEvent();
  if (!SO_MOUSE_RELEASE_EVENT(ev, ANY)) return;
  T3Panel* fr = bv->GetFrame();
  if (!fr) return;
  bool handled = false;
  for (int i = 0; i < fr->ViewCount(); ++i) {
    auto* v = dynamic_cast<BrainView*>(fr->View(i));
    T3ExaminerViewer* vw = v ? v->GetViewer() : nullptr;
    if (!vw) continue;
    SoRayPickAction rp(vw->getViewportRegion());
    rp.setPoint(ev->getPosition());
    rp.setRadius(10);
    rp.apply(vw->getSceneGraph());
    SoPickedPoint* pp = rp.getPickedPoint();
    SoPath* path = pp ? pp->getPath() : nullptr;
    if (!path) continue;
    const int n = path->getLength();
    // The hit shape is at n - 1, so this looks two and three levels above it. The test n > up
    // keeps the index from going below 0: with a path of three nodes, the level at index 0 is
    // still tested and the next is not.
    for (int up = 2; up <= 3; ++up)
      if (n > up && path->getNode(n - 1 - up)->isOfType(T3BrainNode::getClassTypeId())) handled = true;
    if (n > 1 && path->getNode(n - 2)->getName() == SbName("WtLines")) {
      ecb->setHandled();
      return;
    }
  }
  if (handled) ecb->setHandled();
}
}  // namespace

// The order matters: the node classes are registered before a node is made, and InitDisplay fills
// membs before the hot buttons are taken from it. in_render_ stays set until Render_post.
void BrainView::Render_pre() {
  in_render_ = true;
  if (missing_pending_ && !in_new_) ReportMissingVolume();
  InitNodeClasses();
  InitDisplay(true);
  T3ExaminerViewer* vw = GetViewer();
  // Without a viewer the view is treated as interactive, but the click filter below is added for a
  // real viewer alone.
  const bool interactive = vw ? vw->interactionModeOn() : true;
  const bool drag = lay_mv && interactive;
  setNode(new T3NetNode(this, drag, net_text, drag, false));
  node_so_->material()->diffuseColor.setValue(0.0f, 0.5f, 0.5f);
  node_so_->material()->transparency = 0.5f;
  if (vw) {
    if (interactive) {
      auto* ecb = new SoEventCallback;
      ecb->addEventCallback(SoMouseButtonEvent::getClassTypeId(), &PickFilter, this);
      node_so_->addChild(ecb);
    }
    // Buttons are added when there are none yet, so rendering again does not double them.
    if (vw->dynButtonCount() == 0)
      for (int i = 0; i < membs.size; ++i) {
        MemberDef* md = membs.FastEl(i);
        if (md->HasOption("VIEW_HOT"))
          vw->addDynButton(QString::fromStdString(md->name.str()), QString::fromStdString(md->desc.str()));
      }
  }
  inherited::Render_pre();
}

void BrainView::Reset_impl() { inherited::Reset_impl(); }

// Works out the box the camera should frame, in the coordinates above this view's node. Returns
// false when there is no node yet, the brain's group is not found below it, or the box is empty.
bool BrainView::frameBox(SbBox3f& box) {
  BrainVolumeView* bvv = volumeView();
  T3BrainNode* bn = bvv ? bvv->node_so() : nullptr;
  if (!node_so_) return false;
  if (!bn || !bn->brain_group || !bvv->brain_data || bn->slice_materials.empty()) {
    // no volume yet: the square a brain would fill, so that the caption keeps its size
    // beside it (framed alone, it was drawn across the whole view)
    T3Node* node = node_so_;
    SoPath* path = new SoPath(node);
    // Coin nodes and paths are reference counted: the path is held while the action runs over it
    // and released afterwards. It is extended by the node's transform so that the matrix includes
    // it.
    path->ref();
    path->append(node->transform());
    SoGetMatrixAction ma(SbViewportRegion(100, 100));
    ma.apply(path);
    path->unref();
    box.makeEmpty();
    // The bits of k choose the corner: 0 to 3 give (0,0), (1,0), (0,1) and (1,1).
    for (int k = 0; k < 4; ++k) {
      SbVec3f c;
      ma.getMatrix().multVecMatrix(SbVec3f((k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f, 0.0f), c);
      box.extendBy(c);
    }
    return !box.isEmpty();
  }
  SoSearchAction sa;
  sa.setNode(bn->brain_group);
  sa.apply(node_so_);
  SoPath* path = sa.getPath();
  if (!path) return false;
  // the transforms down to the brain's group; inside it the slices are scaled by 1/D and
  // placed over 0..W, 0..H and back from z = -N (BrainVolumeView::RenderBrain)
  SoGetMatrixAction ma(SbViewportRegion(100, 100));
  ma.apply(path);
  const SbMatrix m = ma.getMatrix();
  const taVector3i d = bvv->brain_data->Dimensions();
  // The two axes that lie in the slice: for 182 x 218 x 182 voxels, 182 by 218 in the axial plane,
  // 218 by 182 in the sagittal and 182 by 182 in the coronal one. D is 218 there, so the longest
  // side comes out as 1.
  int W = d.x, H = d.y;
  if (view_plane == SAGITTAL) W = d.y, H = d.z;
  else if (view_plane == CORONAL) W = d.x, H = d.z;
  const int N = (int)bn->slice_materials.size();
  const float D = (float)std::max(d.x, std::max(d.y, d.z));
  // The depth follows the placement of the slices: 5 slices at a spacing of 2 run from -5 to -5 +
  // 4 * 2 = 3. These numbers have to change together with RenderBrain's.
  const float z0 = (float)-N, z1 = (float)(-N + (N - 1) * slice_spacing);
  SbVec3f corners[8];
  for (int k = 0; k < 8; ++k) {
    const SbVec3f local((k & 1) ? W / D : 0.0f, (k & 2) ? H / D : 0.0f, ((k & 4) ? z1 : z0) / D);
    m.multVecMatrix(local, corners[k]);
  }
  // The camera fits the corners of the box given; the stack of slices is deep and turned,
  // and the corners of its box along the scene's axes would stand well in front of and
  // behind it. Each corner is moved along the viewing direction to the depth of the nearest
  // one: a point seen further off along that line shows nearer the middle, so what fits the
  // moved corners shows the whole stack (a flat box, for a camera along an axis).
  SbVec3f dir(0, 0, -1);
  if (T3Panel* fr = GetFrame()) fr->camera()->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
  float near_d = corners[0].dot(dir);
  for (const SbVec3f& c : corners) near_d = std::min(near_d, c.dot(dir));
  box.makeEmpty();
  // For a camera looking along -z, corners at z = 0 and z = -0.8 have depths 0 and 0.8. The
  // nearest is 0, so the far corner moves back by 0.8 to z = 0 and the box becomes flat.
  for (const SbVec3f& c : corners) box.extendBy(c - dir * (c.dot(dir) - near_d));
  return !box.isEmpty();
}

void BrainView::Render_post() {
  inherited::Render_post();
  in_render_ = false;
}

void BrainView::Render_impl() {
  if (T3ExaminerViewer* vw = GetViewer()) {
    // Keeps the viewer's buttons in step with the variable shown, which may have been chosen
    // elsewhere. They are matched by their text, the variable's name. When none fits, the first
    // button is unchecked.
    if (unit_disp_md) {
      int on = -1;
      for (int i = 0; i < vw->dynButtonCount(); ++i)
        if (vw->getDynButton(i)->text().toStdString() == unit_disp_md->name.str()) on = i;
      if (on >= 0) vw->setDynButtonChecked(on, true, true);
      else if (vw->dynButtonCount() > 0) vw->setDynButtonChecked(0, false, false);
    }
  }
  if (T3NetNode* node = node_so()) {
    Network* nt = net();
    node->resizeCaption(view_params.net_name);
    taString cap = (nt ? nt->GetName() : taString()) + " Value: " + unitDispVar();
    node->setCaption(cap.chars());
    if (T3Panel* fr = GetFrame()) {
      iColor c = fr->GetTextColor();
      node->setCaptionColor(c.redf(), c.greenf(), c.bluef());
    }
    if (node->shapeDraw()) node->shapeDraw()->lineWidth = view_params.laygp_width;
    // Done before inherited::Render_impl, so that the drawing that follows finds the new limits in
    // scale.
    if (scale.auto_scale) {
      UpdateAutoScale();
      if (panel) panel->ColorScaleFromData();
    }
    if (net_text && node->netTextXform()) {
      net_text_xform.CopyTo(node->netTextXform());
      Render_net_text();
    }
  }
  inherited::Render_impl();
}

// Also called directly on a value update, where no full render takes place, so it tests for the
// node and its text part itself.
void BrainView::Render_net_text() {
  T3NetNode* node = node_so();
  Network* nt = net();
  if (!node || !node->netText() || !nt) return;
  // the network's VIEW members, last to first, but those its user data turns off
  std::vector<NetView::NetTextItem> items;
  const auto& mems = nt->GetTypeDef()->members();
  for (int i = (int)mems.size() - 1; i >= 0; --i) {
    MemberDef* md = mems[i];
    if (!md->HasOption("VIEW")) continue;
    // A member is hidden when the network has user data under its name with a false value; without
    // such an entry it is shown.
    if (nt->HasUserData(md->name) && !nt->GetUserDataAsBool(md->name)) continue;
    items.push_back({md->name + ": " + NetView::CounterValStr(md, nt), md->type->IsString() || md->type->IsEnum()});
  }
  T3Panel* fr = GetFrame();
  // With no frame the text is drawn in grey 204 of 255, the same 0.8 that New gives a frame's
  // text.
  NetView::RenderNetTextItems(node, items, net_text_rot, view_params.net_vals,
                              fr ? fr->GetTextColor() : iColor(204, 204, 204));
}

// Render_impl takes the caption size from net_name and the line width from laygp_width, and
// Render_net_text takes its text size from net_vals.
TA_TYPE_REG(BrainViewParams, taOBase, "parameters of the brain view display", "CAT_Display") {
  reg.Member(&BrainViewParams::net_name, "net_name", "", "network name font size");
  reg.Member(&BrainViewParams::net_vals, "net_vals", "", "network values font size (counters, stats)");
  reg.Member(&BrainViewParams::unit_trans, "unit_trans", "DEF_0.6", "transparency of the units");
  reg.Member(&BrainViewParams::laygp_width, "laygp_width", "",
             "width of the layer group lines (as a line width, not as a geometry size relative to normalized network size)");
}

// Of the members registered here, display, brain_data_name and brain_atlas_file lack NO_SAVE. The
// two file names must still pass Dump_QuerySaveMember, which leaves out a standard volume and an
// atlas the network no longer has. DUMP_LOAD_POST goes with Dump_Load_post, which turns the loaded
// names back into a built view.
TA_TYPE_REG(BrainView, T3DataViewMain, "Brain view main object -- represents the network in an fMRI-style view of brain slices",
            "CAT_Display NO_TOKEN_CHOOSER DUMP_LOAD_POST") {
  reg.Enum<BrainView::MDFlags>("MDFlags", {
      {"MD_FLOAT", 0, ""}, {"MD_DOUBLE", 1, ""}, {"MD_INT", 2, ""}, {"MD_UNKNOWN", 15, ""},
  }, "", " indicates type that unit.disp_base points to");
  // SetViewPlane accepts the range from AXIAL to CORONAL, so the values must stay consecutive with
  // these two at the ends.
  reg.Enum<BrainView::AnatomicalPlane>("AnatomicalPlane", {
      {"AXIAL", 0, ""}, {"SAGITTAL", 1, ""}, {"CORONAL", 2, ""},
  }, "", " the anatomical plane to display");
  // The values are bits and are combined with |, so 3 stands for both kinds of change pending.
  reg.Enum<BrainView::StateChange>("StateChange", {
      {"NONE", 0, ""}, {"MINOR", 1, ""}, {"MAJOR", 2, ""},
  }, "", " the type of view state change which determines whether full render is required");
  reg.Member(&BrainView::display, "display", "", "whether to update the display when values change (under control of programs)");
  reg.Member(&BrainView::lay_mv, "lay_mv", "NO_SAVE", "display move controls for the brain view (when the viewer is in manipulation mode)");
  reg.Member(&BrainView::net_text, "net_text", "NO_SAVE", "display the network text (counters and statistics)");
  reg.Member(&BrainView::net_text_xform, "net_text_xform", "NO_SAVE", "placement of the network text block");
  reg.Member(&BrainView::net_text_rot, "net_text_rot", "NO_SAVE", "rotation of each network text line about the x axis, in degrees");
  // NO_COPY matters here: the list points to member definitions owned by this view, and a copied
  // view would point into another view's memory. unit_disp_md and unit_sr are marked for the same
  // reason.
  reg.Member(&BrainView::membs, "membs", "NO_SAVE NO_COPY READ_ONLY", "displayable unit variables (copies of member definitions)");
  reg.Member(&BrainView::cur_unit_vals, "cur_unit_vals", "NO_SAVE NO_COPY READ_ONLY", "names of the selected display variables; the first is shown");
  reg.Member(&BrainView::unit_src, "unit_src", "NO_SAVE NO_COPY READ_ONLY", "source unit for connection variables");
  reg.Member(&BrainView::unit_src_path, "unit_src_path", "NO_SAVE READ_ONLY", " path of unit_src unit relative to the network -- used for saving and reloading");
  reg.Member(&BrainView::unit_con_md, "unit_con_md", "NO_SAVE NO_COPY READ_ONLY", "the displayed variable is a connection variable");
  reg.Member(&BrainView::unit_disp_md, "unit_disp_md", "NO_SAVE NO_COPY READ_ONLY", "the displayed variable (an element of membs)");
  reg.Member(&BrainView::unit_disp_idx, "unit_disp_idx", "NO_SAVE NO_COPY READ_ONLY", "index of the displayed variable in membs; -1 when none");
  reg.Member(&BrainView::n_counters, "n_counters", "NO_SAVE NO_COPY READ_ONLY", " number of counter variables on the network object");
  reg.Member(&BrainView::unit_sr, "unit_sr", "NO_SAVE NO_COPY READ_ONLY", "saved colour-scale range of the displayed variable");
  reg.Member(&BrainView::unit_md_flags, "unit_md_flags", "NO_SAVE NO_COPY READ_ONLY", "value type of the displayed variable");
  reg.Member(&BrainView::view_params, "view_params", "NO_SAVE", "display parameters");
  reg.Member(&BrainView::scale, "scale", "NO_SAVE", "colour scale mapping values to colours");
  reg.Member(&BrainView::scale_ranges, "scale_ranges", "NO_SAVE NO_COPY", "one saved range per variable name");
  reg.Member(&BrainView::state_valid, "state_valid", "NO_SAVE READ_ONLY", "a brain volume was read successfully");
  reg.Member(&BrainView::brain_data_name, "brain_data_name", "READ_ONLY", "path of the brain volume file (saved when it is not the standard volume)");
  reg.Member(&BrainView::brain_dimensions, "brain_dimensions", "NO_SAVE READ_ONLY", "voxel dimensions (x, y, z) of the brain volume");
  reg.Member(&BrainView::view_plane, "view_plane", "NO_SAVE READ_ONLY", "plane whose slices are shown");
  reg.Member(&BrainView::slice_start, "slice_start", "NO_SAVE READ_ONLY", "first shown slice, 1-based");
  reg.Member(&BrainView::slice_end, "slice_end", "NO_SAVE READ_ONLY", "last shown slice, 1-based");
  reg.Member(&BrainView::num_slices, "num_slices", "NO_SAVE READ_ONLY", "slice distance kept while locked");
  reg.Member(&BrainView::lock_num_slices, "lock_num_slices", "NO_SAVE READ_ONLY", "start and end move together");
  reg.Member(&BrainView::slice_spacing, "slice_spacing", "NO_SAVE READ_ONLY", "distance between consecutive slices along the viewing axis, in voxels");
  reg.Member(&BrainView::slice_transparency, "slice_transparency", "NO_SAVE READ_ONLY", "transparency of the brain slices in percent");
  reg.Member(&BrainView::unit_val_transparency, "unit_val_transparency", "NO_SAVE READ_ONLY", "unit-values transparency in percent");
  reg.Member(&BrainView::last_state_change, "last_state_change", "NO_SAVE NO_COPY READ_ONLY", "pending state change bits (1 MINOR, 2 MAJOR)");
  reg.Member(&BrainView::color_brain, "color_brain", "NO_SAVE READ_ONLY", "colour the slices by atlas label");
  reg.Member(&BrainView::color_brain_regexp, "color_brain_regexp", "NO_SAVE READ_ONLY", "labels whose colour is used when color_brain is on");
  reg.Member(&BrainView::show_atlas, "show_atlas", "NO_SAVE READ_ONLY", "draw the voxels of selected atlas labels as squares");
  reg.Member(&BrainView::brain_area_regexp, "brain_area_regexp", "NO_SAVE READ_ONLY", "labels drawn as squares when show_atlas is on");
  reg.Member(&BrainView::brain_atlas_file, "brain_atlas_file", "READ_ONLY",
             "the atlas file chosen with SetAtlasFile (saved while it is the network's atlas, which it becomes again when the project is opened)");

  RegRefStaticMethod(reg, &BrainView::New, "New", "", "create a new instance and add to viewer", {"net", "fr"});
  reg.StaticMethod(&BrainView::SaveVolume, "SaveVolume", "",
                   "writes voxels [x][y][z] (each within 16 bits) as a NIfTI-1 volume of 1 mm voxels whose world coordinates are their indexes",
                   {"file_name", "voxels"});
  reg.StaticMethod(&BrainView::SaveAtlas, "SaveAtlas", "",
                   "writes an atlas file for a label volume beside it (with 1mm in its name): label i marks the voxels of value i + 1, in colour i",
                   {"file_name", "atlas_name", "label_volume", "labels", "colors"});
  reg.Method(&BrainView::BuildAll, "BuildAll", "", "builds the child volume view");
  reg.Method(&BrainView::AsyncRenderUpdate, "AsyncRenderUpdate", "", "refreshes slice transparencies and unit colours");
  reg.Method(&BrainView::net, "net", "", "the network");
  reg.Method(&BrainView::setUnitSrc, "setUnitSrc", "", "updates picked unit", {"unit"});
  reg.Method(&BrainView::setUnitDisp, "setUnitDisp", "", "sets a new md to display, index in membs", {"value"});
  reg.Method(&BrainView::setUnitDispMd, "setUnitDispMd", "", "sets a new md to display, lookup/set scale values", {"md"});
  reg.Method(&BrainView::UpdateViewerModeForMd, "UpdateViewerModeForMd", "",
             "picking in the viewer for connection variables (r. and s.), viewing otherwise", {"md"});
  reg.Method(&BrainView::InitDisplay, "InitDisplay", "", "hard reset of the display", {"init_panel"}, {"true"});
  reg.Method(&BrainView::InitPanel, "InitPanel", "", "lays out the panel again");
  reg.Method(&BrainView::UpdateDisplay, "UpdateDisplay", "", "redraws the view", {"update_panel"}, {"true"});
  reg.Method(&BrainView::UpdateUnitValues, "UpdateUnitValues", "", "*only* updates unit values");
  reg.Method(&BrainView::UpdatePanel, "UpdatePanel", "", "refreshes the panel from the view");
  reg.Method(&BrainView::IsValid, "IsValid", "", "a brain volume was read");
  reg.Method(&BrainView::DataName, "DataName", "", "path of the brain volume file");
  RegRefMethod(reg, &BrainView::Dimensions, "Dimensions", "", "voxel dimensions (x, y, z) of the brain volume");
  reg.Method(&BrainView::ViewPlane, "ViewPlane", "", "the plane whose slices are shown");
  reg.Method(&BrainView::SliceStart, "SliceStart", "", "first shown slice");
  reg.Method(&BrainView::SliceEnd, "SliceEnd", "", "last shown slice");
  reg.Method(&BrainView::NumSlicesAreLocked, "NumSlicesAreLocked", "", "start and end move together");
  reg.Method(&BrainView::SliceSpacing, "SliceSpacing", "", "distance between slices, voxels");
  reg.Method(&BrainView::SliceTransparency, "SliceTransparency", "", "slice transparency, percent");
  reg.Method(&BrainView::UnitValuesTransparency, "UnitValuesTransparency", "", "unit-values transparency, percent");
  reg.Method(&BrainView::NumSlices, "NumSlices", "", "slice distance kept while locked");
  reg.Method(&BrainView::ColorBrain, "ColorBrain", "", "the slices are coloured by atlas label");
  reg.Method(&BrainView::ColorBrainRegexp, "ColorBrainRegexp", "", "labels whose colour tints the slices");
  reg.Method(&BrainView::ViewAtlas, "ViewAtlas", "", "atlas labels are drawn as squares");
  reg.Method(&BrainView::ViewAtlasRegexp, "ViewAtlasRegexp", "", "labels drawn as squares");
  reg.Method(&BrainView::MaxSlices, "MaxSlices", "", "slice count of the current plane");
  reg.Method(&BrainView::NumSlicesValid, "NumSlicesValid", "", "slices from the start to the last of the plane");
  reg.Method(&BrainView::ValidSliceStart, "ValidSliceStart", "", "the start is within the plane");
  reg.Method(&BrainView::ValidSliceEnd, "ValidSliceEnd", "", "the end is within the plane");
  reg.Method(&BrainView::NetworkBrainAreas, "NetworkBrainAreas", "", "the brain areas of the network's layers as one regular expression");
  reg.Method(&BrainView::SliceTransparencyXformed, "SliceTransparencyXformed", "", "transformed slice transparency for use in actual rendering");
  reg.Method(&BrainView::SliceTransparencyDrawn, "SliceTransparencyDrawn", "",
             "the transparency each slice is drawn with: the transformed one, made more opaque for a stack of fewer than 60 slices");
  reg.Method(&BrainView::SetDataName, "SetDataName", "", "reads the brain volume of that NIfTI file", {"data_name"});
  reg.Method(&BrainView::SetAtlasFile, "SetAtlasFile", "",
             "the network's atlas from an atlas .xml file: the layers are mapped onto its areas again", {"file_name"});
  RegRefMethod(reg, &BrainView::SetDimensions, "SetDimensions", "", "voxel dimensions (x, y, z) of the brain volume", {"dimensions"});
  reg.Method(&BrainView::SetViewPlane, "SetViewPlane", "", "the plane whose slices are shown (0 axial, 1 sagittal, 2 coronal)", {"plane"});
  reg.Method(&BrainView::SetSliceStart, "SetSliceStart", "", "first shown slice", {"start"});
  reg.Method(&BrainView::SetSliceEnd, "SetSliceEnd", "", "last shown slice", {"end"});
  reg.Method(&BrainView::SetLockSlices, "SetLockSlices", "", "locks the slice distance (2: locked, as a checked box)", {"state"});
  reg.Method(&BrainView::SetSliceSpacing, "SetSliceSpacing", "", "distance between slices, voxels", {"spacing"});
  reg.Method(&BrainView::SetSliceTransparency, "SetSliceTransparency", "", "slice transparency, percent", {"transparency"});
  reg.Method(&BrainView::SetUnitValuesTransparency, "SetUnitValuesTransparency", "", "unit-values transparency, percent", {"transparency"});
  reg.Method(&BrainView::SetColorBrain, "SetColorBrain", "", "colours the slices by atlas label (2: on, as a checked box)", {"state"});
  reg.Method(&BrainView::SetColorBrainRegexp, "SetColorBrainRegexp", "", "labels whose colour tints the slices", {"regexp"});
  reg.Method(&BrainView::SetViewAtlas, "SetViewAtlas", "", "draws atlas labels as squares (2: on, as a checked box)", {"state"});
  reg.Method(&BrainView::SetViewAtlasRegexp, "SetViewAtlasRegexp", "", "labels drawn as squares", {"regexp"});
  reg.Method(&BrainView::ValidateState, "ValidateState", "", "brings the slice range into the plane");
  reg.Method(&BrainView::EmitAndClearState, "EmitAndClearState", "", "sends the pending state change to the panel");
  reg.Method(&BrainView::EmitAll, "EmitAll", "", "sends the whole state to the panel");
  reg.Method(&BrainView::GetMembs, "GetMembs", "", "finds again the unit variables that can be shown");
  // Scripts see the _Script variant under the plain name; it hands the colour back as a taColor
  // with alpha 1 in place of the scene's T3Color.
  RegRefMethod(reg, &BrainView::GetUnitDisplayVals_Script, "GetUnitDisplayVals", "",
             "the value of unit's shown variable (val keeps its value when none is shown), its colour and scaled value",
             {"bvv", "unit", "val", "col", "sc_val"});
  RegRefMethod(reg, &BrainView::InitScaleRange, "InitScaleRange", "", "initialize sr to its defaults", {"sr"});
  // Called with a name alone, it replaces the selection and redraws at once.
  reg.Method(&BrainView::SelectVar, "SelectVar", "", "select given variable for viewing on units",
             {"var_name", "add", "update"}, {"", "false", "true"});
  reg.Method(&BrainView::SetScaleData, "SetScaleData", "", "updates the values in us and the stored ones in the colorscale list",
             {"auto_scale", "scale_min", "scale_max", "update_panel"}, {"", "", "", "true"});
  reg.Method(&BrainView::SetScaleDefault, "SetScaleDefault", "", "revert scale to its default");
  reg.Method(&BrainView::SetColorSpec, "SetColorSpec", "BUTTON INIT_ARGVAL_ON_scale.spec", "the colour palette of the scale", {"color_spec"});
  reg.Method(&BrainView::UpdateName, "UpdateName", "", "names the view after its network");
  reg.Method(&BrainView::CopyFromView, "CopyFromView", "BUTTON", "special copy function that just copies user view options in a robust manner", {"cp"});
}
