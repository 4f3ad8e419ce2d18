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
static_assert(sizeof(NUV_AudioSpec) == 24, "NUV_AudioSpec");
static_assert(offsetof(NUV_AudioSpec, format) == 4, "NUV_AudioSpec.format");
static_assert(offsetof(NUV_AudioSpec, samples) == 8, "NUV_AudioSpec.samples");
static_assert(offsetof(NUV_AudioSpec, size) == 12, "NUV_AudioSpec.size");
static_assert(offsetof(NUV_AudioSpec, callback) == 16, "NUV_AudioSpec.callback");
static_assert(offsetof(NUV_AudioSpec, userdata) == 20, "NUV_AudioSpec.userdata");
static_assert(sizeof(NUV_AudioCVT) == 84, "NUV_AudioCVT");
static_assert(offsetof(NUV_AudioCVT, rate_incr) == 8, "NUV_AudioCVT.rate_incr");
static_assert(offsetof(NUV_AudioCVT, buf) == 16, "NUV_AudioCVT.buf");
static_assert(offsetof(NUV_AudioCVT, len_ratio) == 32, "NUV_AudioCVT.len_ratio");
static_assert(offsetof(NUV_AudioCVT, filters) == 40, "NUV_AudioCVT.filters");
static_assert(offsetof(NUV_AudioCVT, filter_index) == 80, "NUV_AudioCVT.filter_index");
static_assert(sizeof(NUV_AudioDeviceID) == 4, "NUV_AudioDeviceID");
#endif
