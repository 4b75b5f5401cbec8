// Script math builtins: random numbers, degree trigonometry in 16.16 fixed point and its
// inverses, square root, power and the small integer helpers.
#include "core/text.h"
#include "runtime/HCCore.h"
#include "runtime/builtins.h"
#include "runtime/hcmath.h"

namespace h3 {

namespace {

void ReturnOfOne(int (*fn)(int)) {
  int x = hc->ResolveOperand();
  hc->int_return = fn(x);
}

void ReturnOfTwo(int (*fn)(int, int)) {
  int a = hc->ResolveOperand();
  int b = hc->ResolveOperand();
  hc->int_return = fn(a, b);
}

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

void hc_Random() { ReturnOfTwo(rnd); }  // hi < lo gives lo
void hc_sqrt() { ReturnOfOne(math_Sqrt); }
void hc_pow() { ReturnOfTwo(math_Pow); }
void hc_sin() { ReturnOfOne(math_Sin); }
void hc_cos() { ReturnOfOne(math_Cos); }
void hc_tan() { ReturnOfOne(math_Tan); }
void hc_asin() { ReturnOfOne(math_Asin); }
void hc_acos() { ReturnOfOne(math_Acos); }
void hc_atan() { ReturnOfOne(math_Atan); }
void hc_atan2() { ReturnOfTwo(math_Atan2); }
void hc_max() { ReturnOfTwo(Max); }
void hc_min() { ReturnOfTwo(Min); }
void hc_abs() { ReturnOfOne(math_Abs); }
void hc_sgn() { ReturnOfOne(sgn); }

}  // namespace h3
