/* Native handles behind a window, for code that talks to the platform
   directly. */
#ifndef NUV_syswm_h_
#define NUV_syswm_h_

#include "NUV_stdinc.h"
#include "NUV_version.h"
#include "NUV_video.h"

NUV_BEGIN_C_DECLS

typedef enum NUV_SYSWM_TYPE {
    NUV_SYSWM_UNKNOWN = 0,
    NUV_SYSWM_ANDROID = 9
} NUV_SYSWM_TYPE;

/* Set version (NUV_VERSION) before asking; the answer fills the rest. */
typedef struct NUV_SysWMinfo {
    NUV_version version;
    NUV_SYSWM_TYPE subsystem;
    union {
        struct {
            void *window;  /* ANativeWindow* */
            void *surface; /* EGLSurface */
        } android;
        uint8_t dummy[64];
    } info;
} NUV_SysWMinfo;

NUV_DECLSPEC NUV_bool NUV_GetWindowWMInfo(NUV_Window *window, NUV_SysWMinfo *info);

NUV_END_C_DECLS

#endif
