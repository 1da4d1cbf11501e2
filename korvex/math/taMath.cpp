/*
 * Registers the distance metrics by name, with the same numbers as the enum, so that scripts can
 * select one.
 */
#include "taMath.h"

TA_TYPE_REG(taMath, taNBase, "shared constants and enums of the math functions", "") {
  reg.Enum<taMath::DistMetric>("DistMetric", {
    {"SUM_SQUARES", 0, "sum of squared differences"}, {"EUCLIDIAN", 1, "square root of the sum of squared differences"},
    {"HAMMING", 2, "sum of absolute differences"}, {"COVAR", 3, "covariance"},
    {"CORREL", 4, "correlation"}, {"INNER_PROD", 5, "inner product"},
    {"CROSS_ENTROPY", 6, "cross entropy"}});
}
