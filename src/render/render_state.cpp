// Renderer state: viewport, clipping, scale, logical size, render targets,
// draw colour and blend mode.
#include <cmath>

#include "NUV_hints.h"
#include "render/render_frontend.h"

namespace nuv::render {

void ResetViewportToOutput(NUV_Renderer* renderer) {
    int w = 0, h = 0;
    GetOutputSize(renderer, &w, &h);
    renderer->viewport = {0.0, 0.0, static_cast<double>(w) * renderer->scale.x,
                          static_cast<double>(h) * renderer->scale.y};
    QueueCmdSetViewport(renderer);
}

namespace {

bool overscan_mode() {
    const char* hint = NUV_GetHint("NUV_RENDER_LOGICAL_SIZE_MODE");
    return hint && (*hint == '1' || NUV_strcasecmp(hint, "overscan") == 0);
}

}  // namespace

// Fits the logical size into the current output by deriving a viewport in output pixels and one
// scale for both axes. With no logical size set it does nothing and reports success. A failed
// output size query returns -1 before any state has changed. The flag decides whether the viewport
// command may be flushed here or just stays queued.
int UpdateLogicalSize(NUV_Renderer* renderer, bool flush_viewport_cmd) {
    if (renderer->logical_w == 0 || renderer->logical_h == 0) return 0;
    int w = 1, h = 1;
    if (GetOutputSize(renderer, &w, &h) < 0) return -1;

    const bool overscan = overscan_mode();
    const float want_aspect =
        static_cast<float>(renderer->logical_w) / static_cast<float>(renderer->logical_h);
    const float real_aspect = static_cast<float>(w) / static_cast<float>(h);
    // The viewport worked out below is already in output pixels, so the scale stays at 1 until the
    // command has been queued. The new scale is stored only at the end.
    renderer->scale.x = renderer->scale.y = 1.0f;

    float scale;
    NUV_Rect viewport;
    if (renderer->integer_scale) {
        // Integer division on the tighter axis gives the largest whole multiple that fits. Logical
        // 320x240 on a 1000x600 output has the narrower aspect, so s = 600 / 240 = 2 and the
        // viewport is 640x480 at (180, 60).
        int s = want_aspect > real_aspect ? w / renderer->logical_w : h / renderer->logical_h;
        // An output smaller than the logical size would divide down to 0. Clamping to 1 keeps the
        // image at its own size and lets the centring offsets go negative: 320x240 on 200x100
        // lands at (-60, -70).
        if (s < 1) s = 1;
        scale = static_cast<float>(s);
        viewport.w = to_int(std::floor(renderer->logical_w * scale));
        viewport.x = (w - viewport.w) / 2;
        viewport.h = to_int(std::floor(renderer->logical_h * scale));
        viewport.y = (h - viewport.h) / 2;
    } else if (std::fabs(want_aspect - real_aspect) < 0.0001f) {
        scale = static_cast<float>(w) / static_cast<float>(renderer->logical_w);
        viewport.x = viewport.y = 0;
        // Taking the whole output, instead of flooring logical_h * scale, keeps rounding from
        // leaving a thin uncovered strip when the aspects are equal within the tolerance.
        GetOutputSize(renderer, &viewport.w, &viewport.h);
    } else if ((want_aspect > real_aspect) != overscan) {
        // Fit the width: bars above and below (or, overscanning, zoom
        // until the height covers the output).
        scale = static_cast<float>(w) / static_cast<float>(renderer->logical_w);
        viewport.x = 0;
        viewport.w = w;
        viewport.h = to_int(std::floor(renderer->logical_h * scale));
        // The offset is positive for bars and negative when overscanning. Logical 640x480 on
        // 1920x1080 with overscan gives scale 3, height 1440 and y = -180, so 180 rows are cut off
        // at the top and at the bottom.
        viewport.y = (h - viewport.h) / 2;
    } else {
        // Fits the height: bars left and right or, when overscanning, sides that run past the
        // output. Logical 640x480 on 1920x1080 without overscan gives scale 2.25, width 1440 and x
        // = 240.
        scale = static_cast<float>(h) / static_cast<float>(renderer->logical_h);
        viewport.y = 0;
        viewport.h = h;
        viewport.w = to_int(std::floor(renderer->logical_w * scale));
        viewport.x = (w - viewport.w) / 2;
    }

    renderer->viewport = {static_cast<double>(viewport.x), static_cast<double>(viewport.y),
                          static_cast<double>(viewport.w), static_cast<double>(viewport.h)};
    int rc = QueueCmdSetViewport(renderer);
    if (rc == 0 && flush_viewport_cmd) rc = FlushIfNotBatching(renderer);
    // Stored even if queueing failed, so that the scale matches the viewport already written to
    // the renderer.
    renderer->scale.x = renderer->scale.y = scale;
    return rc < 0 ? -1 : 0;
}

}  // namespace nuv::render

using namespace nuv::render;
using nuv::invalid_param;


namespace {

// Switches drawing between the output and a target texture. The output's state is parked in the
// backup fields while a texture is the target and comes back when the target is set to null.
// Checks run before anything is touched, so a rejected texture leaves the renderer as it was.
int set_render_target(NUV_Renderer* renderer, NUV_Texture* texture) {
    if (!NUV_RenderTargetSupported(renderer)) return nuv::unsupported();
    if (texture) {
        if (!is_texture(texture)) return invalid_param("texture");
        if (texture->renderer != renderer) {
            return NUV_SetError("Texture was not created with this renderer");
        }
        if (texture->access != NUV_TEXTUREACCESS_TARGET) {
            return NUV_SetError("Texture not created with NUV_TEXTUREACCESS_TARGET");
        }
        // A texture with a native companion is drawn through that companion, so the companion
        // becomes the target. From here on the renderer knows only the companion's pointer.
        if (texture->native) texture = texture->native;
    }
    // Compared after the companion has been resolved, so setting the same texture again, or null
    // when no target is set, costs no flush.
    if (texture == renderer->target) return 0;

    // Commands queued so far were meant for the old target and must run before the switch.
    FlushRenderCommands(renderer);
    {
        nuv::MutexLock lock(renderer->target_mutex);
        // Saves only on the step from the output to a texture. Going straight from one texture to
        // another must not overwrite the backup with the first texture's state, or the output's
        // settings would be lost.
        if (texture && !renderer->target) {
            renderer->viewport_backup = renderer->viewport;
            renderer->clip_rect_backup = renderer->clip_rect;
            renderer->clipping_enabled_backup = renderer->clipping_enabled;
            renderer->scale_backup = renderer->scale;
            renderer->logical_w_backup = renderer->logical_w;
            renderer->logical_h_backup = renderer->logical_h;
        }
        renderer->target = texture;
        if (renderer->SetRenderTarget(renderer, texture) < 0) return -1;
        if (texture) {
            // A new target starts from fresh state: the whole texture as viewport, no clipping,
            // scale 1 and its own size as logical size. Settings of the output or of an earlier
            // target do not carry over.
            renderer->viewport = {0.0, 0.0, static_cast<double>(texture->w),
                                  static_cast<double>(texture->h)};
            renderer->clip_rect = {0.0, 0.0, 0.0, 0.0};
            renderer->clipping_enabled = false;
            renderer->scale.x = renderer->scale.y = 1.0f;
            renderer->logical_w = texture->w;
            renderer->logical_h = texture->h;
        } else {
            renderer->viewport = renderer->viewport_backup;
            renderer->clip_rect = renderer->clip_rect_backup;
            renderer->clipping_enabled = renderer->clipping_enabled_backup;
            renderer->scale = renderer->scale_backup;
            renderer->logical_w = renderer->logical_w_backup;
            renderer->logical_h = renderer->logical_h_backup;
        }
    }
    // The swap replaced both the viewport and the clip rectangle, so both have to be queued again
    // for the new target.
    if (QueueCmdSetViewport(renderer) < 0) return -1;
    if (QueueCmdSetClipRect(renderer) < 0) return -1;
    return FlushIfNotBatching(renderer);
}

// Packs two operations and four factors into one word, four bits each: colour operation at bit 0,
// source colour at 4, destination colour at 8, alpha operation at 16, source alpha at 20 and
// destination alpha at 24. Bits 12 to 15 stay zero.
NUV_BlendMode compose_blend_mode(uint32_t src_color, uint32_t dst_color, uint32_t color_op,
                                 uint32_t src_alpha, uint32_t dst_alpha, uint32_t alpha_op) {
    const uint32_t mode = (color_op & 0xF) | ((src_color & 0xF) << 4) |
                          ((dst_color & 0xF) << 8) | ((alpha_op & 0xF) << 16) |
                          ((src_alpha & 0xF) << 20) | ((dst_alpha & 0xF) << 24);
    // A combination equal to a built-in mode is returned as that mode's own constant, so it
    // compares equal to it and is handled as a simple mode. This table and the one in
    // long_blend_mode are inverses and must change together.
    switch (mode) {
        case 0x01210121u: return NUV_BLENDMODE_NONE;
        case 0x06210651u: return NUV_BLENDMODE_BLEND;
        case 0x02110251u: return NUV_BLENDMODE_ADD;
        case 0x02110311u: return NUV_BLENDMODE_MOD;
        case 0x02110671u: return NUV_BLENDMODE_MUL;
        default: return static_cast<NUV_BlendMode>(mode);
    }
}

// The full encoding of a mode: simple modes expand to their table row.
uint32_t long_blend_mode(NUV_BlendMode mode) {
    switch (mode) {
        case NUV_BLENDMODE_NONE: return 0x01210121u;
        case NUV_BLENDMODE_BLEND: return 0x06210651u;
        case NUV_BLENDMODE_ADD: return 0x02110251u;
        case NUV_BLENDMODE_MOD: return 0x02110311u;
        case NUV_BLENDMODE_MUL: return 0x02110671u;
        // A custom mode already is its packed word and needs no expansion.
        default: return static_cast<uint32_t>(mode);
    }
}

}  // namespace

namespace nuv::render {

// The six getters expand the mode first, so they work alike for simple and custom modes, then cut
// out four bits at the offset compose_blend_mode used. For NUV_BLENDMODE_BLEND, 0x06210651, the
// source colour factor is 5, the destination colour factor 6 and the colour operation 1.
NUV_BlendFactor GetBlendModeSrcColorFactor(NUV_BlendMode mode) {
    return static_cast<NUV_BlendFactor>((long_blend_mode(mode) >> 4) & 0xF);
}
NUV_BlendFactor GetBlendModeDstColorFactor(NUV_BlendMode mode) {
    return static_cast<NUV_BlendFactor>((long_blend_mode(mode) >> 8) & 0xF);
}
NUV_BlendOperation GetBlendModeColorOperation(NUV_BlendMode mode) {
    return static_cast<NUV_BlendOperation>(long_blend_mode(mode) & 0xF);
}
// The alpha half sits 16 bits above the colour half. For 0x06210651 that gives source factor 2,
// destination factor 6 and operation 1.
NUV_BlendFactor GetBlendModeSrcAlphaFactor(NUV_BlendMode mode) {
    return static_cast<NUV_BlendFactor>((long_blend_mode(mode) >> 20) & 0xF);
}
NUV_BlendFactor GetBlendModeDstAlphaFactor(NUV_BlendMode mode) {
    return static_cast<NUV_BlendFactor>((long_blend_mode(mode) >> 24) & 0xF);
}
NUV_BlendOperation GetBlendModeAlphaOperation(NUV_BlendMode mode) {
    return static_cast<NUV_BlendOperation>((long_blend_mode(mode) >> 16) & 0xF);
}

}  // namespace nuv::render

extern "C" {

NUV_bool NUV_RenderTargetSupported(NUV_Renderer* renderer) {
    return renderer && renderer->SetRenderTarget &&
           (renderer->info.flags & NUV_RENDERER_TARGETTEXTURE);
}

int NUV_SetRenderTarget(NUV_Renderer* renderer, NUV_Texture* texture) {
    CHECK_RENDERER(renderer, -1);
    return nuv::guarded(-1, [&] { return set_render_target(renderer, texture); });
}

// Returns the pointer that set_render_target stored, which for a texture with a native companion
// is the companion. Null means drawing goes to the output.
NUV_Texture* NUV_GetRenderTarget(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, nullptr);
    return renderer->target;
}

int NUV_RenderSetLogicalSize(NUV_Renderer* renderer, int w, int h) {
    CHECK_RENDERER(renderer, -1);
    if (w < 0 || h < 0) return invalid_param(w < 0 ? "w" : "h");
    // A zero in either dimension switches logical sizing off: the scale goes back to 1 and the
    // viewport covers the whole output again.
    if (!w || !h) {
        renderer->logical_w = renderer->logical_h = 0;
        renderer->scale.x = renderer->scale.y = 1.0f;
        return NUV_RenderSetViewport(renderer, nullptr);
    }
    renderer->logical_w = w;
    renderer->logical_h = h;
    return UpdateLogicalSize(renderer, true);
}

void NUV_RenderGetLogicalSize(NUV_Renderer* renderer, int* w, int* h) {
    // The outputs are cleared before the renderer check, so a caller gets 0 x 0 even when the
    // renderer is rejected.
    if (w) *w = 0;
    if (h) *h = 0;
    CHECK_RENDERER(renderer, );
    if (w) *w = renderer->logical_w;
    if (h) *h = renderer->logical_h;
}

int NUV_RenderSetIntegerScale(NUV_Renderer* renderer, NUV_bool enable) {
    CHECK_RENDERER(renderer, -1);
    renderer->integer_scale = enable != 0;
    // Refits at once so the new rounding rule takes effect. Without a logical size this is a no-op
    // and the flag just waits for one.
    return UpdateLogicalSize(renderer, true);
}

NUV_bool NUV_RenderGetIntegerScale(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, NUV_FALSE);
    return renderer->integer_scale;
}

int NUV_RenderSetViewport(NUV_Renderer* renderer, const NUV_Rect* rect) {
    CHECK_RENDERER(renderer, -1);
    if (rect) {
        // The caller's rectangle is in scaled units, but the renderer keeps output pixels. At
        // scale 2 a width of 100 is stored as 200.
        renderer->viewport = {rect->x * static_cast<double>(renderer->scale.x),
                              rect->y * static_cast<double>(renderer->scale.y),
                              rect->w * static_cast<double>(renderer->scale.x),
                              rect->h * static_cast<double>(renderer->scale.y)};
    } else {
        int w = 0, h = 0;
        if (GetOutputSize(renderer, &w, &h) < 0) return -1;
        renderer->viewport = {0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
    }
    const int rc = QueueCmdSetViewport(renderer);
    return rc < 0 ? rc : FlushIfNotBatching(renderer);
}

void NUV_RenderGetViewport(NUV_Renderer* renderer, NUV_Rect* rect) {
    if (!rect) return;
    CHECK_RENDERER(renderer, );
    // Dividing by the current scale undoes the multiplication in the setter. If the scale has
    // changed since, the same stored viewport is reported in other numbers: 800 pixels read as 800
    // at scale 1 and as 400 at scale 2.
    rect->x = floor_to_int(renderer->viewport.x / renderer->scale.x);
    rect->y = floor_to_int(renderer->viewport.y / renderer->scale.y);
    rect->w = floor_to_int(renderer->viewport.w / renderer->scale.x);
    rect->h = floor_to_int(renderer->viewport.h / renderer->scale.y);
}

int NUV_RenderSetClipRect(NUV_Renderer* renderer, const NUV_Rect* rect) {
    CHECK_RENDERER(renderer, -1);
    // A null rectangle or a negative width or height turns clipping off. A zero size is accepted
    // and keeps clipping enabled with an empty area.
    if (rect && rect->w >= 0 && rect->h >= 0) {
        renderer->clipping_enabled = true;
        renderer->clip_rect = {rect->x * static_cast<double>(renderer->scale.x),
                               rect->y * static_cast<double>(renderer->scale.y),
                               rect->w * static_cast<double>(renderer->scale.x),
                               rect->h * static_cast<double>(renderer->scale.y)};
    } else {
        renderer->clipping_enabled = false;
        renderer->clip_rect = {0.0, 0.0, 0.0, 0.0};
    }
    const int rc = QueueCmdSetClipRect(renderer);
    return rc < 0 ? rc : FlushIfNotBatching(renderer);
}

void NUV_RenderGetClipRect(NUV_Renderer* renderer, NUV_Rect* rect) {
    if (!rect) return;
    CHECK_RENDERER(renderer, );
    rect->x = floor_to_int(renderer->clip_rect.x / renderer->scale.x);
    rect->y = floor_to_int(renderer->clip_rect.y / renderer->scale.y);
    rect->w = floor_to_int(renderer->clip_rect.w / renderer->scale.x);
    rect->h = floor_to_int(renderer->clip_rect.h / renderer->scale.y);
}

NUV_bool NUV_RenderIsClipEnabled(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, NUV_FALSE);
    return renderer->clipping_enabled;
}

int NUV_RenderSetScale(NUV_Renderer* renderer, float scaleX, float scaleY) {
    CHECK_RENDERER(renderer, -1);
    // A zero or non-finite scale would turn every later coordinate into
    // NaN or infinity.
    if (!std::isfinite(scaleX) || scaleX == 0.0f) return invalid_param("scaleX");
    if (!std::isfinite(scaleY) || scaleY == 0.0f) return invalid_param("scaleY");
    // Only later conversions use the new scale. The stored viewport and clip rectangle are in
    // output pixels and are not recomputed.
    renderer->scale.x = scaleX;
    renderer->scale.y = scaleY;
    return 0;
}

void NUV_RenderGetScale(NUV_Renderer* renderer, float* scaleX, float* scaleY) {
    if (scaleX) *scaleX = 1.0f;
    if (scaleY) *scaleY = 1.0f;
    CHECK_RENDERER(renderer, );
    if (scaleX) *scaleX = renderer->scale.x;
    if (scaleY) *scaleY = renderer->scale.y;
}

// Goes from window units to output pixels by the DPI scale, subtracts the viewport origin and then
// divides by the render scale. With DPI scale 1, viewport x 240 and scale 2.25, window x 690
// becomes logical 200. NUV_RenderLogicalToWindow applies the reverse steps in reverse order.
void NUV_RenderWindowToLogical(NUV_Renderer* renderer, int windowX, int windowY,
                               float* logicalX, float* logicalY) {
    CHECK_RENDERER(renderer, );
    if (logicalX) {
        *logicalX = static_cast<float>(
            (windowX / renderer->dpi_scale.x - renderer->viewport.x) / renderer->scale.x);
    }
    if (logicalY) {
        *logicalY = static_cast<float>(
            (windowY / renderer->dpi_scale.y - renderer->viewport.y) / renderer->scale.y);
    }
}

void NUV_RenderLogicalToWindow(NUV_Renderer* renderer, float logicalX, float logicalY,
                               int* windowX, int* windowY) {
    CHECK_RENDERER(renderer, );
    if (windowX) {
        *windowX = to_int((logicalX * renderer->scale.x + renderer->viewport.x) *
                          renderer->dpi_scale.x);
    }
    if (windowY) {
        *windowY = to_int((logicalY * renderer->scale.y + renderer->viewport.y) *
                          renderer->dpi_scale.y);
    }
}

int NUV_SetRenderDrawColor(NUV_Renderer* renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    CHECK_RENDERER(renderer, -1);
    renderer->color = {r, g, b, a};
    return 0;
}

int NUV_GetRenderDrawColor(NUV_Renderer* renderer, uint8_t* r, uint8_t* g, uint8_t* b,
                           uint8_t* a) {
    CHECK_RENDERER(renderer, -1);
    if (r) *r = renderer->color.r;
    if (g) *g = renderer->color.g;
    if (b) *b = renderer->color.b;
    if (a) *a = renderer->color.a;
    return 0;
}

int NUV_SetRenderDrawBlendMode(NUV_Renderer* renderer, NUV_BlendMode blendMode) {
    CHECK_RENDERER(renderer, -1);
    // Built-in modes pass without asking the backend. Any other mode needs a backend that has the
    // SupportsBlendMode hook and accepts it, and a refusal leaves the current mode in place.
    if (!IsSupportedBlendMode(blendMode) &&
        !(renderer->SupportsBlendMode && renderer->SupportsBlendMode(renderer, blendMode))) {
        return nuv::unsupported();
    }
    renderer->blend_mode = blendMode;
    return 0;
}

int NUV_GetRenderDrawBlendMode(NUV_Renderer* renderer, NUV_BlendMode* blendMode) {
    CHECK_RENDERER(renderer, -1);
    if (!blendMode) return invalid_param("blendMode");
    *blendMode = renderer->blend_mode;
    return 0;
}

NUV_BlendMode NUV_ComposeCustomBlendMode(NUV_BlendFactor srcColorFactor,
                                         NUV_BlendFactor dstColorFactor,
                                         NUV_BlendOperation colorOperation,
                                         NUV_BlendFactor srcAlphaFactor,
                                         NUV_BlendFactor dstAlphaFactor,
                                         NUV_BlendOperation alphaOperation) {
    return compose_blend_mode(srcColorFactor, dstColorFactor, colorOperation, srcAlphaFactor,
                              dstAlphaFactor, alphaOperation);
}

}  // extern "C"
