// Compile-time checks of the public records' layouts on the shipping ABI
// (32-bit ARM). A change here breaks applications built against older
// headers, so every record the interface passes by pointer is listed.
#include <cstddef>

#include "NUV.h"

#if defined(__arm__)
// Most sizes and offsets below follow from this pointer width, which is why the checks are guarded
// by __arm__: a 64-bit build has 8-byte pointers, and records that hold pointers would come out
// larger there.
static_assert(sizeof(void*) == 4, "armeabi-v7a is a 32-bit ABI");
// A size of 3 leaves no room for padding and forces byte alignment. Widening one field to 16 bits
// would round the size up and fail here.
static_assert(sizeof(NUV_version) == 3, "NUV_version");
static_assert(sizeof(NUV_atomic_t) == 4, "NUV_atomic_t");
static_assert(sizeof(NUV_SpinLock) == 4, "NUV_SpinLock");
static_assert(sizeof(NUV_bool) == 4, "NUV_bool");
static_assert(sizeof(NUV_Event) == 56, "NUV_Event");
static_assert(sizeof(NUV_Keysym) == 16, "NUV_Keysym");
static_assert(sizeof(NUV_SysWMmsg) == 12, "NUV_SysWMmsg");
// The 16-byte NUV_Keysym checked above therefore fills bytes 16 to 31 of the event. Offsets are
// checked as well as sizes because two fields can swap places without changing the total.
static_assert(offsetof(NUV_KeyboardEvent, keysym) == 16, "NUV_KeyboardEvent");
static_assert(offsetof(NUV_TouchFingerEvent, touchid) == 8, "NUV_TouchFingerEvent");
static_assert(offsetof(NUV_TouchFingerEvent, windowid) == 44, "NUV_TouchFingerEvent");
static_assert(offsetof(NUV_ControllerSensorEvent, timestamp_us) == 32, "NUV_ControllerSensorEvent");
static_assert(offsetof(NUV_SensorEvent, timestamp_us) == 40, "NUV_SensorEvent");
static_assert(offsetof(NUV_UserEvent, data2) == 20, "NUV_UserEvent");
static_assert(offsetof(NUV_DropEvent, windowid) == 12, "NUV_DropEvent");
static_assert(offsetof(NUV_MouseWheelEvent, mouseY) == 40, "NUV_MouseWheelEvent");
static_assert(offsetof(NUV_RWops, close) == 16, "NUV_RWops operations");
static_assert(offsetof(NUV_RWops, type) == 20, "NUV_RWops.type");
// With close at 16 and type at 20, each four bytes wide, hidden begins at 24. The total of 36
// leaves it 12 bytes, so a larger per-backend variant fails the size check below.
static_assert(offsetof(NUV_RWops, hidden) == 24, "NUV_RWops.hidden");
static_assert(offsetof(NUV_RWops, hidden.stdio.fp) == 28, "NUV_RWops stdio");
static_assert(sizeof(NUV_RWops) == 36, "NUV_RWops");
static_assert(sizeof(NUV_Locale) == 8, "NUV_Locale");
static_assert(sizeof(NUV_DisplayMode) == 20, "NUV_DisplayMode");
static_assert(offsetof(NUV_DisplayMode, driverdata) == 16, "NUV_DisplayMode.driverdata");
static_assert(offsetof(NUV_SysWMinfo, info) == 8, "NUV_SysWMinfo.info");
// The info part starts at byte 8, so it has 72 - 8 = 64 bytes to fill.
static_assert(sizeof(NUV_SysWMinfo) == 72, "NUV_SysWMinfo");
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
// clip_rect starts at 36 and a NUV_Rect takes 16 bytes, so map must follow directly at 52.
static_assert(offsetof(NUV_Surface, map) == 52, "NUV_Surface map");
static_assert(sizeof(NUV_AudioSpec) == 24, "NUV_AudioSpec");
static_assert(offsetof(NUV_AudioSpec, format) == 4, "NUV_AudioSpec.format");
static_assert(offsetof(NUV_AudioSpec, samples) == 8, "NUV_AudioSpec.samples");
static_assert(offsetof(NUV_AudioSpec, size) == 12, "NUV_AudioSpec.size");
static_assert(offsetof(NUV_AudioSpec, callback) == 16, "NUV_AudioSpec.callback");
static_assert(offsetof(NUV_AudioSpec, userdata) == 20, "NUV_AudioSpec.userdata");
// 84 is not a multiple of eight, so the record cannot have eight-byte alignment; with it, tail
// padding would bring the size to 88. Changing how the record is packed shows up here.
static_assert(sizeof(NUV_AudioCVT) == 84, "NUV_AudioCVT");
static_assert(offsetof(NUV_AudioCVT, rate_incr) == 8, "NUV_AudioCVT.rate_incr");
static_assert(offsetof(NUV_AudioCVT, buf) == 16, "NUV_AudioCVT.buf");
static_assert(offsetof(NUV_AudioCVT, len_ratio) == 32, "NUV_AudioCVT.len_ratio");
static_assert(offsetof(NUV_AudioCVT, filters) == 40, "NUV_AudioCVT.filters");
static_assert(offsetof(NUV_AudioCVT, filter_index) == 80, "NUV_AudioCVT.filter_index");
static_assert(sizeof(NUV_AudioDeviceID) == 4, "NUV_AudioDeviceID");
static_assert(sizeof(NUV_threadID) == 4, "NUV_threadID");
static_assert(sizeof(NUV_TLSID) == 4, "NUV_TLSID");
static_assert(sizeof(NUV_ThreadPriority) == 4, "NUV_ThreadPriority");
// Enum width depends on compiler options: -fshort-enums would shrink small enums to one byte and
// change every signature or record that uses them.
static_assert(sizeof(NUV_HintPriority) == 4 && sizeof(NUV_LogPriority) == 4, "enums");
// The same holds for wide characters, which -fshort-wchar would cut to two bytes.
static_assert(sizeof(wchar_t) == 4, "wide strings are 32-bit");
static_assert(sizeof(NUV_Finger) == 24 && offsetof(NUV_Finger, pressure) == 16, "NUV_Finger");
static_assert(sizeof(NUV_Scancode) == 4 && sizeof(NUV_Keycode) == 4, "key codes are 32-bit");
#endif
