// Compile-time checks of the public records' layouts on the shipping ABI
// (32-bit ARM). A change here breaks applications built against older
// headers, so every record the interface passes by pointer is listed.
#include "NUV.h"

#if defined(__arm__)
static_assert(sizeof(void*) == 4, "armeabi-v7a is a 32-bit ABI");
static_assert(sizeof(NUV_version) == 3, "NUV_version");
static_assert(sizeof(NUV_atomic_t) == 4, "NUV_atomic_t");
static_assert(sizeof(NUV_SpinLock) == 4, "NUV_SpinLock");
static_assert(sizeof(NUV_bool) == 4, "NUV_bool");
static_assert(sizeof(NUV_threadID) == 4, "NUV_threadID");
static_assert(sizeof(NUV_TLSID) == 4, "NUV_TLSID");
static_assert(sizeof(NUV_ThreadPriority) == 4, "NUV_ThreadPriority");
static_assert(sizeof(NUV_HintPriority) == 4 && sizeof(NUV_LogPriority) == 4, "enums");
static_assert(sizeof(wchar_t) == 4, "wide strings are 32-bit");
#endif
