/* Surfaces: rectangles of pixels in main memory with the settings that
   control how they are copied onto other surfaces. A surface, its palette
   and its mapping are used by one thread at a time. */
#ifndef NUV_surface_h_
#define NUV_surface_h_

#include "NUV_stdinc.h"
#include "NUV_blendmode.h"
#include "NUV_pixels.h"
#include "NUV_rect.h"
#include "NUV_rwops.h"

NUV_BEGIN_C_DECLS

#define NUV_SWSURFACE 0
#define NUV_PREALLOC 0x00000001      /* pixels belong to the caller */
#define NUV_RLEACCEL 0x00000002      /* pixels held run-length encoded */
#define NUV_DONTFREE 0x00000004      /* owned by a window; NUV_FreeSurface ignores it */
#define NUV_SIMD_ALIGNED 0x00000008  /* pixels came from the aligned allocator */
#define NUV_SURFACE_PREALLOCATED NUV_PREALLOC
#define NUV_SURFACE_RLE NUV_RLEACCEL
#define NUV_SURFACE_DONTFREE NUV_DONTFREE
#define NUV_SURFACE_SIMD_ALIGNED NUV_SIMD_ALIGNED

/* Pixels may be touched directly without locking unless this holds. */
#define NUV_MUSTLOCK(S) (((S)->flags & NUV_RLEACCEL) != 0)

/* The mapping is internal; the record is opaque to applications. */
struct NUV_BlitMap;

#ifndef NUV_SURFACE_TYPE_DECLARED
#define NUV_SURFACE_TYPE_DECLARED
typedef struct NUV_Surface NUV_Surface;
#endif

struct NUV_Surface {
    uint32_t flags;
    NUV_PixelFormat *format;
    int w, h;
    int pitch;
    void *pixels;
    void *userdata;
    int locked;
    void *blit_targets; /* list of mappings whose destination is this surface */
    NUV_Rect clip_rect;
    struct NUV_BlitMap *map;
    int refcount;
};

typedef int (*NUV_blit)(struct NUV_Surface *src, NUV_Rect *srcrect, struct NUV_Surface *dst,
                        NUV_Rect *dstrect);

typedef enum NUV_ScaleMode {
    NUV_ScaleModeNearest = 0,
    NUV_ScaleModeLinear = 1,
    NUV_ScaleModeBest = 2
} NUV_ScaleMode;

NUV_DECLSPEC NUV_Surface *NUV_CreateRGBSurface(uint32_t flags, int width, int height, int depth,
                                               uint32_t r_mask, uint32_t g_mask, uint32_t b_mask,
                                               uint32_t a_mask);
NUV_DECLSPEC NUV_Surface *NUV_CreateRGBSurfaceWithFormat(uint32_t flags, int width, int height,
                                                         int depth, uint32_t format);
NUV_DECLSPEC NUV_Surface *NUV_CreateRGBSurfaceFrom(void *pixels, int width, int height,
                                                   int depth, int pitch, uint32_t r_mask,
                                                   uint32_t g_mask, uint32_t b_mask,
                                                   uint32_t a_mask);
NUV_DECLSPEC NUV_Surface *NUV_CreateRGBSurfaceWithFormatFrom(void *pixels, int width, int height,
                                                             int depth, int pitch,
                                                             uint32_t format);
NUV_DECLSPEC void NUV_FreeSurface(NUV_Surface *surface);
NUV_DECLSPEC NUV_Surface *NUV_DuplicateSurface(NUV_Surface *surface);

NUV_DECLSPEC int NUV_SetSurfacePalette(NUV_Surface *surface, NUV_Palette *palette);
NUV_DECLSPEC NUV_bool NUV_SetClipRect(NUV_Surface *surface, const NUV_Rect *rect);
NUV_DECLSPEC void NUV_GetClipRect(NUV_Surface *surface, NUV_Rect *rect);

NUV_DECLSPEC int NUV_SetColorKey(NUV_Surface *surface, int flag, uint32_t key);
NUV_DECLSPEC NUV_bool NUV_HasColorKey(NUV_Surface *surface);
NUV_DECLSPEC int NUV_GetColorKey(NUV_Surface *surface, uint32_t *key);
NUV_DECLSPEC int NUV_SetSurfaceColorMod(NUV_Surface *surface, uint8_t r, uint8_t g, uint8_t b);
NUV_DECLSPEC int NUV_GetSurfaceColorMod(NUV_Surface *surface, uint8_t *r, uint8_t *g,
                                        uint8_t *b);
NUV_DECLSPEC int NUV_SetSurfaceAlphaMod(NUV_Surface *surface, uint8_t alpha);
NUV_DECLSPEC int NUV_GetSurfaceAlphaMod(NUV_Surface *surface, uint8_t *alpha);
NUV_DECLSPEC int NUV_SetSurfaceBlendMode(NUV_Surface *surface, NUV_BlendMode blend_mode);
NUV_DECLSPEC int NUV_GetSurfaceBlendMode(NUV_Surface *surface, NUV_BlendMode *blend_mode);
NUV_DECLSPEC int NUV_SetSurfaceRLE(NUV_Surface *surface, int flag);
NUV_DECLSPEC NUV_bool NUV_HasSurfaceRLE(NUV_Surface *surface);

/* Always 0. Only needed when NUV_MUSTLOCK holds. */
NUV_DECLSPEC int NUV_LockSurface(NUV_Surface *surface);
NUV_DECLSPEC void NUV_UnlockSurface(NUV_Surface *surface);

/* The upper level clips and writes the final destination back to dstrect;
   the lower level trusts its rectangles. */
NUV_DECLSPEC int NUV_UpperBlit(NUV_Surface *src, const NUV_Rect *srcrect, NUV_Surface *dst,
                               NUV_Rect *dstrect);
NUV_DECLSPEC int NUV_LowerBlit(NUV_Surface *src, NUV_Rect *srcrect, NUV_Surface *dst,
                               NUV_Rect *dstrect);
NUV_DECLSPEC int NUV_UpperBlitScaled(NUV_Surface *src, const NUV_Rect *srcrect, NUV_Surface *dst,
                                     NUV_Rect *dstrect);
NUV_DECLSPEC int NUV_LowerBlitScaled(NUV_Surface *src, NUV_Rect *srcrect, NUV_Surface *dst,
                                     NUV_Rect *dstrect);
#define NUV_BlitSurface NUV_UpperBlit
#define NUV_BlitScaled NUV_UpperBlitScaled

NUV_DECLSPEC int NUV_SoftStretch(NUV_Surface *src, const NUV_Rect *srcrect, NUV_Surface *dst,
                                 const NUV_Rect *dstrect);
NUV_DECLSPEC int NUV_SoftStretchLinear(NUV_Surface *src, const NUV_Rect *srcrect,
                                       NUV_Surface *dst, const NUV_Rect *dstrect);

/* 0 on success; 1 when a whole 4-bit surface was filled byte-wise. */
NUV_DECLSPEC int NUV_FillRect(NUV_Surface *dst, const NUV_Rect *rect, uint32_t color);
NUV_DECLSPEC int NUV_FillRects(NUV_Surface *dst, const NUV_Rect *rects, int count,
                               uint32_t color);

NUV_DECLSPEC NUV_Surface *NUV_ConvertSurface(NUV_Surface *src, const NUV_PixelFormat *fmt,
                                             uint32_t flags);
NUV_DECLSPEC NUV_Surface *NUV_ConvertSurfaceFormat(NUV_Surface *src, uint32_t pixel_format,
                                                   uint32_t flags);
NUV_DECLSPEC int NUV_ConvertPixels(int width, int height, uint32_t src_format, const void *src,
                                   int src_pitch, uint32_t dst_format, void *dst, int dst_pitch);
NUV_DECLSPEC int NUV_PremultiplyAlpha(int width, int height, uint32_t src_format,
                                      const void *src, int src_pitch, uint32_t dst_format,
                                      void *dst, int dst_pitch);

/* Windows BMP images. The loader returns a new surface or null; the saver
   0 or -1. A non-zero freesrc / freedst closes the stream before returning,
   also on failure. A failed load leaves the stream where loading began. */
NUV_DECLSPEC NUV_Surface *NUV_LoadBMP_RW(NUV_RWops *src, int freesrc);
NUV_DECLSPEC int NUV_SaveBMP_RW(NUV_Surface *surface, NUV_RWops *dst, int freedst);
#define NUV_LoadBMP(file) NUV_LoadBMP_RW(NUV_RWFromFile(file, "rb"), 1)
#define NUV_SaveBMP(surface, file) NUV_SaveBMP_RW(surface, NUV_RWFromFile(file, "wb"), 1)

NUV_END_C_DECLS

#endif
