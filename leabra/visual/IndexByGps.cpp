/*
 * Registers the switches that choose group or flat unit indexing for a layer; the choices for the
 * two axes are shown only while the main switch is on.
 */
#include "IndexByGps.h"

TA_TYPE_REG(IndexByGps, SpecMemberBase, "specifies whether to use unit groups for indexing a layer, and on which axes",
            "INLINE CAT_Projection") {
  reg.Member(&IndexByGps::on, "on", "", "when true, unit groups are used for indexing the layer");
  reg.Member(&IndexByGps::x, "x", "CONDSHOW_ON_on",
             "use unit groups for indexing in the x dimension, else flat indexing by units");
  reg.Member(&IndexByGps::y, "y", "CONDSHOW_ON_on",
             "use unit groups for indexing in the y dimension, else flat indexing by units");
}
