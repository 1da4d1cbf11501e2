/*
 * Maps column indexes 0 to 2 to NetMonItem's static keys and turns a key into its heading; any
 * other index yields an empty key.
 */
#include "NetMonItem_List.h"

taString NetMonItem_List::GetListColKey(int col) const {
  switch (col) {
    case 0: return NetMonItem::key_obj_name;
    case 1: return NetMonItem::key_obj_type;
    case 2: return NetMonItem::key_obj_var;
    default: return taString();
  }
}

taString NetMonItem_List::GetColHeading(const taString& key) const {
  if (key == NetMonItem::key_obj_name) return "Object Name";
  if (key == NetMonItem::key_obj_type) return "Object Type";
  if (key == NetMonItem::key_obj_var) return "Variable";
  // the plain list columns
  if (key == "name") return "Name";
  if (key == "type") return "Type";
  if (key == "desc") return "Description";
  // An unrecognized key, including an empty one, comes back unchanged as its own heading.
  return key;
}

TA_TYPE_REG(NetMonItem_List, taList<NetMonItem>, "list of monitor items", "CAT_Network") {}
