// Window state changes reported by drivers and input code: each updates
// the window record, runs the window's reaction and queues one
// NUV_WINDOWEVENT, with floods of moves, resizes and exposes collapsed to
// their newest event.
#include "NUV_hints.h"
#include "events/events_internal.h"
#include "video/video_internal.h"

namespace nuv::video {

namespace {

// Drops window reports that change nothing before they reach the event queue. SendWindowEvent
// hands each report to update_window, which compares it with the NUV_Window record, stores the
// change and runs the reaction, or answers false and ends the matter there. queue_window_event
// then clears superseded events through drop_matching, with a Removal carrying the request in and
// the finding out, and pushes the new one. Since the record changes first, it is current even when
// window events are disabled or a push fails.
bool is_undefined(int value) { return NUV_WINDOWPOS_ISUNDEFINED(value); }

// Clears before it sets, so a bit named in both ends up set: flags 0x6 with set 0x1 and clear 0x2
// become 0x5.
void set_flag(NUV_Window* window, uint32_t set, uint32_t clear) {
    window->flags = (window->flags & ~clear) | set;
}

// Applies the change; false when it changes nothing and no event is due.
bool update_window(NUV_Window* window, uint8_t type, int data1, int data2) {
    // Snapshot from before the change; the reactions below run after the record is updated and so
    // see the new state.
    const uint32_t f = window->flags;
    switch (type) {
    case NUV_WINDOWEVENT_SHOWN:
        if (f & NUV_WINDOW_SHOWN) return false;
        set_flag(window, NUV_WINDOW_SHOWN, NUV_WINDOW_HIDDEN | NUV_WINDOW_MINIMIZED);
        OnWindowShown(window);
        return true;
    case NUV_WINDOWEVENT_HIDDEN:
        if (!(f & NUV_WINDOW_SHOWN)) return false;
        set_flag(window, NUV_WINDOW_HIDDEN, NUV_WINDOW_SHOWN);
        OnWindowHidden(window);
        return true;
    case NUV_WINDOWEVENT_MOVED:
        if (is_undefined(data1) || is_undefined(data2)) return false;
        // Stored ahead of the equality test, so the windowed position is refreshed even when x and
        // y already match and no event follows.
        if (!(f & NUV_WINDOW_FULLSCREEN)) {
            window->windowed.x = data1;
            window->windowed.y = data2;
        }
        if (window->x == data1 && window->y == data2) return false;
        window->x = data1;
        window->y = data2;
        CheckWindowDisplayChanged(window);
        return true;
    case NUV_WINDOWEVENT_RESIZED:
        // A fullscreen size must not replace the windowed one: going from 800x600 to 1920x1080 in
        // fullscreen changes w and h but leaves windowed at 800x600.
        if (!(f & NUV_WINDOW_FULLSCREEN)) {
            window->windowed.w = data1;
            window->windowed.h = data2;
        }
        if (window->w == data1 && window->h == data2) return false;
        window->w = data1;
        window->h = data2;
        OnWindowResized(window);
        return true;
    case NUV_WINDOWEVENT_MINIMIZED:
        if (f & NUV_WINDOW_MINIMIZED) return false;
        // Minimized and maximized exclude each other, so setting one clears the other.
        set_flag(window, NUV_WINDOW_MINIMIZED, NUV_WINDOW_MAXIMIZED);
        OnWindowMinimized(window);
        return true;
    case NUV_WINDOWEVENT_MAXIMIZED:
        if (f & NUV_WINDOW_MAXIMIZED) return false;
        set_flag(window, NUV_WINDOW_MAXIMIZED, NUV_WINDOW_MINIMIZED);
        return true;
    case NUV_WINDOWEVENT_RESTORED:
        if (!(f & (NUV_WINDOW_MINIMIZED | NUV_WINDOW_MAXIMIZED))) return false;
        set_flag(window, 0, NUV_WINDOW_MINIMIZED | NUV_WINDOW_MAXIMIZED);
        OnWindowRestored(window);
        return true;
    case NUV_WINDOWEVENT_ENTER:
        if (f & NUV_WINDOW_MOUSE_FOCUS) return false;
        set_flag(window, NUV_WINDOW_MOUSE_FOCUS, 0);
        OnWindowEnter(window);
        return true;
    case NUV_WINDOWEVENT_LEAVE:
        if (!(f & NUV_WINDOW_MOUSE_FOCUS)) return false;
        set_flag(window, 0, NUV_WINDOW_MOUSE_FOCUS);
        return true;
    case NUV_WINDOWEVENT_FOCUS_GAINED:
        if (f & NUV_WINDOW_INPUT_FOCUS) return false;
        set_flag(window, NUV_WINDOW_INPUT_FOCUS, 0);
        OnWindowFocusGained(window);
        return true;
    case NUV_WINDOWEVENT_FOCUS_LOST:
        if (!(f & NUV_WINDOW_INPUT_FOCUS)) return false;
        set_flag(window, 0, NUV_WINDOW_INPUT_FOCUS);
        OnWindowFocusLost(window);
        return true;
    // Types without state to compare here, such as exposed, size-changed and close, never count as
    // repeats.
    default:
        return true;
    }
}

struct Removal {
    uint32_t windowid;
    uint8_t first;   // sub-type removed
    uint8_t second;  // also removed (RESIZED beside SIZE_CHANGED), or NONE
    bool saw_second;
};

// Event filter: 0 drops the event from the queue.
int drop_matching(void* userdata, NUV_Event* event) {
    auto* removal = static_cast<Removal*>(userdata);
    if (event->type != NUV_WINDOWEVENT || event->window.windowid != removal->windowid) return 1;
    if (event->window.event == removal->first) return 0;
    // The NONE test keeps an unused second slot from matching an event whose sub-type is NONE.
    if (removal->second != NUV_WINDOWEVENT_NONE && event->window.event == removal->second) {
        removal->saw_second = true;
        return 0;
    }
    return 1;
}

NUV_Event make_event(uint32_t windowid, uint8_t type, int data1, int data2) {
    NUV_Event event{};
    event.type = NUV_WINDOWEVENT;
    event.window.windowid = windowid;
    event.window.event = type;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

int queue_window_event(NUV_Window* window, uint8_t type, int data1, int data2) {
    NUV_Event event = make_event(window->id, type, data1, data2);
    Removal removal{window->id, type, NUV_WINDOWEVENT_NONE, false};
    switch (type) {
    case NUV_WINDOWEVENT_EXPOSED:
    case NUV_WINDOWEVENT_MOVED:
        NUV_FilterEvents(drop_matching, &removal);
        break;
    case NUV_WINDOWEVENT_SIZE_CHANGED:
        // With RESIZED 640x480 queued, a SIZE_CHANGED of 800x600 removes it and pushes RESIZED
        // 800x600 ahead of itself. If no RESIZED was waiting, none is added.
        removal.second = NUV_WINDOWEVENT_RESIZED;
        NUV_FilterEvents(drop_matching, &removal);
        if (removal.saw_second) {
            // One resize at the newest size survives the collapse.
            NUV_Event resized = make_event(window->id, NUV_WINDOWEVENT_RESIZED, data1, data2);
            if (!events::push(resized)) return 0;
        }
        break;
    default:
        break;
    }
    return events::push(event);
}

}  // namespace

int SendWindowEvent(NUV_Window* window, uint8_t windowevent, int data1, int data2) {
    if (!window) return 0;
    if (!update_window(window, windowevent, data1, data2)) return 0;
    int posted = 0;
    if (events::enabled(NUV_WINDOWEVENT)) posted = queue_window_event(window, windowevent, data1, data2);
    // Null prev and next mean this is the only window in the list. The quit does not depend on
    // posted, so it is sent even with window events disabled.
    if (windowevent == NUV_WINDOWEVENT_CLOSE && !window->prev && !window->next &&
        NUV_GetHintBoolean("NUV_QUIT_ON_LAST_WINDOW_CLOSE", NUV_TRUE))
        events::send_quit();
    return posted;
}

}  // namespace nuv::video
