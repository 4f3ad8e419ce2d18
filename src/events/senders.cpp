// Senders for the library's own producers. Each checks its type first and
// builds a zeroed record, so applications never see stale bytes.
#include <cstring>

#include "events/events_internal.h"
#include "events/queue_internal.h"
#include "internal.h"

namespace nuv::events {
namespace {

// Builds zeroed records for quit, drop, display and similar notices and hands them to the queue
// through push, which folds a filtered and a failed push into the same 0. Types without extra
// fields share send_plain. Drop sending also keeps state between calls: a flag that tells whether
// the current run of drops has had its begin record.
bool g_app_dropping = false;  // drops that arrive without a window

int send_plain(uint32_t type) {
    if (!enabled(type)) return 0;
    NUV_Event event = {};
    event.type = type;
    return push(event);
}

char* copy_text(const char* text) {
    if (!text) return nullptr;
    const size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(alloc_for_caller(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

}  // namespace

int push(NUV_Event& event) { return push_event(&event) == 1 ? 1 : 0; }

int send_quit() {
    // Cleared even when NUV_QUIT is disabled, so a signal noted earlier does not stay pending
    // after this call.
    g_signal_pending.store(0);
    return send_plain(NUV_QUIT);
}

int send_app_event(uint32_t type) { return send_plain(type); }
int send_keymap_changed() { return send_plain(NUV_KEYMAPCHANGED); }
int send_locale_changed() { return send_plain(NUV_LOCALECHANGED); }
int send_clipboard_update() { return send_plain(NUV_CLIPBOARDUPDATE); }

int send_display_event(uint32_t display_index, uint8_t sub_type, int32_t data1) {
    if (!enabled(NUV_DISPLAYEVENT)) return 0;
    NUV_Event event = {};
    event.display.type = NUV_DISPLAYEVENT;
    event.display.display = display_index;
    event.display.event = sub_type;
    event.display.data1 = data1;
    return push(event);
}

// Uses the caller's flag, or g_app_dropping when is_dropping is null. Two files and a complete
// queue as begin, file, file, complete; the queued complete clears the flag, so the next drop
// opens with a new begin.
int send_drop(bool* is_dropping, uint32_t windowid, uint32_t type, const char* text) {
    if (!enabled(type)) return 0;
    bool& dropping = is_dropping ? *is_dropping : g_app_dropping;
    if (!dropping) {
        NUV_Event begin = {};
        begin.drop.type = NUV_DROPBEGIN;
        begin.drop.windowid = windowid;
        // Without a queued begin the flag stays false, so the next call tries the begin again.
        if (!push(begin)) return 0;
        dropping = true;
    }
    NUV_Event event = {};
    event.drop.type = type;
    event.drop.file = copy_text(text);
    event.drop.windowid = windowid;
    const int queued = push(event);
    // Not queued: nobody else will ever free the copy.
    if (!queued) NUV_free(event.drop.file);
    if (queued && type == NUV_DROPCOMPLETE) dropping = false;
    return queued;
}

int send_syswm(NUV_SysWMmsg* msg) {
    if (!enabled(NUV_SYSWMEVENT)) return 0;
    NUV_Event event = {};
    event.syswm.type = NUV_SYSWMEVENT;
    event.syswm.msg = msg;
    return push(event);
}

}  // namespace nuv::events
