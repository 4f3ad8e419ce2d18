// Every public header, compiled as C++ with warnings as errors.
#include "NUV.h"
#include "NUV_main.h"

int nuv_header_check_cxx() { return static_cast<int>(sizeof(NUV_version)); }
