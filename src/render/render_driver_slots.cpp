// Stand-ins for the software back end until it is built: the driver row
// exists so the list keeps its order, and creating fails cleanly. The
// software YUV texture lives in render/software/yuv_sw.cpp.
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
