/* Where the application lives and where it may keep its files. */
#ifndef NUV_filesystem_h_
#define NUV_filesystem_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* Not available on this platform: null with "That operation is not
   supported". */
NUV_DECLSPEC char *NUV_GetBasePath(void);
/* The app's internal storage directory followed by "/", freed by the caller
   with NUV_free; null when that directory cannot be had. org and app are not
   used on this platform. */
NUV_DECLSPEC char *NUV_GetPrefPath(const char *org, const char *app);

NUV_END_C_DECLS

#endif
