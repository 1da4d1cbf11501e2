/*
 * Registers a network layer's members and methods with the type system and implements its
 * geometry, unit building, lookups and default placement. RecomputeGeometry derives flat_geom and
 * the display extents from un_geom, gp_geom and gp_spc, and the building, checking and lookup code
 * relies on those results. BuildUnits creates the units and calls LayoutUnits to place them;
 * BuildUnits_Threads then gives each one its index in the network's flat list. Units sit either in
 * one flat list, with or without virtual groups, or in real sub-groups, so many methods branch on
 * unit_groups and virt_groups. Positions come in two kinds: logical ones ignore the spacing
 * between groups, display ones include it.
 */
#include "Layer.h"

#include "Network.h"
#include "Layer_Group.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "LayerSpec.h"
#include "ConSpec.h"
#include "DataTable.h"
#include "DataCol.h"
#include "taMatrix.h"

#include <climits>
#include "Random.h"
#include "SimpleMathSpec.h"
#include "StructUpdateScope.h"
#include "taMisc.h"
#include "TypeRegRef.h"
#include "NetMonitor.h"

#include <cmath>

TA_TYPE_REG(Layer, taNBase, "layer containing units", "EXT_lay COMPRESS CAT_Network SCOPE_Network HAS_CONDTREE") {
  // The values are separate bits because several flags share the one flags member: NO_ADD_SSE (4)
  // together with SAVE_UNITS (64) is stored as 68. A new flag needs the next unused power of two.
  reg.Enum<Layer::LayerFlags>("LayerFlags", {
      {"LF_NONE", 0, "no layer flags set", "NO_BIT"},
      {"LESIONED", 1, "this layer is temporarily lesioned (inactivated for all network-level processing functions) -- IMPORTANT: use the Lesion and UnLesion functions to set this flag -- they provide proper updating after changes -- otherwise network dynamics will be wrong and it could even crash!"},
      {"ICONIFIED", 2, "only display a single unit showing icon_value (set in algorithm-specific manner)"},
      {"NO_ADD_SSE", 4, "do NOT add this layer's sse value (sum squared error) to the overall network sse value: this is for all types of SSE computed for ext_flag = TARG (layer_type = TARGET) or ext_flag = COMP (layer_type = OUTPUT) layers"},
      {"NO_ADD_COMP_SSE", 8, "do NOT add this layer's sse value (sum squared error) to the overall network sse value: ONLY for ext_flag = COMP (OUTPUT) flag settings (NO_ADD_SSE blocks all contributions) -- this is relevant if the layer type or ext_flags are switched dynamically and only TARGET errors are relevant"},
      {"PROJECT_WTS_NEXT", 16, "#NO_SHOW this layer is next in line for weight projection operation"},
      {"PROJECT_WTS_DONE", 32, "#NO_SHOW this layer is done with weight projection operation (prevents loops)"},
      {"SAVE_UNITS", 64, "save this layer's units in the project file (even if Network::SAVE_UNITS off)"},
      {"NO_SAVE_UNITS", 128, "don't save this layer's units in the project file (even if Network::SAVE_UNITS on)"},
  }, "BITS");
  reg.Enum<Layer::LayerType>("LayerType", {
      {"HIDDEN", 0, "layer does not receive external input of any form"},
      {"INPUT", 1, "layer receives external input (EXT) that drives activation states directly"},
      {"TARGET", 2, "layer receives a target input (TARG) that determines correct activation states, used for training"},
      {"OUTPUT", 3, "layer produces a visible output response but is not a target.  any external input serves as a comparison (COMP) against current activations."},
  });
  reg.Enum<Layer::AccessMode>("AccessMode", {
      {"ACC_LAY", 0, "access as a single layer-wide set of units"},
      {"ACC_GP", 1, "access via their subgroup structure, with group and unit index values"},
  });
  reg.Enum<Layer::DMemDist>("DMemDist", {
      {"DMEM_DIST_DEFAULT", 0, "distribute units to different processors for distributed memory processing according to the default sequential scheme"},
      {"DMEM_DIST_UNITGP", 1, "distribute units according to unit groups, which can be more efficient if units within a group are usually all updated together"},
  });
  reg.Member(&Layer::desc, "desc", "EDIT_DIALOG",
             "Description of this layer -- what functional role it plays, how it maps onto the brain, etc");
  reg.Member(&Layer::own_net, "own_net", "READ_ONLY NO_SAVE HIDDEN CAT_Structure NO_SET_POINTER",
             "Network this layer is in");
  reg.Member(&Layer::flags, "flags", "", "flags controlling various aspects of layer funcdtion");
  reg.Member(&Layer::layer_type, "layer_type", "CAT_Activation",
             "type of layer: determines default way that external inputs are presented, and helps with other automatic functions (e.g., wizards)");
  reg.Member(&Layer::pos, "pos", "CAT_Structure",
             "position of layer relative to the overall network position (0,0,0 is lower left hand corner)");
  reg.Member(&Layer::pos2d, "pos2d", "CAT_Structure",
             "2D network view display position of layer relative to the overall nework (0,0 is lower left hand corner)");
  reg.Member(&Layer::disp_scale, "disp_scale", "DEF_1 CAT_Structure",
             "display scale factor for layer -- multiplies overall layer size -- 1 is normal, < 1 is smaller and > 1 is larger -- can be especially useful for shrinking very large layers to better fit with other smaller layers");
  reg.Member(&Layer::un_geom, "un_geom", "AKA_geom CAT_Structure",
             "two-dimensional layout and number of units within the layer or each unit group within the layer");
  reg.Member(&Layer::unit_groups, "unit_groups", "CAT_Structure",
             "organize units into subgroups within the layer, with each unit group having the geometry specified by un_geom -- see virt_groups for whether there are actual unit groups allocated, or just virtual organization a flat list of groups");
  reg.Member(&Layer::virt_groups, "virt_groups", "CONDSHOW_ON_unit_groups CAT_Structure DEF_true",
             "if true, do not allocate actual unit groups -- just organize a flat list of units into groups for display and computation purposes -- this is much more efficient and should be used wherever possible");
  reg.Member(&Layer::gp_geom, "gp_geom", "CONDSHOW_ON_unit_groups CAT_Structure",
             "two-dimensional layout and number of unit groups (sub-groups) of units within the layer");
  reg.Member(&Layer::gp_spc, "gp_spc", "CONDSHOW_ON_unit_groups CAT_Structure",
             "spacing between unit groups -- for display only -- not to be confused with logical flat geometry");
  // flat_geom, disp_geom and scaled_disp_geom are read-only because RecomputeGeometry overwrites
  // them from the other geometry members at each edit, so a value set here by hand would not last.
  reg.Member(&Layer::flat_geom, "flat_geom", "EXPERT READ_ONLY CAT_Structure",
             "geometry of the units flattened out to a single 2d level: this is the logical geometry of the units");
  reg.Member(&Layer::disp_geom, "disp_geom", "AKA_act_geom HIDDEN READ_ONLY CAT_Structure",
             "actual view geometry, includes spaces and groups and everything: the full extent of units within the layer");
  reg.Member(&Layer::scaled_disp_geom, "scaled_disp_geom", "AKA_scaled_act_geom HIDDEN READ_ONLY CAT_Structure",
             "scaled actual view geometry: disp_scale * disp_geom -- use for view computations");
  reg.Member(&Layer::projections, "projections", "CAT_Structure", "group of receiving projections");
  reg.Member(&Layer::send_prjns, "send_prjns", "CAT_Structure HIDDEN LINK_GROUP", "group of sending projections");
  reg.Member(&Layer::units, "units", "CAT_Structure NO_SEARCH", "units or groups of units");
  reg.Member(&Layer::unit_spec, "unit_spec", "CAT_Structure", "default unit specification for units in this layer");
  reg.Member(&Layer::ext_flag, "ext_flag", "NO_SAVE CAT_Activation GUI_READ_ONLY SHOW",
             "indicates which kind of external input layer received -- this is normally set by the ApplyInputData function -- it is not to be manipulated directly");
  reg.Member(&Layer::dmem_dist, "dmem_dist", "CAT_DMem", "distribution of units to processors for distributed memory processing (requires dmem compiled version)");
  reg.Member(&Layer::dist, "dist", "CAT_Structure", "distances from closest input/output layers to this layer");
  reg.Member(&Layer::output_name, "output_name", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW",
             "name for the output produced by the network (algorithm/program dependent, e.g., unit name of maximum activation)");
  reg.Member(&Layer::gp_output_names, "gp_output_names", "NO_SAVE TREE_SHOW CAT_Statistic CONDTREE_ON_unit_groups",
             "output_name's for unit subgroups -- name for the output produced by the network (algorithm/program dependent, e.g., unit name of maximum activation)");
  reg.Member(&Layer::sse, "sse", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic VIEW", "sum squared error over the network, for the current external input pattern");
  reg.Member(&Layer::prerr, "prerr", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic",
             "precision and recall error values for this layer, for the current pattern");
  reg.Member(&Layer::icon_value, "icon_value", "NO_SAVE GUI_READ_ONLY HIDDEN CAT_Statistic",
             "value to display if layer is iconified (algorithmically determined)");
  // Not saved, because BuildUnits_Threads assigns it afresh from the length the network's flat
  // list has when this layer's turn comes.
  reg.Member(&Layer::units_flat_idx, "units_flat_idx", "NO_SAVE READ_ONLY",
             "starting index for this layer into the network units_flat list, used in threading");
  reg.Member(&Layer::units_lesioned, "units_lesioned", "GUI_READ_ONLY",
             "if units were lesioned in this group, don't complain about rebuilding!");
  reg.Member(&Layer::gp_unit_names_4d, "gp_unit_names_4d", "CONDSHOW_ON_unit_groups",
             "if there are unit subgroups, create a 4 dimensional set of unit names which allows for distinct names for each unit in the layer -- otherwise a 2d set of names is created of size un_geom, all unit groups have the same repeated set of names");
  reg.Member(&Layer::unit_names, "unit_names", "TREE_SHOW",
             "set unit names from corresponding items in this matrix (dims=2 for no group layer or to just label main group, dims=4 for grouped layers, dims=0 to disable)");
  reg.Member(&Layer::brain_area, "brain_area", "CAT_Structure REGEXP_DIALOG TYPE_BrainAtlasRegexpPopulator",
             "Which brain area this layer's units should be mapped to in a brain view.  Must match a label from the atlas chosen for the network.  Layer will not be rendered to brain view if LESIONED flag is checked.");
  reg.Member(&Layer::voxel_fill_pct, "voxel_fill_pct", "CAT_Structure MIN_0 MAX_1",
             "Percent of brain_area voxels to be filled by units in this layer.");
  // n_units and lesion_ take in values found in old project files. UpdateAfterEdit_impl carries
  // them over into un_geom and flags and then resets them, and NO_SAVE keeps them out of newly
  // written files.
  reg.Member(&Layer::n_units, "n_units", "HIDDEN READ_ONLY NO_SAVE", "obsolete: number of units in the layer (from old project files)");
  reg.Member(&Layer::lesion_, "lesion_", "AKA_lesion HIDDEN READ_ONLY NO_SAVE", "obsolete: lesion flag (from old project files)");

  // The cast selects one signature by its parameter types, as a bare member name would be
  // ambiguous if the method is overloaded. The same form is used below for other access methods.
  reg.Method(static_cast<Unit* (Layer::*)(int, int) const>(&Layer::UnitAtCoord), "UnitAtCoord", "CAT_Access",
             "returns unit at given coordinates within layer", {"x", "y"});
  reg.Method(&Layer::UnitAtUnGpIdx, "UnitAtUnGpIdx", "CAT_Access",
             "returns unit at given unit index within unit group, and group index", {"unidx", "gpidx"});
  // unidx and gpidx are int& parameters that carry the results back to the caller, which is why
  // this goes through RegRefMethod instead of reg.Method.
  RegRefMethod(reg, &Layer::UnGpIdxFmUnitIdx, "UnGpIdxFmUnitIdx", "CAT_Access",
               "decompose a flat unit index into its unit index within a group and its group index",
               {"uflat_idx", "unidx", "gpidx"});
  reg.Method(&Layer::UnitAccess, "UnitAccess", "CAT_Access",
             "abstracted access of units in layer depending on mode", {"mode", "unidx", "gpidx"});
  reg.Method(&Layer::UnitAccess_NUnits, "UnitAccess_NUnits", "CAT_Access",
             "number of units for given access mode", {"mode"});
  reg.Method(&Layer::UnitAccess_NGps, "UnitAccess_NGps", "CAT_Access",
             "number of unit groups for given access mode", {"mode"});
  reg.Method(static_cast<Unit* (Layer::*)(int, int, int, int) const>(&Layer::UnitAtGpCoord), "UnitAtGpCoord", "CAT_Access",
             "returns unit at given coordinates within layer: unit group coordinates and unit coordinates within the group",
             {"gp_x", "gp_y", "un_x", "un_y"});
  reg.Method(static_cast<Unit_Group* (Layer::*)(int, int) const>(&Layer::UnitGpAtCoord), "UnitGpAtCoord", "EXPERT CAT_Access",
             "get unit group at group coordinates", {"gp_x", "gp_y"});
  RegRefMethod(reg, static_cast<void (Layer::*)(Unit*, int&, int&) const>(&Layer::UnitLogPos), "UnitLogPos",
               "CAT_Access", "get the *logical* position of the unit within the layer, taking unit groups into account",
               {"un", "x", "y"});
  RegRefMethod(reg, &Layer::UnitIdxFmPos, "UnitIdxFmPos", "CAT_Access",
               "get the unit index within a unit group from its position within the group", {"ps"});
  reg.Method(&Layer::UnitIdxIsValid, "UnitIdxIsValid", "CAT_Access", "is unit index valid?", {"unidx"});
  RegRefMethod(reg, &Layer::UnitGpIdxFmPos, "UnitGpIdxFmPos", "CAT_Access",
               "get the unit group index from the group's position within the layer", {"ps"});
  reg.Method(&Layer::UnitGpIdxIsValid, "UnitGpIdxIsValid", "CAT_Access", "is unit group index valid?", {"gpidx"});
  reg.Method(&Layer::UnitGpIdx, "UnitGpIdx", "CAT_Access", "get unit group index for given unit", {"u"});
  reg.Method(static_cast<Unit* (Layer::*)(int, int) const>(&Layer::UnitAtDispCoord), "UnitAtDispCoord", "CAT_Access",
             "get unit at given *display* coordinates relative to layer -- this takes into account spaces between groups etc", {"x", "y"});
  RegRefMethod(reg, static_cast<void (Layer::*)(Unit*, int&, int&) const>(&Layer::UnitDispPos), "UnitDispPos",
               "CAT_Access",
               "get the *display* position of the unit within the layer, taking unit groups and their spacing into account",
               {"un", "x", "y"});
  reg.Method(&Layer::FindUnitFmCoord, "FindUnitFmCoord", "CAT_zzzObsolete", "obsolete: use UnitAtCoord", {"x", "y"});
  reg.Method(&Layer::FindUnitFmGpCoord, "FindUnitFmGpCoord", "CAT_zzzObsolete", "obsolete: use UnitAtGpCoord",
             {"gp_x", "gp_y", "un_x", "un_y"});
  reg.Method(&Layer::FindUnitGpFmCoord, "FindUnitGpFmCoord", "CAT_zzzObsolete", "obsolete: use UnitGpAtCoord", {"gp_x", "gp_y"});
  reg.Method(&Layer::SetNUnits, "SetNUnits", "CAT_Structure",
             "set number of units in layer -- attempts to lay out geometry in closest to a square that fits all the units evenly, if possible.  note: does NOT rebuild the network.  also does not make any changes if current number of units is same as arg, or arg <= 0 (e.g., for startup arg, just init n_units to -1 prior to getting arg val so it won't have any effect)",
             {"n_units"});
  reg.Method(&Layer::SetNUnitGroups, "SetNUnitGroups", "CAT_Structure",
             "set number of unit groups in layer -- attempts to lay out geometry in closest to a square that fits all the groups evenly, if possible.  note: does NOT rebuild the network.  also does not make any changes if current number of groups is same as arg, or arg <= 0",
             {"n_groups"});
  // Default values line up with the last parameters, as in C++: "false" belongs to n_not_xy and
  // "0" to n, while x and y must be given. Adding a parameter at the end therefore needs a default
  // of its own, or the existing ones shift.
  reg.Method(&Layer::SetLayerUnitGeom, "SetLayerUnitGeom", "", "convenience function for programs",
             {"x", "y", "n_not_xy", "n"}, {"false", "0"});
  reg.Method(&Layer::SetLayerUnitGpGeom, "SetLayerUnitGpGeom", "", "convenience function for programs",
             {"x", "y", "n_not_xy", "n"}, {"false", "0"});
  reg.Method(&Layer::BuildUnits, "BuildUnits", "MENU MENU_ON_Structure CONFIRM CAT_Structure",
             "build the units based current geometry configuration");
  reg.Method(&Layer::RecomputeGeometry, "RecomputeGeometry", "CAT_Structure",
             "recompute the layer's geometry specifcations");
  reg.Method(&Layer::LayoutUnits, "LayoutUnits", "CAT_Structure",
             "layout the units according to layer geometry and unit group structure");
  reg.Method(&Layer::CheckBuild, "CheckBuild", "CAT_Structure",
             "check if network units are built", {"quiet"}, {"false"});
  reg.Method(&Layer::InLayerSubGroup, "InLayerSubGroup", "CAT_Structure",
             "is this layer in a layer subgroup or directly in the network.layers main layer group?");
  RegRefMethod(reg, &Layer::GetAbsPos, "GetAbsPos", "CAT_Structure",
               "get the absolute position of this layer relative to the network, which factors in offsets from layer groups",
               {"abs_pos"});
  RegRefMethod(reg, &Layer::GetAbsPos2d, "GetAbsPos2d", "CAT_Structure",
               "get the absolute position of this layer in the 2d display, which factors in offsets from layer groups",
               {"abs_pos"});
  reg.Method(&Layer::SetDispScale, "SetDispScale", "MENU MENU_ON_State DYN1 CAT_Display",
             "set the display scale for the layer -- can put into a program to manipulate display", {"disp_sc"});
  reg.Method(&Layer::SetLayerFlag, "SetLayerFlag", "", "set flag state on", {"flg"});
  reg.Method(&Layer::ClearLayerFlag, "ClearLayerFlag", "", "clear flag state (set off)", {"flg"});
  reg.Method(&Layer::HasLayerFlag, "HasLayerFlag", "", "check if flag is set", {"flg"});
  reg.Method(&Layer::SetLayerFlagState, "SetLayerFlagState", "", "set flag state according to on bool (if true, set flag, if false, clear it)", {"flg", "on"});
  reg.Method(&Layer::lesioned, "lesioned", "", "check if this layer is lesioned -- use in function calls");
  reg.Method(&Layer::GetUnitSpec, "GetUnitSpec", "CAT_Structure", "get the unit spec for this layer");
  reg.Method(&Layer::ConnectFrom, "ConnectFrom", "DYN12N CAT_Structure",
             "connect from one or more other layers to this layer (receive from other layer(s)) -- in network view, receiver is FIRST layer selected -- makes a new projection between layers", {"lay"});
  reg.Method(&Layer::ConnectBidir, "ConnectBidir", "DYN12N CAT_Structure",
             "bidirectionally connect with one or more other layers to (receive from and send to other layer(s)) -- makes new projections between layers", {"lay"});
  reg.Method(&Layer::ConnectSelf, "ConnectSelf", "MENU CONFIRM MENU_CONTEXT CAT_Structure",
             "create a new self-connection within this layer (a projection to/from this layer)");
  reg.Method(&Layer::Connect, "Connect", "MENU CONFIRM CAT_Structure",
             "connect the layer -- construct connections according to existing projections");
  reg.Method(&Layer::CheckConnect, "CheckConnect", "CAT_Structure",
             "check if network is connected", {"quiet"}, {"false"});
  reg.Method(&Layer::RemoveCons, "RemoveCons", "MENU CONFIRM MENU_SEP_BEFORE CAT_Structure",
             "remove all connections in this layer");
  reg.Method(&Layer::RemoveCons_Net, "RemoveCons_Net", "CAT_Structure",
             "remove all connections in this layer, in context of entire network removecons -- calls unit removecons only");
  reg.Method(&Layer::PreConnect, "PreConnect", "EXPERT CAT_Structure",
             "prepare to connect the layer (create con_groups)");
  reg.Method(&Layer::SyncSendPrjns, "SyncSendPrjns", "EXPERT CAT_Structure",
             "synchronize sending projections with the recv projections so everyone's happy");
  reg.Method(&Layer::UpdateSendPrjnNames, "UpdateSendPrjnNames", "EXPERT CAT_Structure",
             "update sending prjn names to reflect any name change that might have occured with this layer");
  reg.Method(&Layer::RecvConsPreAlloc, "RecvConsPreAlloc", "EXPERT CAT_Structure",
             "allocate given number of recv connections for all units in layer, for given projection", {"alloc_no", "prjn"});
  reg.Method(&Layer::SendConsPreAlloc, "SendConsPreAlloc", "EXPERT CAT_Structure",
             "allocate given number of send connections for all units in layer, for given projection", {"alloc_no", "prjn"});
  reg.Method(&Layer::SendConsPostAlloc, "SendConsPostAlloc", "EXPERT CAT_Structure",
             "allocate sending connections based on those allocated previously", {"prjn"});
  reg.Method(&Layer::RecvConsPostAlloc, "RecvConsPostAlloc", "EXPERT CAT_Structure",
             "allocate recv connections based on those allocated previously", {"prjn"});
  reg.Method(&Layer::DisConnect, "DisConnect", "MENU CONFIRM CAT_Structure",
             "disconnect layer from all others");
  reg.Method(&Layer::CountRecvCons, "CountRecvCons", "CAT_Structure",
             "count recv connections for all units in layer");
  reg.Method(&Layer::ProbAddCons, "ProbAddCons", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
             "probabilistically add new connections (assumes prior pruning), init_wt = initial weight value of new connection",
             {"p_add_con", "init_wt"}, {"0.0"});
  reg.Method(&Layer::FixPrjnIndexes, "FixPrjnIndexes", "CAT_Structure",
             "fix the projection indexes of the connection groups (recv_idx, send_idx)");
  reg.Method(&Layer::CheckSpecs, "CheckSpecs", "CAT_Structure",
             "check to make sure that specs are not null and set to the right type, and update with new specs etc to fix any errors (with notify), so that at least network operations will not crash -- called in Build and CheckConfig");
  reg.Method(&Layer::UpdateUnitSpecs, "UpdateUnitSpecs", "CAT_Structure",
             "update unit specs for all units in the layer to use unit_spec (only if changed from last update -- force = do regardless); returns true if changed and all units can use given spec",
             {"force"}, {"false"});
  reg.Method(&Layer::UpdateConSpecs, "UpdateConSpecs", "CAT_Structure",
             "update connection specs for all projections in the layer (only if changed from last update -- force = do regardless); returns true if changed and all cons can use given spec",
             {"force"}, {"false"});
  reg.Method(&Layer::SetLayerSpec, "SetLayerSpec", "BUTTON DROP1 DYN1 INIT_ARGVAL_ON_spec.spec CAT_Structure",
             "set the layer specification", {"layspec"});
  reg.Method(&Layer::GetLayerSpec, "GetLayerSpec", "CAT_Structure", "get the layer spec for this layer (if used)");
  reg.Method(&Layer::SetUnitSpec, "SetUnitSpec", "BUTTON DROP1 DYN1 INIT_ARGVAL_ON_unit_spec.spec CAT_Structure",
             "set unit spec for all units in layer", {"unitspec"});
  reg.Method(&Layer::SetUnitType, "SetUnitType", "BUTTON DYN1 TYPE_Unit INIT_ARGVAL_ON_units.el_typ CAT_Structure",
             "set unit type for all units in layer (created by Build)", {"td"});
  reg.Method(&Layer::ReplaceUnitSpec, "ReplaceUnitSpec", "CAT_Structure",
             "switch any units/layers using old_sp to using new_sp", {"old_sp", "new_sp"});
  reg.Method(&Layer::ReplaceConSpec, "ReplaceConSpec", "CAT_Structure",
             "switch any connections/projections using old_sp to using new_sp", {"old_sp", "new_sp"});
  reg.Method(&Layer::ReplacePrjnSpec, "ReplacePrjnSpec", "CAT_Structure",
             "switch any projections using old_sp to using new_sp", {"old_sp", "new_sp"});
  reg.Method(&Layer::ReplaceLayerSpec, "ReplaceLayerSpec", "CAT_Structure",
             "switch any layers using old_sp to using new_sp", {"old_sp", "new_sp"});
  reg.Method(&Layer::PropagateInputDistance, "PropagateInputDistance", "EXPERT CAT_Structure",
             "propagate my input distance (dist.fm_input) to layers I send to");
  reg.Method(&Layer::PropagateOutputDistance, "PropagateOutputDistance", "EXPERT CAT_Structure",
             "propagate my output distance (dist.fm_output) to layers I receive from");
  reg.Method(&Layer::Compute_PrjnDirections, "Compute_PrjnDirections", "CAT_Structure",
             "compute the directions of projections based on the relative distances from input/output layers");
  reg.Method(&Layer::PrjnsToTable, "PrjnsToTable", "MENU MENU_ON_Structure MENU_SEP_BEFORE NULL_OK_0 CAT_Structure",
             "record the layer projections (receiving unless sending clicked) to given data table, with one row per projection, including the connection and projection specs used",
             {"dt", "sending"}, {"NULL", "false"});
  reg.Method(&Layer::ChangeMyType, "ChangeMyType", "MENU MENU_ON_Object MENU_SEP_BEFORE TYPE_this CAT_ObjectMgmt ARG_VAL_FM_FUN",
             "Change me into a different type of object, copying current info (done through owner)", {"new_type"});

  reg.Method(&Layer::SetExtFlag, "SetExtFlag", "CAT_Activation", "set external input data flags", {"flg"});
  reg.Method(&Layer::UnSetExtFlag, "UnSetExtFlag", "CAT_Activation", "un-set (clear) external input data flags", {"flg"});
  reg.Method(&Layer::HasExtFlag, "HasExtFlag", "CAT_Activation", "check if has given ext flag value", {"flg"});
  reg.Method(&Layer::SetLayUnitExtFlags, "SetLayUnitExtFlags", "CAT_Activation",
             "set external input data flags for layer and all units in the layer", {"flg"});
  reg.Method(&Layer::ApplyInputData, "ApplyInputData", "CAT_Activation",
             "apply the 2d or 4d external input pattern to the network, optional random noise and offsetting; ext_flags = how to flag the unit/layer in terms of external input; na_by_range: skip values outside the unit spec's activation range",
             {"data", "ext_flags", "ran", "offset", "na_by_range"}, {"Unit::NO_EXTERNAL", "NULL", "NULL", "false"});
  reg.Method(&Layer::TriggerContextUpdate, "TriggerContextUpdate", "",
             "for context layers, manually triggers the update");
  reg.Method(&Layer::Init_InputData, "Init_InputData", "CAT_Activation", "Initializes external and target inputs", {"net"});
  reg.Method(&Layer::Init_Acts, "Init_Acts", "CAT_Activation", "Initialize the unit state variables", {"net"});
  reg.Method(&Layer::Init_dWt, "Init_dWt", "CAT_Learning", "Initialize the weight change variables", {"net"});
  reg.Method(&Layer::Init_Weights, "Init_Weights", "MENU MENU_ON_State CONFIRM CAT_Learning",
             "Initialize the weights", {"net"});
  reg.Method(&Layer::Init_Weights_post, "Init_Weights_post", "CAT_Structure",
             "post-initialize state variables (ie. for scaling symmetrical weights, other wt state keyed off of weights, etc)", {"net"});
  RegRefMethod(reg, &Layer::Compute_SSE, "Compute_SSE", "CAT_Statistic",
               "compute sum squared error of activation vs target over the entire layer -- always returns the actual sse, but layer sse value is optionally normalized (n_vals: the number of units with a target)",
               {"net", "n_vals", "unit_avg", "sqrt"}, {"false", "false"});
  reg.Method(&Layer::Compute_PRerr, "Compute_PRerr", "CAT_Statistic",
             "compute precision and recall error statistics over entire layer -- true positive, false positive, and false negative -- returns number of values entering into computation (depends on number of targets)",
             {"net"});
  reg.Method(&Layer::Lesion, "Lesion", "BUTTON MENU DYN1 CAT_Structure",
             "set the lesion flag on layer -- removes it from all processing operations");
  reg.Method(&Layer::UnLesion, "UnLesion", "BUTTON MENU DYN1 CAT_Structure",
             "un-set the lesion flag on layer -- restores it to engage in normal processing");
  reg.Method(&Layer::LesionIconify, "LesionIconify", "MENU DYN1 CAT_Structure",
             "lesion layer and also iconify it -- minimizes the size of the layer in the display");
  reg.Method(&Layer::UnLesionDeIconify, "UnLesionDeIconify", "MENU DYN1 CAT_Structure",
             "un-lesion layer and also de-iconify it -- restores it to full size in the display");
  reg.Method(&Layer::Iconify, "Iconify", "MENU MENU_ON_State DYN1 CAT_Display",
             "iconify this layer in the network display (shrink to size of 1 unit, and display icon_value)");
  reg.Method(&Layer::DeIconify, "DeIconify", "MENU MENU_ON_State DYN1 CAT_Display",
             "de-iconify this layer in the network display (make full size)");
  reg.Method(&Layer::Iconified, "Iconified", "", "convenience function to check if layer is iconified");
  reg.Method(&Layer::LesionCons, "LesionCons", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
             "remove weights with prob p_lesion (permute = fixed no. lesioned)", {"p_lesion", "permute"}, {"true"});
  reg.Method(&Layer::LesionUnits, "LesionUnits", "MENU MENU_ON_Structure USE_RVAL CAT_Structure",
             "turn on unit LESIONED flags with prob p_lesion (permute = fixed no. lesioned)", {"p_lesion", "permute"}, {"true"});
  reg.Method(&Layer::UnLesionUnits, "UnLesionUnits", "MENU USE_RVAL CAT_Structure",
             "un-lesion units: turn off all unit LESIONED flags");
  reg.Method(&Layer::SetUnitNames, "SetUnitNames", "MENU MENU_ON_State MENU_SEP_BEFORE CAT_Structure",
             "set unit names from unit_names matrix (called automatically on Build) -- also ensures unit_names fits geometry of layer -- if force_use_unit_names is true, then unit_names will be configured to fit layer geometry if it does not already",
             {"force_use_unit_names"}, {"false"});
  reg.Method(&Layer::GetUnitNames, "GetUnitNames", "MENU CAT_Structure",
             "get unit_names matrix values from current unit name values -- also ensures unit_names fits geometry of layer -- if force_use_unit_names is true, then unit_names will be configured to fit layer geometry if it does not already",
             {"force_use_unit_names"}, {"true"});
  reg.Method(&Layer::SetUnitNamesFromDataCol, "SetUnitNamesFromDataCol", "MENU CAT_Structure",
             "set unit names from unit names table column (string matrix with one row) -- max_unit_chars is max length of name to apply to unit (-1 = all)",
             {"unit_names_col", "max_unit_chars"}, {"-1"});
  reg.Method(&Layer::GetLocalistName, "GetLocalistName", "EXPERT CAT_Structure",
             "look for a receiving projection from a single unit, which has a name: if found, set our unit name to that name (also sets unit_names)");
  reg.Method(&Layer::FindUnitNamedIdx, "FindUnitNamedIdx", "CAT_Structure",
             "look for unit with given name in unit_names matrix -- returns -1 if not found (error message if err is true)",
             {"nm", "err"}, {"true"});
  reg.Method(&Layer::FindUnitNamed, "FindUnitNamed", "CAT_Structure",
             "look for unit with given name in unit_names matrix -- returns null if not found (error message if err is true)",
             {"nm", "err"}, {"true"});
  reg.Method(&Layer::Copy_Weights, "Copy_Weights", "MENU MENU_ON_Object MENU_SEP_BEFORE CAT_ObjectMgmt",
             "copies weights from other layer (incl wts assoc with unit bias member)", {"src"});
  RegRefMethod(reg, &Layer::TransformWeights, "TransformWeights", "MENU MENU_ON_State MENU_SEP_BEFORE CAT_Learning",
               "apply given transformation to weights", {"trans"});
  RegRefMethod(reg, &Layer::AddNoiseToWeights, "AddNoiseToWeights", "MENU CAT_Learning",
               "add noise to weights using given noise specification", {"noise_spec"});
  RegRefMethod(reg, &Layer::PruneCons, "PruneCons", "MENU USE_RVAL CAT_Structure",
               "remove weights that (after pre-proc) meet relation to compare val", {"pre_proc", "rel", "cmp_val"});
  RegRefMethod(reg, &Layer::Snapshot, "Snapshot", "BUTTON CAT_Statistic",
               "take a snapshot of current unit variable: math_op applied to the unit's snap variable (arg_is_snap: snap is the argument, otherwise the unit variable is)",
               {"variable", "math_op", "arg_is_snap"}, {"true"});
  RegRefMethod(reg, &Layer::MostActiveUnit, "MostActiveUnit", "CAT_Statistic",
               "Return the unit with the highest activation (act) value (idx: its leaf index, -1 for none)", {"idx"});
  reg.Method(&Layer::VarToVarCopy, "VarToVarCopy", "CAT_Structure",
             "copy one unit variable to another (un->dest_var = un->src_var) for all units within this layer (must be a float type variable)",
             {"dest_var", "src_var"});
  reg.Method(&Layer::VarToVal, "VarToVal", "CAT_Structure",
             "set variable to given value for all units within this layer (must be a float type variable)", {"dest_var", "val"});
  reg.Method(&Layer::WeightsToTable, "WeightsToTable", "MENU MENU_ON_State MENU_SEP_BEFORE NULL_OK_0 NULL_TEXT_0_NewTable CAT_Structure",
             "send entire set of weights from sending layer to given table (e.g., for analysis), with one row per receiving unit, and the pattern in the event reflects the weights into that unit",
             {"dt", "send_lay"});
  reg.Method(&Layer::SaveWeights, "SaveWeights", "MENU MENU_ON_Object EXT_wts COMPRESS CAT_File",
             "write weight values out in a simple ordered list of weights (optionally in binary fmt)",
             {"fname", "fmt"}, {"TEXT"});
  reg.Method(&Layer::LoadWeights, "LoadWeights", "MENU MENU_ON_Object EXT_wts COMPRESS CAT_File",
             "read weight values in from a simple ordered list of weights (fmt is read from file)",
             {"fname", "fmt", "quiet"}, {"TEXT", "false"});
  // There are sixteen parameter names and fourteen defaults, so dt and var1 have none; var2 to
  // var14 default to an empty string and prjn to NULL. Keep the two lists in step when changing
  // the number of variables.
  reg.Method(&Layer::ConVarsToTable, "ConVarsToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Statistics",
             "send given connection-level variable values to a table, one row per connection; r. and s. prefixes name variables of the receiving and sending unit, r.bias. and s.bias. variables of their bias connection (prjn: only that projection's connections)",
             {"dt", "var1", "var2", "var3", "var4", "var5", "var6", "var7", "var8", "var9", "var10", "var11", "var12", "var13", "var14", "prjn"},
             {"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "NULL"});
  reg.Method(&Layer::MonitorVar, "MonitorVar", "BUTTON DYN1 CAT_Statistic",
             "monitor (record in a datatable) the given variable on this layer", {"net_mon", "variable"});
  reg.Method(&Layer::VarToTable, "VarToTable", "MENU NULL_OK_0 NULL_TEXT_0_NewTable CAT_Structure",
             "send given variable to data table -- number of columns depends on variable (for this layer); if the table is null, a new one is made in the project's analysis data", {"dt", "variable"});
}

// Sets the state of a layer that has no network yet. The zero in n_units and the false in lesion_
// mean that no old-file value is waiting, and prev_flags of 0 makes a LESIONED flag that is set
// later count as a change in UpdateAfterEdit_impl.
void Layer::Initialize() {
  own_net = nullptr;
  flags = LF_NONE;
  layer_type = HIDDEN;
  disp_scale = 1.0f;
  unit_groups = false;
  virt_groups = true;
  gp_spc.x = 1;
  gp_spc.y = 1;
  // The base type tells the group what kind of element it holds, here Projection and further down
  // Unit. BuildUnits later brings the units into line with the type set on the group, and
  // CheckBuild compares each unit against it.
  projections.SetBaseType(Projection::StatTypeDef());
  send_prjns.send_prjns = true;
  units.SetBaseType(Unit::StatTypeDef());
  ext_flag = Unit::NO_EXTERNAL;
  dmem_dist = DMEM_DIST_DEFAULT;
  sse = 0.0f;
  icon_value = 0.0f;
  units_flat_idx = 0;
  units_lesioned = false;
  gp_unit_names_4d = false;
  voxel_fill_pct = 1.0f;
  n_units = 0;
  lesion_ = false;
  prev_unit_spec = nullptr;
  prev_flags = 0;
  // un_geom already holds its own starting value here, so the display extents agree with it even
  // before the first RecomputeGeometry.
  disp_geom = un_geom;
  scaled_disp_geom = disp_geom;
}

// own_net has to be found first, because both default-position methods and UnitSpecToOwnNet return
// at once without it. The 2D position comes after the 3D one since SetDefaultPos2d copies pos.x.
void Layer::InitLinks() {
  inherited::InitLinks();
  own_net = GetMyOwner<Network>();
  // A position of all zeros is taken to mean "not placed yet". The first layer of a network is
  // really at the origin and passes this test too, but SetDefaultPos finds no layers before it and
  // gives it z = 0 again, so nothing changes.
  if (pos.x == 0 && pos.y == 0 && pos.z == 0) SetDefaultPos();
  if (pos2d.x == 0 && pos2d.y == 0) SetDefaultPos2d();
  units.pos.z = 0;
  UnitSpecToOwnNet();
  unit_spec.SetDefaultSpec(this);
}

// The owner test limits the taking apart of projections and units to a layer that still belongs to
// something. The inherited part runs last, because the steps before it still use the owner and the
// members.
void Layer::CutLinks() {
  if (GetOwner()) {
    // the projections in both directions go first, while the units still hold their groups
    DisConnect();
    units.RemoveAll();
    unit_spec.CutLinks();
  }
  prev_unit_spec = nullptr;
  prev_flags = 0;
  inherited::CutLinks();
}

// own_net is not copied: the copy stays in the network it already belongs to. units_flat_idx is
// left alone as well, since it is a place in that network's own flat list.
void Layer::Copy_(const Layer& cp) {
  // The removal covers the whole network and not just this layer's connections, and it is skipped
  // while the network itself is being copied. RemoveCons is looked up by name in the network's
  // type record, so a type that has no such method is simply passed over.
  if (own_net && !own_net->HasBaseFlag(COPYING)) {
    // connections into the copied units would point at the old ones
    if (MethodDef* rc = own_net->GetTypeDef()->FindMethodName("RemoveCons")) rc->Call(own_net, {});
  }
  desc = cp.desc;
  flags = cp.flags;
  layer_type = cp.layer_type;
  pos = cp.pos;
  pos2d = cp.pos2d;
  disp_scale = cp.disp_scale;
  un_geom = cp.un_geom;
  unit_groups = cp.unit_groups;
  virt_groups = cp.virt_groups;
  gp_geom = cp.gp_geom;
  gp_spc = cp.gp_spc;
  flat_geom = cp.flat_geom;
  disp_geom = cp.disp_geom;
  scaled_disp_geom = cp.scaled_disp_geom;
  projections = cp.projections;
  units = cp.units;
  // This takes the source's spec pointer as it is, which may lead into another network. The call
  // to UnitSpecToOwnNet at the end of the copy then moves it to the counterpart in this layer's
  // own network.
  unit_spec = cp.unit_spec.SPtr();
  ext_flag = cp.ext_flag;
  output_name = cp.output_name;
  gp_output_names = cp.gp_output_names;
  sse = cp.sse;
  prerr = cp.prerr;
  icon_value = cp.icon_value;
  gp_unit_names_4d = cp.gp_unit_names_4d;
  unit_names = cp.unit_names;
  brain_area = cp.brain_area;
  voxel_fill_pct = cp.voxel_fill_pct;
  n_units = cp.n_units;
  prev_unit_spec = cp.prev_unit_spec;
  // Copied along with flags, so that a lesion the source layer has already dealt with does not
  // look newly set at the copy's next edit and cause another Init_Acts.
  prev_flags = cp.prev_flags;
  UnitSpecToOwnNet();
}

// Makes sure unit_spec refers to a spec in the layer's own network, after linking, copying or
// moving has brought in one from elsewhere. It leaves things alone when there is no spec, when the
// spec has no network, or when the spec is already in this one, so calling it repeatedly does no
// harm.
void Layer::UnitSpecToOwnNet() {
  // a whole network being copied re-points its layers itself
  if (!own_net || own_net->HasBaseFlag(COPYING)) return;
  UnitSpec* sp = unit_spec.SPtr();
  if (!sp) return;
  Network* sp_net = sp->GetMyOwner<Network>();
  if (!sp_net || sp_net == own_net) return;
  // The lookup gets the spec with its old and new network and returns the matching object on the
  // new side. UpdateUnitSpecs must follow, as the units hold the spec too and would otherwise go
  // on using the one from the other network.
  unit_spec.SetSpec(static_cast<BaseSpec*>(unit_spec.UpdatePointers_NewPar_FindNew(sp, sp_net, own_net)));
  UpdateUnitSpecs(false);
}

// Looks up the project type by name at run time, then asks the network for an owner of that type.
// The result is null without a network or when no such type is registered. The reinterpret_cast
// does not adjust the pointer, so it depends on the taBase part lying at the very start of
// ProjectBase.
ProjectBase* Layer::project() const {
  if (!own_net) return nullptr;
  TypeDef* td = TypeDef::FindGlobalTypeName("ProjectBase");
  return td ? reinterpret_cast<ProjectBase*>(own_net->GetOwner(td)) : nullptr;
}

// TARGET and OUTPUT share one state, so a caller cannot tell them apart by this value. The return
// after the switch covers a layer_type outside the enum, for example a number cast to it, and
// treats it like HIDDEN.
int Layer::GetSpecialState() const {
  switch (layer_type) {
    case HIDDEN: return 0;
    case INPUT: return 3;
    case TARGET:
    case OUTPUT: return 4;
  }
  return 0;
}

// A unit_names matrix with no dimensions means that naming is disabled, so it is left out of the
// file. The decision about every other member is passed on to the base class.
bool Layer::Dump_QuerySaveMember(MemberDef* md) {
  if (md && md->name == "unit_names") return unit_names.dims() > 0;
  return inherited::Dump_QuerySaveMember(md);
}

// Brings everything derived from the edited members up to date: values from old files first, then
// the geometry, the names of the sending projections, and last the effect of a newly set LESIONED
// flag. The old-file values must come before RecomputeGeometry, which works from un_geom.
void Layer::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (own_net) ++own_net->state_gen;
  // Moves the separate lesion flag of old files into flags. Clearing lesion_ afterwards makes this
  // happen once, so a later UnLesion is not undone by the next edit.
  if (lesion_) {
    SetLayerFlag(LESIONED);
    lesion_ = false;
  }
  if (taMisc::is_loading) {
    // Old files stored a unit count beside the geometry. If it differs from the full grid, the
    // count wins: n_units = 10 with un_geom 4 x 3 sets n_not_xy and n = 10, leaving two cells of
    // the grid unused. A count of 12 needs no change. Zeroing n_units marks it as dealt with.
    if (n_units > 0) {
      if (n_units != un_geom.x * un_geom.y) {
        un_geom.n_not_xy = true;
        un_geom.n = n_units;
      }
      n_units = 0;
    }
    // For files from before version 5.1.1 the setting is worked out from the names themselves: a
    // grouped layer whose name matrix has four dimensions has a separate name for each unit, so
    // the flag is turned on, and otherwise it is turned off.
    if (taMisc::loading_version < taVersion(5, 1, 1))
      gp_unit_names_4d = unit_groups && unit_names.dims() == 4;
    RecomputeGeometry();
  } else {
    RecomputeGeometry();
  }
  // the projections this layer sends are named after it
  UpdateSendPrjnNames();
  // a LESIONED flag set by hand must clear the layer's state just as Lesion() does
  if (!taMisc::is_loading && lesioned() && !(prev_flags & LESIONED) && own_net) Init_Acts(own_net);
  // Recorded after the test above, so that only the edit that turns LESIONED on resets the
  // activations, not each later edit of a layer that stays lesioned. It is recorded during loading
  // too, so a lesion that comes from a file does not count as new afterwards.
  prev_flags = flags;
}

// A move may put the layer into a different network, so own_net is looked up again before the unit
// spec is checked against it. In the reverse order the spec would be compared with the old
// network.
void Layer::UpdateAfterMove_impl(taBase* old_owner) {
  inherited::UpdateAfterMove_impl(old_owner);
  own_net = GetMyOwner<Network>();
  UnitSpecToOwnNet();
}

// ---------------------------------------------------------------- geometry

void Layer::RecomputeGeometry() {
  // Every extent is raised to at least 1 because the lookup methods divide by these numbers, as in
  // x / un_geom.x in UnitAtCoord. A zero from a file or script would otherwise cause a division by
  // zero there.
  if (un_geom.x < 1) un_geom.x = 1;
  if (un_geom.y < 1) un_geom.y = 1;
  if (gp_geom.x < 1) gp_geom.x = 1;
  if (gp_geom.y < 1) gp_geom.y = 1;
  un_geom.UpdateAfterEdit_NoGui();
  gp_geom.UpdateAfterEdit_NoGui();
  // every count and extent below must fit in an int: a geometry from a file or a script that
  // does not is refused, before anything is sized by it
  auto too_big = [&]() {
    // The group geometry is tested only when unit_groups is on, since it does not enter into the
    // results otherwise. Both geometries must fit on their own before their products are looked
    // at.
    if (!un_geom.FitsInt() || (unit_groups && !gp_geom.FitsInt())) return true;
    if (!unit_groups) return false;
    // The casts come before the arithmetic, so the sums and products are formed in 64 bits and can
    // be compared with INT_MAX before they overflow. For example 50000 groups of 50000 units give
    // 2500000000, above 2147483647. The display extents are tested separately, as the spacing
    // makes them larger than the logical ones.
    const long long sx = (long long)un_geom.x + gp_spc.x, sy = (long long)un_geom.y + gp_spc.y;
    return (long long)gp_geom.n * un_geom.n > INT_MAX || (long long)gp_geom.x * sx > INT_MAX ||
           (long long)gp_geom.y * sy > INT_MAX;
  };
  if (too_big()) {
    TestError(true, "Geometry", "layer", name, "of", taString(un_geom.x) + " x " + taString(un_geom.y), "units",
              unit_groups ? "in " + taString(gp_geom.x) + " x " + taString(gp_geom.y) + " groups" : taString(),
              "holds more units than can be counted (at most 2147483647) -- set to 1 x 1");
    // Both geometries are reset together, so the formulas below stay in range whichever of them
    // was too large. The spacing can stay as it is, because with one group it cancels out: 1 * (1
    // + s) - s = 1.
    un_geom.Set(1, 1);
    gp_geom.Set(1, 1);
  }
  if (unit_groups) {
    // With un_geom 5 x 4 and gp_geom 3 x 2 the flat geometry is 15 x 8 with 6 * 20 = 120 units. If
    // gp_geom.n is only 5, flat_geom.n becomes 100, which differs from 15 * 8, so n_not_xy is set
    // below.
    flat_geom.x = gp_geom.x * un_geom.x;
    flat_geom.y = gp_geom.y * un_geom.y;
    flat_geom.n = gp_geom.n * un_geom.n;
    // derived: reflects the current counts, so a geometry that fills its grid again clears it
    flat_geom.n_not_xy = flat_geom.n != flat_geom.x * flat_geom.y;
    // Each group takes up its own size plus one spacing, but nothing follows the last group, so
    // one spacing is subtracted again. With groups of 5 x 4 units, spacing 1 and a 3 x 2 grid, the
    // stride is 6 x 5 and the extent is 3 * 6 - 1 = 17 by 2 * 5 - 1 = 9.
    taVector2i stride = un_geom + gp_spc;
    disp_geom = gp_geom * stride;
    disp_geom.x -= gp_spc.x;
    disp_geom.y -= gp_spc.y;
  } else {
    flat_geom = un_geom;
    disp_geom = un_geom;
  }
  // Rounding up keeps room for partly covered cells, so 17 * 0.5 = 8.5 becomes 9, and a small
  // positive scale cannot shrink a layer to an extent of 0. SetDefaultPos2d stacks layers by this
  // result.
  scaled_disp_geom.x = (int)std::ceil((float)disp_geom.x * disp_scale);
  scaled_disp_geom.y = (int)std::ceil((float)disp_geom.y * disp_scale);
}

// Changes the geometry but not the units. Until BuildUnits has run, the number of units in the
// layer no longer matches flat_geom, and CheckBuild reports that unless units_lesioned is set.
void Layer::SetNUnits(int n) {
  if (n <= 0 || n == un_geom.n) return;
  un_geom.FitN(n);
  UpdateAfterEdit();
}

// The early return comes before unit_groups is turned on. BuildUnits sets gp_geom.n to 1 for a
// layer without groups, so asking such a layer for 1 group leaves it ungrouped, while asking for 4
// turns grouping on and fits a grid.
void Layer::SetNUnitGroups(int n_groups) {
  if (n_groups <= 0 || n_groups == gp_geom.n) return;
  unit_groups = true;
  gp_geom.FitN(n_groups);
  UpdateAfterEdit();
}

// n counts when n_not_xy is true: (4, 3, true, 10) describes a 4 x 3 grid holding ten units. The
// values are stored unchecked; UpdateAfterEdit leads to RecomputeGeometry, which raises x or y
// below 1 and refuses sizes that do not fit in an int.
void Layer::SetLayerUnitGeom(int x, int y, bool n_not_xy, int n) {
  un_geom.x = x;
  un_geom.y = y;
  un_geom.n_not_xy = n_not_xy;
  un_geom.n = n;
  UpdateAfterEdit();
}

// Unlike SetLayerUnitGeom this also turns unit_groups on, because gp_geom has no effect on an
// ungrouped layer and BuildUnits would reset it to 1 x 1.
void Layer::SetLayerUnitGpGeom(int x, int y, bool n_not_xy, int n) {
  unit_groups = true;
  gp_geom.x = x;
  gp_geom.y = y;
  gp_geom.n_not_xy = n_not_xy;
  gp_geom.n = n;
  UpdateAfterEdit();
}

// Going through UpdateAfterEdit matters, because scaled_disp_geom is computed from disp_scale
// there. Assigning the member directly would leave the scaled extent at its old value.
void Layer::SetDispScale(float disp_sc) {
  disp_scale = disp_sc;
  UpdateAfterEdit();
}

// ---------------------------------------------------------------- building

void Layer::ClearProjected() {
  // Both directions are cleared, since a change of units affects the connections this layer
  // receives as well as those it sends. BuildUnits calls this once it has seen the units change.
  FOREACH_LEAF(Projection, p, projections) p->projected = false;
  FOREACH_LEAF(Projection, sp, send_prjns) sp->projected = false;
}

// Brings the actual units into line with the geometry. One of three branches adds or removes units
// for virtual groups, real groups or no groups; the steps after them are shared: positions, unit
// spec, projection state and names. units_changed gathers what the branches did, so that a rebuild
// that finds everything in place leaves the projections marked as they were.
void Layer::BuildUnits() {
  taMisc::Busy(true);
  StructUpdateScope su(this);
  RecomputeGeometry();
  // The branches below restore the full number of units, so the exception for missing units ends
  // here and CheckBuild compares the counts again.
  units_lesioned = false;
  bool units_changed = false;
  // real unit groups are of the type the layer's sub-group list asks for (a Leabra layer's
  // own group type), at least Unit_Group
  TypeDef* sub_td = units.gp.el_typ && units.gp.el_typ->InheritsFrom(Unit_Group::StatTypeDef())
                        ? units.gp.el_typ : Unit_Group::StatTypeDef();
  if (unit_groups) {
    gp_output_names.SetGeom(2, gp_geom.x, gp_geom.y);
    if (virt_groups) {
      // Sub-groups left over from real grouping are removed first, because virtual groups keep all
      // their units in the one top-level list. If they stayed, their units would be walked over in
      // addition to the flat_geom.n new ones.
      if (units.gp.size > 0) {
        while (units.gp.size > 0) units.RemoveGpIdx(units.gp.size - 1);
        units_changed = true;
      }
      // Compared before SetSize, after which the two numbers would agree and the change would go
      // unnoticed. EnforceType follows the resize so that units kept from before are also of the
      // type the list asks for.
      if (units.size != flat_geom.n) units_changed = true;
      units.SetSize(flat_geom.n);
      units.EnforceType();
      FOREACH_LEAF(Unit, u, units) u->BuildUnits();
    } else {
      // The opposite switch: units directly in the top-level list belong to a flat layout and are
      // removed here. Counting down keeps the remaining indexes valid while elements disappear.
      if (units.size > 0) units_changed = true;
      for (int i = units.size - 1; i >= 0; --i) units.RemoveIdx(i);
      while (units.gp.size > gp_geom.n) units.RemoveGpIdx(units.gp.size - 1);
      // Surplus groups have been dropped from the end and only the missing ones are added, so the
      // groups within the new count stay, together with their units. New groups get the type
      // chosen in sub_td.
      if (units.gp.size < gp_geom.n) units.NewGp_(gp_geom.n - units.gp.size, sub_td);
      for (int g = 0; g < units.gp.size; ++g) {
        Unit_Group* ug = static_cast<Unit_Group*>(units.gp.FastEl(g));
        ug->UpdateAfterEdit_NoGui();
        StructUpdateScope ug_su(ug);
        // Each real group holds un_geom.n units of its own. A group just added does not have its
        // units yet, so it is caught by this test and counts as a change as well.
        if (ug->size != un_geom.n) units_changed = true;
        ug->SetSize(un_geom.n);
        ug->EnforceType();
        for (int i = 0; i < ug->size; ++i) ug->FastEl(i)->BuildUnits();
      }
    }
  } else {
    // An ungrouped layer is described as a single group, which gives any code that multiplies by
    // the group count a factor of 1.
    gp_geom.x = 1;
    gp_geom.y = 1;
    gp_geom.n = 1;
    gp_geom.n_not_xy = false;
    if (units.gp.size > 0) {
      while (units.gp.size > 0) units.RemoveGpIdx(units.gp.size - 1);
      units_changed = true;
    }
    if (units.size != un_geom.n) units_changed = true;
    units.SetSize(un_geom.n);
    units.EnforceType();
    FOREACH_LEAF(Unit, u, units) u->BuildUnits();
  }
  LayoutUnits();
  UnitSpec* us = unit_spec.SPtr();
  // Given to all units and not just the new ones, so that units which survived the resize follow
  // the layer's current spec too. This waits until the branches above have settled which units
  // exist.
  FOREACH_LEAF(Unit, u, units) u->SetUnitSpec(us);
  if (units_changed) ClearProjected();
  SetUnitNames(false);
  taMisc::Busy(false);
}

// Sets unit positions from the current geometry, x running fastest, in the same order in which the
// lookup methods count. The two StructUpdate calls must stay paired: the gotos leave the loops but
// still reach the closing call, and an early return in between would leave the update open.
void Layer::LayoutUnits() {
  StructUpdate(true);
  RecomputeGeometry();
  units.pos.x = 0;
  units.pos.y = 0;
  units.pos.z = 0;
  if (unit_groups) {
    taVector2i stride = un_geom + gp_spc;
    // The two indexes serve the two kinds of grouping. vidx runs on through the flat list from one
    // virtual group to the next, while gidx picks the next sub-group and the unit index starts
    // again at 0 inside it.
    int vidx = 0;   // with virtual groups: next unit of the flat list
    int gidx = 0;   // with real groups: next sub-group
    for (int gy = 0; gy < gp_geom.y; ++gy) {
      for (int gx = 0; gx < gp_geom.x; ++gx) {
        int off_x = gx * stride.x, off_y = gy * stride.y;
        taGroup_impl* list = &units;
        int ui = vidx;
        if (!virt_groups) {
          // A grid can have more cells than there are groups: with gp_geom 3 x 2 and n = 5 the
          // sixth cell finds no group and is skipped.
          if (gidx >= units.gp.size) continue;
          Unit_Group* ug = static_cast<Unit_Group*>(units.gp.FastEl(gidx++));
          // A real group carries the offset itself and its units are placed relative to it, hence
          // the zeroed offsets. With units 5 wide and spacing 1, the second group gets pos.x = 6
          // and its units 0 to 4; with virtual groups the units themselves get 6 to 10.
          // UnitDispPos relies on this difference.
          ug->pos.x = off_x;
          ug->pos.y = off_y;
          list = ug;
          ui = 0;
          off_x = 0;
          off_y = 0;
        }
        for (int uy = 0; uy < un_geom.y; ++uy) {
          for (int ux = 0; ux < un_geom.x; ++ux) {
            // The list may hold fewer units than the grid has cells, for instance 10 in a 4 x 3
            // group. The goto leaves both inner loops at once and carries on with the next group.
            if (ui >= list->size) goto group_done;
            Unit* u = static_cast<Unit*>(list->FastEl_(ui++));
            u->pos.x = ux + off_x;
            u->pos.y = uy + off_y;
          }
        }
      group_done:
        // Saves how far the flat list has been used, so that the next virtual group goes on from
        // there. With real groups the index belonged to a single sub-group and is dropped.
        if (virt_groups) vidx = ui;
      }
    }
  } else {
    int ui = 0;
    for (int y = 0; y < un_geom.y; ++y) {
      for (int x = 0; x < un_geom.x; ++x) {
        // Stops when the units run out before the grid is full, as with n = 10 in a 4 x 3 layout,
        // where the last two cells stay empty.
        if (ui >= units.size) goto done;
        Unit* u = units.FastEl(ui++);
        u->pos.x = x;
        u->pos.y = y;
      }
    }
  done:;
  }
  StructUpdate(false);
}

// Appends the layer's units to the network's flat list in leaf order, so they form one unbroken
// run starting at units_flat_idx. If the list already holds 10 units, a layer of 20 gets indexes
// 10 to 29. The result depends on the order in which layers are visited, and a second call without
// emptying the list would add the units again.
void Layer::BuildUnits_Threads(Network* net) {
  if (!net) return;
  units_flat_idx = net->units_flat.size;
  FOREACH_LEAF(Unit, u, units) {
    // The current length is the slot the unit is about to take, so it has to be read before Add.
    u->flat_idx = net->units_flat.size;
    u->ClearUnitFlag(Unit::LAYER_SET);   // a spec that sets units itself marks them again
    net->units_flat.Add(u);
    // the bias is made before the unit has its index: its one connection is to the unit itself
    if (u->bias.size == 1 && u->bias.UnIdx(0) != u->flat_idx) u->bias.SetUn(0, u);
  }
  if (unit_groups && gp_geom.n > 0) gp_output_names.SetGeom(2, gp_geom.x, gp_geom.y);
}

// Compares what exists with what the geometry and the unit type ask for, and stops at the first
// mismatch. A layer edited since its last BuildUnits typically fails on the counts. quiet is
// passed along to the check of each unit too.
bool Layer::CheckBuild(bool quiet) {
  bool rval = true;
  // Lesioning units may leave fewer than the geometry says, so with units_lesioned set the counts
  // are not compared. The type and the build state of the remaining units are still checked below.
  if (!units_lesioned) {
    if (!unit_groups || virt_groups) {
      if (taMisc::CheckError(units.size != flat_geom.n, quiet, rval, "layer " + name + ":", "number of units != target -- is:",
                             taString(units.size), "should be:", taString(flat_geom.n)))
        return false;
    } else {
      if (taMisc::CheckError(units.gp.size != gp_geom.n, quiet, rval, "layer " + name + ":", "number of unit groups != target -- is:",
                             taString(units.gp.size), "should be:", taString(gp_geom.n)))
        return false;
      for (int i = 0; i < units.gp.size; ++i) {
        taGroup_impl* ug = units.gp.FastEl(i);
        if (taMisc::CheckError(ug->size != un_geom.n, quiet, rval, "number of units in group:", taString(i),
                               "!= target -- is:", taString(ug->size), "should be:", taString(un_geom.n)))
          return false;
      }
    }
  }
  // The types must be identical: a unit of a derived type fails as well. EnforceType in BuildUnits
  // is the step that puts this right after the layer's unit type has changed.
  TypeDef* et = units.el_typ;
  FOREACH_LEAF(Unit, u, units) {
    if (taMisc::CheckError(u->GetTypeDef() != et, quiet, rval, "unit type not correct -- should be:", et->name))
      return false;
    // A lesioned unit is excused from its own build check, but it has passed the type check above
    // like the others.
    if (!u->lesioned() && !u->CheckBuild(quiet)) return false;
  }
  return true;
}

// With real sub-groups each one is emptied while the group objects stay, so the next BuildUnits
// only has to fill them again.
void Layer::RemoveUnits() {
  taMisc::Busy(true);
  StructUpdate(true);
  if (units.gp.size == 0) {
    units.RemoveAll();
  } else {
    for (int g = 0; g < units.gp.size; ++g) units.gp.FastEl(g)->RemoveAll();
  }
  StructUpdate(false);
  taMisc::Busy(false);
}

// Clears the top-level group itself and not the sub-groups one by one, which is where it differs
// from RemoveUnits.
void Layer::RemoveUnitGroups() {
  taMisc::Busy(true);
  StructUpdate(true);
  units.RemoveAll();
  StructUpdate(false);
  taMisc::Busy(false);
}

// While the network is in the middle of a structural update nothing is done here, so a series of
// changes does not trigger the network-wide update at each step. Code that opened such an update
// has to see to it afterwards.
void Layer::UpdtAfterNetModIfNecc() {
  if (!own_net || own_net->InStructUpdate()) return;
  own_net->UpdtAfterNetMod();
}

bool Layer::ChangeMyType(TypeDef* new_type) {
  if (TestError(units.leaves > 0, "ChangeMyType",
                "You must first remove all units in the network before changing type of Layer -- otherwise it takes FOREVER -- do Network/Structure/Remove Units"))
    return false;
  // the owner replaces (and thereby deletes) this layer: nothing of it may be used after
  return ReplaceByType(new_type, Layer::StatTypeDef(), "layer");
}

// ---------------------------------------------------------------- lookup

Unit* Layer::UnitAtCoord(int x, int y) const {
  // negative coordinates name no unit (an index < 0 would count back from the end)
  if (x < 0 || y < 0) return nullptr;
  // Splits a logical coordinate into a group and a place inside it. With 5 x 4 units in each
  // group, (7, 5) is group (1, 1), unit (2, 1). Spacing plays no part here; for coordinates on the
  // display use UnitAtDispCoord.
  if (unit_groups)
    return UnitAtGpCoord(x / un_geom.x, y / un_geom.y, x % un_geom.x, y % un_geom.y);
  // Without this test a large x would run into the next row: in a layer 5 wide, (5, 0) gives index
  // 5, which is unit (0, 1). A y that is too large needs no test, as it leads past the end of the
  // list, where SafeEl finds nothing.
  if (x >= un_geom.x) return nullptr;
  return units.SafeEl(x + y * un_geom.x);
}

// With virtual groups, group g starts at g * un_geom.n in the flat list, so unit 7 of group 4 with
// 20 units in each is element 7 + 4 * 20 = 87. With real groups the two indexes are applied one
// after the other, and a missing group gives null.
Unit* Layer::UnitAtUnGpIdx(int unidx, int gpidx) const {
  if (unidx < 0 || gpidx < 0) return nullptr;
  if (!unit_groups || virt_groups) return units.SafeEl(unidx + gpidx * un_geom.n);
  taGroup_impl* ug = units.gp.SafeEl(gpidx);
  return ug ? static_cast<Unit*>(ug->SafeEl_(unidx)) : nullptr;
}

// Reverses the flat-list calculation of UnitAtUnGpIdx: with 20 units in each group, 87 becomes
// group 87 / 20 = 4 and unit 87 % 20 = 7. A count below 1 is replaced by 1 so that the division
// stays defined.
void Layer::UnGpIdxFmUnitIdx(int uflat_idx, int& unidx, int& gpidx) const {
  int n = un_geom.n > 0 ? un_geom.n : 1;
  gpidx = uflat_idx / n;
  unidx = uflat_idx % n;
}

// Lets a caller use the same loop for a grouped and an ungrouped layer. Asking for ACC_GP without
// unit_groups falls back to layer-wide access, and gpidx is then ignored. Leaf numbers the units
// across sub-groups, so layer-wide access works with real groups too.
Unit* Layer::UnitAccess(AccessMode mode, int unidx, int gpidx) const {
  if (mode == ACC_GP && unit_groups) return UnitAtUnGpIdx(unidx, gpidx);
  if (unidx < 0) return nullptr;
  return units.Leaf(unidx);
}

// Must use the same condition as UnitAccess and UnitAccess_NGps, since callers loop over groups
// times units. For 6 groups of 20 that is 6 times 20 in group mode and 1 times 120 in layer mode,
// the same 120 units either way.
int Layer::UnitAccess_NUnits(AccessMode mode) const {
  return (mode == ACC_GP && unit_groups) ? un_geom.n : flat_geom.n;
}

int Layer::UnitAccess_NGps(AccessMode mode) const {
  return (mode == ACC_GP && unit_groups) ? gp_geom.n : 1;
}

// Reports an error on a layer without groups, but answers coordinates outside the grid with a
// plain null. UnitAtDispCoord uses that quiet null for points that fall between two groups.
Unit* Layer::UnitAtGpCoord(int gp_x, int gp_y, int un_x, int un_y) const {
  if (TestError(!unit_groups, "UnitAtGpCoord", "Layer is not configured for unit_groups")) return nullptr;
  if (gp_x < 0 || gp_y < 0 || un_x < 0 || un_y < 0) return nullptr;
  // Each coordinate is checked by itself, because the combined index could still be valid while
  // one part is out of range: un_x = 5 in a group 5 wide would name the first unit of the next
  // row.
  if (gp_x < gp_geom.x && gp_y < gp_geom.y && un_x < un_geom.x && un_y < un_geom.y)
    return UnitAtUnGpIdx(un_x + un_y * un_geom.x, gp_x + gp_y * gp_geom.x);
  return nullptr;
}

// Finds something only when real sub-groups exist. With virtual groups units.gp is empty, so
// SafeEl finds no group and callers have to be ready for null. gp_x is checked here because too
// large a value would slip into the next row of groups.
Unit_Group* Layer::UnitGpAtCoord(int gp_x, int gp_y) const {
  if (TestError(!unit_groups, "UnitGpAtCoord", "Layer is not configured for unit_groups")) return nullptr;
  if (gp_x < 0 || gp_y < 0 || gp_x >= gp_geom.x) return nullptr;
  return static_cast<Unit_Group*>(units.gp.SafeEl(gp_x + gp_y * gp_geom.x));
}

// Groups are numbered row by row, so in a grid 3 wide group 4 lies at x = 4 % 3 = 1 and y = 4 / 3
// = 1. No check is made that such a group exists.
taVector2i Layer::UnitGpPosFmIdx(int gpidx) const {
  taVector2i rval;
  int gx = gp_geom.x > 0 ? gp_geom.x : 1;
  rval.x = gpidx % gx;
  rval.y = gpidx / gx;
  return rval;
}

// Gives the position without group spacing, the counterpart of UnitAtCoord. A unit in a real
// sub-group is placed by its group's position plus its own; for a unit in the flat list everything
// follows from its index. A null unit yields (0, 0), which is also a real position, so callers
// should test for null themselves.
void Layer::UnitLogPos(Unit* un, int& x, int& y) const {
  x = 0;
  y = 0;
  if (!un) return;
  Unit_Group* ug = un->GetMyOwner<Unit_Group>();
  // The top-level list is itself a Unit_Group, so a unit held directly in it also finds an owner
  // of that type. Comparing with &units sorts out those units and sends them on to the index
  // calculation.
  if (unit_groups && ug && ug != &units) {
    taVector2i gpos = ug->GpLogPos();
    x = gpos.x * un_geom.x + un->pos.x;
    y = gpos.y * un_geom.y + un->pos.y;
    return;
  }
  int i = un->idx;
  if (unit_groups) {
    int n = un_geom.n > 0 ? un_geom.n : 1;
    // With groups of 5 x 4 in a grid 3 wide, index 87 is unit 7 of group 4. That gives x = 1 * 5 +
    // 2 = 7 and y = 1 * 4 + 1 = 5, the coordinate from which UnitAtCoord leads back to the same
    // unit.
    int u = i % n, g = i / n;
    x = (g % gp_geom.x) * un_geom.x + u % un_geom.x;
    y = (g / gp_geom.x) * un_geom.y + u / un_geom.x;
  } else {
    int fx = flat_geom.x > 0 ? flat_geom.x : 1;
    x = i % fx;
    y = i / fx;
  }
}

// Returns -1 for a null unit and for a layer without groups, so the result has to be tested before
// it is used as an index. A real sub-group knows its own index; with virtual groups it is the
// unit's index divided by the group size.
int Layer::UnitGpIdx(Unit* u) const {
  if (!u || !unit_groups) return -1;
  Unit_Group* ug = u->GetMyOwner<Unit_Group>();
  if (ug && ug != &units) return ug->idx;
  int n = un_geom.n > 0 ? un_geom.n : 1;
  return u->idx / n;
}

// Display coordinates include the gaps between groups, and a point inside a gap belongs to no
// unit. Real groups are searched by their stored rectangles, so the answer follows wherever the
// groups are placed, while virtual groups are worked out from the regular stride.
Unit* Layer::UnitAtDispCoord(int x, int y) const {
  if (x < 0 || y < 0) return nullptr;
  if (unit_groups && !virt_groups) {
    for (int g = 0; g < units.gp.size; ++g) {
      Unit_Group* ug = static_cast<Unit_Group*>(units.gp.FastEl(g));
      if (x >= ug->pos.x && x < ug->pos.x + un_geom.x && y >= ug->pos.y && y < ug->pos.y + un_geom.y)
        return ug->UnitAtCoord(x - ug->pos.x, y - ug->pos.y);
    }
    return nullptr;
  }
  if (unit_groups) {
    // With groups 5 wide and spacing 1 the stride is 6. x = 7 gives group 1, unit 1; x = 5 gives
    // group 0 with remainder 5, which UnitAtGpCoord turns down because the group ends at 4.
    int dx = un_geom.x + gp_spc.x, dy = un_geom.y + gp_spc.y;
    return UnitAtGpCoord(x / dx, y / dy, x % dx, y % dy);
  }
  if (x >= un_geom.x) return nullptr;
  return units.SafeEl(x + y * un_geom.x);
}

// Reads the positions that LayoutUnits stored, so it is correct only after the layout has run for
// the current geometry. The result is relative to the layer, not to the network.
void Layer::UnitDispPos(Unit* un, int& x, int& y) const {
  x = 0;
  y = 0;
  if (!un) return;
  x = un->pos.x;
  y = un->pos.y;
  Unit_Group* ug = un->GetMyOwner<Unit_Group>();
  // Only a real sub-group has an offset to add. Units in the top-level list already have the
  // offset of their virtual group in their own position, and adding more would count it twice.
  if (ug && ug != &units) {
    x += ug->pos.x;
    y += ug->pos.y;
  }
}

// ---------------------------------------------------------------- positions

bool Layer::InLayerSubGroup() const {
  // A layer directly in the network's main list has that list as owner and the network one step
  // above it. In a sub-group the second step leads to another group, which gives true. A layer
  // that has no owner at all also gives true.
  taBase* own = GetOwner();
  if (own && own->GetOwner() && own->GetOwner()->InheritsFrom(Network::StatTypeDef())) return false;
  return true;
}

// Adds the offsets of the groups around the layer, going outwards: the direct group is added here
// and its own AddRelPos takes care of the levels above. The sum goes on top of what rel_pos
// already holds, so the caller sets its starting value, and the layer's own pos is not included.
void Layer::AddRelPos(taVector3i& rel_pos) {
  taBase* own = GetOwner();
  if (own && own->InheritsFrom(Layer_Group::StatTypeDef())) {
    Layer_Group* lg = static_cast<Layer_Group*>(own);
    rel_pos.x += lg->pos.x; rel_pos.y += lg->pos.y; rel_pos.z += lg->pos.z;
    lg->AddRelPos(rel_pos);
  }
}

// Works like AddRelPos for the 2D display, which has its own set of positions, pos2d, and no z.
void Layer::AddRelPos2d(taVector2i& rel_pos) {
  taBase* own = GetOwner();
  if (own && own->InheritsFrom(Layer_Group::StatTypeDef())) {
    Layer_Group* lg = static_cast<Layer_Group*>(own);
    rel_pos.x += lg->pos2d.x; rel_pos.y += lg->pos2d.y;
    lg->AddRelPos2d(rel_pos);
  }
}

// Places the layer one level above the highest of the layers that come before it in the network,
// so that new layers stack up: with earlier ones at z = 0 and z = 2 it gets z = 3. Layers after it
// in the list are not considered, and with none before it z stays 0.
void Layer::SetDefaultPos() {
  if (!own_net) return;
  Layer_Group* lays = &own_net->layers;
  int k = lays->FindLeafEl(this);
  pos.x = 0;
  pos.y = 0;
  int nw_z = 0;
  for (int i = 0; i < k; ++i) {
    Layer* l = lays->Leaf(i);
    if (l && l->pos.z + 1 > nw_z) nw_z = l->pos.z + 1;
  }
  pos.z = nw_z;
}

// In the 2D view layers are stacked along y, again looking only at those earlier in the list. It
// starts from pos.x, so the 3D position should be settled first, as InitLinks does.
void Layer::SetDefaultPos2d() {
  if (!own_net) return;
  Layer_Group* lays = &own_net->layers;
  int k = lays->FindLeafEl(this);
  pos2d.x = pos.x;
  int nw_y = 0;
  for (int i = 0; i < k; ++i) {
    Layer* l = lays->Leaf(i);
    // The next free row lies two cells beyond the top edge of the earlier layer: one at y = 0 with
    // a scaled height of 9 asks for 11. Taking the largest of these clears all earlier layers,
    // even if they are not in order of height.
    if (l && l->pos2d.y + l->scaled_disp_geom.y + 2 > nw_y) nw_y = l->pos2d.y + l->scaled_disp_geom.y + 2;
  }
  pos2d.y = nw_y;
}
