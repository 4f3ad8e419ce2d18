/* Odds and ends that hand work to the platform. */
#ifndef NUV_misc_h_
#define NUV_misc_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* Asks the system to open url in its default handler: 0 on success, -1 with
   the error text set. A null url is an invalid parameter. */
NUV_DECLSPEC int NUV_OpenURL(const char *url);

NUV_END_C_DECLS

#endif
