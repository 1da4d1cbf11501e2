/*
 * Registers the user data types; only the named item adds members, its value and its description.
 */
#include "UserDataItem.h"

TA_TYPE_REG(UserDataItemBase, taNBase, "base of user data items", "") {}
TA_TYPE_REG(UserDataItem, UserDataItemBase, "a named user data value", "") {
  reg.Member(&UserDataItem::value, "value", "", "the value");
  reg.Member(&UserDataItem::desc, "desc", "", "what the value is for");
}
TA_TYPE_REG(UserDataItem_List, taList_impl, "list of user data items", "") {}
