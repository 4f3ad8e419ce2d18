// Identity queries.
#include "NUV_hints.h"
#include "NUV_version.h"

namespace {

// Read once per process: applications that compare versions numerically
// must not see the answer change under them, not even after NUV_Quit.
bool g_legacy_read = false;
bool g_legacy = false;

}  // namespace

extern "C" {

void NUV_GetVersion(NUV_version* ver) {
    if (!ver) return;
    NUV_VERSION(ver);
    if (!g_legacy_read) {
        g_legacy = NUV_GetHintBoolean("NUV_LEGACY_VERSION", NUV_FALSE);
        g_legacy_read = true;
    }
    if (g_legacy) {
        ver->patch = ver->minor;
        ver->minor = 0;
    }
}

const char* NUV_GetRevision(void) { return "NUV-release-2.28.4-0-g4e7c1a9d2"; }

int NUV_GetRevisionNumber(void) { return 0; }

}  // extern "C"
