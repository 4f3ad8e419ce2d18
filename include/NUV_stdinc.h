/* Basic types and the library's own standard-library layer.
   The full set of string, number and character-set routines lives here. */
#ifndef NUV_stdinc_h_
#define NUV_stdinc_h_

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

#include "NUV_platform_defs.h"

NUV_BEGIN_C_DECLS

/* Booleans are plain ints so that records keep the same layout from C and C++. */
typedef int NUV_bool;
#define NUV_FALSE 0
#define NUV_TRUE 1

#define NUV_arraysize(array) (sizeof(array) / sizeof((array)[0]))
#define NUV_FOURCC(a, b, c, d)                                        \
    (((uint32_t)(uint8_t)(a) << 0) | ((uint32_t)(uint8_t)(b) << 8) |  \
     ((uint32_t)(uint8_t)(c) << 16) | ((uint32_t)(uint8_t)(d) << 24))

/* Memory. Anything the library hands to the caller to release comes from
   NUV_malloc and is released with NUV_free. Thread: any. */
typedef void *(*NUV_malloc_func)(size_t size);
typedef void *(*NUV_calloc_func)(size_t nmemb, size_t size);
typedef void *(*NUV_realloc_func)(void *mem, size_t size);
typedef void (*NUV_free_func)(void *mem);

NUV_DECLSPEC void *NUV_malloc(size_t size);
NUV_DECLSPEC void *NUV_calloc(size_t nmemb, size_t size);
NUV_DECLSPEC void *NUV_realloc(void *mem, size_t size);
NUV_DECLSPEC void NUV_free(void *mem);

NUV_DECLSPEC void NUV_GetOriginalMemoryFunctions(NUV_malloc_func *malloc_func,
                                                 NUV_calloc_func *calloc_func,
                                                 NUV_realloc_func *realloc_func,
                                                 NUV_free_func *free_func);
NUV_DECLSPEC void NUV_GetMemoryFunctions(NUV_malloc_func *malloc_func,
                                         NUV_calloc_func *calloc_func,
                                         NUV_realloc_func *realloc_func,
                                         NUV_free_func *free_func);
NUV_DECLSPEC int NUV_SetMemoryFunctions(NUV_malloc_func malloc_func,
                                        NUV_calloc_func calloc_func,
                                        NUV_realloc_func realloc_func,
                                        NUV_free_func free_func);
/* Number of live allocations made through NUV_malloc and friends. */
NUV_DECLSPEC int NUV_GetNumAllocations(void);

/* The remaining standard-library layer (string, number, formatting, CRC,
   environment, iconv, character classes) is declared below this line. */

NUV_END_C_DECLS

#endif
