#pragma once
// PRerrVals: graded precision-and-recall counts of a layer or network and the statistics
// derived from them. The counts are sums over units of fuzzy memberships (a unit with
// target 1 and activation 0.8 adds 0.8 true positive and 0.2 false negative), so they are
// floats. IncrVals sums counts only; ComputePR derives the ratios from the summed counts,
// each left at 0 when its denominator is 0.

#include "taOBase.h"

class PRerrVals : public taOBase {
 public:
  float true_pos;      // graded true positives: per unit min(targ, act)
  float false_pos;     // graded false positives: per unit act - targ when act is higher
  float false_neg;     // graded false negatives: per unit targ - act when targ is higher
  float true_neg;      // graded true negatives: per unit 1 - max(targ, act)
  float precision;     // tp / (tp + fp)
  float recall;        // tp / (tp + fn)
  float specificity;   // tn / (fp + tn)
  float fallout;       // fp / (fp + tn)
  float fdr;           // false discovery rate: fp / (fp + tp)
  float fmeasure;      // 2 tp / (2 tp + fp + fn)
  float mcc;           // Matthews correlation coefficient

  // all counts and measures to 0
  void InitVals();
  // adds other's four counts to this one's; the measures are left alone
  void IncrVals(const PRerrVals& other);
  // the measures from the current counts
  void ComputePR();

  TA_SIMPLE_BASEFUNS(PRerrVals, taOBase);
 private:
  void Initialize() { InitVals(); }
  void Destroy() {}
};
