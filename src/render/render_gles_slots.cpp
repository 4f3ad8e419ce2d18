// The GLES2 and GLES1 back ends are not built in this tree: their rows
// keep the driver order and static info, and creating them fails.
#include "NUV_error.h"
#include "render/render_internal.h"

namespace {

NUV_Renderer* gles2_create_unavailable(NUV_Window*, uint32_t) {
    NUV_SetError("The opengles2 renderer is not available");
    return nullptr;
}

NUV_Renderer* gles1_create_unavailable(NUV_Window*, uint32_t) {
    NUV_SetError("The opengles renderer is not available");
    return nullptr;
}

}  // namespace

const NUV_RenderDriver GLES2_RenderDriver = {
    gles2_create_unavailable,
    {"opengles2",
     NUV_RENDERER_ACCELERATED | NUV_RENDERER_PRESENTVSYNC | NUV_RENDERER_TARGETTEXTURE,
     4,
     {NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_ABGR8888, NUV_PIXELFORMAT_RGB888,
      NUV_PIXELFORMAT_BGR888},
     0,
     0}};

const NUV_RenderDriver GLES_RenderDriver = {
    gles1_create_unavailable,
    {"opengles", NUV_RENDERER_ACCELERATED | NUV_RENDERER_PRESENTVSYNC, 1,
     {NUV_PIXELFORMAT_ABGR8888}, 0, 0}};
