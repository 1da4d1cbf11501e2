/*
 * Registers the column name and the row number switch as members of the axis type, each with its
 * description.
 */
#include "GraphXAxis.h"

TA_TYPE_REG(GraphXAxis, GraphAxisBase, "the x axis of a graph: its column (or the row number) and its range", "INLINE") {
  reg.Member(&GraphXAxis::col_name, "col_name", "", "the column on the x axis (empty: the one the table marks X_AXIS, else epoch, else the first int column)");
  reg.Member(&GraphXAxis::row_num, "row_num", "", "the row number is on the x axis");
}
