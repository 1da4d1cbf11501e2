// The world's side of its views and camera images: the view library installs view_hooks.
#include "VEWorld.h"
#include "taImage.h"

// The one definition of the static hook table, shared by all worlds. Its function pointers start
// as null, so the functions below test a pointer before calling through it.
VEWorld::ViewHooks VEWorld::view_hooks;

VEWorldView* VEWorld::NewView(T3Panel* frame) {
  if (!view_hooks.new_view) {
    TestError(true, "NewView", "no view library is loaded -- world views need the GUI libraries");
    return nullptr;
  }
  return view_hooks.new_view(this, frame);
}

VEWorldView* VEWorld::FindView() {
  // A world without a data link has no views to look up. Null is an ordinary answer here, so
  // nothing is reported and UpdateView can call this quietly.
  if (!sig_link() || !view_hooks.find_view) return nullptr;
  return view_hooks.find_view(this);
}

void VEWorld::UpdateView() {
  VEWorldView* v = FindView();
  if (v && view_hooks.update_view) view_hooks.update_view(v);
}

QImage VEWorld::GetCameraImage(int camera) {
  if (camera == 0) {
    if (TestError(!camera_0.ptr(), "GetCameraImage", "camera_0 not set -- cannot be rendered!")) return QImage();
  } else if (camera == 1) {
    if (TestError(!camera_1.ptr(), "GetCameraImage", "camera_1 not set -- cannot be rendered!")) return QImage();
  } else {
    TestError(true, "GetCameraImage", "only 2 cameras (0 or 1) supported!");
    return QImage();
  }
  // FindView also returns null without a data link, so the link is tested first to give this case
  // its own message.
  if (TestError(!sig_link(), "GetCameraImage",
                "data link not found -- could not find views (should not happen -- please report as a bug!"))
    return QImage();
  VEWorldView* v = FindView();
  if (TestError(!v || !view_hooks.camera_image, "GetCameraImage",
                "No View of this world found -- must create View in order to get camera images"))
    return QImage();
  return view_hooks.camera_image(v, camera);
}

bool VEWorld::GetCameraTaImage(taImage& ta_img, int camera_no) {
  QImage img = GetCameraImage(camera_no);
  // SetImage runs on failure too, so ta_img does not keep the picture of an earlier call.
  ta_img.SetImage(img);
  return !img.isNull();
}

bool VEWorld::GetCameraTaImage_ptr(taImage* ta_img, int camera_no) {
  if (TestError(!ta_img, "GetCameraTaImage", "no image to render into (ta_img is null)")) return false;
  return GetCameraTaImage(*ta_img, camera_no);
}
