// Compile-time checks of the public records' layouts on the shipping ABI
// (32-bit ARM). A change here breaks applications built against older
// headers, so every record the interface passes by pointer is listed.
#include <cstddef>

#include "NUV.h"

#if defined(__arm__)
static_assert(sizeof(void*) == 4, "armeabi-v7a is a 32-bit ABI");
static_assert(sizeof(NUV_version) == 3, "NUV_version");
static_assert(sizeof(NUV_atomic_t) == 4, "NUV_atomic_t");
static_assert(sizeof(NUV_SpinLock) == 4, "NUV_SpinLock");
static_assert(sizeof(NUV_bool) == 4, "NUV_bool");
static_assert(offsetof(NUV_RWops, close) == 16, "NUV_RWops operations");
static_assert(offsetof(NUV_RWops, type) == 20, "NUV_RWops.type");
static_assert(offsetof(NUV_RWops, hidden) == 24, "NUV_RWops.hidden");
static_assert(offsetof(NUV_RWops, hidden.stdio.fp) == 28, "NUV_RWops stdio");
static_assert(sizeof(NUV_RWops) == 36, "NUV_RWops");
static_assert(sizeof(NUV_Locale) == 8, "NUV_Locale");
#endif
