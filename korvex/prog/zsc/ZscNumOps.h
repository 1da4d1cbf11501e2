#pragma once
// ZscNumOps: the script's binary operators on typed numbers, one compiled function per
// operator and operand form, chosen when a script is checked (and by the Variant path for
// each numeric pair it meets). The rules are the language's: an operation with a float or
// double operand is done in double and rounded to float unless an operand is double; integers
// work in 64 bits (wrapped) and give an int unless an operand is int64; comparisons give a
// bool. Division and modulo by zero and shift counts outside 0..63 are errors at the node.

#include "ZscNum.h"

class ZscNode;

class ZscNumOps {
 public:
  using BinFn = ZscNum (*)(const ZscNode* n, ZscNum a, ZscNum b);
  // the kind of a op b; NONE where no number results (a bit operator on a float, or an
  // operator that takes no numbers)
  static ZscNum::Kind ResultKind(int op, ZscNum::Kind a, ZscNum::Kind b);
  // the function for a op b, null where ResultKind is NONE
  static BinFn Pick(int op, ZscNum::Kind a, ZscNum::Kind b);
};
