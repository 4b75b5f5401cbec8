// The math builtins: random numbers, roots, powers, fixed-point trigonometry, min/max.
// Stubs so far: each reads its arguments and returns 0 or the empty string.
#include "runtime/HCCore.h"
#include "runtime/builtins.h"

namespace h3 {

void hc_Random() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_sqrt() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_pow() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_sin() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_cos() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_tan() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_asin() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_acos() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_atan() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_atan2() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_max() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_min() {
  SkipArgs("11");
  hc->int_return = 0;
}

void hc_abs() {
  SkipArgs("1");
  hc->int_return = 0;
}

void hc_sgn() {
  SkipArgs("1");
  hc->int_return = 0;
}

}  // namespace h3
