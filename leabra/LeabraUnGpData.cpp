/*
 * Registers the per-group data type; the inhibition members come in through LEABRA_INHIB_REG
 * because LeabraInhib is a second base class beside taOBase.
 */
#include "LeabraUnGpData.h"

TA_TYPE_REG(LeabraUnGpData, taOBase,
            "data to maintain for independent unit groups of competing units within a single layer -- storing "
            "separately allows unit groups to be virtual (virt_groups flag on layer)",
            "CAT_Leabra MULT_INHERIT STEM_BASE") {
  LEABRA_INHIB_REG(LeabraUnGpData);
  reg.Method(&LeabraUnGpData::Init_State, "Init_State", "", "initialize state -- called during InitWeights -- mainly for derived classes");
}
