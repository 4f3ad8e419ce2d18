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
static_assert(sizeof(NUV_Color) == 4, "NUV_Color");
static_assert(sizeof(NUV_Palette) == 16, "NUV_Palette");
static_assert(sizeof(NUV_PixelFormat) == 44, "NUV_PixelFormat");
static_assert(offsetof(NUV_PixelFormat, r_mask) == 12, "NUV_PixelFormat masks");
static_assert(offsetof(NUV_PixelFormat, r_loss) == 28, "NUV_PixelFormat losses");
static_assert(offsetof(NUV_PixelFormat, refcount) == 36, "NUV_PixelFormat refcount");
static_assert(sizeof(NUV_Point) == 8 && sizeof(NUV_FPoint) == 8, "NUV_Point");
static_assert(sizeof(NUV_Rect) == 16 && sizeof(NUV_FRect) == 16, "NUV_Rect");
static_assert(sizeof(NUV_Surface) == 60, "NUV_Surface");
static_assert(offsetof(NUV_Surface, pixels) == 20, "NUV_Surface pixels");
static_assert(offsetof(NUV_Surface, clip_rect) == 36, "NUV_Surface clip_rect");
static_assert(offsetof(NUV_Surface, map) == 52, "NUV_Surface map");
#endif
