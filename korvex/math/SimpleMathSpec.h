#pragma once
// SimpleMathSpec: one elementary operation applied to a value (weight transforms, snapshots,
// pre-processing of data). The operation codes are fixed: saved specs and scripts use them.

#include "taOBase.h"

class SimpleMathSpec : public taOBase {
 public:
  enum MathOpr {
    NONE = 0,      // the value unchanged
    THRESH = 1,    // hi when val > arg, else lw
    ABS = 2,
    SQUARE = 3,
    SQRT = 4,
    LOG = 5,       // natural log
    LOG10 = 6,
    EXP = 7,
    ADD = 8,       // val + arg
    SUB = 9,       // val - arg
    MUL = 10,      // val * arg
    DIV = 11,      // val / arg (0 when arg is 0)
    POWER = 12,    // val ^ arg
    MAX = 13,      // larger of val and arg
    MIN = 14,      // smaller of val and arg
    MINMAX = 15,   // val clipped to lw .. hi
  };

  MathOpr opr;   // the operation
  double arg;    // its argument (threshold, operand)
  double lw;     // low value (THRESH) or lower bound (MINMAX)
  double hi;     // high value (THRESH) or upper bound (MINMAX)

  double Evaluate(double val) const;
  // applies the operation in place to a numeric value (others stay as they are); returns it
  Variant& EvaluateVar(Variant& val) const;

  TA_SIMPLE_BASEFUNS(SimpleMathSpec, taOBase);
 private:
  void Initialize() { opr = NONE; arg = 0.0; lw = 0.0; hi = 1.0; }
  void Destroy() {}
};
