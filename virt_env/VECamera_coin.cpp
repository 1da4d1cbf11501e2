// The camera's Coin3D node set-up.
#include "VECamera.h"
#include "taMath_float.h"

#include <Inventor/nodes/SoPerspectiveCamera.h>

// Copies this camera's pose, clip distances and focal length into a Coin perspective camera,
// turning the field of view from degrees into the radians Coin expects.
void VECamera::ConfigCamera(SoPerspectiveCamera* cam) {
  if (!cam) return;
  cam->position.setValue(cur_pos.x, cur_pos.y, cur_pos.z);
  cam->orientation.setValue((float)cur_quat.x, (float)cur_quat.y, (float)cur_quat.z, (float)cur_quat.w);
  cam->nearDistance = view_dist.near_distance;
  cam->farDistance = view_dist.far_distance;
  cam->focalDistance = view_dist.focal;
  cam->heightAngle = field_of_view * taMath_float::rad_per_deg;
}
