// ASCII character classes: fixed ranges so that the answer never depends on
// the process locale (alnum and punct defer to libc's default classes).
#include <cctype>

#include "NUV_stdinc.h"

namespace {
constexpr bool in(int x, int lo, int hi) { return x >= lo && x <= hi; }
}  // namespace

extern "C" {

int NUV_isdigit(int x) { return in(x, '0', '9'); }
int NUV_isxdigit(int x) { return in(x, '0', '9') || in(x, 'A', 'F') || in(x, 'a', 'f'); }
int NUV_isupper(int x) { return in(x, 'A', 'Z'); }
int NUV_islower(int x) { return in(x, 'a', 'z'); }
int NUV_isalpha(int x) { return NUV_isupper(x) || NUV_islower(x); }
int NUV_isalnum(int x) { return in(x, 0, 0x7F) && std::isalnum(x) != 0; }
int NUV_ispunct(int x) { return in(x, 0, 0x7F) && std::ispunct(x) != 0; }
int NUV_isspace(int x) { return x == 0x20 || in(x, 0x09, 0x0D); }
int NUV_isblank(int x) { return x == 0x09 || x == 0x20; }
int NUV_isprint(int x) { return in(x, 0x20, 0x7E); }
int NUV_isgraph(int x) { return in(x, 0x21, 0x7E); }
int NUV_iscntrl(int x) { return in(x, 0, 0x1F) || x == 0x7F; }
int NUV_toupper(int x) { return NUV_islower(x) ? x - 'a' + 'A' : x; }
int NUV_tolower(int x) { return NUV_isupper(x) ? x - 'A' + 'a' : x; }
// INT_MIN maps to itself instead of overflowing.
int NUV_abs(int x) { return x < 0 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x; }

}  // extern "C"
