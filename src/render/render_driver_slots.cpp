// Stand-ins for the software YUV texture until it is built.
#include "NUV_error.h"
#include "render/render_internal.h"
