/* Processor count, cache line, instruction-set features, system memory and
   memory aligned for vector instructions. Every query may be called from any
   thread; the answers are computed once. */
#ifndef NUV_cpuinfo_h_
#define NUV_cpuinfo_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* Online processors, at least 1. */
NUV_DECLSPEC int NUV_GetCPUCount(void);
/* Bytes in a cache line: 128 on this platform. */
NUV_DECLSPEC int NUV_GetCPUCacheLineSize(void);
NUV_DECLSPEC NUV_bool NUV_HasRDTSC(void);
NUV_DECLSPEC NUV_bool NUV_HasAltiVec(void);
NUV_DECLSPEC NUV_bool NUV_HasMMX(void);
NUV_DECLSPEC NUV_bool NUV_Has3DNow(void);
NUV_DECLSPEC NUV_bool NUV_HasSSE(void);
NUV_DECLSPEC NUV_bool NUV_HasSSE2(void);
NUV_DECLSPEC NUV_bool NUV_HasSSE3(void);
NUV_DECLSPEC NUV_bool NUV_HasSSE41(void);
NUV_DECLSPEC NUV_bool NUV_HasSSE42(void);
NUV_DECLSPEC NUV_bool NUV_HasAVX(void);
NUV_DECLSPEC NUV_bool NUV_HasAVX2(void);
NUV_DECLSPEC NUV_bool NUV_HasAVX512F(void);
/* Always true on this platform. */
NUV_DECLSPEC NUV_bool NUV_HasARMSIMD(void);
/* The kernel's hardware capability word has its NEON bit (0x1000). */
NUV_DECLSPEC NUV_bool NUV_HasNEON(void);
NUV_DECLSPEC NUV_bool NUV_HasLSX(void);
NUV_DECLSPEC NUV_bool NUV_HasLASX(void);
/* Physical memory in MiB. */
NUV_DECLSPEC int NUV_GetSystemRAM(void);

/* Alignment in bytes that NUV_SIMDAlloc guarantees (16 here). */
NUV_DECLSPEC size_t NUV_SIMDGetAlignment(void);
/* Aligned blocks; null on overflow or out of memory. Free only with
   NUV_SIMDFree, which ignores null. NUV_SIMDRealloc keeps the old block on
   failure and behaves like NUV_SIMDAlloc for a null mem. */
NUV_DECLSPEC void *NUV_SIMDAlloc(const size_t len);
NUV_DECLSPEC void *NUV_SIMDRealloc(void *mem, const size_t len);
NUV_DECLSPEC void NUV_SIMDFree(void *ptr);

NUV_END_C_DECLS

#endif
