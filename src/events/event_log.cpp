// One log line per queued event, for debugging input on a device where no
// debugger is attached. Verbosity 1 leaves out the high-rate motion and
// sensor types, 1 and 2 the window-system messages.
#include <cstdarg>
#include <cstdio>

#include "NUV_log.h"
#include "events/queue_internal.h"

namespace nuv::events {
namespace {

// Turns a queued event into one readable log line. log_event reads the verbosity, drops types that
// level hides, looks up a fixed name and lets describe format the fields into a Detail buffer.
// Types in the user range, and types without a name or a description, get their name and detail
// from log_event itself. The name tables are constant and the text lives on the caller's stack, so
// the atomic verbosity is the only changing state shared with other code.
struct TypeName {
    uint32_t type;
    const char* name;
};

// The # operator turns the enumerator into its own spelling, so the number and the printed name in
// a row cannot drift apart.
#define NUV_TYPE_NAME(t) {t, #t}
// Searched from front to back, so the order of rows carries no meaning. A type that describe
// handles also needs a row here: without one log_event finds no name, skips describe and prints
// the type as unknown.
constexpr TypeName kTypeNames[] = {
    NUV_TYPE_NAME(NUV_FIRSTEVENT), NUV_TYPE_NAME(NUV_QUIT), NUV_TYPE_NAME(NUV_APP_TERMINATING),
    NUV_TYPE_NAME(NUV_APP_LOWMEMORY), NUV_TYPE_NAME(NUV_APP_WILLENTERBACKGROUND),
    NUV_TYPE_NAME(NUV_APP_DIDENTERBACKGROUND), NUV_TYPE_NAME(NUV_APP_WILLENTERFOREGROUND),
    NUV_TYPE_NAME(NUV_APP_DIDENTERFOREGROUND), NUV_TYPE_NAME(NUV_LOCALECHANGED),
    NUV_TYPE_NAME(NUV_DISPLAYEVENT), NUV_TYPE_NAME(NUV_WINDOWEVENT), NUV_TYPE_NAME(NUV_SYSWMEVENT),
    NUV_TYPE_NAME(NUV_KEYDOWN), NUV_TYPE_NAME(NUV_KEYUP), NUV_TYPE_NAME(NUV_TEXTEDITING),
    NUV_TYPE_NAME(NUV_TEXTINPUT), NUV_TYPE_NAME(NUV_KEYMAPCHANGED),
    NUV_TYPE_NAME(NUV_TEXTEDITING_EXT), NUV_TYPE_NAME(NUV_MOUSEMOTION),
    NUV_TYPE_NAME(NUV_MOUSEBUTTONDOWN), NUV_TYPE_NAME(NUV_MOUSEBUTTONUP),
    NUV_TYPE_NAME(NUV_MOUSEWHEEL), NUV_TYPE_NAME(NUV_JOYAXISMOTION),
    NUV_TYPE_NAME(NUV_JOYBALLMOTION), NUV_TYPE_NAME(NUV_JOYHATMOTION),
    NUV_TYPE_NAME(NUV_JOYBUTTONDOWN), NUV_TYPE_NAME(NUV_JOYBUTTONUP),
    NUV_TYPE_NAME(NUV_JOYDEVICEADDED), NUV_TYPE_NAME(NUV_JOYDEVICEREMOVED),
    NUV_TYPE_NAME(NUV_JOYBATTERYUPDATED), NUV_TYPE_NAME(NUV_CONTROLLERAXISMOTION),
    NUV_TYPE_NAME(NUV_CONTROLLERBUTTONDOWN), NUV_TYPE_NAME(NUV_CONTROLLERBUTTONUP),
    NUV_TYPE_NAME(NUV_CONTROLLERDEVICEADDED), NUV_TYPE_NAME(NUV_CONTROLLERDEVICEREMOVED),
    NUV_TYPE_NAME(NUV_CONTROLLERDEVICEREMAPPED), NUV_TYPE_NAME(NUV_CONTROLLERTOUCHPADDOWN),
    NUV_TYPE_NAME(NUV_CONTROLLERTOUCHPADMOTION), NUV_TYPE_NAME(NUV_CONTROLLERTOUCHPADUP),
    NUV_TYPE_NAME(NUV_CONTROLLERSENSORUPDATE), NUV_TYPE_NAME(NUV_FINGERDOWN),
    NUV_TYPE_NAME(NUV_FINGERUP), NUV_TYPE_NAME(NUV_FINGERMOTION),
    NUV_TYPE_NAME(NUV_DOLLARGESTURE), NUV_TYPE_NAME(NUV_DOLLARRECORD),
    NUV_TYPE_NAME(NUV_MULTIGESTURE), NUV_TYPE_NAME(NUV_CLIPBOARDUPDATE),
    NUV_TYPE_NAME(NUV_DROPFILE), NUV_TYPE_NAME(NUV_DROPTEXT), NUV_TYPE_NAME(NUV_DROPBEGIN),
    NUV_TYPE_NAME(NUV_DROPCOMPLETE), NUV_TYPE_NAME(NUV_AUDIODEVICEADDED),
    NUV_TYPE_NAME(NUV_AUDIODEVICEREMOVED), NUV_TYPE_NAME(NUV_SENSORUPDATE),
    NUV_TYPE_NAME(NUV_RENDER_TARGETS_RESET), NUV_TYPE_NAME(NUV_RENDER_DEVICE_RESET),
    NUV_TYPE_NAME(NUV_POLLSENTINEL),
};
#undef NUV_TYPE_NAME

// Indexed directly by the window sub-type, so position is meaning: entry 0 is NONE and entry 18 is
// DISPLAY_CHANGED. A new name goes at the position of its enumerator value, and the bound of 19 in
// describe must grow with the table.
constexpr const char* kWindowEventNames[] = {
    "NUV_WINDOWEVENT_NONE (THIS IS PROBABLY A BUG!)", "NUV_WINDOWEVENT_SHOWN",
    "NUV_WINDOWEVENT_HIDDEN", "NUV_WINDOWEVENT_EXPOSED", "NUV_WINDOWEVENT_MOVED",
    "NUV_WINDOWEVENT_RESIZED", "NUV_WINDOWEVENT_SIZE_CHANGED", "NUV_WINDOWEVENT_MINIMIZED",
    "NUV_WINDOWEVENT_MAXIMIZED", "NUV_WINDOWEVENT_RESTORED", "NUV_WINDOWEVENT_ENTER",
    "NUV_WINDOWEVENT_LEAVE", "NUV_WINDOWEVENT_FOCUS_GAINED", "NUV_WINDOWEVENT_FOCUS_LOST",
    "NUV_WINDOWEVENT_CLOSE", "NUV_WINDOWEVENT_TAKE_FOCUS", "NUV_WINDOWEVENT_HIT_TEST",
    "NUV_WINDOWEVENT_ICCPROF_CHANGED", "NUV_WINDOWEVENT_DISPLAY_CHANGED"};
// Indexed by the display sub-type in the same way; its five entries match the bound of 5 in
// describe.
constexpr const char* kDisplayEventNames[] = {
    "NUV_DISPLAYEVENT_NONE (THIS IS PROBABLY A BUG!)", "NUV_DISPLAYEVENT_ORIENTATION",
    "NUV_DISPLAYEVENT_CONNECTED", "NUV_DISPLAYEVENT_DISCONNECTED", "NUV_DISPLAYEVENT_MOVED"};
// Stands in for a sub-type past the end of either table, so an unexpected value is still logged
// instead of indexing out of bounds.
constexpr const char* kUnknownSubType = "UNKNOWN (bug? fixme?)";

const char* type_name(uint32_t type) {
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type) return entry.name;
    // Null is a normal result, not an error: it sends log_event to its user-event and unknown-type
    // branches.
    return nullptr;
}

// Only called with a verbosity above 0, since log_event tests that first. At level 1 a finger
// press is logged but finger motion is not; level 2 adds the motion and sensor types, and level 3
// adds NUV_SYSWMEVENT.
bool is_logged(uint32_t type, int verbosity) {
    switch (type) {
        case NUV_POLLSENTINEL:
            // The sentinel is hidden at every level, although the name table has a row for it.
            return false;
        case NUV_MOUSEMOTION:
        case NUV_CONTROLLERTOUCHPADMOTION:
        case NUV_CONTROLLERSENSORUPDATE:
        case NUV_FINGERMOTION:
        case NUV_SENSORUPDATE:
            return verbosity >= 2;
        case NUV_SYSWMEVENT:
            return verbosity >= 3;
        default:
            return true;
    }
}

// Fixed-size text buffer for one event's detail, so logging an event needs no heap memory here.
// Each print starts again at the front and replaces the earlier text; nothing is appended.
class Detail {
public:
    // The format attribute counts the hidden this pointer as argument 1, which makes fmt argument
    // 2 and the first value argument 3. With it the compiler can check every format string in
    // describe against its arguments.
    void print(const char* fmt, ...) NUV_PRINTF_FORMAT(2, 3) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text_, sizeof(text_), fmt, ap);  // cut at 127 characters
        va_end(ap);
    }
    // Points into the object itself, so the result must not outlive the Detail.
    const char* text() const { return text_; }

private:
    // Starts empty because some types have nothing to add: describe prints nothing for them and
    // the log line is the bare name.
    char text_[128] = "";
};

const char* tf(unsigned v) { return v ? "true" : "false"; }
// Any value other than NUV_PRESSED reads as released, so a malformed state is not told apart here.
const char* pressed(unsigned v) { return v == NUV_PRESSED ? "pressed" : "released"; }

// The detail text of every type with a fixed name; false for types the
// caller names itself (user and unknown types).
bool describe(const NUV_Event& e, Detail& d) {
    // Read through the common view before the type is known, which relies on every event record
    // keeping its timestamp in the same place.
    const uint32_t ts = e.common.timestamp;
    switch (e.type) {
        case NUV_FIRSTEVENT: d.print(" (THIS IS PROBABLY A BUG!)"); break;
        case NUV_QUIT:
        case NUV_SYSWMEVENT: d.print(" (timestamp=%u)", ts); break;
        // These types carry no detail worth printing, yet they must be listed: falling to the
        // default would return false and log them as unknown.
        case NUV_APP_TERMINATING: case NUV_APP_LOWMEMORY: case NUV_APP_WILLENTERBACKGROUND:
        case NUV_APP_DIDENTERBACKGROUND: case NUV_APP_WILLENTERFOREGROUND:
        case NUV_APP_DIDENTERFOREGROUND: case NUV_LOCALECHANGED: case NUV_KEYMAPCHANGED:
        case NUV_CLIPBOARDUPDATE: case NUV_RENDER_TARGETS_RESET: case NUV_RENDER_DEVICE_RESET:
            break;
        case NUV_DISPLAYEVENT:
            // The bound is checked before the table is indexed: sub-type 4 prints
            // NUV_DISPLAYEVENT_MOVED, while 5 prints the unknown text.
            d.print(" (timestamp=%u display=%u event=%s data1=%d)", ts, e.display.display,
                    e.display.event < 5 ? kDisplayEventNames[e.display.event] : kUnknownSubType,
                    e.display.data1);
            break;
        case NUV_WINDOWEVENT:
            d.print(" (timestamp=%u windowid=%u event=%s data1=%d data2=%d)", ts, e.window.windowid,
                    e.window.event < 19 ? kWindowEventNames[e.window.event] : kUnknownSubType,
                    e.window.data1, e.window.data2);
            break;
        case NUV_KEYDOWN:
        case NUV_KEYUP:
            // The casts fix the argument type that %u expects, whatever integer or enum types the
            // keysym fields are declared with.
            d.print(" (timestamp=%u windowid=%u state=%s repeat=%s scancode=%u keycode=%u mod=%u)",
                    ts, e.key.windowid, pressed(e.key.state), tf(e.key.repeat),
                    (unsigned)e.key.keysym.scancode, (unsigned)e.key.keysym.keycode,
                    (unsigned)e.key.keysym.mod);
            break;
        case NUV_TEXTEDITING:
            // The precision stops reading after 32 characters, so the text needs no terminator
            // within that span.
            d.print(" (timestamp=%u windowid=%u text='%.32s' start=%d length=%d)", ts,
                    e.edit.windowid, e.edit.text, e.edit.start, e.edit.length);
            break;
        case NUV_TEXTEDITING_EXT:
            // Here the text is a pointer and may be null, which %s does not allow, so an empty
            // string takes its place. A long composition can use up the 127 characters, and then
            // start and length are cut off the line.
            d.print(" (timestamp=%u windowid=%u text='%s' start=%d length=%d)", ts,
                    e.editExt.windowid, e.editExt.text ? e.editExt.text : "", e.editExt.start,
                    e.editExt.length);
            break;
        case NUV_TEXTINPUT:
            d.print(" (timestamp=%u windowid=%u text='%.32s')", ts, e.text.windowid, e.text.text);
            break;
        case NUV_MOUSEMOTION:
            d.print(" (timestamp=%u windowid=%u which=%u state=%u x=%d y=%d xrel=%d yrel=%d)", ts,
                    e.motion.windowid, e.motion.which, e.motion.state, e.motion.x, e.motion.y,
                    e.motion.xrel, e.motion.yrel);
            break;
        case NUV_MOUSEBUTTONDOWN:
        case NUV_MOUSEBUTTONUP:
            d.print(" (timestamp=%u windowid=%u which=%u button=%u state=%s clicks=%u x=%d y=%d)",
                    ts, e.button.windowid, e.button.which, e.button.button,
                    pressed(e.button.state), e.button.clicks, e.button.x, e.button.y);
            break;
        case NUV_MOUSEWHEEL:
            // Any direction other than 0 prints as flipped. The whole-step and the precise amounts
            // are both shown, so rounding between them can be seen in the log.
            d.print(" (timestamp=%u windowid=%u which=%u x=%d y=%d preciseX=%f preciseY=%f "
                    "direction=%s)",
                    ts, e.wheel.windowid, e.wheel.which, e.wheel.x, e.wheel.y,
                    (double)e.wheel.preciseX, (double)e.wheel.preciseY,
                    e.wheel.direction ? "flipped" : "normal");
            break;
        case NUV_JOYAXISMOTION:
        case NUV_CONTROLLERAXISMOTION:
            // Controller axis events are read through the joystick view too, so the two records
            // must keep which, axis and value at the same offsets. The button and device cases
            // below lean on the same kind of match.
            d.print(" (timestamp=%u which=%d axis=%u value=%d)", ts, e.jaxis.which, e.jaxis.axis,
                    e.jaxis.value);
            break;
        case NUV_JOYBALLMOTION:
            d.print(" (timestamp=%u which=%d ball=%u xrel=%d yrel=%d)", ts, e.jball.which,
                    e.jball.ball, e.jball.xrel, e.jball.yrel);
            break;
        case NUV_JOYHATMOTION:
            d.print(" (timestamp=%u which=%d hat=%u value=%u)", ts, e.jhat.which, e.jhat.hat,
                    e.jhat.value);
            break;
        case NUV_JOYBUTTONDOWN: case NUV_JOYBUTTONUP:
        case NUV_CONTROLLERBUTTONDOWN: case NUV_CONTROLLERBUTTONUP:
            d.print(" (timestamp=%u which=%d button=%u state=%s)", ts, e.jbutton.which,
                    e.jbutton.button, pressed(e.jbutton.state));
            break;
        case NUV_JOYDEVICEADDED: case NUV_JOYDEVICEREMOVED: case NUV_CONTROLLERDEVICEADDED:
        case NUV_CONTROLLERDEVICEREMOVED: case NUV_CONTROLLERDEVICEREMAPPED:
            d.print(" (timestamp=%u which=%d)", ts, e.jdevice.which);
            break;
        case NUV_JOYBATTERYUPDATED:
            d.print(" (timestamp=%u which=%d level=%d)", ts, e.jbattery.which, e.jbattery.level);
            break;
        case NUV_CONTROLLERTOUCHPADDOWN: case NUV_CONTROLLERTOUCHPADMOTION:
        case NUV_CONTROLLERTOUCHPADUP:
            d.print(" (timestamp=%u which=%d touchpad=%d finger=%d x=%f y=%f pressure=%f)", ts,
                    e.ctouchpad.which, e.ctouchpad.touchpad, e.ctouchpad.finger,
                    (double)e.ctouchpad.x, (double)e.ctouchpad.y, (double)e.ctouchpad.pressure);
            break;
        case NUV_CONTROLLERSENSORUPDATE:
            d.print(" (timestamp=%u which=%d sensor=%d data[0]=%f data[1]=%f data[2]=%f)", ts,
                    e.csensor.which, e.csensor.sensor, (double)e.csensor.data[0],
                    (double)e.csensor.data[1], (double)e.csensor.data[2]);
            break;
        case NUV_FINGERDOWN: case NUV_FINGERUP: case NUV_FINGERMOTION:
            // The ids are widened to long long because %lld requires exactly that type, whatever
            // width the id types have.
            d.print(" (timestamp=%u touchid=%lld fingerid=%lld x=%f y=%f dx=%f dy=%f pressure=%f)",
                    ts, (long long)e.tfinger.touchid, (long long)e.tfinger.fingerid,
                    (double)e.tfinger.x, (double)e.tfinger.y, (double)e.tfinger.dx,
                    (double)e.tfinger.dy, (double)e.tfinger.pressure);
            break;
        case NUV_DOLLARGESTURE:
        case NUV_DOLLARRECORD:
            d.print(" (timestamp=%u touchid=%lld gestureid=%lld numfingers=%u error=%f x=%f y=%f)",
                    ts, (long long)e.dgesture.touchid, (long long)e.dgesture.gestureid,
                    e.dgesture.numfingers, (double)e.dgesture.error, (double)e.dgesture.x,
                    (double)e.dgesture.y);
            break;
        case NUV_MULTIGESTURE:
            d.print(" (timestamp=%u touchid=%lld dtheta=%f ddist=%f x=%f y=%f numfingers=%u)", ts,
                    (long long)e.mgesture.touchid, (double)e.mgesture.dtheta,
                    (double)e.mgesture.ddist, (double)e.mgesture.x, (double)e.mgesture.y,
                    (unsigned)e.mgesture.numfingers);
            break;
        case NUV_DROPFILE: case NUV_DROPTEXT: case NUV_DROPBEGIN: case NUV_DROPCOMPLETE:
            // The file pointer may be null and is then printed as a word. The name comes first, so
            // a path longer than the buffer pushes the timestamp and window id off the end.
            d.print(" (file='%s' timestamp=%u windowid=%u)", e.drop.file ? e.drop.file : "(null)",
                    ts, e.drop.windowid);
            break;
        case NUV_AUDIODEVICEADDED:
        case NUV_AUDIODEVICEREMOVED:
            d.print(" (timestamp=%u which=%u iscapture=%s)", ts, e.adevice.which,
                    tf(e.adevice.iscapture));
            break;
        case NUV_SENSORUPDATE:
            // Prints six values where the controller sensor case prints three.
            d.print(" (timestamp=%u which=%d data[0]=%f data[1]=%f data[2]=%f data[3]=%f "
                    "data[4]=%f data[5]=%f)",
                    ts, e.sensor.which, (double)e.sensor.data[0], (double)e.sensor.data[1],
                    (double)e.sensor.data[2], (double)e.sensor.data[3], (double)e.sensor.data[4],
                    (double)e.sensor.data[5]);
            break;
        default:
            // Leaves the Detail empty, and log_event then fills it for the type.
            return false;
    }
    return true;
}

}  // namespace

// Returns early before any formatting, so a hidden event costs little more than one load and a
// switch. The event is only read.
void log_event(const NUV_Event& event) {
    // One load serves both tests below, so a change made meanwhile cannot split the decision.
    // Relaxed order is enough because no other data is read on the strength of this value.
    const int verbosity = g_log_verbosity.load(std::memory_order_relaxed);
    if (verbosity <= 0 || !is_logged(event.type, verbosity)) return;
    Detail detail;
    const char* name = type_name(event.type);
    // Declared at function scope because name may point into it until the final log call. The
    // longest text is 14 characters of prefix plus 10 digits and a terminator, 25 bytes in all.
    char user_name[32];
    if (name && describe(event, detail)) {
        // named type with its detail
    } else if (event.type >= NUV_USEREVENT && event.type <= NUV_LASTEVENT) {
        // The offset is shown only when it is not 0: NUV_USEREVENT + 3 prints as NUV_USEREVENT+3,
        // and the base type prints without a suffix.
        if (event.type > NUV_USEREVENT) {
            std::snprintf(user_name, sizeof(user_name), "NUV_USEREVENT+%u",
                          (unsigned)(event.type - NUV_USEREVENT));
            name = user_name;
        } else {
            name = "NUV_USEREVENT";
        }
        // data1 and data2 belong to the application, so only their addresses are printed and they
        // are never followed.
        detail.print(" (timestamp=%u windowid=%u code=%d data1=%p data2=%p)",
                     event.common.timestamp, event.user.windowid, event.user.code,
                     event.user.data1, event.user.data2);
    } else {
        name = "UNKNOWN";
        detail.print(" #%u! (Bug? FIXME?)", (unsigned)event.type);
    }
    // Both parts are passed as arguments and not as the format, so a percent sign in typed text or
    // a file name is printed as it is.
    NUV_Log("NUV EVENT: %s%s", name, detail.text());
}

}  // namespace nuv::events
