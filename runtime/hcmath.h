// Integer math behind the script math builtins: degree trig tables in 16.16 fixed point,
// their inverses, square root and power.
#pragma once

namespace h3 {

// Whole degrees in, the table entry (about 65535 for 1.0) out; any angle is folded into 0..359.
int math_Sin(int degrees);
int math_Cos(int degrees);
int math_Tan(int degrees);

// A 16.16 ratio (65535 = 1.0) in, whole degrees out, rounded half up.
int math_Asin(int ratio);
int math_Acos(int ratio);
int math_Atan(int ratio);
int math_Atan2(int y, int x);  // -180..180 degrees

int math_Sqrt(int x);
int math_Pow(int x, int y);
int math_Abs(int x);  // -2147483648 stays as it is

}  // namespace h3
