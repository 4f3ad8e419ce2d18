// What the surface code and the blitters share: the blit mapping record,
// the row-blitter parameters, the blit flags and the operations through
// which a surface blit reaches the mapping. Only src/video includes this.
//
// Ownership: surface.cpp and friends own the surface record and the entry
// points; blit*.cpp own the mapping (build, choose, invalidate) and the
// row blitters; rle*.cpp own run-length encoding.
#ifndef NUV_SRC_VIDEO_SURFACE_INTERNAL_H_
#define NUV_SRC_VIDEO_SURFACE_INTERNAL_H_

#include <cstdint>

#include "NUV_surface.h"
#include "list.h"
#include "video/pixels_internal.h"

namespace nuv::video {

// Blit flags kept in the mapping's info.flags.
enum : uint32_t {
    BLIT_MODULATE_COLOR = 0x0001,
    BLIT_MODULATE_ALPHA = 0x0002,
    BLIT_BLEND = 0x0010,
    BLIT_ADD = 0x0020,
    BLIT_MOD = 0x0040,
    BLIT_MUL = 0x0080,
    BLIT_COLORKEY = 0x0100,
    BLIT_NEAREST = 0x0200,
    BLIT_RLE_WANTED = 0x1000,
    BLIT_RLE_COLORKEY = 0x2000,
    BLIT_RLE_ALPHAKEY = 0x4000,
};
constexpr uint32_t kBlitBlendMask = BLIT_BLEND | BLIT_ADD | BLIT_MOD | BLIT_MUL;
constexpr uint32_t kBlitRleMask = BLIT_RLE_WANTED | BLIT_RLE_COLORKEY | BLIT_RLE_ALPHAKEY;
// Settings that make a blit more than a straight (possibly scaled) copy.
constexpr uint32_t kBlitNotPlainMask =
    BLIT_MODULATE_COLOR | BLIT_MODULATE_ALPHA | kBlitBlendMask | BLIT_COLORKEY;

// The argument of every row blitter.
struct BlitParams {
    uint8_t* src;
    int src_w, src_h;
    int src_pitch;
    int src_skip;  // bytes from the end of a row's pixels to the next row
    uint8_t* dst;
    int dst_w, dst_h;
    int dst_pitch;
    int dst_skip;
    NUV_PixelFormat* src_fmt;
    NUV_PixelFormat* dst_fmt;
    uint8_t* table;
    uint32_t flags;
    uint32_t colorkey;
    uint8_t r, g, b, a;
};

using RowBlitter = void (*)(BlitParams* info);
using SurfaceBlit = int (*)(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst,
                            NUV_Rect* dstrect);

}  // namespace nuv::video

// The mapping lives at global scope because NUV_Surface names it opaquely.
struct NUV_BlitMap {
    NUV_Surface* dst;  // null while the mapping is invalid
    int identity;
    nuv::video::SurfaceBlit blit;
    void* data;  // row blitter, or the encoded pixels while run-length encoded
    nuv::video::BlitParams info;
    uint32_t dst_palette_version;
    uint32_t src_palette_version;
};

namespace nuv::video {

using BlitMapping = NUV_BlitMap;

// All zero except the modulation colour (255 each); null with out of memory.
BlitMapping* AllocBlitMapping();
// Invalidates, then frees; null does nothing.
void FreeBlitMapping(BlitMapping* map);
// Unlinks from the destination's blit_targets, forgets the destination and
// the palette versions, frees the table. blit and data stay.
void InvalidateBlitMapping(BlitMapping* map);
// Detaches and invalidates every mapping whose destination is surface.
void InvalidateMappingsTo(NUV_Surface* surface);
// Rebuilds src's mapping for dst and chooses its blitter; 0 / -1.
int BuildBlitMapping(NUV_Surface* src, NUV_Surface* dst);
int ChooseBlitter(NUV_Surface* src);
int EncodeSurfaceRLE(NUV_Surface* surface);
// rebuild: restore plain pixels (locking); otherwise just drop the encoding.
void DecodeSurfaceRLE(NUV_Surface* surface, bool rebuild);

// Helpers the surface code offers to the blitters and the renderer.
inline ListNode** blit_targets(NUV_Surface* s) { return reinterpret_cast<ListNode**>(&s->blit_targets); }

// Bytes from one row to the next for width pixels of format; ~0u when the
// value does not fit in 32 bits. minimal skips the 4-byte rounding.
uint32_t SurfacePitch(uint32_t format, int width, bool minimal);
// scale_mode 0 nearest, 1 linear.
int UpperBlitScaledWithMode(NUV_Surface* src, const NUV_Rect* srcrect, NUV_Surface* dst,
                            NUV_Rect* dstrect, int scale_mode);
int LowerBlitScaledWithMode(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* dst,
                            NUV_Rect* dstrect, int scale_mode);
// Rows touched by a set of rectangles, as a full-width span.
bool SpanEnclosingRect(int width, int height, int numrects, const NUV_Rect* rects,
                       NUV_Rect* span);

// Aligned pixel memory (16 bytes), released with simd_free.
void* simd_alloc(size_t bytes);
void simd_free(void* mem);

}  // namespace nuv::video

#endif
