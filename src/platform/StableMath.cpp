#include "platform/StableMath.h"
#include <cmath>
#include <limits>

namespace {
constexpr double Pi = 3.141592653589793238;
constexpr double HalfPi = 1.5707963267948966;
constexpr double QuarterPi = 0.7853981633974483;
// pi / 2 in two parts (the first with trailing zero bits), for the reduction.
constexpr double HalfPiHigh = 1.5707963267341256;
constexpr double HalfPiLow = 6.077100506506192e-11;
constexpr double Ln2High = 0.6931471803691238;
constexpr double Ln2Low = 1.9082149292705877e-10;
constexpr double Sqrt2 = 1.4142135623730951;
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

// sin and cos of r, |r| <= pi / 4, by their series (the last term below 1e-17).
double SinSeries(double r) {
    const double r2 = r * r;
    double term = r, sum = r;
    for (int n = 1; n <= 9; ++n) {
        term = -term * r2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}
double CosSeries(double r) {
    const double r2 = r * r;
    double term = 1, sum = 1;
    for (int n = 1; n <= 9; ++n) {
        term = -term * r2 / ((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

// sin (cosine = false) or cos of x: x = k pi / 2 + r, then the quadrant picks.
double SinCos(double x, bool cosine) {
    if (!std::isfinite(x))
        return Nan;
    const double k = std::floor(x / HalfPi + 0.5);
    const double r = (x - k * HalfPiHigh) - k * HalfPiLow;
    const long long quadrant = static_cast<long long>(std::fmod(k, 4.0)) + (cosine ? 1 : 0);
    switch ((quadrant % 4 + 4) % 4) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return -SinSeries(r);
    default: return -CosSeries(r);
    }
}

// atan of z in [0, 1]: past tan(pi / 8) by pi / 4 + atan((z - 1) / (z + 1)), then
// halved once (atan w = 2 atan(w / (1 + sqrt(1 + w^2)))), so the series runs
// for |w| < 0.2.
double AtanUnit(double z) {
    double offset = 0;
    if (z > 0.41421356237309503) {
        offset = QuarterPi;
        z = (z - 1) / (z + 1);
    }
    const double w = z / (1 + std::sqrt(1 + z * z));
    const double w2 = w * w;
    double power = w, sum = w;
    for (int n = 1; n <= 12; ++n) {
        power = -power * w2;
        sum += power / (2 * n + 1);
    }
    return offset + 2 * sum;
}

double Atan2Double(double y, double x) {
    if (std::isnan(x) || std::isnan(y))
        return Nan;
    const double ay = std::fabs(y), ax = std::fabs(x);
    double angle;
    if (ay == 0 && ax == 0)
        angle = 0;
    else if (std::isinf(ay) || std::isinf(ax))
        angle = std::isinf(ay) && std::isinf(ax) ? QuarterPi : (std::isinf(ay) ? HalfPi : 0);
    else if (ay <= ax)
        angle = AtanUnit(ay / ax);
    else
        angle = HalfPi - AtanUnit(ax / ay);
    if (std::signbit(x))
        angle = Pi - angle;
    return std::signbit(y) ? -angle : angle;
}

// ln x for a finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh((m - 1) / (m + 1)) by its series (|s| < 0.172).
double Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e); // exact: m in [0.5, 1)
    if (m < Sqrt2 / 2) {
        m *= 2;
        --e;
    }
    const double s = (m - 1) / (m + 1), s2 = s * s;
    double power = s, sum = s;
    for (int n = 1; n <= 11; ++n) {
        power *= s2;
        sum += power / (2 * n + 1);
    }
    return e * Ln2High + (e * Ln2Low + 2 * sum);
}

// e^x: x = k ln 2 + r, |r| <= ln 2 / 2, the series of e^r, scaled by 2^k exactly.
double Exp(double x) {
    if (x > 709)
        return std::numeric_limits<double>::infinity();
    if (x < -745)
        return 0;
    const double k = std::floor(x / 0.6931471805599453 + 0.5);
    const double r = (x - k * Ln2High) - k * Ln2Low;
    double term = 1, sum = 1;
    for (int n = 1; n <= 14; ++n) {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}
} // namespace

namespace stable {

float Sin(float x) { return static_cast<float>(SinCos(x, false)); }

float Cos(float x) { return static_cast<float>(SinCos(x, true)); }

float Tan(float x) { return static_cast<float>(SinCos(x, false) / SinCos(x, true)); }

float Atan2(float y, float x) { return static_cast<float>(Atan2Double(y, x)); }

float Acos(float x) {
    const double d = x;
    if (!(d >= -1 && d <= 1))
        return static_cast<float>(Nan);
    return static_cast<float>(Atan2Double(std::sqrt((1 - d) * (1 + d)), d));
}

float Pow(float base, float exponent) {
    const double b = base, p = exponent;
    if (p == 0)
        return 1;
    if (std::isnan(b) || std::isnan(p))
        return static_cast<float>(Nan);
    if (b == 0)
        return p > 0 ? 0.0f : std::numeric_limits<float>::infinity();
    const bool integral = std::floor(p) == p;
    if (b < 0 && !integral)
        return static_cast<float>(Nan);
    if (std::isinf(b) || std::isinf(p))
        return static_cast<float>(std::pow(b, p)); // no rounding to disagree on
    const double magnitude = Exp(p * Log(std::fabs(b)));
    const bool odd = integral && std::fmod(std::fabs(p), 2.0) == 1;
    return static_cast<float>(b < 0 && odd ? -magnitude : magnitude);
}

} // namespace stable
