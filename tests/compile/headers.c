/* Every public header, compiled as C99 with warnings as errors. */
#include "NUV.h"
#include "NUV_main.h"

int nuv_header_check_c(void) { return (int)sizeof(NUV_version); }
