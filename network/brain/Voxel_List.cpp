/*
 * Registers the voxel list type, which adds no reflected members.
 */
#include "Voxel_List.h"

TA_TYPE_REG(Voxel_List, taList<Voxel>, " List of voxels", "") {}
