// Battery state, from the sticky battery intent on the Java side.
#include "NUV_power.h"

#include "core/android/android_bridge.h"

extern "C" NUV_PowerState NUV_GetPowerInfo(int* seconds, int* percent) {
    bool plugged = false, charged = false, battery = false;
    int secs = -1, pct = -1;
    NUV_PowerState state;
    if (nuv::android::get_power_info(&plugged, &charged, &battery, &secs, &pct) != 0) {
        state = NUV_POWERSTATE_UNKNOWN;
        secs = pct = -1;
    } else if (!plugged) {
        state = NUV_POWERSTATE_ON_BATTERY;
    } else if (charged) {
        state = NUV_POWERSTATE_CHARGED;
    } else if (battery) {
        state = NUV_POWERSTATE_CHARGING;
    } else {
        state = NUV_POWERSTATE_NO_BATTERY;
        secs = pct = -1;
    }
    if (seconds) *seconds = secs;
    if (percent) *percent = pct;
    return state;
}
