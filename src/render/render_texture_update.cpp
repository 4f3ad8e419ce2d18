// Texture contents: updates (packed, planar, semi-planar), streaming locks,
// and keeping a native companion in step with the pixels the application
// sees.
#include <cstdint>

#include "render/render_frontend.h"

namespace nuv::render {

namespace {

// Brings new pixels into a texture by one of three routes, tried in a fixed order: the software
// YUV picture, a staging buffer with a native companion, or the renderer's own callbacks. Each
// public entry checks the texture and runs a helper inside guarded. Updates clip the rectangle
// first and treat an empty result as success, while locks reject a rectangle that reaches outside
// the texture. On the first two routes the companion is a texture in its own right, so it is
// filled by calling the public lock and update functions again on texture->native.
int64_t companion_pitch(int w, uint32_t format) {
    return (int64_t{w} * NUV_BYTESPERPIXEL(format) + 3) & ~int64_t{3};
}

// Scratch rows in the companion's format, for companions that cannot be
// locked.
class ScratchRows {
public:
    // The buffer may end up absent, so callers must test data() before using it. A 5-pixel row at
    // 3 bytes per pixel takes 15 bytes and gets a pitch of 16.
    ScratchRows(int w, int h, uint32_t format) {
        const int64_t pitch = companion_pitch(w, format);
        // The pitch is tested first, which keeps pitch * h within 64 bits. An oversized request
        // takes the same path as a failed allocation: data_ stays null and pitch_ stays 0.
        if (pitch <= INT32_MAX && pitch * h <= int64_t{INT32_MAX}) {
            pitch_ = static_cast<int>(pitch);
            data_.reset(static_cast<unsigned char*>(NUV_malloc(static_cast<size_t>(pitch * h))));
        }
        if (!data_) out_of_memory();
    }
    unsigned char* data() const { return data_.get(); }
    int pitch() const { return pitch_; }

private:
    nuv::UniqueBuffer<> data_;
    int pitch_ = 0;
};

// Converts the whole YUV picture into the RGB companion.
int refresh_companion_from_yuv(NUV_Texture* texture) {
    // The whole picture is converted even after a small update, since the rectangle that changed
    // is not passed in.
    NUV_Texture* native = texture->native;
    const NUV_Rect rect = {0, 0, texture->w, texture->h};
    if (native->access == NUV_TEXTUREACCESS_STREAMING) {
        void* pixels = nullptr;
        int pitch = 0;
        if (NUV_LockTexture(native, &rect, &pixels, &pitch) < 0) return -1;
        // The result is held in rc so that the companion is unlocked even when the conversion
        // fails.
        const int rc = SoftYUV_CopyToRGB(texture->yuv, &rect, native->format, rect.w, rect.h,
                                         pixels, pitch);
        NUV_UnlockTexture(native);
        return rc;
    }
    ScratchRows scratch(rect.w, rect.h, native->format);
    if (!scratch.data()) return -1;
    if (SoftYUV_CopyToRGB(texture->yuv, &rect, native->format, rect.w, rect.h, scratch.data(),
                          scratch.pitch()) < 0) {
        return -1;
    }
    // The scratch rows are freed on return, so they only have to last for this call.
    return NUV_UpdateTexture(native, &rect, scratch.data(), scratch.pitch());
}

// Converts just the given rectangle from the texture's format to the companion's. The pixels
// argument must already point at the rectangle's first pixel, which update_texture arranges after
// clipping.
int update_via_companion(NUV_Texture* texture, const NUV_Rect& rect, const void* pixels,
                         int pitch) {
    NUV_Texture* native = texture->native;
    if (native->access == NUV_TEXTUREACCESS_STREAMING) {
        void* native_pixels = nullptr;
        int native_pitch = 0;
        // The lock covers only rect, so native_pixels is already its top left corner and the
        // conversion needs no further offset.
        if (NUV_LockTexture(native, &rect, &native_pixels, &native_pitch) < 0) return -1;
        const int rc = NUV_ConvertPixels(rect.w, rect.h, texture->format, pixels, pitch,
                                         native->format, native_pixels, native_pitch);
        NUV_UnlockTexture(native);
        return rc;
    }
    ScratchRows scratch(rect.w, rect.h, native->format);
    if (!scratch.data()) return -1;
    if (NUV_ConvertPixels(rect.w, rect.h, texture->format, pixels, pitch, native->format,
                          scratch.data(), scratch.pitch()) < 0) {
        return -1;
    }
    return NUV_UpdateTexture(native, &rect, scratch.data(), scratch.pitch());
}

// The staging rectangle of the last lock goes into the companion.
void unlock_via_companion(NUV_Texture* texture) {
    // Relies on locked_rect as lock_texture left it. The companion is locked only now, not while
    // the application is writing, because the application writes to the staging pixels.
    NUV_Texture* native = texture->native;
    const NUV_Rect& rect = texture->locked_rect;
    void* native_pixels = nullptr;
    int native_pitch = 0;
    if (NUV_LockTexture(native, &rect, &native_pixels, &native_pitch) < 0) return;
    // Finds the same address that lock_texture handed out. With a pitch of 64, 4 bytes per pixel
    // and a rectangle at x 2, y 3, that is 3 * 64 + 2 * 4 = 200 bytes into the staging pixels.
    const auto* src = static_cast<const uint8_t*>(texture->pixels) +
                      static_cast<ptrdiff_t>(rect.y) * texture->pitch +
                      static_cast<ptrdiff_t>(rect.x) * NUV_BYTESPERPIXEL(texture->format);
    NUV_ConvertPixels(rect.w, rect.h, texture->format, src, texture->pitch, native->format,
                      native_pixels, native_pitch);
    NUV_UnlockTexture(native);
}

// The texture's full rectangle intersected with the caller's; false when
// nothing is left.
bool clip_to_texture(const NUV_Texture* texture, const NUV_Rect* rect, NUV_Rect* out) {
    // A null rectangle means the whole texture and gives true even if the texture has no area, so
    // callers also test the width and height of the result.
    const NUV_Rect full = {0, 0, texture->w, texture->h};
    if (!rect) {
        *out = full;
        return true;
    }
    return NUV_IntersectRect(rect, &full, out) != NUV_FALSE;
}

int update_texture(NUV_Texture* texture, const NUV_Rect* rect, const void* pixels, int pitch) {
    if (!pixels) return invalid_param("pixels");
    if (!pitch) return invalid_param("pitch");
    NUV_Rect real_rect;
    // An update that lies wholly outside the texture is not an error: nothing is written and 0 is
    // returned.
    if (!clip_to_texture(texture, rect, &real_rect)) return 0;
    if (real_rect.w == 0 || real_rect.h == 0) return 0;
    // Rows left out by the clip are skipped in the caller's pixels too.
    if (rect && !NUV_ISPIXELFORMAT_FOURCC(texture->format)) {
        // For a rectangle at x -2, y -1 with a pitch of 40 and 4 bytes per pixel, the clipped one
        // starts at 0, 0, so the source moves on by 1 * 40 + 2 * 4 = 48 bytes.
        const auto* p = static_cast<const uint8_t*>(pixels);
        p += static_cast<ptrdiff_t>(real_rect.y - rect->y) * pitch;
        p += static_cast<ptrdiff_t>(real_rect.x - rect->x) * NUV_BYTESPERPIXEL(texture->format);
        pixels = p;
    }
    if (texture->yuv) {
        // The YUV picture is the master copy here. It must be updated first, because the companion
        // is then rebuilt from it.
        if (SoftYUV_Update(texture->yuv, &real_rect, pixels, pitch) < 0) return -1;
        return refresh_companion_from_yuv(texture);
    }
    if (texture->native) return update_via_companion(texture, real_rect, pixels, pitch);
    NUV_Renderer* renderer = texture->renderer;
    // Flushing comes before the contents change, so that drawing already queued with this texture
    // does not pick up the new pixels. If it fails, the texture is left as it was.
    if (FlushIfTextureUsed(texture) < 0) return -1;
    return renderer->UpdateTexture(renderer, texture, &real_rect, pixels, pitch);
}

// On success *pixels points at the rectangle's first pixel and *pitch is the distance in bytes
// between rows. The pixels reach the companion or renderer only when unlock_texture runs.
int lock_texture(NUV_Texture* texture, const NUV_Rect* rect, void** pixels, int* pitch) {
    if (texture->access != NUV_TEXTUREACCESS_STREAMING) {
        return NUV_SetError("NUV_LockTexture(): texture must be streaming");
    }
    if (!pixels) return invalid_param("pixels");
    if (!pitch) return invalid_param("pitch");
    NUV_Rect full = {0, 0, texture->w, texture->h};
    // A rectangle reaching outside the texture would hand out a pointer
    // past its pixels.
    if (rect) {
        // The sums are made in 64 bits because int could overflow: x 2147483647 with w 1 gives
        // 2147483648, which is correctly found to be larger than the texture.
        if (rect->x < 0 || rect->y < 0 || rect->w < 0 || rect->h < 0 ||
            int64_t{rect->x} + rect->w > texture->w || int64_t{rect->y} + rect->h > texture->h) {
            return invalid_param("rect");
        }
        full = *rect;
    }
    if (texture->yuv) {
        if (FlushIfTextureUsed(texture) < 0) return -1;
        return SoftYUV_Lock(texture->yuv, rect, pixels, pitch);
    }
    if (texture->native) {
        // Kept for unlock_via_companion, which has no other way to know which part to convert. A
        // second lock before the unlock replaces it.
        texture->locked_rect = full;
        *pixels = static_cast<uint8_t*>(texture->pixels) +
                  static_cast<ptrdiff_t>(full.y) * texture->pitch +
                  static_cast<ptrdiff_t>(full.x) * NUV_BYTESPERPIXEL(texture->format);
        *pitch = texture->pitch;
        return 0;
    }
    NUV_Renderer* renderer = texture->renderer;
    if (FlushIfTextureUsed(texture) < 0) return -1;
    return renderer->LockTexture(renderer, texture, &full, pixels, pitch);
}

// Undoes lock_texture by the same choice of route, so texture->yuv and texture->native must not
// change between the two calls. A texture that is not streaming is ignored.
void unlock_texture(NUV_Texture* texture) {
    if (texture->access != NUV_TEXTUREACCESS_STREAMING) return;
    if (texture->yuv) {
        // The YUV picture is unlocked before it is read for the conversion.
        SoftYUV_Unlock(texture->yuv);
        refresh_companion_from_yuv(texture);
    } else if (texture->native) {
        unlock_via_companion(texture);
    } else {
        NUV_Renderer* renderer = texture->renderer;
        renderer->UnlockTexture(renderer, texture);
    }
    // This surface wraps the locked pixels, so it ends with the lock. Clearing the pointer keeps a
    // later unlock or lock from freeing it twice.
    NUV_FreeSurface(texture->locked_surface);
    texture->locked_surface = nullptr;
}

// Names the offending argument in the error, testing the plane before its pitch. Only a pitch of 0
// is refused, so a negative one passes.
int check_plane(const void* plane, int pitch, const char* plane_name, const char* pitch_name) {
    if (!plane) return invalid_param(plane_name);
    if (!pitch) return invalid_param(pitch_name);
    return 0;
}

int update_yuv(NUV_Texture* texture, const NUV_Rect* rect, const uint8_t* Yplane, int Ypitch,
               const uint8_t* Uplane, int Upitch, const uint8_t* Vplane, int Vpitch) {
    // Arguments and format are checked before clipping, so a bad plane is reported even when the
    // rectangle would be empty.
    if (check_plane(Yplane, Ypitch, "Yplane", "Ypitch") < 0 ||
        check_plane(Uplane, Upitch, "Uplane", "Upitch") < 0 ||
        check_plane(Vplane, Vpitch, "Vplane", "Vpitch") < 0) {
        return -1;
    }
    if (texture->format != NUV_PIXELFORMAT_YV12 && texture->format != NUV_PIXELFORMAT_IYUV) {
        return NUV_SetError("Texture format must by YV12 or IYUV");
    }
    NUV_Rect real_rect;
    if (!clip_to_texture(texture, rect, &real_rect) || !real_rect.w || !real_rect.h) return 0;
    if (texture->yuv) {
        if (SoftYUV_UpdatePlanar(texture->yuv, &real_rect, Yplane, Ypitch, Uplane, Upitch,
                                 Vplane, Vpitch) < 0) {
            return -1;
        }
        return refresh_companion_from_yuv(texture);
    }
    NUV_Renderer* renderer = texture->renderer;
    // This callback is optional for a renderer. It is tested before the flush, so an unsupported
    // call does not force queued work out.
    if (!renderer->UpdateTextureYUV) return nuv::unsupported();
    if (FlushIfTextureUsed(texture) < 0) return -1;
    return renderer->UpdateTextureYUV(renderer, texture, &real_rect, Yplane, Ypitch, Uplane,
                                      Upitch, Vplane, Vpitch);
}

// Follows the same steps as update_yuv, but takes the U and V samples interleaved in one plane
// with one pitch.
int update_nv(NUV_Texture* texture, const NUV_Rect* rect, const uint8_t* Yplane, int Ypitch,
              const uint8_t* UVplane, int UVpitch) {
    if (check_plane(Yplane, Ypitch, "Yplane", "Ypitch") < 0 ||
        check_plane(UVplane, UVpitch, "UVplane", "UVpitch") < 0) {
        return -1;
    }
    if (texture->format != NUV_PIXELFORMAT_NV12 && texture->format != NUV_PIXELFORMAT_NV21) {
        return NUV_SetError("Texture format must by NV12 or NV21");
    }
    NUV_Rect real_rect;
    if (!clip_to_texture(texture, rect, &real_rect) || !real_rect.w || !real_rect.h) return 0;
    if (texture->yuv) {
        if (SoftYUV_UpdateNVPlanar(texture->yuv, &real_rect, Yplane, Ypitch, UVplane, UVpitch) <
            0) {
            return -1;
        }
        return refresh_companion_from_yuv(texture);
    }
    NUV_Renderer* renderer = texture->renderer;
    if (!renderer->UpdateTextureNV) return nuv::unsupported();
    if (FlushIfTextureUsed(texture) < 0) return -1;
    return renderer->UpdateTextureNV(renderer, texture, &real_rect, Yplane, Ypitch, UVplane,
                                     UVpitch);
}

}  // namespace

}  // namespace nuv::render

using namespace nuv::render;

extern "C" {

int NUV_UpdateTexture(NUV_Texture* texture, const NUV_Rect* rect, const void* pixels,
                      int pitch) {
    CHECK_TEXTURE(texture, -1);
    return nuv::guarded(-1, [&] { return update_texture(texture, rect, pixels, pitch); });
}

int NUV_UpdateYUVTexture(NUV_Texture* texture, const NUV_Rect* rect, const uint8_t* Yplane,
                         int Ypitch, const uint8_t* Uplane, int Upitch, const uint8_t* Vplane,
                         int Vpitch) {
    CHECK_TEXTURE(texture, -1);
    return nuv::guarded(-1, [&] {
        return update_yuv(texture, rect, Yplane, Ypitch, Uplane, Upitch, Vplane, Vpitch);
    });
}

int NUV_UpdateNVTexture(NUV_Texture* texture, const NUV_Rect* rect, const uint8_t* Yplane,
                        int Ypitch, const uint8_t* UVplane, int UVpitch) {
    CHECK_TEXTURE(texture, -1);
    return nuv::guarded(
        -1, [&] { return update_nv(texture, rect, Yplane, Ypitch, UVplane, UVpitch); });
}

int NUV_LockTexture(NUV_Texture* texture, const NUV_Rect* rect, void** pixels, int* pitch) {
    CHECK_TEXTURE(texture, -1);
    return nuv::guarded(-1, [&] { return lock_texture(texture, rect, pixels, pitch); });
}

// Locks the part of the texture inside rect and wraps it in a surface, without copying pixels. The
// texture keeps ownership of the surface: callers must not free it, nor use it after
// NUV_UnlockTexture.
int NUV_LockTextureToSurface(NUV_Texture* texture, const NUV_Rect* rect, NUV_Surface** surface) {
    if (!texture || !surface) return -1;
    CHECK_TEXTURE(texture, -1);
    NUV_Rect real_rect = {0, 0, texture->w, texture->h};
    if (rect) NUV_IntersectRect(rect, &real_rect, &real_rect);
    void* pixels = nullptr;
    int pitch = 0;
    if (NUV_LockTexture(texture, &real_rect, &pixels, &pitch) < 0) return -1;
    NUV_Surface* locked = NUV_CreateRGBSurfaceWithFormatFrom(pixels, real_rect.w, real_rect.h, 0,
                                                             pitch, texture->format);
    if (!locked) {
        // Without this the texture would stay locked while the caller was told that the lock
        // failed.
        NUV_UnlockTexture(texture);
        return -1;
    }
    // The surface of an earlier lock is freed only once its replacement exists.
    NUV_FreeSurface(texture->locked_surface);
    texture->locked_surface = locked;
    *surface = locked;
    return 0;
}

void NUV_UnlockTexture(NUV_Texture* texture) {
    CHECK_TEXTURE(texture, );
    nuv::guarded_void([&] { unlock_texture(texture); });
}

}  // extern "C"
