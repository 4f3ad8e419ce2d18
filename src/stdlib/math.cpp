// Math: libc forwarders, plus the few routines that are plain bit work.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "NUV_stdinc.h"

namespace {

// Offers C maths under C-linkage names, with a double and a float form of each routine. Apart from
// fabs and copysign, the calls go to the matching std function or compiler builtin. Those two view
// the number as an unsigned integer of equal width, edit its top bit and turn it back.
template <class Bits, class Float>
Bits bits_of(Float x) {
    // memcpy moves the representation without the aliasing trouble of a pointer cast. Bits and
    // Float must be equally wide, since the size of the result sets the count.
    Bits b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

template <class Float, class Bits>
Float float_of(Bits b) {
    Float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

constexpr uint64_t kSign64 = 0x8000000000000000ull;
constexpr uint32_t kSign32 = 0x80000000u;

}  // namespace

// The float form hands std a float, so the float overload runs with no trip through double.
#define NUV_FORWARD1(name)                                       \
    double NUV_##name(double x) { return std::name(x); }         \
    float NUV_##name##f(float x) { return std::name(x); }
#define NUV_FORWARD2(name)                                                   \
    double NUV_##name(double x, double y) { return std::name(x, y); }        \
    float NUV_##name##f(float x, float y) { return std::name(x, y); }

extern "C" {

NUV_FORWARD1(acos)
NUV_FORWARD1(asin)
NUV_FORWARD1(atan)
NUV_FORWARD2(atan2)
NUV_FORWARD1(ceil)
NUV_FORWARD1(cos)
NUV_FORWARD1(exp)
NUV_FORWARD1(floor)
NUV_FORWARD1(trunc)
NUV_FORWARD2(fmod)
NUV_FORWARD1(log)
NUV_FORWARD1(log10)
NUV_FORWARD2(pow)
NUV_FORWARD1(round)
NUV_FORWARD1(sin)
NUV_FORWARD1(tan)

long NUV_lround(double x) { return std::lround(x); }
// Halves round away from zero: 2.5f gives 3 and -2.5f gives -3.
long NUV_lroundf(float x) { return std::lround(x); }
double NUV_scalbn(double x, int n) { return std::scalbn(x, n); }
float NUV_scalbnf(float x, int n) { return std::scalbn(x, n); }

// Compiles to the hardware square-root instruction on every target we ship.
double NUV_sqrt(double x) { return __builtin_sqrt(x); }
float NUV_sqrtf(float x) { return __builtin_sqrtf(x); }

double NUV_fabs(double x) { return float_of<double>(bits_of<uint64_t>(x) & ~kSign64); }
float NUV_fabsf(float x) { return float_of<float>(bits_of<uint32_t>(x) & ~kSign32); }

double NUV_copysign(double x, double y) {
    // The sign is taken even from a zero: x = 3.0 with y = -0.0 gives -3.0.
    return float_of<double>((bits_of<uint64_t>(x) & ~kSign64) | (bits_of<uint64_t>(y) & kSign64));
}
float NUV_copysignf(float x, float y) {
    return float_of<float>((bits_of<uint32_t>(x) & ~kSign32) | (bits_of<uint32_t>(y) & kSign32));
}

}  // extern "C"
