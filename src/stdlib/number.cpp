// Integers to text in radix 2 to 36.
#include <cstdint>

#include "NUV_stdinc.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Digits least significant first, then reversed in place.
template <class Unsigned>
char* unsigned_to_text(Unsigned value, char* out, int radix) {
    char* p = out;
    const auto base = static_cast<Unsigned>(radix);
    do {
        *p++ = kDigits[value % base];
        value /= base;
    } while (value != 0);
    *p = '\0';
    NUV_strrev(out);
    return out;
}

// The magnitude goes through unsigned arithmetic so that the most negative
// value converts too.
template <class Signed, class Unsigned>
char* signed_to_text(Signed value, char* out, int radix) {
    if (value < 0) {
        *out = '-';
        unsigned_to_text(static_cast<Unsigned>(0) - static_cast<Unsigned>(value), out + 1, radix);
        return out;
    }
    return unsigned_to_text(static_cast<Unsigned>(value), out, radix);
}

}  // namespace

extern "C" {

char* NUV_ltoa(long value, char* str, int radix) {
    return signed_to_text<long, unsigned long>(value, str, radix);
}
char* NUV_itoa(int value, char* str, int radix) { return NUV_ltoa(value, str, radix); }
char* NUV_uitoa(unsigned int value, char* str, int radix) {
    return unsigned_to_text<unsigned long>(value, str, radix);
}
char* NUV_ultoa(unsigned long value, char* str, int radix) {
    return unsigned_to_text(value, str, radix);
}
char* NUV_lltoa(int64_t value, char* str, int radix) {
    return signed_to_text<int64_t, uint64_t>(value, str, radix);
}
char* NUV_ulltoa(uint64_t value, char* str, int radix) {
    return unsigned_to_text(value, str, radix);
}

}  // extern "C"
