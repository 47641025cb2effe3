#pragma once
// The transcendental functions that gameplay's arithmetic uses, the same to the
// bit on every platform. The C libraries' float functions are not: glibc's and
// mingw-w64's sinf, cosf, atan2f, acosf and powf round differently, so a
// replay recorded on Linux drifted apart on Windows. These are computed in
// double with only +, -, *, / and sqrt (which IEEE 754 fixes exactly; the build
// contracts no multiply-adds), then rounded once to float, which makes them as
// accurate as the libraries' (within one float ulp, almost always exact).
namespace stable {
float Sin(float x);
float Cos(float x);
float Tan(float x);
float Atan2(float y, float x);
float Acos(float x);
float Pow(float base, float exponent);
} // namespace stable
