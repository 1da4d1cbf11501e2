/*
 * Describes two groups of network view settings to the type system: layout and arrow options in
 * NetViewParams, text sizes in NetViewFontSizes. Each registration ties a field to a name, an
 * option string and a description. No drawing happens here; PrjnView reads the arrow fields and
 * the projection text size while it renders, and the starting values of NetViewParams are set in
 * its Initialize.
 */
#include "NetViewParams.h"
#include "NetViewFontSizes.h"

TA_TYPE_REG(NetViewParams, taOBase, "how a network view lays out and draws its parts", "CAT_Display INLINE") {
  // The names and numbers must agree with PrjnDisp in the header. PrjnView::Render_impl handles
  // L_R_B and B_F by name and lets any other value fall to the L_R_F placement.
  reg.Enum<NetViewParams::PrjnDisp>("PrjnDisp", {
      {"L_R_F", 0, "left = sender, right = receiver, all arrows at the front of the layer"},
      {"L_R_B", 1, "left = sender, right = receiver, all arrows at the back of the layer"},
      {"B_F", 2, "back = sender, front = receiver, all arrows in the middle of the layer"},
  });
  reg.Member(&NetViewParams::xy_square, "xy_square", "", "keep the x and y sizes of the network the same, so unit cells are always square");
  reg.Member(&NetViewParams::unit_spacing, "unit_spacing", "", "spacing between units, as a proportion of the total width of the unit box");
  reg.Member(&NetViewParams::prjn_disp, "prjn_disp", "", "how to display projections between layers");
  reg.Member(&NetViewParams::prjn_name, "prjn_name", "", "show the projection's name along its arrow");
  // PrjnView passes this to its node's constructor in Render_pre, so Render_impl alone does not
  // apply a new width.
  reg.Member(&NetViewParams::prjn_width, "prjn_width", "", "width of projection lines -- .002 is default (very thin!)");
  // Applies only to connected projections; PrjnView draws unconnected ones at a fixed 0.8.
  reg.Member(&NetViewParams::prjn_trans, "prjn_trans", "", "transparency of the projection arrows");
  reg.Member(&NetViewParams::lay_trans, "lay_trans", "", "transparency of the layer frames");
  reg.Member(&NetViewParams::unit_trans, "unit_trans", "", "unit maximum transparency level: 0 = all units opaque; 1 = inactive units are completely invisible");
  reg.Member(&NetViewParams::laygp_width, "laygp_width", "", "width of the layer-group box lines");
  reg.Member(&NetViewParams::show_laygp, "show_laygp", "", "display boxes around layer groups");
}

TA_TYPE_REG(NetViewFontSizes, taOBase, "text sizes of a network view (proportions of the whole network display)",
            "INLINE NO_UPDATE_AFTER CAT_Display") {
  reg.Member(&NetViewFontSizes::net_name, "net_name", "DEF_0.05", "the network's name and the variable shown");
  reg.Member(&NetViewFontSizes::net_vals, "net_vals", "DEF_0.05", "the network text (counters, statistics)");
  reg.Member(&NetViewFontSizes::layer, "layer", "DEF_0.04", "layer names");
  reg.Member(&NetViewFontSizes::layer_min, "layer_min", "DEF_0.01", "smallest size of a long layer name");
  reg.Member(&NetViewFontSizes::layer_vals, "layer_vals", "DEF_0.03", "layer values");
  reg.Member(&NetViewFontSizes::prjn, "prjn", "DEF_0.01", "projection names");
  reg.Member(&NetViewFontSizes::unit, "unit", "DEF_0.02", "unit labels");
  // A count of characters, unlike the sizes above, which are proportions of the display.
  reg.Member(&NetViewFontSizes::un_nm_len, "un_nm_len", "DEF_3", "characters of a layer's output name that must fit its width");
}
