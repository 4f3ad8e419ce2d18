// Cursors: the list of created cursors, the current and default cursor,
// and showing and hiding through the platform driver.
#include "NUV_events.h"
#include "events/mouse_internal.h"
#include "events/mouse_surface_link.h"
#include "internal.h"

namespace nuv::mouse {
namespace {

// Creates cursors through the platform driver, keeps them in a linked list in the shared mouse
// state and decides which one the driver shows. Bitmap creation expands its bits into a surface
// and hands that to colour cursor creation, which checks it and calls the driver. Showing, hiding
// and switching go through NUV_SetCursor, which weighs focus, visibility and relative mode.
// Creating a cursor from pixels needs the surface table installed first.
const SurfaceLink* g_surfaces = nullptr;

bool listed(NUV_Cursor* cursor) {
    for (NUV_Cursor* c = state().cursors; c; c = c->next)
        if (c == cursor) return true;
    return false;
}

NUV_Cursor* add_to_list(NUV_Cursor* cursor) {
    // A null from a failed driver call passes straight through, so callers can return the result
    // as it is.
    if (cursor) {
        cursor->next = state().cursors;
        state().cursors = cursor;
    }
    return cursor;
}

// Expands the 1-bit data and mask rows into ARGB pixels.
void expand_cursor_bits(const uint8_t* data, const uint8_t* mask, int w, int h, uint32_t* pixels,
                        int pitch_bytes) {
    constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kClear = 0;
    for (int row = 0; row < h; ++row) {
        uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + row * pitch_bytes);
        uint8_t data_byte = 0, mask_byte = 0;
        for (int col = 0; col < w; ++col) {
            if (col % 8 == 0) {
                data_byte = *data++;
                mask_byte = *mask++;
            }
            const bool d = data_byte & 0x80, k = mask_byte & 0x80;
            // A set data bit is black whatever the mask says; a clear one is white under the mask
            // and transparent outside it. Data 0xA0 with mask 0xC0 gives black, white, black, then
            // five clear pixels.
            out[col] = k ? (d ? kBlack : kWhite) : (d ? kBlack : kClear);
            data_byte = static_cast<uint8_t>(data_byte << 1);
            mask_byte = static_cast<uint8_t>(mask_byte << 1);
        }
    }
}

}  // namespace

void set_surface_link(const SurfaceLink* link) { g_surfaces = link; }
const SurfaceLink* surface_link() { return g_surfaces; }

void set_default_cursor(NUV_Cursor* cursor) {
    // Stored before NUV_SetCursor runs, because that call accepts a cursor outside the list only
    // when it equals the default.
    state().default_cursor = cursor;
    if (!state().current_cursor) NUV_SetCursor(cursor);
}

void free_cursors() {
    while (state().cursors) NUV_FreeCursor(state().cursors);
}

}  // namespace nuv::mouse

namespace mouse = nuv::mouse;

extern "C" {

NUV_Cursor* NUV_CreateCursor(const uint8_t* data, const uint8_t* mask, int w, int h, int hot_x, int hot_y) {
    if (!data) return nuv::invalid_param("data"), nullptr;
    if (!mask) return nuv::invalid_param("mask"), nullptr;
    if (w <= 0 || w > 0x4000) return nuv::invalid_param("w"), nullptr;
    if (h <= 0 || h > 0x4000) return nuv::invalid_param("h"), nullptr;
    const mouse::SurfaceLink* link = mouse::surface_link();
    if (!link || !link->create_argb8888) return NUV_SetError("Cursors are not currently supported"), nullptr;
    // Source rows are whole bytes, so the width grows to the next multiple of 8: 20 becomes 24,
    // and the extra columns come from the remaining bits of the last byte.
    w = (w + 7) & ~7;
    NUV_Surface* surface = link->create_argb8888(w, h);
    if (!surface) return nullptr;
    int pitch = 0;
    uint32_t* pixels = link->pixels(surface, &pitch);
    mouse::expand_cursor_bits(data, mask, w, h, pixels, pitch);
    NUV_Cursor* cursor = NUV_CreateColorCursor(surface, hot_x, hot_y);
    link->free(surface);
    return cursor;
}

NUV_Cursor* NUV_CreateColorCursor(NUV_Surface* surface, int hot_x, int hot_y) {
    mouse::Mouse& m = mouse::state();
    if (!surface) return nuv::invalid_param("surface"), nullptr;
    const mouse::SurfaceLink* link = mouse::surface_link();
    if (!m.driver.create_cursor || !link) return NUV_SetError("Cursors are not currently supported"), nullptr;
    int w = 0, h = 0;
    link->size(surface, &w, &h);
    if (hot_x < 0 || hot_y < 0 || hot_x >= w || hot_y >= h)
        return NUV_SetError("Cursor hot spot doesn't lie within cursor"), nullptr;
    NUV_Surface* converted = nullptr;
    // Only a converted copy belongs to this function and is freed after the driver call; the
    // caller's surface stays the caller's.
    if (!link->is_argb8888(surface)) {
        converted = link->convert_to_argb8888(surface);
        if (!converted) return nullptr;
    }
    NUV_Cursor* cursor = m.driver.create_cursor(converted ? converted : surface, hot_x, hot_y);
    if (converted) link->free(converted);
    return mouse::add_to_list(cursor);
}

NUV_Cursor* NUV_CreateSystemCursor(NUV_SystemCursor id) {
    mouse::Mouse& m = mouse::state();
    if (!m.driver.create_system_cursor)
        return NUV_SetError("CreateSystemCursor is not currently supported"), nullptr;
    return mouse::add_to_list(m.driver.create_system_cursor(id));
}

void NUV_SetCursor(NUV_Cursor* cursor) {
    mouse::Mouse& m = mouse::state();
    if (cursor == m.current_cursor) return;
    if (cursor) {
        if (cursor != m.default_cursor && !mouse::listed(cursor)) {
            NUV_SetError("Cursor not associated with the current mouse");
            return;
        }
        m.current_cursor = cursor;
    } else {
        // Null asks for a refresh: m.current_cursor stays as it is, and the cursor to show is the
        // current one with mouse focus, the default one without.
        cursor = m.focus ? m.current_cursor : m.default_cursor;
    }
    if (!m.driver.show_cursor) return;
    if (cursor && m.cursor_shown && !m.relative_mode)
        m.driver.show_cursor(cursor);
    else
        m.driver.show_cursor(nullptr);
}

NUV_Cursor* NUV_GetCursor(void) { return mouse::state().current_cursor; }
NUV_Cursor* NUV_GetDefaultCursor(void) { return mouse::state().default_cursor; }

void NUV_FreeCursor(NUV_Cursor* cursor) {
    mouse::Mouse& m = mouse::state();
    // The default cursor is refused here; quit() frees it.
    if (!cursor || cursor == m.default_cursor) return;
    if (cursor == m.current_cursor) {
        NUV_SetCursor(m.default_cursor);
        // Without a default cursor nothing replaced it; never keep a
        // pointer to the cursor being freed.
        if (m.current_cursor == cursor) m.current_cursor = nullptr;
    }
    // Walking the links rather than the nodes lets the head be removed like any other entry. A
    // cursor that is not in the list is not passed to the driver.
    for (NUV_Cursor** link = &m.cursors; *link; link = &(*link)->next) {
        if (*link == cursor) {
            *link = cursor->next;
            if (m.driver.free_cursor) m.driver.free_cursor(cursor);
            return;
        }
    }
}

int NUV_ShowCursor(int toggle) {
    mouse::Mouse& m = mouse::state();
    const bool before = m.cursor_shown;
    // A negative toggle only reads the state. The result is the visibility before the call, so
    // showing a hidden cursor returns 0.
    if (toggle >= 0) {
        const bool shown = toggle != 0;
        if (shown != before) {
            m.cursor_shown = shown;
            NUV_SetCursor(nullptr);
        }
    }
    return before ? 1 : 0;
}

}  // extern "C"
