// Texture objects: creation (direct, through a native companion or a
// software YUV texture), creation from surfaces, properties and
// destruction.
#include <cstdint>

#include "NUV_hints.h"
#include "render/render_frontend.h"
#include "video/pixels_internal.h"

namespace nuv::render {

namespace {

// The loop stops at 16 entries whatever count the backend reports, which bounds the reads from the
// format array.
bool is_supported_format(const NUV_Renderer* renderer, uint32_t format) {
    for (uint32_t i = 0; i < renderer->info.num_texture_formats && i < 16; ++i) {
        if (renderer->info.texture_formats[i] == format) return true;
    }
    return false;
}

// Picks the companion's format for a texture the renderer can't hold directly. YUV formats
// (FOURCC) keep their own format if it is supported and the texture is not a target, else they get
// the renderer's first format. Other formats get the first non-FOURCC one that agrees on having
// alpha, so transparency is not lost in the companion.
uint32_t closest_format(const NUV_Renderer* renderer, uint32_t format, int access) {
    const uint32_t first = renderer->info.texture_formats[0];
    if (NUV_ISPIXELFORMAT_FOURCC(format)) {
        if (access == NUV_TEXTUREACCESS_TARGET) return first;
        return is_supported_format(renderer, format) ? format : first;
    }
    const bool has_alpha = NUV_ISPIXELFORMAT_ALPHA(format);
    for (uint32_t i = 0; i < renderer->info.num_texture_formats && i < 16; ++i) {
        const uint32_t candidate = renderer->info.texture_formats[i];
        if (!NUV_ISPIXELFORMAT_FOURCC(candidate) &&
            static_cast<bool>(NUV_ISPIXELFORMAT_ALPHA(candidate)) == has_alpha) {
            return candidate;
        }
    }
    return first;
}

// Matches the three names without regard to case, and an unset hint means nearest. Other text is
// read as a number and used directly as the mode value.
NUV_ScaleMode scale_mode_from_hint() {
    const char* hint = NUV_GetHint("NUV_RENDER_SCALE_QUALITY");
    if (!hint || NUV_strcasecmp(hint, "nearest") == 0) return NUV_ScaleModeNearest;
    if (NUV_strcasecmp(hint, "linear") == 0) return NUV_ScaleModeLinear;
    if (NUV_strcasecmp(hint, "best") == 0) return NUV_ScaleModeBest;
    return static_cast<NUV_ScaleMode>(NUV_atoi(hint));
}

// Moves the texture to the list head, directly before its companion,
// which the recursive creation left at the head.
void put_before_companion(NUV_Renderer* renderer, NUV_Texture* texture) {
    NUV_Texture* native = texture->native;
    // Relinks only the exact layout expected, companion at the head with its owner right behind
    // it, and otherwise leaves the list alone. The order changes from native, texture, rest to
    // texture, native, rest, so a walk from the head meets the owner first, whose destruction also
    // takes the companion.
    if (renderer->textures != native || native->next != texture) return;
    native->next = texture->next;
    if (texture->next) texture->next->prev = native;
    native->prev = texture;
    texture->next = native;
    texture->prev = nullptr;
    renderer->textures = texture;
}

bool create_staging_pixels(NUV_Texture* texture) {
    // Adding 3 and clearing the low two bits rounds the row up to a multiple of 4: five pixels of
    // 3 bytes give 15, then 18, then a pitch of 16. The arithmetic is 64-bit so that a wide
    // texture can't overflow int.
    const int64_t row = int64_t{texture->w} * NUV_BYTESPERPIXEL(texture->format) + 3;
    const int64_t pitch = row & ~int64_t{3};
    // The pitch is tested first, which keeps its product with the height well inside 64 bits. Both
    // must fit an int, as the pitch is stored in one.
    if (pitch > INT32_MAX || pitch * texture->h > int64_t{INT32_MAX}) {
        out_of_memory();
        return false;
    }
    texture->pitch = static_cast<int>(pitch);
    texture->pixels = NUV_calloc(1, static_cast<size_t>(pitch * texture->h));
    if (!texture->pixels) {
        out_of_memory();
        return false;
    }
    return true;
}

// Builds a texture the backend holds itself or, failing that, an owner with a native companion in
// a format the renderer lists. The owner then gets a software YUV texture for FOURCC formats, or
// staging pixels if it is streaming. Every failure after allocation goes through
// DestroyTextureInternal, which unlinks and frees whatever exists by then.
NUV_Texture* create_texture(NUV_Renderer* renderer, uint32_t format, int access, int w, int h) {
    if (format == 0) format = renderer->info.texture_formats[0];
    if (!NUV_ISPIXELFORMAT_FOURCC(format) && NUV_BYTESPERPIXEL(format) == 0) {
        NUV_SetError("Invalid texture format");
        return nullptr;
    }
    if (NUV_ISPIXELFORMAT_INDEXED(format) && !is_supported_format(renderer, format)) {
        NUV_SetError("Palettized textures are not supported");
        return nullptr;
    }
    if (w <= 0 || h <= 0) {
        NUV_SetError("Texture dimensions can't be 0");
        return nullptr;
    }
    const int max_w = renderer->info.max_texture_width;
    const int max_h = renderer->info.max_texture_height;
    // A limit of 0 means the renderer sets none for that dimension.
    if ((max_w && w > max_w) || (max_h && h > max_h)) {
        NUV_SetError("Texture dimensions are limited to %dx%d", max_w, max_h);
        return nullptr;
    }

    auto* texture = static_cast<NUV_Texture*>(NUV_calloc(1, sizeof(NUV_Texture)));
    if (!texture) {
        out_of_memory();
        return nullptr;
    }
    texture->magic = &kTextureMagic;
    texture->format = format;
    texture->access = access;
    texture->w = w;
    texture->h = h;
    texture->color = {255, 255, 255, 255};
    texture->scale_mode = scale_mode_from_hint();
    texture->renderer = renderer;
    // Linked in before the backend sees it, since the error paths below rely on
    // DestroyTextureInternal being able to unlink it.
    texture->next = renderer->textures;
    if (renderer->textures) renderer->textures->prev = texture;
    renderer->textures = texture;

    const bool fourcc = NUV_ISPIXELFORMAT_FOURCC(format);
    // A FOURCC target takes the companion route even when the renderer supports the format, and
    // closest_format then gives it the renderer's first format.
    if (!(fourcc && access == NUV_TEXTUREACCESS_TARGET) && is_supported_format(renderer, format)) {
        if (renderer->CreateTexture(renderer, texture) < 0) {
            DestroyTextureInternal(texture, false);
            return nullptr;
        }
        return texture;
    }

    // This nested call pushes the companion onto the list head, ahead of its owner.
    // put_before_companion depends on that position and must run before any other texture is
    // created.
    texture->native = NUV_CreateTexture(renderer, closest_format(renderer, format, access),
                                        access, w, h);
    if (!texture->native) {
        DestroyTextureInternal(texture, false);
        return nullptr;
    }
    put_before_companion(renderer, texture);
    bool ok = true;
    if (fourcc) {
        texture->yuv = SoftYUV_Create(format, w, h);
        ok = texture->yuv != nullptr;
    } else if (access == NUV_TEXTUREACCESS_STREAMING) {
        ok = create_staging_pixels(texture);
    }
    if (!ok) {
        DestroyTextureInternal(texture, false);
        return nullptr;
    }
    return texture;
}

// Which format a surface's texture gets: its own when the renderer holds
// it, else one that keeps (or drops) alpha as the surface needs.
uint32_t format_for_surface(NUV_Renderer* renderer, NUV_Surface* surface, bool needs_alpha) {
    const uint32_t own = surface->format->format;
    const bool has_key = NUV_HasColorKey(surface);
    // A colour key without an alpha mask calls for a format with alpha, so the surface's own
    // format is not tried first. The two common 32-bit layouts move to the same channel order with
    // alpha if the renderer has it, and the others fall to the search below.
    if (!surface->format->a_mask && has_key) {
        if (own == NUV_PIXELFORMAT_RGB888 &&
            is_supported_format(renderer, NUV_PIXELFORMAT_ARGB8888)) {
            return NUV_PIXELFORMAT_ARGB8888;
        }
        if (own == NUV_PIXELFORMAT_BGR888 &&
            is_supported_format(renderer, NUV_PIXELFORMAT_ABGR8888)) {
            return NUV_PIXELFORMAT_ABGR8888;
        }
    } else if (is_supported_format(renderer, own)) {
        return own;
    }
    for (uint32_t i = 0; i < renderer->info.num_texture_formats && i < 16; ++i) {
        const uint32_t candidate = renderer->info.texture_formats[i];
        if (!NUV_ISPIXELFORMAT_FOURCC(candidate) &&
            static_cast<bool>(NUV_ISPIXELFORMAT_ALPHA(candidate)) == needs_alpha) {
            return candidate;
        }
    }
    return renderer->info.texture_formats[0];
}

bool surface_needs_alpha(NUV_Surface* surface) {
    if (surface->format->a_mask || NUV_HasColorKey(surface)) return true;
    if (surface->format->palette) {
        bool is_opaque = true, has_alpha_channel = false;
        nuv::video::NUV_ClassifyPaletteAlpha(surface->format->palette, &is_opaque,
                                             &has_alpha_channel);
        // A palette surface needs alpha only if some palette entry is not fully opaque.
        if (!is_opaque) return true;
    }
    return false;
}

NUV_Texture* create_texture_from_surface(NUV_Renderer* renderer, NUV_Surface* surface) {
    const bool needs_alpha = surface_needs_alpha(surface);
    const uint32_t format = format_for_surface(renderer, surface, needs_alpha);
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, format, NUV_TEXTUREACCESS_STATIC, surface->w, surface->h);
    if (!texture) return nullptr;

    // The pixels can be copied as they are only if the formats match and no colour key has to be
    // combined with an existing alpha channel. A plain copy would carry key-coloured pixels over
    // unchanged.
    const bool direct = format == surface->format->format &&
                        !(surface->format->a_mask && NUV_HasColorKey(surface));
    if (direct) {
        const bool must_lock = NUV_MUSTLOCK(surface);
        if (must_lock) NUV_LockSurface(surface);
        NUV_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch);
        if (must_lock) NUV_UnlockSurface(surface);
    } else {
        NUV_Surface* converted = NUV_ConvertSurfaceFormat(surface, format, 0);
        if (!converted) {
            // The texture is already in the renderer's list, so it has to be destroyed rather than
            // just dropped.
            NUV_DestroyTexture(texture);
            return nullptr;
        }
        NUV_UpdateTexture(texture, nullptr, converted->pixels, converted->pitch);
        NUV_FreeSurface(converted);
    }

    uint8_t r = 255, g = 255, b = 255, a = 255;
    NUV_GetSurfaceColorMod(surface, &r, &g, &b);
    NUV_SetTextureColorMod(texture, r, g, b);
    NUV_GetSurfaceAlphaMod(surface, &a);
    NUV_SetTextureAlphaMod(texture, a);
    // The surface's key shows up in the texture as transparency, which needs blending to have an
    // effect. Without a key the texture takes over the surface's own blend mode.
    if (NUV_HasColorKey(surface)) {
        NUV_SetTextureBlendMode(texture, NUV_BLENDMODE_BLEND);
    } else {
        NUV_BlendMode mode = NUV_BLENDMODE_NONE;
        NUV_GetSurfaceBlendMode(surface, &mode);
        NUV_SetTextureBlendMode(texture, mode);
    }
    return texture;
}

}  // namespace

// Unlinks and frees a texture together with its companion, YUV data and staging pixels. With
// is_destroying set, it neither flushes nor switches targets and just clears the target pointer.
void DestroyTextureInternal(NUV_Texture* texture, bool is_destroying) {
    NUV_Renderer* renderer = texture->renderer;
    if (!is_destroying) {
        if (texture == renderer->target) {
            // Pending commands may still refer to the texture, so they have to run before it is
            // freed. Resetting the target flushes them and restores the output's saved state. An
            // owner whose companion is the target reaches this branch through the recursive call
            // below.
            NUV_SetRenderTarget(renderer, nullptr);
        } else {
            FlushIfTextureUsed(texture);
        }
    } else if (texture == renderer->target) {
        renderer->target = nullptr;
    }
    // Clearing the magic comes after the target reset and the flush, which still work with a valid
    // texture.
    texture->magic = nullptr;
    if (texture->next) texture->next->prev = texture->prev;
    if (texture->prev) {
        texture->prev->next = texture->next;
    } else if (renderer->textures == texture) {
        renderer->textures = texture->next;
    }
    // The owner is already out of the list here, so the recursive call finds consistent links
    // while it removes the companion.
    if (texture->native) DestroyTextureInternal(texture->native, is_destroying);
    if (texture->yuv) SoftYUV_Destroy(texture->yuv);
    NUV_free(texture->pixels);
    // Called for owners too, although CreateTexture never ran for them, so a backend's
    // DestroyTexture must accept a texture it holds no data for.
    renderer->DestroyTexture(renderer, texture);
    NUV_FreeSurface(texture->locked_surface);
    NUV_free(texture);
}

}  // namespace nuv::render

using namespace nuv::render;
using nuv::invalid_param;


extern "C" {

NUV_Texture* NUV_CreateTexture(NUV_Renderer* renderer, uint32_t format, int access, int w,
                               int h) {
    CHECK_RENDERER(renderer, nullptr);
    return nuv::guarded<NUV_Texture*>(nullptr,
                                      [&] { return create_texture(renderer, format, access, w, h); });
}

NUV_Texture* NUV_CreateTextureFromSurface(NUV_Renderer* renderer, NUV_Surface* surface) {
    CHECK_RENDERER(renderer, nullptr);
    if (!surface) {
        invalid_param("NUV_CreateTextureFromSurface(): surface");
        return nullptr;
    }
    return nuv::guarded<NUV_Texture*>(
        nullptr, [&] { return create_texture_from_surface(renderer, surface); });
}

int NUV_QueryTexture(NUV_Texture* texture, uint32_t* format, int* access, int* w, int* h) {
    CHECK_TEXTURE(texture, -1);
    if (format) *format = texture->format;
    if (access) *access = texture->access;
    if (w) *w = texture->w;
    if (h) *h = texture->h;
    return 0;
}

int NUV_SetTextureColorMod(NUV_Texture* texture, uint8_t r, uint8_t g, uint8_t b) {
    CHECK_TEXTURE(texture, -1);
    // The flag is set only when a channel differs from 255, as full white leaves the colours
    // unchanged.
    if (r < 255 || g < 255 || b < 255) {
        texture->mod_flags |= kTextureModulateColor;
    } else {
        texture->mod_flags &= ~kTextureModulateColor;
    }
    texture->color.r = r;
    texture->color.g = g;
    texture->color.b = b;
    // The companion must carry the same modulation as its owner. The getters read the owner's own
    // copy.
    if (texture->native) return NUV_SetTextureColorMod(texture->native, r, g, b);
    return 0;
}

int NUV_GetTextureColorMod(NUV_Texture* texture, uint8_t* r, uint8_t* g, uint8_t* b) {
    CHECK_TEXTURE(texture, -1);
    if (r) *r = texture->color.r;
    if (g) *g = texture->color.g;
    if (b) *b = texture->color.b;
    return 0;
}

int NUV_SetTextureAlphaMod(NUV_Texture* texture, uint8_t alpha) {
    CHECK_TEXTURE(texture, -1);
    if (alpha < 255) {
        texture->mod_flags |= kTextureModulateAlpha;
    } else {
        texture->mod_flags &= ~kTextureModulateAlpha;
    }
    texture->color.a = alpha;
    if (texture->native) return NUV_SetTextureAlphaMod(texture->native, alpha);
    return 0;
}

int NUV_GetTextureAlphaMod(NUV_Texture* texture, uint8_t* alpha) {
    CHECK_TEXTURE(texture, -1);
    if (alpha) *alpha = texture->color.a;
    return 0;
}

int NUV_SetTextureBlendMode(NUV_Texture* texture, NUV_BlendMode blendMode) {
    CHECK_TEXTURE(texture, -1);
    NUV_Renderer* renderer = texture->renderer;
    // The mode is checked before it is stored, so an unsupported one leaves the owner and its
    // companion unchanged.
    if (!IsSupportedBlendMode(blendMode) &&
        !(renderer->SupportsBlendMode && renderer->SupportsBlendMode(renderer, blendMode))) {
        return nuv::unsupported();
    }
    texture->blend_mode = blendMode;
    if (texture->native) return NUV_SetTextureBlendMode(texture->native, blendMode);
    return 0;
}

int NUV_GetTextureBlendMode(NUV_Texture* texture, NUV_BlendMode* blendMode) {
    CHECK_TEXTURE(texture, -1);
    if (blendMode) *blendMode = texture->blend_mode;
    return 0;
}

int NUV_SetTextureScaleMode(NUV_Texture* texture, NUV_ScaleMode scaleMode) {
    CHECK_TEXTURE(texture, -1);
    NUV_Renderer* renderer = texture->renderer;
    texture->scale_mode = scaleMode;
    if (texture->native) {
        // The backend is told about the companion, the texture it actually created. The owner
        // keeps a copy for the getter.
        texture->native->scale_mode = scaleMode;
        renderer->SetTextureScaleMode(renderer, texture->native, scaleMode);
    } else {
        renderer->SetTextureScaleMode(renderer, texture, scaleMode);
    }
    return 0;
}

int NUV_GetTextureScaleMode(NUV_Texture* texture, NUV_ScaleMode* scaleMode) {
    CHECK_TEXTURE(texture, -1);
    if (scaleMode) *scaleMode = texture->scale_mode;
    return 0;
}

int NUV_SetTextureUserData(NUV_Texture* texture, void* userdata) {
    CHECK_TEXTURE(texture, -1);
    texture->userdata = userdata;
    return 0;
}

void* NUV_GetTextureUserData(NUV_Texture* texture) {
    CHECK_TEXTURE(texture, nullptr);
    return texture->userdata;
}

void NUV_DestroyTexture(NUV_Texture* texture) {
    CHECK_TEXTURE(texture, );
    nuv::guarded_void([&] { DestroyTextureInternal(texture, false); });
}

int NUV_GL_BindTexture(NUV_Texture* texture, float* texw, float* texh) {
    CHECK_TEXTURE(texture, -1);
    while (texture->native) texture = texture->native;
    // Companions have been followed to the last one by now, so the backend gets the texture it
    // holds itself.
    NUV_Renderer* renderer = texture->renderer;
    if (!renderer->GL_BindTexture) return nuv::unsupported();
    // Queued commands that use this texture run first, so that they are not affected by what the
    // caller does with the bound texture.
    FlushIfTextureUsed(texture);
    return renderer->GL_BindTexture(renderer, texture, texw, texh);
}

int NUV_GL_UnbindTexture(NUV_Texture* texture) {
    CHECK_TEXTURE(texture, -1);
    while (texture->native) texture = texture->native;
    NUV_Renderer* renderer = texture->renderer;
    if (!renderer->GL_UnbindTexture) return nuv::unsupported();
    // Flushes for the same reason as the bind call, before the binding changes.
    FlushIfTextureUsed(texture);
    return renderer->GL_UnbindTexture(renderer, texture);
}

}  // extern "C"
