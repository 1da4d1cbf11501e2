/*
 * Applies one configured elementary operation to a number. Evaluate does the arithmetic on a
 * double from opr, arg, lw and hi, and changes no state. EvaluateVar wraps it for a Variant: it
 * converts to double, evaluates, and writes the result back in the numeric kind the value came in
 * with.
 */
#include "SimpleMathSpec.h"

#include <algorithm>
#include <cmath>

TA_TYPE_REG(SimpleMathSpec, taOBase, "params for simple math operations on values", "INLINE") {
  reg.Enum<SimpleMathSpec::MathOpr>("MathOpr", {
    {"NONE", 0, "no function"}, {"THRESH", 1, "threshold: hi when val > arg, else lw"},
    {"ABS", 2, "absolute value"}, {"SQUARE", 3, "square"}, {"SQRT", 4, "square root"},
    {"LOG", 5, "natural log"}, {"LOG10", 6, "log base 10"}, {"EXP", 7, "exponential"},
    {"ADD", 8, "add arg"}, {"SUB", 9, "subtract arg"}, {"MUL", 10, "multiply by arg"},
    {"DIV", 11, "divide by arg"}, {"POWER", 12, "raise to the power arg"},
    {"MAX", 13, "larger of value and arg"}, {"MIN", 14, "smaller of value and arg"},
    {"MINMAX", 15, "clip to lw .. hi"}});
  reg.Member(&SimpleMathSpec::opr, "opr", "", "operation to perform");
  reg.Member(&SimpleMathSpec::arg, "arg", "CONDSHOW_OFF_opr:NONE,ABS,SQUARE,SQRT,LOG,LOG10,EXP,MINMAX", "argument of the operation");
  reg.Member(&SimpleMathSpec::lw, "lw", "CONDSHOW_ON_opr:THRESH,MINMAX", "low value (THRESH) or lower bound (MINMAX)");
  reg.Member(&SimpleMathSpec::hi, "hi", "CONDSHOW_ON_opr:THRESH,MINMAX", "high value (THRESH) or upper bound (MINMAX)");
  reg.Method(&SimpleMathSpec::Evaluate, "Evaluate", "", "the operation applied to val", {"val"});
}

double SimpleMathSpec::Evaluate(double val) const {
  switch (opr) {
    case NONE: return val;
    // The comparison is strict, so with arg 0.5 a value of exactly 0.5 gives lw.
    case THRESH: return val > arg ? hi : lw;
    case ABS: return std::fabs(val);
    case SQUARE: return val * val;
    case SQRT: return std::sqrt(val);
    case LOG: return std::log(val);
    case LOG10: return std::log10(val);
    case EXP: return std::exp(val);
    case ADD: return val + arg;
    case SUB: return val - arg;
    case MUL: return val * arg;
    // A zero divisor gives 0 instead of an infinity or NaN.
    case DIV: return arg == 0.0 ? 0.0 : val / arg;
    case POWER: return std::pow(val, arg);
    case MAX: return std::max(val, arg);
    case MIN: return std::min(val, arg);
    // std::clamp needs its lower bound not above its upper one, so the bounds are ordered first:
    // lw 1 and hi 0 still clip 3 to 1.
    case MINMAX: return std::clamp(val, std::min(lw, hi), std::max(lw, hi));
  }
  // Reached when opr holds a number outside the enum; the value then passes unchanged.
  return val;
}

Variant& SimpleMathSpec::EvaluateVar(Variant& val) const {
  if (opr == NONE || !val.isNumeric()) return val;
  double r = Evaluate(val.toDouble());
  // Integers are rounded, not truncated: SQRT of 7 gives 2.65 and is stored as 3.
  if (val.isIntType()) val = Variant((int)std::lround(r));
  else if (val.typeName() == Variant(0.0f).typeName()) val = Variant((float)r);
  else val = Variant(r);
  return val;
}
