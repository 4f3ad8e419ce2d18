// Software YUV textures. Partial updates at odd coordinates: the Y samples
// of planar and semi-planar formats land exactly at (x, y); chroma always
// starts at the block that holds (x, y) (row y / 2, pair x / 2), and packed
// rows start at the pair that holds x. Every copy is cut to the texture's
// rows so that an odd rectangle at the right or bottom edge stays inside.
#include "render/software/yuv_sw.h"

#include <algorithm>
#include <cstring>

#include "NUV_cpuinfo.h"
#include "NUV_error.h"
#include "NUV_pixels.h"
#include "internal.h"
#include "render/render_internal.h"
#include "video/yuv.h"

namespace nuv::render {

namespace {

using nuv::video::is_packed_422;
using nuv::video::is_planar_420;
using nuv::video::is_semiplanar_420;

inline int half(int n) { return (n + 1) / 2; }

void copy_block(const uint8_t* src, size_t src_pitch, uint8_t* dst, size_t dst_pitch,
                size_t row_bytes, int rows) {
    for (int j = 0; j < rows; ++j) {
        std::memcpy(dst + size_t(j) * dst_pitch, src + size_t(j) * src_pitch, row_bytes);
    }
}

// Where a rectangle's chroma goes inside a chroma plane of the texture, and
// how much of the caller's chroma fits there.
struct ChromaSpan {
    int row, col, rows, cols;
};

ChromaSpan chroma_span(const NUV_SoftYUVTexture& t, const NUV_Rect& r) {
    ChromaSpan s{r.y / 2, r.x / 2, half(r.h), half(r.w)};
    s.rows = std::min(s.rows, half(t.h) - s.row);
    s.cols = std::min(s.cols, half(t.w) - s.col);
    return s;
}

void copy_luma(NUV_SoftYUVTexture& t, const NUV_Rect& r, const uint8_t* src, int pitch) {
    copy_block(src, size_t(pitch), t.planes[0] + size_t(r.y) * t.pitches[0] + r.x, t.pitches[0],
               size_t(r.w), r.h);
}

// One chroma plane of a planar texture (index 1 or 2).
void copy_planar_chroma(NUV_SoftYUVTexture& t, int plane, const NUV_Rect& r, const uint8_t* src,
                        int pitch) {
    const ChromaSpan s = chroma_span(t, r);
    copy_block(src, size_t(pitch), t.planes[plane] + size_t(s.row) * t.pitches[plane] + s.col,
               t.pitches[plane], size_t(s.cols), s.rows);
}

void copy_pairs(NUV_SoftYUVTexture& t, const NUV_Rect& r, const uint8_t* src, int pitch) {
    const ChromaSpan s = chroma_span(t, r);
    copy_block(src, size_t(pitch), t.planes[1] + size_t(s.row) * t.pitches[1] + size_t(s.col) * 2,
               t.pitches[1], size_t(s.cols) * 2, s.rows);
}

void copy_packed(NUV_SoftYUVTexture& t, const NUV_Rect& r, const uint8_t* src, int pitch) {
    const int pair = r.x / 2;
    const int pairs = std::min(half(r.w), half(t.w) - pair);
    copy_block(src, size_t(pitch), t.planes[0] + size_t(r.y) * t.pitches[0] + size_t(pair) * 4,
               t.pitches[0], size_t(pairs) * 4, r.h);
}

// The whole texture when rect is null; otherwise the rectangle, which the
// front end has already cut to the texture (checked again here, since a
// wrong one would write outside the planes).
bool resolve_rect(const NUV_SoftYUVTexture& t, const NUV_Rect* rect, NUV_Rect* out) {
    *out = rect ? *rect : NUV_Rect{0, 0, t.w, t.h};
    return out->x >= 0 && out->y >= 0 && out->w >= 0 && out->h >= 0 && out->x <= t.w - out->w &&
           out->y <= t.h - out->h;
}

bool whole(const NUV_SoftYUVTexture& t, const NUV_Rect& r) {
    return r.x == 0 && r.y == 0 && r.w == t.w && r.h == t.h;
}

size_t buffer_bytes(const NUV_SoftYUVTexture& t) {
    size_t size = 0;
    nuv::video::calculate_yuv_size(t.format, t.w, t.h, &size, nullptr);
    return size;
}

}  // namespace

}  // namespace nuv::render

using namespace nuv::render;
using nuv::invalid_param;

NUV_SoftYUVTexture* SoftYUV_Create(uint32_t format, int w, int h) {
    if (!nuv::video::is_yuv_format(format)) return NUV_SetError("Unsupported YUV format"), nullptr;
    auto* t = static_cast<NUV_SoftYUVTexture*>(NUV_calloc(1, sizeof(NUV_SoftYUVTexture)));
    if (!t) return nuv::out_of_memory(), nullptr;
    t->format = format;
    t->w = w;
    t->h = h;
    size_t size = 0;
    int pitch = 0;
    // Pitches are kept in 16 bits, so wider textures cannot be described.
    if (!nuv::video::calculate_yuv_size(format, w, h, &size, &pitch) || pitch > 0xFFFF) {
        SoftYUV_Destroy(t);
        return nuv::out_of_memory(), nullptr;
    }
    t->pixels = static_cast<uint8_t*>(NUV_SIMDAlloc(size ? size : 1));
    if (!t->pixels) {
        SoftYUV_Destroy(t);
        return nuv::out_of_memory(), nullptr;
    }
    t->planes[0] = t->pixels;
    t->pitches[0] = uint16_t(pitch);
    if (is_planar_420(format)) {
        t->pitches[1] = t->pitches[2] = uint16_t(half(w));
        t->planes[1] = t->planes[0] + size_t(t->pitches[0]) * h;
        t->planes[2] = t->planes[1] + size_t(t->pitches[1]) * half(h);
    } else if (is_semiplanar_420(format)) {
        t->pitches[1] = uint16_t(2 * half(w));
        t->planes[1] = t->planes[0] + size_t(t->pitches[0]) * h;
    }
    return t;
}

int SoftYUV_QueryPixels(NUV_SoftYUVTexture* yuv, void** pixels, int* pitch) {
    if (!yuv) return invalid_param("yuv");
    if (pixels) *pixels = yuv->planes[0];
    if (pitch) *pitch = yuv->pitches[0];
    return 0;
}

int SoftYUV_Update(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, const void* pixels, int pitch) {
    if (!yuv) return invalid_param("yuv");
    if (!pixels) return invalid_param("pixels");
    NUV_Rect r;
    if (!resolve_rect(*yuv, rect, &r)) return invalid_param("rect");
    if (r.w == 0 || r.h == 0) return 0;
    const auto* src = static_cast<const uint8_t*>(pixels);
    if (is_packed_422(yuv->format)) {
        if (pitch < half(r.w) * 4) return invalid_param("pitch");
        copy_packed(*yuv, r, src, pitch);
        return 0;
    }
    if (pitch < r.w) return invalid_param("pitch");
    // A whole picture laid out at the texture's own pitch is one block.
    if (whole(*yuv, r) && pitch == yuv->w) {
        std::memcpy(yuv->pixels, src, buffer_bytes(*yuv));
        return 0;
    }
    copy_luma(*yuv, r, src, pitch);
    src += size_t(r.h) * size_t(pitch);
    const int chroma_pitch = (pitch + 1) / 2;
    if (is_planar_420(yuv->format)) {
        copy_planar_chroma(*yuv, 1, r, src, chroma_pitch);
        copy_planar_chroma(*yuv, 2, r, src + size_t(half(r.h)) * size_t(chroma_pitch),
                           chroma_pitch);
    } else {
        copy_pairs(*yuv, r, src, 2 * chroma_pitch);
    }
    return 0;
}

int SoftYUV_UpdatePlanar(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, const uint8_t* Yplane,
                         int Ypitch, const uint8_t* Uplane, int Upitch, const uint8_t* Vplane,
                         int Vpitch) {
    if (!yuv) return invalid_param("yuv");
    if (!is_planar_420(yuv->format)) return NUV_SetError("Texture format must be YV12 or IYUV");
    if (!Yplane) return invalid_param("Yplane");
    if (!Uplane) return invalid_param("Uplane");
    if (!Vplane) return invalid_param("Vplane");
    NUV_Rect r;
    if (!resolve_rect(*yuv, rect, &r)) return invalid_param("rect");
    if (Ypitch < r.w) return invalid_param("Ypitch");
    if (Upitch < half(r.w)) return invalid_param("Upitch");
    if (Vpitch < half(r.w)) return invalid_param("Vpitch");
    if (r.w == 0 || r.h == 0) return 0;
    // YV12 stores V first, IYUV U first; each source plane goes to its own.
    const bool v_first = yuv->format == NUV_PIXELFORMAT_YV12;
    copy_luma(*yuv, r, Yplane, Ypitch);
    copy_planar_chroma(*yuv, v_first ? 2 : 1, r, Uplane, Upitch);
    copy_planar_chroma(*yuv, v_first ? 1 : 2, r, Vplane, Vpitch);
    return 0;
}

int SoftYUV_UpdateNVPlanar(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, const uint8_t* Yplane,
                           int Ypitch, const uint8_t* UVplane, int UVpitch) {
    if (!yuv) return invalid_param("yuv");
    if (!is_semiplanar_420(yuv->format)) return NUV_SetError("Texture format must be NV12 or NV21");
    if (!Yplane) return invalid_param("Yplane");
    if (!UVplane) return invalid_param("UVplane");
    NUV_Rect r;
    if (!resolve_rect(*yuv, rect, &r)) return invalid_param("rect");
    if (Ypitch < r.w) return invalid_param("Ypitch");
    if (UVpitch < 2 * half(r.w)) return invalid_param("UVpitch");
    if (r.w == 0 || r.h == 0) return 0;
    copy_luma(*yuv, r, Yplane, Ypitch);
    copy_pairs(*yuv, r, UVplane, UVpitch);
    return 0;
}

int SoftYUV_Lock(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, void** pixels, int* pitch) {
    if (!yuv) return invalid_param("yuv");
    NUV_Rect r;
    if (!resolve_rect(*yuv, rect, &r)) return invalid_param("rect");
    uint8_t* start = yuv->planes[0];
    if (!is_packed_422(yuv->format)) {
        if (!whole(*yuv, r)) {
            return NUV_SetError("YV12, IYUV, NV12, NV21 textures only support full surface locks");
        }
    } else {
        // The pair that holds x, so that a lock never starts inside a pair.
        start += size_t(r.y) * yuv->pitches[0] + size_t(r.x / 2) * 4;
    }
    if (pixels) *pixels = start;
    if (pitch) *pitch = yuv->pitches[0];
    return 0;
}

void SoftYUV_Unlock(NUV_SoftYUVTexture*) {}

int SoftYUV_CopyToRGB(NUV_SoftYUVTexture* yuv, const NUV_Rect* srcrect, uint32_t target_format,
                      int w, int h, void* pixels, int pitch) {
    if (!yuv) return invalid_param("yuv");
    if (!pixels) return invalid_param("pixels");
    const NUV_Rect all{0, 0, yuv->w, yuv->h};
    const NUV_Rect src = srcrect ? *srcrect : all;
    const bool scaled = src.x != 0 || src.y != 0 || src.w < yuv->w || src.h < yuv->h ||
                        src.w != w || src.h != h;
    void* dst = pixels;
    int dst_pitch = pitch;
    if (scaled) {
        int bpp = 0;
        uint32_t rm = 0, gm = 0, bm = 0, am = 0;
        if (!NUV_PixelFormatEnumToMasks(target_format, &bpp, &rm, &gm, &bm, &am)) return -1;
        NUV_FreeSurface(yuv->display);
        yuv->display = NUV_CreateRGBSurfaceFrom(pixels, w, h, bpp, pitch, rm, gm, bm, am);
        if (!yuv->display) return -1;
        // The intermediate is kept between copies, but only for one target.
        if (yuv->stretch && yuv->stretch->format->format != target_format) {
            NUV_FreeSurface(yuv->stretch);
            yuv->stretch = nullptr;
        }
        if (!yuv->stretch) {
            yuv->stretch = NUV_CreateRGBSurface(0, yuv->w, yuv->h, bpp, rm, gm, bm, am);
            if (!yuv->stretch) return -1;
        }
        dst = yuv->stretch->pixels;
        dst_pitch = yuv->stretch->pitch;
    }
    if (NUV_ConvertPixels(yuv->w, yuv->h, yuv->format, yuv->planes[0], yuv->pitches[0],
                          target_format, dst, dst_pitch) < 0) {
        return -1;
    }
    if (scaled) return NUV_SoftStretch(yuv->stretch, &src, yuv->display, nullptr) < 0 ? -1 : 0;
    return 0;
}

void SoftYUV_Destroy(NUV_SoftYUVTexture* yuv) {
    if (!yuv) return;
    NUV_SIMDFree(yuv->pixels);
    NUV_FreeSurface(yuv->stretch);
    NUV_FreeSurface(yuv->display);
    NUV_free(yuv);
}
