// Touch devices with their fingers, and the synthetic mouse that one
// tracked finger drives.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "NUV_events.h"
#include "NUV_mouse.h"
#include "events/events_internal.h"
#include "events/mouse_internal.h"
#include "events/touch_internal.h"
#include "events/window_link.h"
#include "internal.h"

namespace nuv::touch {

// Tracks touch devices and their fingers, and turns platform reports into finger events. A device
// has to be added before its touches are sent; send_touch and send_touch_motion look it up, let
// the tracked finger drive the left mouse button and pointer, then update the finger record and
// queue the event. Both repair lost reports: a second down first sends the missing up, and motion
// of an unknown finger becomes a down. The C functions at the end read the same device list.
struct TouchDevice {
    NUV_TouchID id;
    NUV_TouchDeviceType type;
    std::string name;
    // The first fingers_down entries of the array are the fingers now touching.
    int fingers_down = 0;
    // Records past fingers_down are free for reuse; they live as long as
    // the device so that pointers handed out stay valid.
    std::vector<std::unique_ptr<NUV_Finger>> fingers;
};

namespace {

// A position here is the public device index. Deleting a device can change the index of another,
// while ids stay fixed.
std::vector<std::unique_ptr<TouchDevice>> g_devices;

// The one finger that drives the synthetic mouse.
struct Tracking {
    // The two ids below mean something only while this is true.
    bool touching = false;
    NUV_TouchID touch_id = 0;
    NUV_FingerID finger_id = 0;
    bool is(NUV_TouchID id, NUV_FingerID finger) const {
        return touching && touch_id == id && finger_id == finger;
    }
} g_track;

// Sets no error on a miss, unlike lookup, so adding and deleting can probe for an id quietly.
int device_index(NUV_TouchID id) {
    for (size_t i = 0; i < g_devices.size(); ++i)
        if (g_devices[i]->id == id) return static_cast<int>(i);
    return -1;
}

NUV_Finger* finger_down(TouchDevice* device, NUV_FingerID id) {
    for (int i = 0; i < device->fingers_down; ++i)
        if (device->fingers[i]->id == id) return device->fingers[i].get();
    return nullptr;
}

// Reuses the first spare record if there is one: with 2 fingers down and 3 records, the new finger
// gets fingers[2]. The count grows only after allocation has succeeded, so a null return leaves
// the device unchanged.
NUV_Finger* add_finger(TouchDevice* device, NUV_FingerID id, float x, float y, float pressure) {
    try {
        if (device->fingers_down == static_cast<int>(device->fingers.size()))
            device->fingers.push_back(std::make_unique<NUV_Finger>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    NUV_Finger* finger = device->fingers[device->fingers_down++].get();
    *finger = {id, x, y, pressure};
    return finger;
}

void remove_finger(TouchDevice* device, NUV_Finger* finger) {
    for (int i = 0; i < device->fingers_down; ++i) {
        if (device->fingers[i].get() == finger) {
            // Swapping keeps the record allocated and the touching fingers contiguous, but changes
            // their order: removing A from A, B, C leaves C, B down and A spare.
            std::swap(device->fingers[i], device->fingers[device->fingers_down - 1]);
            --device->fingers_down;
            return;
        }
    }
}

// A normalized touch point as a pixel of the window.
void window_point(NUV_Window* window, float x, float y, int* px, int* py) {
    // The product is truncated and then clamped to the window: at a width of 800, x = 0.5 gives
    // 400, and x = 1.0 gives 800, which becomes 799.
    int w, h;
    window_size(window, &w, &h);
    *px = std::max(0, std::min(static_cast<int>(x * static_cast<float>(w)), w - 1));
    *py = std::max(0, std::min(static_cast<int>(y * static_cast<float>(h)), h - 1));
}

int push_finger(uint32_t type, NUV_TouchID id, NUV_FingerID finger_id, NUV_Window* window, float x,
                float y, float dx, float dy, float pressure) {
    if (!events::enabled(type)) return 0;
    NUV_Event event = {};
    event.tfinger.type = type;
    event.tfinger.touchid = id;
    event.tfinger.fingerid = finger_id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.dx = dx;
    event.tfinger.dy = dy;
    event.tfinger.pressure = pressure;
    event.tfinger.windowid = window_id(window);
    return events::push(event);
}

void drive_mouse_from_touch(NUV_TouchID id, NUV_FingerID finger_id, NUV_Window* window, bool down,
                            float x, float y) {
    if (window) {
        if (down && !g_track.touching) {
            int px, py;
            window_point(window, x, y, &px, &py);
            // The pointer moves before the button goes down, so the press lands at the touched
            // point.
            mouse::send_mouse_motion(window, NUV_TOUCH_MOUSEID, false, px, py);
            mouse::send_mouse_button(window, NUV_TOUCH_MOUSEID, NUV_PRESSED, NUV_BUTTON_LEFT);
        } else if (!down && g_track.is(id, finger_id)) {
            mouse::send_mouse_button(window, NUV_TOUCH_MOUSEID, NUV_RELEASED, NUV_BUTTON_LEFT);
        }
    }
    // Has to follow the block above, which tests the same state: with touching set earlier, the
    // press would not be sent. It also runs without a window, so tracking follows the finger even
    // then.
    if (down && !g_track.touching) {
        g_track = {true, id, finger_id};
    } else if (!down && g_track.is(id, finger_id)) {
        g_track.touching = false;
    }
}

}  // namespace

// A miss returns null even when the reset hook has run, so the current request is dropped; devices
// the hook may add serve later calls.
TouchDevice* lookup(NUV_TouchID id) {
    const int index = device_index(id);
    if (index >= 0) return g_devices[index].get();
    if (window_link().reset_touch) {
        set_error("Unknown touch id %d, resetting", static_cast<int>(id));
        window_link().reset_touch();
    } else {
        set_error("Unknown touch device id %d, cannot reset", static_cast<int>(id));
    }
    return nullptr;
}

int device_count() { return static_cast<int>(g_devices.size()); }
TouchDevice* device_at(int index) {
    return index >= 0 && index < device_count() ? g_devices[index].get() : nullptr;
}

int init() { return 0; }

// Deletes from the back, so no device has to move into a gap, then gives back the array's memory
// and forgets the tracked finger.
void quit() {
    while (!g_devices.empty()) delete_touch(g_devices.back()->id);
    g_devices.shrink_to_fit();
    g_track = Tracking{};
}

int add_touch(NUV_TouchID id, NUV_TouchDeviceType type, const char* name) {
    const int known = device_index(id);
    // A known id keeps its first type and name; the new arguments are ignored.
    if (known >= 0) return known;
    try {
        auto device = std::make_unique<TouchDevice>();
        device->id = id;
        device->type = type;
        device->name = name ? name : "";
        g_devices.push_back(std::move(device));
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
    return device_count() - 1;
}

void delete_touch(NUV_TouchID id) {
    const int index = device_index(id);
    if (index < 0) return;
    // The last device fills the gap: deleting index 0 of three leaves the former index 2 at 0. If
    // the device is itself the last, the self-move keeps it and pop_back frees it.
    g_devices[index] = std::move(g_devices.back());
    g_devices.pop_back();
    // Tracking must end with the device, or touching would stay true and no other finger could
    // take over the mouse.
    if (g_track.touching && g_track.touch_id == id) g_track.touching = false;
}

int send_touch(NUV_TouchID id, NUV_FingerID finger_id, NUV_Window* window, bool down, float x,
               float y, float pressure) {
    TouchDevice* device = lookup(id);
    if (!device) return -1;
    const mouse::Mouse& m = mouse::state();
    // Touches that carry the mouse's own touch id are left out, so a touch made from the mouse
    // does not become mouse input again.
    if (m.touch_mouse_events && id != NUV_MOUSE_TOUCHID)
        drive_mouse_from_touch(id, finger_id, window, down, x, y);
    if (id == NUV_MOUSE_TOUCHID && !m.mouse_touch_events) return 0;

    NUV_Finger* finger = finger_down(device, finger_id);
    // For a repeated down the nested call passes down as false, so it goes one level deep. It also
    // removes the old record, which keeps a finger id from being listed twice.
    if (down) {
        // Already down: the platform lost the up, so deliver it first.
        if (finger) send_touch(id, finger_id, window, false, x, y, pressure);
        if (!add_finger(device, finger_id, x, y, pressure)) return 0;
        return push_finger(NUV_FINGERDOWN, id, finger_id, window, x, y, 0, 0, pressure);
    }
    if (!finger) return 0;
    // The up reports the last stored position, not the x and y passed in: a finger stored at 0.5
    // and lifted at 0.6 is reported at 0.5. The pressure does come from the argument.
    const int queued = push_finger(NUV_FINGERUP, id, finger_id, window, finger->x, finger->y, 0, 0, pressure);
    // Done whether or not the event was queued, so the finger list follows the device and not the
    // queue.
    remove_finger(device, finger);
    return queued;
}

int send_touch_motion(NUV_TouchID id, NUV_FingerID finger_id, NUV_Window* window, float x, float y,
                      float pressure) {
    TouchDevice* device = lookup(id);
    if (!device) return -1;
    const mouse::Mouse& m = mouse::state();
    if (m.touch_mouse_events && id != NUV_MOUSE_TOUCHID && window && g_track.is(id, finger_id)) {
        int px, py;
        window_point(window, x, y, &px, &py);
        mouse::send_mouse_motion(window, NUV_TOUCH_MOUSEID, false, px, py);
    }
    if (id == NUV_MOUSE_TOUCHID && !m.mouse_touch_events) return 0;

    NUV_Finger* finger = finger_down(device, finger_id);
    if (!finger) return send_touch(id, finger_id, window, true, x, y, pressure);
    // Taken before the record is overwritten: moving from 0.25 to 0.5 gives dx = 0.25. A change of
    // pressure alone still sends an event, with dx and dy at 0.
    const float dx = x - finger->x, dy = y - finger->y, dpressure = pressure - finger->pressure;
    if (dx == 0 && dy == 0 && dpressure == 0) return 0;
    // Stored before the push, so motion that is not queued still counts and the next delta starts
    // from here.
    finger->x = x;
    finger->y = y;
    finger->pressure = pressure;
    return push_finger(NUV_FINGERMOTION, id, finger_id, window, x, y, dx, dy, pressure);
}

}  // namespace nuv::touch

namespace touch = nuv::touch;

extern "C" {

int NUV_GetNumTouchDevices(void) { return touch::device_count(); }

NUV_TouchID NUV_GetTouchDevice(int index) {
    const touch::TouchDevice* device = touch::device_at(index);
    if (!device) return nuv::set_error("Unknown touch device index %d", index), 0;
    return device->id;
}

const char* NUV_GetTouchName(int index) {
    const touch::TouchDevice* device = touch::device_at(index);
    if (!device) return NUV_SetError("Unknown touch device"), nullptr;
    // The text belongs to the device and goes away when the device is deleted.
    return device->name.c_str();
}

NUV_TouchDeviceType NUV_GetTouchDeviceType(NUV_TouchID id) {
    // An unknown id goes through lookup, so even this query can run the reset hook.
    const touch::TouchDevice* device = touch::lookup(id);
    return device ? device->type : NUV_TOUCH_DEVICE_INVALID;
}

int NUV_GetNumTouchFingers(NUV_TouchID id) {
    const touch::TouchDevice* device = touch::lookup(id);
    return device ? device->fingers_down : 0;
}

NUV_Finger* NUV_GetTouchFinger(NUV_TouchID id, int index) {
    touch::TouchDevice* device = touch::lookup(id);
    if (!device) return nullptr;
    if (index < 0 || index >= device->fingers_down) return NUV_SetError("Unknown touch finger"), nullptr;
    // This is the live record, not a copy. Motion changes it in place, and after the finger lifts
    // a later finger may reuse it; the memory lasts until the device is deleted.
    return device->fingers[index].get();
}

}  // extern "C"
