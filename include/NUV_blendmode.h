/* Blend modes shared by surfaces and renderers. Surfaces accept only the
   five named modes; renderers add composed custom modes on top. */
#ifndef NUV_blendmode_h_
#define NUV_blendmode_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

typedef enum NUV_BlendMode {
    NUV_BLENDMODE_NONE = 0x00000000,  /* dst = src */
    NUV_BLENDMODE_BLEND = 0x00000001, /* dst = src * srcA + dst * (1 - srcA) */
    NUV_BLENDMODE_ADD = 0x00000002,   /* dst = src * srcA + dst */
    NUV_BLENDMODE_MOD = 0x00000004,   /* dst = src * dst */
    NUV_BLENDMODE_MUL = 0x00000008,   /* dst = src * dst + dst * (1 - srcA) */
    NUV_BLENDMODE_INVALID = 0x7FFFFFFF
} NUV_BlendMode;

NUV_END_C_DECLS

#endif
