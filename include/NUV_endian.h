/* Byte order of the build and byte swapping. */
#ifndef NUV_endian_h_
#define NUV_endian_h_

#include "NUV_stdinc.h"

/* Settles the build's byte order from the compiler's macros, little-endian if they are missing,
   then maps each LE or BE macro to a byte reversal or to nothing. */
#define NUV_LIL_ENDIAN 1234
#define NUV_BIG_ENDIAN 4321

#if defined(__BYTE_ORDER__) && (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
#define NUV_BYTEORDER NUV_BIG_ENDIAN
#else
#define NUV_BYTEORDER NUV_LIL_ENDIAN
#endif

/* The shift works on a promoted int, so the cast must drop the excess: 0x1234 gives 0x123412, cut
   to 0x3412. */
static inline uint16_t NUV_Swap16(uint16_t x) { return (uint16_t)((x << 8) | (x >> 8)); }

static inline uint32_t NUV_Swap32(uint32_t x)
{
    return (x << 24) | ((x << 8) & 0x00FF0000U) | ((x >> 8) & 0x0000FF00U) | (x >> 24);
}

static inline uint64_t NUV_Swap64(uint64_t x)
{
    /* Reverses each half, then exchanges them: 0x0102030405060708 becomes 0x0807060504030201. */
    return ((uint64_t)NUV_Swap32((uint32_t)x) << 32) | NUV_Swap32((uint32_t)(x >> 32));
}

#if NUV_BYTEORDER == NUV_LIL_ENDIAN
#define NUV_SwapLE16(x) (x)
#define NUV_SwapLE32(x) (x)
#define NUV_SwapLE64(x) (x)
#define NUV_SwapBE16(x) NUV_Swap16(x)
#define NUV_SwapBE32(x) NUV_Swap32(x)
#define NUV_SwapBE64(x) NUV_Swap64(x)
#else
#define NUV_SwapLE16(x) NUV_Swap16(x)
#define NUV_SwapLE32(x) NUV_Swap32(x)
#define NUV_SwapLE64(x) NUV_Swap64(x)
#define NUV_SwapBE16(x) (x)
#define NUV_SwapBE32(x) (x)
#define NUV_SwapBE64(x) (x)
#endif

#endif
