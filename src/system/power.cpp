// Battery state, from the sticky battery intent on the Java side.
#include "NUV_power.h"

#include "core/android/android_bridge.h"
#include "system_internal.h"

namespace nuv::system {

// Turns a battery report into a power state plus optional seconds and percent. NUV_GetPowerInfo
// fills the report through the Android bridge, and the first matching test decides: a failed
// query, then unplugged, charged, battery present, none.
NUV_PowerState power_state(const BatteryReport& report, int* seconds, int* percent) {
    NUV_PowerState state;
    bool known_charge = true;
    if (!report.ok) {
        state = NUV_POWERSTATE_UNKNOWN;
        known_charge = false;
    } else if (!report.plugged) {
        state = NUV_POWERSTATE_ON_BATTERY;
    } else if (report.charged) {
        state = NUV_POWERSTATE_CHARGED;
    } else if (report.battery) {
        state = NUV_POWERSTATE_CHARGING;
    } else {
        state = NUV_POWERSTATE_NO_BATTERY;
        known_charge = false;
    }
    // Without a usable battery reading both outputs become -1, whatever the report holds; either
    // pointer may be null.
    if (seconds) *seconds = known_charge ? report.seconds : -1;
    if (percent) *percent = known_charge ? report.percent : -1;
    return state;
}

}  // namespace nuv::system

extern "C" NUV_PowerState NUV_GetPowerInfo(int* seconds, int* percent) {
    nuv::system::BatteryReport report;
    // A zero return marks the report as usable.
    report.ok = nuv::android::get_power_info(&report.plugged, &report.charged, &report.battery,
                                             &report.seconds, &report.percent) == 0;
    return nuv::system::power_state(report, seconds, percent);
}
