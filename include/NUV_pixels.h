/* Pixel-format codes, format records, palettes and colour mapping.
   Format records of non-indexed codes are cached and shared; treat them as
   read-only apart from their palette. Threads: format allocation and release
   may run on any thread; a palette is used by one thread at a time. */
#ifndef NUV_pixels_h_
#define NUV_pixels_h_

#include "NUV_stdinc.h"

/* Packs a pixel format into one 32-bit code and declares the calls that turn codes into masks,
   format records and pixel values. A structured code carries 1 in its top four bits, followed by
   type, order, layout, bit and byte fields; other non-zero codes are FourCCs made of four
   characters. NUV_AllocFormat turns a code into a record, the mapping calls work from that record,
   and NUV_FreeFormat ends its use. Palettes have their own life cycle and are tied to a record
   with NUV_SetPixelFormatPalette. */
NUV_BEGIN_C_DECLS

/* Storage types (bits 24-27 of a structured code). */
enum {
    NUV_PIXELTYPE_UNKNOWN = 0,
    NUV_PIXELTYPE_INDEX1 = 1,
    NUV_PIXELTYPE_INDEX4 = 2,
    NUV_PIXELTYPE_INDEX8 = 3,
    NUV_PIXELTYPE_PACKED8 = 4,
    NUV_PIXELTYPE_PACKED16 = 5,
    NUV_PIXELTYPE_PACKED32 = 6,
    /* NUV_ISPIXELFORMAT_ARRAY tests the values from here to NUV_PIXELTYPE_ARRAYF32 as one range,
       so a type numbered between them counts as an array type. The type field has four bits, which
       caps the values at 15. */
    NUV_PIXELTYPE_ARRAYU8 = 7,
    NUV_PIXELTYPE_ARRAYU16 = 8,
    NUV_PIXELTYPE_ARRAYU32 = 9,
    NUV_PIXELTYPE_ARRAYF16 = 10,
    NUV_PIXELTYPE_ARRAYF32 = 11
};

/* Bit order of the sub-byte indexed types. */
enum { NUV_BITMAPORDER_NONE = 0, NUV_BITMAPORDER_LSB_FIRST = 1, NUV_BITMAPORDER_MSB_FIRST = 2 };

/* Channel order of the packed types, first mask to fourth. */
enum {
    NUV_PACKEDORDER_NONE = 0,
    NUV_PACKEDORDER_XRGB = 1,
    NUV_PACKEDORDER_RGBX = 2,
    NUV_PACKEDORDER_ARGB = 3,
    NUV_PACKEDORDER_RGBA = 4,
    NUV_PACKEDORDER_XBGR = 5,
    NUV_PACKEDORDER_BGRX = 6,
    NUV_PACKEDORDER_ABGR = 7,
    NUV_PACKEDORDER_BGRA = 8
};

/* Component order of the array types, in memory order. */
enum {
    NUV_ARRAYORDER_NONE = 0,
    NUV_ARRAYORDER_RGB = 1,
    NUV_ARRAYORDER_RGBA = 2,
    NUV_ARRAYORDER_ARGB = 3,
    NUV_ARRAYORDER_BGR = 4,
    NUV_ARRAYORDER_BGRA = 5,
    NUV_ARRAYORDER_ABGR = 6
};

/* Bit layouts of the packed types. */
enum {
    NUV_PACKEDLAYOUT_NONE = 0,
    /* The digits include the unused field of formats without alpha: NUV_PIXELFORMAT_RGB888 has
       layout 6 (8888) although its code gives only 24 bits per pixel. */
    NUV_PACKEDLAYOUT_332 = 1,
    NUV_PACKEDLAYOUT_4444 = 2,
    NUV_PACKEDLAYOUT_1555 = 3,
    NUV_PACKEDLAYOUT_5551 = 4,
    NUV_PACKEDLAYOUT_565 = 5,
    NUV_PACKEDLAYOUT_8888 = 6,
    NUV_PACKEDLAYOUT_2101010 = 7,
    NUV_PACKEDLAYOUT_1010102 = 8
};

/* Builds a structured code; each argument must fit its field, since nothing is masked and an
   oversized value would spill into the next one. Type 5, order 1, layout 5, 16 bits and 2 bytes
   give 0x15151002, which is NUV_PIXELFORMAT_RGB565. */
#define NUV_DEFINE_PIXELFORMAT(type, order, layout, bits, bytes)                       \
    ((1u << 28) | ((uint32_t)(type) << 24) | ((uint32_t)(order) << 20) |               \
     ((uint32_t)(layout) << 16) | ((uint32_t)(bits) << 8) | ((uint32_t)(bytes) << 0))

#define NUV_PIXELFLAG(X) (((X) >> 28) & 0x0F)
#define NUV_PIXELTYPE(X) (((X) >> 24) & 0x0F)
#define NUV_PIXELORDER(X) (((X) >> 20) & 0x0F)
#define NUV_PIXELLAYOUT(X) (((X) >> 16) & 0x0F)
/* Counts the bits in use, not the storage: 15 for NUV_PIXELFORMAT_RGB555, which takes 2 bytes. On
   a FourCC it returns the second character instead, so rule those codes out first. */
#define NUV_BITSPERPIXEL(X) (((X) >> 8) & 0xFF)
/* The top four bits of an ASCII character code are 2 to 7 when it is printable, so the last
   character of a FourCC cannot look like the structured marker 1. Code 0 is excluded and counts as
   neither kind. */
#define NUV_ISPIXELFORMAT_FOURCC(X) ((X) && (NUV_PIXELFLAG(X) != 1))
/* The three packed YUV codes average 2 bytes a pixel; other FourCCs give 1, which does not cover
   their extra chroma data. The 1-bit and 4-bit indexed codes give 0 because their byte field is 0,
   so a row size must come from the bit count there. The argument is evaluated several times and
   must have no side effects. */
#define NUV_BYTESPERPIXEL(X)                                                           \
    (NUV_ISPIXELFORMAT_FOURCC(X)                                                       \
         ? ((((X) == NUV_PIXELFORMAT_YUY2) || ((X) == NUV_PIXELFORMAT_UYVY) ||         \
             ((X) == NUV_PIXELFORMAT_YVYU))                                            \
                ? 2                                                                    \
                : 1)                                                                   \
         : (((X) >> 0) & 0xFF))
/* The FourCC test comes first because the type field of a FourCC is just part of a character.
   NUV_PIXELFORMAT_NV21, 0x3132564E, has 1 in that field and would otherwise pass as
   NUV_PIXELTYPE_INDEX1. */
#define NUV_ISPIXELFORMAT_INDEXED(X)                                                   \
    (!NUV_ISPIXELFORMAT_FOURCC(X) &&                                                   \
     ((NUV_PIXELTYPE(X) == NUV_PIXELTYPE_INDEX1) ||                                    \
      (NUV_PIXELTYPE(X) == NUV_PIXELTYPE_INDEX4) ||                                    \
      (NUV_PIXELTYPE(X) == NUV_PIXELTYPE_INDEX8)))
#define NUV_ISPIXELFORMAT_PACKED(X)                                                    \
    (!NUV_ISPIXELFORMAT_FOURCC(X) &&                                                   \
     ((NUV_PIXELTYPE(X) == NUV_PIXELTYPE_PACKED8) ||                                   \
      (NUV_PIXELTYPE(X) == NUV_PIXELTYPE_PACKED16) ||                                  \
      (NUV_PIXELTYPE(X) == NUV_PIXELTYPE_PACKED32)))
#define NUV_ISPIXELFORMAT_ARRAY(X)                                                     \
    (!NUV_ISPIXELFORMAT_FOURCC(X) && (NUV_PIXELTYPE(X) >= NUV_PIXELTYPE_ARRAYU8) &&    \
     (NUV_PIXELTYPE(X) <= NUV_PIXELTYPE_ARRAYF32))
/* The same order number means different things in the two families, so the type has to be settled
   before the order is compared. Order 4 is RGBA for packed types but BGR for array types:
   NUV_PIXELFORMAT_RGBA8888 has alpha, NUV_PIXELFORMAT_BGR24 has none. Indexed and FourCC codes
   give false. */
#define NUV_ISPIXELFORMAT_ALPHA(X)                                                     \
    ((NUV_ISPIXELFORMAT_PACKED(X) &&                                                   \
      ((NUV_PIXELORDER(X) == NUV_PACKEDORDER_ARGB) ||                                  \
       (NUV_PIXELORDER(X) == NUV_PACKEDORDER_RGBA) ||                                  \
       (NUV_PIXELORDER(X) == NUV_PACKEDORDER_ABGR) ||                                  \
       (NUV_PIXELORDER(X) == NUV_PACKEDORDER_BGRA))) ||                                \
     (NUV_ISPIXELFORMAT_ARRAY(X) &&                                                    \
      ((NUV_PIXELORDER(X) == NUV_ARRAYORDER_RGBA) ||                                   \
       (NUV_PIXELORDER(X) == NUV_ARRAYORDER_ARGB) ||                                   \
       (NUV_PIXELORDER(X) == NUV_ARRAYORDER_BGRA) ||                                   \
       (NUV_PIXELORDER(X) == NUV_ARRAYORDER_ABGR))))

/* Structured values are written out as the results of NUV_DEFINE_PIXELFORMAT and must stay in step
   with its field positions. Every value is below 0x80000000 and so fits a signed 32-bit int. */
typedef enum NUV_PixelFormatEnum {
    NUV_PIXELFORMAT_UNKNOWN = 0,
    /* For the sub-byte indexed codes the order field holds a NUV_BITMAPORDER value: 1 here, 2 in
       the MSB variant. */
    NUV_PIXELFORMAT_INDEX1LSB = 0x11100100,
    NUV_PIXELFORMAT_INDEX1MSB = 0x11200100,
    NUV_PIXELFORMAT_INDEX4LSB = 0x12100400,
    NUV_PIXELFORMAT_INDEX4MSB = 0x12200400,
    NUV_PIXELFORMAT_INDEX8 = 0x13000801,
    NUV_PIXELFORMAT_RGB332 = 0x14110801,
    NUV_PIXELFORMAT_RGB444 = 0x15120C02,
    NUV_PIXELFORMAT_RGB555 = 0x15130F02,
    NUV_PIXELFORMAT_RGB565 = 0x15151002,
    NUV_PIXELFORMAT_ARGB4444 = 0x15321002,
    NUV_PIXELFORMAT_ARGB1555 = 0x15331002,
    NUV_PIXELFORMAT_RGBA4444 = 0x15421002,
    NUV_PIXELFORMAT_RGBA5551 = 0x15441002,
    NUV_PIXELFORMAT_BGR444 = 0x15520C02,
    NUV_PIXELFORMAT_BGR555 = 0x15530F02,
    NUV_PIXELFORMAT_BGR565 = 0x15551002,
    NUV_PIXELFORMAT_ABGR4444 = 0x15721002,
    NUV_PIXELFORMAT_ABGR1555 = 0x15731002,
    NUV_PIXELFORMAT_BGRA4444 = 0x15821002,
    NUV_PIXELFORMAT_BGRA5551 = 0x15841002,
    /* Has 24 colour bits in a 4-byte pixel, unlike NUV_PIXELFORMAT_RGB24, which takes 3 bytes and
       is an array type. */
    NUV_PIXELFORMAT_RGB888 = 0x16161804,
    NUV_PIXELFORMAT_RGBX8888 = 0x16261804,
    NUV_PIXELFORMAT_ARGB8888 = 0x16362004,
    NUV_PIXELFORMAT_ARGB2101010 = 0x16372004,
    NUV_PIXELFORMAT_RGBA8888 = 0x16462004,
    NUV_PIXELFORMAT_BGR888 = 0x16561804,
    NUV_PIXELFORMAT_BGRX8888 = 0x16661804,
    NUV_PIXELFORMAT_ABGR8888 = 0x16762004,
    NUV_PIXELFORMAT_BGRA8888 = 0x16862004,
    NUV_PIXELFORMAT_RGB24 = 0x17101803,
    NUV_PIXELFORMAT_BGR24 = 0x17401803,
    NUV_PIXELFORMAT_EXTERNAL_OES = 0x2053454F,
    /* FourCC values hold their first character in the lowest byte, as NUV_FOURCC does: 0x4E, 0x56,
       0x32, 0x31 spell N, V, 2, 1. */
    NUV_PIXELFORMAT_NV21 = 0x3132564E,
    NUV_PIXELFORMAT_NV12 = 0x3231564E,
    NUV_PIXELFORMAT_YV12 = 0x32315659,
    NUV_PIXELFORMAT_YUY2 = 0x32595559,
    NUV_PIXELFORMAT_YVYU = 0x55595659,
    NUV_PIXELFORMAT_IYUV = 0x56555949,
    NUV_PIXELFORMAT_UYVY = 0x59565955
} NUV_PixelFormatEnum;

typedef struct NUV_Color {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
} NUV_Color;

typedef struct NUV_Palette {
    int ncolors;
    NUV_Color *colors;
    /* Writing to the colors array directly leaves this unchanged, so code that compares versions
       would miss the change. A 32-bit counter wraps from 0xFFFFFFFF to 0, a value the bump has to
       skip. */
    uint32_t version; /* never 0; bumped by every NUV_SetPaletteColors */
    int refcount;
} NUV_Palette;

/* Copying the struct duplicates the palette pointer, the count and the list link without
   registering a new holder, so pass records by pointer. */
typedef struct NUV_PixelFormat {
    uint32_t format;
    NUV_Palette *palette;
    uint8_t bits_per_pixel;
    uint8_t bytes_per_pixel;
    uint32_t r_mask;
    uint32_t g_mask;
    uint32_t b_mask;
    uint32_t a_mask;
    uint8_t r_loss;
    uint8_t g_loss;
    uint8_t b_loss;
    uint8_t a_loss;
    uint8_t r_shift;
    uint8_t g_shift;
    uint8_t b_shift;
    uint8_t a_shift;
    int refcount;
    /* One link per record means a record can be in only one list at a time. */
    struct NUV_PixelFormat *next;
} NUV_PixelFormat;

/* Name of a code; "NUV_PIXELFORMAT_UNKNOWN" for a code without a name. */
NUV_DECLSPEC const char *NUV_GetPixelFormatName(uint32_t format);
/* 1 on success; 0 with the error set for FourCC and unknown codes. */
NUV_DECLSPEC NUV_bool NUV_PixelFormatEnumToMasks(uint32_t format, int *bpp, uint32_t *r_mask,
                                                 uint32_t *g_mask, uint32_t *b_mask,
                                                 uint32_t *a_mask);
/* 0 when nothing matches; sets no error. */
NUV_DECLSPEC uint32_t NUV_MasksToPixelFormatEnum(int bpp, uint32_t r_mask, uint32_t g_mask,
                                                 uint32_t b_mask, uint32_t a_mask);
/* For a non-indexed code the result may already be in use elsewhere, so a changed mask or shift
   would affect the other holders too. */
NUV_DECLSPEC NUV_PixelFormat *NUV_AllocFormat(uint32_t pixel_format);
/* Release records here and not with NUV_free, since a shared record can have other holders. */
NUV_DECLSPEC void NUV_FreeFormat(NUV_PixelFormat *format);
NUV_DECLSPEC NUV_Palette *NUV_AllocPalette(int ncolors);
NUV_DECLSPEC int NUV_SetPixelFormatPalette(NUV_PixelFormat *format, NUV_Palette *palette);
/* -1 without an error text for a null palette or a range cut short. */
NUV_DECLSPEC int NUV_SetPaletteColors(NUV_Palette *palette, const NUV_Color *colors,
                                      int firstcolor, int ncolors);
NUV_DECLSPEC void NUV_FreePalette(NUV_Palette *palette);
NUV_DECLSPEC uint32_t NUV_MapRGB(const NUV_PixelFormat *format, uint8_t r, uint8_t g, uint8_t b);
NUV_DECLSPEC uint32_t NUV_MapRGBA(const NUV_PixelFormat *format, uint8_t r, uint8_t g, uint8_t b,
                                  uint8_t a);
/* The format record must not be null. */
NUV_DECLSPEC void NUV_GetRGB(uint32_t pixel, const NUV_PixelFormat *format, uint8_t *r,
                             uint8_t *g, uint8_t *b);
NUV_DECLSPEC void NUV_GetRGBA(uint32_t pixel, const NUV_PixelFormat *format, uint8_t *r,
                              uint8_t *g, uint8_t *b, uint8_t *a);
NUV_DECLSPEC void NUV_CalculateGammaRamp(float gamma, uint16_t *ramp);

NUV_END_C_DECLS

#endif
