// Identity queries.
#include "NUV_version.h"

extern "C" {

void NUV_GetVersion(NUV_version* ver) {
    if (!ver) return;
    NUV_VERSION(ver);
}

const char* NUV_GetRevision(void) { return "NUV-release-2.28.4-0-g4e7c1a9d2"; }

int NUV_GetRevisionNumber(void) { return 0; }

}  // extern "C"
