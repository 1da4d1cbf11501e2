/*
 * Registers the graded counts and ratios with the type system and does the arithmetic on them. A
 * caller clears with InitVals, gathers counts directly or through IncrVals, and runs ComputePR
 * last, because the ratios go stale as soon as a count changes.
 */
#include "PRerrVals.h"

#include "taMath_float.h"

TA_TYPE_REG(PRerrVals, taOBase, " contains precision and recall error values",
            "INLINE NO_UPDATE_AFTER CAT_Network ") {
  // Only the four counts carry the sum flag. Ratios of parts do not add up to the ratio of the
  // whole, so they have to be computed again from summed counts.
  reg.Member(&PRerrVals::true_pos, "true_pos", "DMEM_AGG_SUM",
             "graded true positives: per unit the smaller of target and activation");
  reg.Member(&PRerrVals::false_pos, "false_pos", "DMEM_AGG_SUM",
             "graded false positives: per unit activation minus target when the activation is higher");
  reg.Member(&PRerrVals::false_neg, "false_neg", "DMEM_AGG_SUM",
             "graded false negatives: per unit target minus activation when the target is higher");
  reg.Member(&PRerrVals::true_neg, "true_neg", "DMEM_AGG_SUM",
             "graded true negatives: per unit 1 minus the larger of target and activation");
  reg.Member(&PRerrVals::precision, "precision", "", "true_pos / (true_pos + false_pos)");
  reg.Member(&PRerrVals::recall, "recall", "", "true_pos / (true_pos + false_neg)");
  reg.Member(&PRerrVals::specificity, "specificity", "", "true_neg / (false_pos + true_neg)");
  reg.Member(&PRerrVals::fallout, "fallout", "", "false_pos / (false_pos + true_neg)");
  reg.Member(&PRerrVals::fdr, "fdr", "", "false discovery rate: false_pos / (false_pos + true_pos)");
  reg.Member(&PRerrVals::fmeasure, "fmeasure", "",
             "2 * precision * recall / (precision + recall) = 2 true_pos / (2 true_pos + false_pos + false_neg)");
  reg.Member(&PRerrVals::mcc, "mcc", "",
             "Matthews correlation coefficient: (tp * tn - fp * fn) / sqrt((tp + fp)(tp + fn)(tn + fp)(tn + fn))");
  reg.Method(&PRerrVals::InitVals, "InitVals", "", "initialize all values to 0");
  reg.Method(&PRerrVals::ComputePR, "ComputePR", "",
             "compute the precision, recall, and fmeasure values based on current raw stats values");
}

void PRerrVals::InitVals() {
  true_pos = false_pos = false_neg = true_neg = 0.0f;
  precision = recall = specificity = fallout = fdr = fmeasure = mcc = 0.0f;
}

void PRerrVals::IncrVals(const PRerrVals& other) {
  true_pos += other.true_pos;
  false_pos += other.false_pos;
  false_neg += other.false_neg;
  true_neg += other.true_neg;
}

void PRerrVals::ComputePR() {
  // Cleared first so that a ratio skipped below for a zero denominator does not keep its value
  // from an earlier call.
  precision = recall = specificity = fallout = fdr = fmeasure = mcc = 0.0f;
  const float tp = true_pos, fp = false_pos, fn = false_neg, tn = true_neg;
  // With tp 3, fp 1, fn 2 and tn 4, precision is 3/4, recall 3/5, specificity 4/5, fallout 1/5,
  // fdr 1/4, fmeasure 6/9 and mcc 10 / sqrt(600), about 0.41.
  if (tp + fp > 0.0f) precision = tp / (tp + fp);
  if (tp + fn > 0.0f) recall = tp / (tp + fn);
  if (fp + tn > 0.0f) specificity = tn / (fp + tn);
  if (fp + tn > 0.0f) fallout = fp / (fp + tn);
  if (fp + tp > 0.0f) fdr = fp / (fp + tp);
  const float f_den = 2.0f * tp + fp + fn;
  if (f_den > 0.0f) fmeasure = 2.0f * tp / f_den;
  // One empty margin zeroes the whole product: without positive targets tp + fn is 0 and mcc stays
  // 0.
  const float m_den = taMath_float::sqrt((tp + fp) * (tp + fn) * (tn + fp) * (tn + fn));
  if (m_den > 0.0f) mcc = (tp * tn - fp * fn) / m_den;
}
