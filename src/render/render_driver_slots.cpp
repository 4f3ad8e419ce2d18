// Stand-ins for the software back end until it is built: the driver row
// exists so the list keeps its order, and creating fails cleanly.
#include "NUV_error.h"
#include "render/render_internal.h"

namespace {

NUV_Renderer* sw_create_unavailable(NUV_Window*, uint32_t) {
    NUV_SetError("The software renderer is not available");
    return nullptr;
}

}  // namespace

const NUV_RenderDriver SW_RenderDriver = {
    sw_create_unavailable,
    {"software",
     NUV_RENDERER_SOFTWARE | NUV_RENDERER_PRESENTVSYNC | NUV_RENDERER_TARGETTEXTURE,
     8,
     {NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_ABGR8888, NUV_PIXELFORMAT_RGBA8888,
      NUV_PIXELFORMAT_BGRA8888, NUV_PIXELFORMAT_RGB888, NUV_PIXELFORMAT_BGR888,
      NUV_PIXELFORMAT_RGB565, NUV_PIXELFORMAT_RGB555},
     0,
     0}};

NUV_Renderer* SW_CreateRendererForSurface(NUV_Surface*) {
    NUV_SetError("The software renderer is not available");
    return nullptr;
}

// Without the software YUV texture, YUV formats cannot be emulated.
NUV_SoftYUVTexture* SoftYUV_Create(uint32_t, int, int) {
    NUV_SetError("Unsupported YUV format");
    return nullptr;
}
int SoftYUV_QueryPixels(NUV_SoftYUVTexture*, void**, int*) { return -1; }
int SoftYUV_Update(NUV_SoftYUVTexture*, const NUV_Rect*, const void*, int) { return -1; }
int SoftYUV_UpdatePlanar(NUV_SoftYUVTexture*, const NUV_Rect*, const uint8_t*, int,
                         const uint8_t*, int, const uint8_t*, int) {
    return -1;
}
int SoftYUV_UpdateNVPlanar(NUV_SoftYUVTexture*, const NUV_Rect*, const uint8_t*, int,
                           const uint8_t*, int) {
    return -1;
}
int SoftYUV_Lock(NUV_SoftYUVTexture*, const NUV_Rect*, void**, int*) { return -1; }
void SoftYUV_Unlock(NUV_SoftYUVTexture*) {}
int SoftYUV_CopyToRGB(NUV_SoftYUVTexture*, const NUV_Rect*, uint32_t, int, int, void*, int) {
    return -1;
}
void SoftYUV_Destroy(NUV_SoftYUVTexture*) {}
