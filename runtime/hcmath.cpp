// The trig tables are built once from the libm functions with the angle step the scripts
// have always seen; every conversion keeps the precision (double or single) scripts rely on.
#include "runtime/hcmath.h"

#include <climits>
#include <cmath>

namespace h3 {

namespace {

const double kUnit = 65535.0;
const double kPi = 3.14159265358979;
// The tables were always computed with this shorter pi, which is why sin 90 is 65534 and
// sin 359 is -1144; games depend on the exact entries.
const double kTablePi = 3.14159;

// Out-of-range values (the tangent at 90 and 270 degrees) are stored as -2147483647.
int TableEntry(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return -2147483647;
  return (int)v;
}

struct TrigTables {
  int sine[360], cosine[360], tangent[360];
  TrigTables() {
    for (int d = 0; d < 360; d++) {
      double r = d * kTablePi / 180.0;
      sine[d] = TableEntry(sin(r) * kUnit);
      cosine[d] = TableEntry(cos(r) * kUnit);
      tangent[d] = TableEntry(tan(r) * kUnit);
    }
  }
};

const TrigTables& Tables() {
  static const TrigTables tables;
  return tables;
}

int FoldDegrees(int degrees) {
  int d = degrees % 360;
  return d < 0 ? d + 360 : d;
}

int RoundDegrees(double radians) { return (int)floor(radians * 180.0 / kPi + 0.5); }

// Truncates toward zero, saturating at the int limits; an undefined value gives 0.
int SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return (int)v;
}

}  // namespace

int math_Sin(int degrees) { return Tables().sine[FoldDegrees(degrees)]; }
int math_Cos(int degrees) { return Tables().cosine[FoldDegrees(degrees)]; }
int math_Tan(int degrees) { return Tables().tangent[FoldDegrees(degrees)]; }

int math_Asin(int ratio) {
  if (ratio < -65535 || ratio > 65535) return 0;
  return RoundDegrees(asin(ratio / kUnit));
}

int math_Acos(int ratio) {
  if (ratio < -65535 || ratio > 65535) return 0;
  return RoundDegrees(acos(ratio / kUnit));
}

int math_Atan(int ratio) { return RoundDegrees(atan(ratio / kUnit)); }

int math_Atan2(int y, int x) {
  float angle = (float)atan2((double)(float)y, (double)(float)x);
  return (int)(angle / 2.0 / kPi * 360.0);
}

int math_Sqrt(int x) {
  if (x < 0) return 0;
  return (int)(float)sqrt((double)(float)x);
}

int math_Pow(int x, int y) { return SaturateToInt(pow((double)x, (double)y)); }

int math_Abs(int x) { return x < 0 ? (int)(0u - (unsigned)x) : x; }

}  // namespace h3
