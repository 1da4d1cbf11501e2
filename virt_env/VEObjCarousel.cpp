/*
 * Gives a body one of many 3D models as its appearance, all read up front from the files listed in
 * a data table. LoadObjs fills a Coin switch with one child per table row, and ViewObjNo or
 * ViewObjName then picks a child through whichChild, so changing the object reads no file. The row
 * number ties it together: cur_obj_no, the table row and the switch child must mean the same
 * object. A selection made before loading is still recorded in cur_obj_no and obj_fname, but
 * leaves the switch alone.
 */
#include "VEObjCarousel.h"
#include "taCoin.h"
#include "taMisc.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/VRMLnodes/SoVRMLImageTexture.h>

TA_TYPE_REG(VEObjCarousel, VEBody,
            "virtual environment object carousel -- contains a number of different objects that are pre-loaded and then selectable by name or number (info is contained in a DataTable)",
            "CAT_VirtEnv EXT_vebod") {
  reg.Member(&VEObjCarousel::obj_table, "obj_table", "",
             "data table containing the list of objects to load -- the FilePath column holds the file to load and FileName the name by which it is selected");
  reg.Member(&VEObjCarousel::cur_obj_no, "cur_obj_no", "READ_ONLY SHOW",
             "number of the object currently shown (a row of obj_table) -- set through ViewObjNo or ViewObjName");
  reg.Method(&VEObjCarousel::ViewObjNo, "ViewObjNo", "BUTTON CAT_ODE", "select the object of row obj_no to view", {"obj_no"});
  reg.Method(&VEObjCarousel::ViewObjName, "ViewObjName", "BUTTON CAT_ODE", "select the object whose FileName equals obj_name", {"obj_name"});
  reg.Method(&VEObjCarousel::LoadObjs, "LoadObjs", "BUTTON CAT_ODE",
             "load the objects listed in obj_table -- without force, does not reload when every row is already loaded", {"force"}, {"false"});
}

void VEObjCarousel::Initialize() {
  cur_obj_no = -1;
  obj_switch = nullptr;
  SetBodyFlag(FM_FILE);
}

void VEObjCarousel::Destroy() {
  // Gives back the one reference taken in MakeSwitch; Coin deletes the switch, and the children
  // nothing else holds, once the count reaches zero.
  if (obj_switch) { obj_switch->unref(); obj_switch = nullptr; }
}

void VEObjCarousel::MakeSwitch() {
  if (obj_switch) return;
  taCoin::Init();
  obj_switch = new SoSwitch;
  // A Coin node starts with a reference count of zero, so without this ref a scene graph that
  // takes and later drops the switch would delete it while obj_switch still points to it.
  obj_switch->ref();
}

bool VEObjCarousel::LoadObjs(bool force) {
  DataTable* tab = obj_table.ptr();
  if (TestError(!tab, "LoadObjs", "obj_table is not set -- cannot load objs!")) return false;
  taCoin::Init();
  // Makes Coin load texture images while the file is being read instead of later.
  SoVRMLImageTexture::setDelayFetchURL(false);
  MakeSwitch();
  // Only the counts are compared: with 5 children and 5 rows nothing is read, even if a path in
  // the table has changed; that takes force.
  if (!force && obj_switch->getNumChildren() == tab->rows) return false;
  obj_switch->removeAllChildren();
  if (!tab->FindColName("FilePath", true)) return false;
  if (HasBodyFlag(VERBOSE))
    taMisc::Info("Loading ObjCarousel " + name + " object files, total n = " + taString(tab->rows) +
                 " -- can take a long time for a large number.");
  // -1 is Coin's SO_SWITCH_NONE: no child is drawn until a View call picks one.
  obj_switch->whichChild = -1;
  for (int i = 0; i < tab->rows; ++i) {
    taString path = tab->GetVal("FilePath", i).toString();
    if (HasBodyFlag(VERBOSE)) taMisc::Info("Loading", path, "...");
    SoSeparator* root = taCoin::ReadFile(path);
    if (!root) {
      taMisc::Warning("object file:", path, "at row:", taString(i), "not found");
      root = new SoSeparator;   // mended: a placeholder keeps child i at row i
    }
    obj_switch->addChild(root);
  }
  return true;
}

bool VEObjCarousel::ViewObjNo(int obj_no) {
  DataTable* tab = obj_table.ptr();
  if (TestError(!tab, "ViewObjNo", "no obj_table data table set -- must set this first -- falling back on basic body render for now!"))
    return false;
  if (TestError(obj_no >= tab->rows, "ViewObjNo", "obj_no out of range -- only:", taString(tab->rows),
                "rows in the obj_table data table"))
    return false;
  // mended: a negative number named no row
  if (TestError(obj_no < 0, "ViewObjNo", "obj_no out of range -- it must not be negative:", taString(obj_no)))
    return false;
  cur_obj_no = obj_no;
  obj_fname = tab->GetVal("FileName", obj_no).toString();
  // The table can have more rows than the switch has children, for example before LoadObjs has
  // run, so the row is checked against the child count as well.
  if (obj_switch && obj_no < obj_switch->getNumChildren()) obj_switch->whichChild = obj_no;
  SigEmitUpdated();
  return true;
}

bool VEObjCarousel::ViewObjName(const taString& obj_name) {
  DataTable* tab = obj_table.ptr();
  if (TestError(!tab, "ViewObjName", "no obj_table data table set -- must set this first -- falling back on basic body render for now!"))
    return false;
  // The result is both the found row and the error signal: a negative value means that no FileName
  // matched.
  int row = tab->FindVal(Variant(obj_name), Variant("FileName"), 0);
  if (TestError(row < 0, "ViewObjName", "object file named:", obj_name, "not found in the obj_table data table"))
    return false;
  cur_obj_no = row;
  obj_fname = obj_name;
  if (obj_switch && row < obj_switch->getNumChildren()) obj_switch->whichChild = row;
  SigEmitUpdated();
  return true;
}
