/*
 * Registers a voxel's corner and edge length as unsaved members.
 */
#include "Voxel.h"

TA_TYPE_REG(Voxel, taOBase, " A single voxel.", "") {
  reg.Member(&Voxel::coord, "coord", "NO_SAVE", "Voxel coordinates.");
  reg.Member(&Voxel::size, "size", "NO_SAVE", "Size of the voxel.");
}
