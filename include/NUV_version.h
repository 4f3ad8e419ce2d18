/* Version of the library these headers describe. */
#ifndef NUV_version_h_
#define NUV_version_h_

#include "NUV_stdinc.h"

#define NUV_MAJOR_VERSION 2
#define NUV_MINOR_VERSION 28
#define NUV_PATCHLEVEL 4

#define NUV_VERSIONNUM(x, y, z) ((x) * 1000 + (y) * 100 + (z))
#define NUV_COMPILEDVERSION \
    NUV_VERSIONNUM(NUV_MAJOR_VERSION, NUV_MINOR_VERSION, NUV_PATCHLEVEL)
#define NUV_VERSION_ATLEAST(x, y, z) (NUV_COMPILEDVERSION >= NUV_VERSIONNUM(x, y, z))

#define NUV_VERSION(v)                     \
    do {                                   \
        (v)->major = NUV_MAJOR_VERSION;    \
        (v)->minor = NUV_MINOR_VERSION;    \
        (v)->patch = NUV_PATCHLEVEL;       \
    } while (0)

NUV_BEGIN_C_DECLS

typedef struct NUV_version {
    uint8_t major;
    uint8_t minor;
    uint8_t patch;
} NUV_version;

/* Fills *ver with the version of the running library; null does nothing.
   Thread: any. */
NUV_DECLSPEC void NUV_GetVersion(NUV_version *ver);
/* Constant revision text; never null. */
NUV_DECLSPEC const char *NUV_GetRevision(void);
/* Always 0. */
NUV_DECLSPEC int NUV_GetRevisionNumber(void);

NUV_END_C_DECLS

#endif
