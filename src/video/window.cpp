// Window creation, re-creation and destruction, and the record's simple
// properties: id, flags, title, icon and named data.
#include <cstring>

#include "NUV_hints.h"
#include "NUV_init.h"
#include "events/keyboard_internal.h"
#include "events/mouse_internal.h"
#include "video/video_core.h"

namespace nuv::video {

namespace {

// Builds, rebuilds and tears down window records, and keeps their simple properties. Creation
// validates the flags, takes the graphics library, fills and links a record, then lets the driver
// make the real window; FinishWindowCreation applies the requested states last. Destruction
// releases the same things according to the flags stored in the record, so those flags must match
// what was loaded. The device owns the window list and is shared by these functions, while the
// magic pointer in each record tells live windows from dead ones.
bool conflicting_kinds(uint32_t flags) {
    const uint32_t kinds = flags & (NUV_WINDOW_UTILITY | NUV_WINDOW_TOOLTIP | NUV_WINDOW_POPUP_MENU);
    // Subtracting one and masking clears the lowest set bit, so anything left means at least two
    // kinds were asked for. With bits 6, 6 & 5 gives 4, a conflict; with 4, 4 & 3 gives 0; no kind
    // at all also gives 0.
    return kinds & (kinds - 1);
}

bool conflicting_graphics(uint32_t flags) {
    const uint32_t apis = flags & (NUV_WINDOW_OPENGL | NUV_WINDOW_VULKAN | NUV_WINDOW_METAL);
    return apis & (apis - 1);
}

int not_supported(const char* api, VideoDevice* dev) {
    return NUV_SetError(
        "%s support is either not configured in NUV or not available in current NUV video "
        "driver (%s) or platform",
        api, dev->name);
}

// loader_loaded is a use count. The first window calls the driver and sets it to 1, and later ones
// only raise it; a failed load leaves it at 0, so the next attempt calls the driver again.
int vulkan_load(VideoDevice* dev) {
    if (dev->vulkan_config.loader_loaded) {
        ++dev->vulkan_config.loader_loaded;
        return 0;
    }
    if (!dev->Vulkan_LoadLibrary) return unsupported();
    if (dev->Vulkan_LoadLibrary(dev, nullptr) < 0) return -1;
    dev->vulkan_config.loader_loaded = 1;
    return 0;
}

// Gives back one use taken by vulkan_load. With two Vulkan windows the count goes 2, 1, 0, and the
// driver unloads only on the last step.
void vulkan_unload(VideoDevice* dev) {
    if (dev->vulkan_config.loader_loaded <= 0) return;
    if (--dev->vulkan_config.loader_loaded == 0 && dev->Vulkan_UnloadLibrary)
        dev->Vulkan_UnloadLibrary(dev);
}

// The support checks and library loads of creation and re-creation.
int load_graphics_libraries(VideoDevice* dev, uint32_t flags) {
    // Both callers reject flags naming two graphics interfaces, so at most one of these branches
    // applies and a failure has no earlier load to undo. Support is checked before loading, so a
    // refused interface takes no use of a library.
    if (flags & NUV_WINDOW_OPENGL) {
        if (!dev->GL_CreateContext) return not_supported("OpenGL", dev);
        if (gl_load_library(nullptr) < 0) return -1;
    }
    if (flags & NUV_WINDOW_VULKAN) {
        if (!dev->Vulkan_CreateSurface) return not_supported("Vulkan", dev);
        if (vulkan_load(dev) < 0) return -1;
    }
    if ((flags & NUV_WINDOW_METAL) && !dev->Metal_CreateView) return not_supported("Metal", dev);
    return 0;
}

// Must be given the flags the libraries were loaded with. Metal needs no entry because loading
// only checks that its hook exists.
void unload_graphics_libraries(VideoDevice* dev, uint32_t flags) {
    if (flags & NUV_WINDOW_OPENGL) gl_unload_library();
    if (flags & NUV_WINDOW_VULKAN) vulkan_unload(dev);
}

// Inserts at the head, so walking the list meets the newest window first.
void link_window(VideoDevice* dev, NUV_Window* window) {
    window->prev = nullptr;
    window->next = dev->windows;
    if (dev->windows) dev->windows->prev = window;
    dev->windows = window;
}

void unlink_window(VideoDevice* dev, NUV_Window* window) {
    // The neighbours are joined around the window. A null prev marks the head, in which case the
    // device's list pointer has to move instead.
    if (window->next) window->next->prev = window->prev;
    if (window->prev)
        window->prev->next = window->next;
    else
        dev->windows = window->next;
}

void resolve_centred_position(NUV_Window* window) {
    const bool x_special = NUV_WINDOWPOS_ISUNDEFINED(window->x) || NUV_WINDOWPOS_ISCENTERED(window->x);
    const bool y_special = NUV_WINDOWPOS_ISUNDEFINED(window->y) || NUV_WINDOWPOS_ISCENTERED(window->y);
    if (!x_special && !y_special) return;
    VideoDisplay* display = GetDisplayForWindow(window);
    NUV_Rect bounds{};
    if (display) NUV_GetDisplayBounds(GetIndexOfDisplay(display), &bounds);
    // Centring is relative to the display's own origin. An 800 wide window on a 1920 wide display
    // starting at x 1920 gets 1920 + (1920 - 800) / 2 = 2480. A coordinate that is merely
    // undefined keeps its special value.
    if (NUV_WINDOWPOS_ISCENTERED(window->x)) window->x = bounds.x + (bounds.w - window->w) / 2;
    if (NUV_WINDOWPOS_ISCENTERED(window->y)) window->y = bounds.y + (bounds.h - window->h) / 2;
}

// A window created fullscreen takes the display's place and the size of
// the mode it will use.
void apply_initial_fullscreen(NUV_Window* window, uint32_t flags) {
    VideoDisplay* display = GetDisplayForWindow(window);
    if (!display) return;
    NUV_Rect bounds{};
    NUV_GetDisplayBounds(GetIndexOfDisplay(display), &bounds);
    int fs_w = bounds.w;
    int fs_h = bounds.h;
    // The comparison demands every bit of the desktop constant, so flags carrying only part of it
    // count as a request for a real mode change.
    const bool desktop = (flags & NUV_WINDOW_FULLSCREEN_DESKTOP) == NUV_WINDOW_FULLSCREEN_DESKTOP;
    // Desktop fullscreen, or a window already of the display's size, uses the bounds as they are.
    // Otherwise the closest mode decides: if a 700x500 request finds 800x600, the window becomes
    // 800x600. When no mode is found, the display's size stands.
    if (!desktop && (window->w != bounds.w || window->h != bounds.h)) {
        NUV_DisplayMode wanted{};
        wanted.w = window->w;
        wanted.h = window->h;
        NUV_DisplayMode closest;
        if (GetClosestDisplayModeForDisplay(display, &wanted, &closest)) {
            fs_w = closest.w;
            fs_h = closest.h;
        }
    }
    window->fullscreen_mode.w = fs_w;
    window->fullscreen_mode.h = fs_h;
    window->x = bounds.x;
    window->y = bounds.y;
    window->w = fs_w;
    window->h = fs_h;
}

void free_window_data(NUV_Window* window) {
    for (WindowUserData* entry = window->data; entry;) {
        // The successor is read first because the entry is gone after the free. Only names and
        // entries are released; the data pointers belong to whoever set them.
        WindowUserData* next = entry->next;
        NUV_free(entry->name);
        NUV_free(entry);
        entry = next;
    }
    window->data = nullptr;
}

// Clears the device's references to a window about to be freed, since any left behind would
// dangle.
void forget_window(VideoDevice* dev, NUV_Window* window) {
    for (int i = 0; i < dev->num_displays; ++i) {
        if (dev->displays[i].fullscreen_window == window) dev->displays[i].fullscreen_window = nullptr;
    }
    if (dev->grabbed_window == window) dev->grabbed_window = nullptr;
    if (dev->current_glwin == window) {
        dev->current_glwin = nullptr;
        NUV_TLSSet(dev->current_glwin_tls, nullptr, nullptr);
    }
    // The comparison and the reset happen under one lock, so another thread holding wakeup_lock
    // cannot see the pointer change halfway through its own use. The lock lasts until the function
    // returns.
    MutexLock lock(dev->wakeup_lock);
    if (dev->wakeup_window == window) dev->wakeup_window = nullptr;
}

}  // namespace

bool IsValidWindow(NUV_Window* window) {
    VideoDevice* dev = GetVideoDevice();
    // The magic value is the address of a member of the current device, so a record carrying
    // another device's address is rejected. Destruction nulls the field.
    return dev && window && window->magic == &dev->window_magic;
}

// Shared last stage of creation and re-creation. The requested flags come as an argument because
// the record's own flags have been masked and marked hidden by then; each state is applied through
// its public call.
void FinishWindowCreation(NUV_Window* window, uint32_t flags) {
    VideoDevice* dev = GetVideoDevice();
    if (dev->AcceptDragAndDrop) {
        // Dropping is accepted if either files or text are enabled. NUV_QUERY reads the event
        // state without altering it.
        const bool drops = NUV_EventState(NUV_DROPFILE, NUV_QUERY) == NUV_ENABLE ||
                           NUV_EventState(NUV_DROPTEXT, NUV_QUERY) == NUV_ENABLE;
        dev->AcceptDragAndDrop(window, drops);
    }
    if (flags & NUV_WINDOW_MAXIMIZED) NUV_MaximizeWindow(window);
    if (flags & NUV_WINDOW_MINIMIZED) NUV_MinimizeWindow(window);
    if (flags & NUV_WINDOW_FULLSCREEN) NUV_SetWindowFullscreen(window, flags);
    if (flags & NUV_WINDOW_MOUSE_GRABBED) NUV_SetWindowGrab(window, NUV_TRUE);
    if (flags & NUV_WINDOW_KEYBOARD_GRABBED) NUV_SetWindowKeyboardGrab(window, NUV_TRUE);
    // Showing comes last, after the size, fullscreen and grab requests have been made.
    if (!(flags & NUV_WINDOW_HIDDEN)) NUV_ShowWindow(window);
}

// Replaces the driver's window while keeping the record, so the caller's pointer, the id and the
// named data survive. Foreign windows are neither hidden, destroyed nor created here, because the
// application supplied them.
int RecreateWindow(NUV_Window* window, uint32_t flags) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return -1;
    if (conflicting_graphics(flags) || conflicting_kinds(flags))
        return NUV_SetError("Conflicting window flags specified");
    const bool foreign = window->flags & NUV_WINDOW_FOREIGN;
    // Support is tested before anything is torn down, so an unsupported interface returns an error
    // with the present window intact.
    if ((flags & NUV_WINDOW_OPENGL) && !dev->GL_CreateContext) return not_supported("OpenGL", dev);
    if ((flags & NUV_WINDOW_VULKAN) && !dev->Vulkan_CreateSurface) return not_supported("Vulkan", dev);
    if ((flags & NUV_WINDOW_METAL) && !dev->Metal_CreateView) return not_supported("Metal", dev);
    if (!foreign) NUV_HideWindow(window);
    destroy_window_surface(dev, window);
    if (!foreign && dev->DestroyWindow) dev->DestroyWindow(dev, window);
    // Runs while the record still holds the old flags, which say what to release; the new flags
    // are stored further down.
    unload_graphics_libraries(dev, window->flags);
    if (load_graphics_libraries(dev, flags) < 0) return -1;
    window->flags = (flags & kCreateFlagsMask) | NUV_WINDOW_HIDDEN;
    window->last_fullscreen_flags = window->flags;
    window->is_destroying = false;
    if (!foreign && dev->CreateWindow && dev->CreateWindow(dev, window) < 0) {
        // The new library use is returned and the graphics bits are cleared, so that a later
        // destruction does not release the same use twice.
        unload_graphics_libraries(dev, flags);
        window->flags &= ~(NUV_WINDOW_OPENGL | NUV_WINDOW_VULKAN | NUV_WINDOW_METAL);
        return -1;
    }
    // The flags were rebuilt from the request, so the foreign mark saved at the start has to be
    // restored.
    if (foreign) window->flags |= NUV_WINDOW_FOREIGN;
    // The new driver window knows nothing of the title, icon or hit test, so they are sent again
    // from the copies in the record.
    if (dev->SetWindowTitle && window->title) dev->SetWindowTitle(dev, window);
    if (dev->SetWindowIcon && window->icon) dev->SetWindowIcon(dev, window, window->icon);
    if (window->hit_test && dev->SetWindowHitTest) dev->SetWindowHitTest(window, true);
    FinishWindowCreation(window, flags);
    return 0;
}

NUV_Window* create_window(const char* title, int x, int y, int w, int h, uint32_t flags) {
    // Video is started on demand, so a program may create a window without initialising it first.
    if (!GetVideoDevice() && NUV_Init(NUV_INIT_VIDEO) < 0) return nullptr;
    VideoDevice* dev = GetVideoDevice();
    if (!dev) {
        not_initialized();
        return nullptr;
    }
    if (dev->RefreshDisplays) dev->RefreshDisplays(dev);
    if (conflicting_kinds(flags)) {
        NUV_SetError("Conflicting window flags specified");
        return nullptr;
    }
    // Zero and negative sizes become 1 rather than failing, whereas sizes above kMaxWindowSize are
    // refused.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (w > kMaxWindowSize || h > kMaxWindowSize) {
        NUV_SetError("Window is too large.");
        return nullptr;
    }
    if (conflicting_graphics(flags)) {
        NUV_SetError("Conflicting window flags specified");
        return nullptr;
    }
    // A window that names no graphics interface becomes an OpenGL window when the driver can make
    // contexts, unless the hint says the application brings its own. This precedes the library
    // load so that the added flag is counted too.
    if (!(flags & (NUV_WINDOW_OPENGL | NUV_WINDOW_VULKAN | NUV_WINDOW_METAL)) &&
        !NUV_GetHintBoolean("NUV_VIDEO_EXTERNAL_CONTEXT", NUV_FALSE) && dev->GL_CreateContext)
        flags |= NUV_WINDOW_OPENGL;
    if (load_graphics_libraries(dev, flags) < 0) return nullptr;
    if (NUV_GetHintBoolean("NUV_VIDEO_HIGHDPI_DISABLED", NUV_FALSE))
        flags &= ~uint32_t(NUV_WINDOW_ALLOW_HIGHDPI);

    auto* window = static_cast<NUV_Window*>(NUV_calloc(1, sizeof(NUV_Window)));
    if (!window) {
        unload_graphics_libraries(dev, flags);
        out_of_memory();
        return nullptr;
    }
    // Set early because the public calls made below, including the one that cleans up after a
    // failure, accept only windows with a valid magic.
    window->magic = &dev->window_magic;
    window->id = dev->next_object_id++;
    window->x = x;
    window->y = y;
    window->w = w;
    window->h = h;
    resolve_centred_position(window);
    // The windowed rectangle is saved before fullscreen overwrites position and size, so the
    // original placement is remembered.
    window->windowed = {window->x, window->y, window->w, window->h};
    if (flags & NUV_WINDOW_FULLSCREEN) apply_initial_fullscreen(window, flags);
    window->opacity = 1.0f;
    window->brightness = 1.0f;
    // The record starts out hidden, whatever was asked, and FinishWindowCreation shows it later.
    window->flags = (flags & kCreateFlagsMask) | NUV_WINDOW_HIDDEN;
    window->last_fullscreen_flags = window->flags;
    link_window(dev, window);
    window->display_index = NUV_GetWindowDisplayIndex(window);

    if (dev->CreateWindow && dev->CreateWindow(dev, window) < 0) {
        // The ordinary destroy path undoes the linking and library load. It also calls the
        // driver's DestroyWindow, which must therefore cope with a window whose creation failed.
        NUV_DestroyWindow(window);
        return nullptr;
    }
    // Only the record loses the minimised bit; the local flags still carry the request, which
    // FinishWindowCreation then carries out.
    window->flags &= ~uint32_t(NUV_WINDOW_MINIMIZED);
    if (title) NUV_SetWindowTitle(window, title);
    FinishWindowCreation(window, flags);
    UpdateFullscreenMode(window, is_fullscreen_visible(window));
    return window;
}

// The order matters: the window is hidden and loses focus while still valid, driver resources go
// next, and the record's memory is freed last.
void destroy_window(NUV_Window* window) {
    VideoDevice* dev = checked_device(window);
    if (!dev) return;
    window->is_destroying = true;
    NUV_HideWindow(window);
    if (keyboard::focus() == window) keyboard::set_focus(nullptr);
    if (mouse::state().focus == window) mouse::set_mouse_focus(nullptr);
    // The context is released before the driver window it draws to disappears.
    if (dev->current_glwin == window && dev->GL_MakeCurrent) dev->GL_MakeCurrent(dev, nullptr, nullptr);
    destroy_window_surface(dev, window);
    if (dev->DestroyWindow) dev->DestroyWindow(dev, window);
    unload_graphics_libraries(dev, window->flags);
    forget_window(dev, window);
    // From here on validity checks refuse this window, so no public call that checks its window
    // may follow.
    window->magic = nullptr;
    NUV_free(window->title);
    NUV_FreeSurface(window->icon);
    NUV_free(window->gamma);
    NUV_free(window->saved_gamma);
    free_window_data(window);
    unlink_window(dev, window);
    NUV_free(window);
}

}  // namespace nuv::video

using namespace nuv;
using namespace nuv::video;

extern "C" {

NUV_DECLSPEC NUV_Window* NUV_CreateWindow(const char* title, int x, int y, int w, int h,
                                          uint32_t flags) {
    return guarded<NUV_Window*>(nullptr, [&] { return create_window(title, x, y, w, h, flags); });
}

// Wraps a native window supplied by the application. No graphics library is loaded and no title or
// state is applied; the zeroed record has no position or size beyond what the driver's hook fills
// in.
NUV_DECLSPEC NUV_Window* NUV_CreateWindowFrom(const void* data) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev && NUV_Init(NUV_INIT_VIDEO) < 0) return nullptr;
    dev = GetVideoDevice();
    if (!dev) {
        not_initialized();
        return nullptr;
    }
    if (!dev->CreateWindowFrom) {
        unsupported();
        return nullptr;
    }
    auto* window = static_cast<NUV_Window*>(NUV_calloc(1, sizeof(NUV_Window)));
    if (!window) {
        out_of_memory();
        return nullptr;
    }
    window->magic = &dev->window_magic;
    window->id = dev->next_object_id++;
    window->flags = NUV_WINDOW_FOREIGN;
    window->last_fullscreen_flags = window->flags;
    window->opacity = 1.0f;
    window->brightness = 1.0f;
    link_window(dev, window);
    if (dev->CreateWindowFrom(dev, window, data) < 0) {
        NUV_DestroyWindow(window);
        return nullptr;
    }
    // Looked up only after the driver has had its chance to fill in the position.
    window->display_index = NUV_GetWindowDisplayIndex(window);
    return window;
}

NUV_DECLSPEC void NUV_DestroyWindow(NUV_Window* window) {
    guarded_void([&] { destroy_window(window); });
}

NUV_DECLSPEC uint32_t NUV_GetWindowID(NUV_Window* window) {
    return checked_device(window) ? window->id : 0;
}

// Searches the list linearly. An unknown id gives null without setting an error, unlike a missing
// video device.
NUV_DECLSPEC NUV_Window* NUV_GetWindowFromID(uint32_t id) {
    VideoDevice* dev = GetVideoDevice();
    if (!dev) {
        not_initialized();
        return nullptr;
    }
    for (NUV_Window* window = dev->windows; window; window = window->next) {
        if (window->id == id) return window;
    }
    return nullptr;
}

NUV_DECLSPEC uint32_t NUV_GetWindowFlags(NUV_Window* window) {
    return checked_device(window) ? window->flags : 0;
}

NUV_DECLSPEC void NUV_SetWindowTitle(NUV_Window* window, const char* title) {
    VideoDevice* dev = checked_device(window);
    // Handing back the stored title pointer changes nothing and returns early.
    if (!dev || title == window->title) return;
    // The copy is made before the old title is freed, so running out of memory keeps the old one.
    // A null title is stored as null and still passed to the driver.
    char* copy = title ? NUV_strdup(title) : nullptr;
    if (title && !copy) {
        out_of_memory();
        return;
    }
    NUV_free(window->title);
    window->title = copy;
    if (dev->SetWindowTitle) dev->SetWindowTitle(dev, window);
}

// Never returns null. The text belongs to the window and lasts until the title changes or the
// window is destroyed.
NUV_DECLSPEC const char* NUV_GetWindowTitle(NUV_Window* window) {
    if (!checked_device(window)) return "";
    return window->title ? window->title : "";
}

NUV_DECLSPEC void NUV_SetWindowIcon(NUV_Window* window, NUV_Surface* icon) {
    VideoDevice* dev = checked_device(window);
    if (!dev || !icon) return;
    // The window keeps its own ARGB8888 copy, so the caller remains owner of the surface passed
    // in. A failed conversion leaves the previous icon in place.
    NUV_Surface* copy =
        NUV_ConvertSurfaceFormat(icon, NUV_PIXELFORMAT_ARGB8888, 0);  // kept for re-creation
    if (!copy) return;
    NUV_FreeSurface(window->icon);
    window->icon = copy;
    if (dev->SetWindowIcon) dev->SetWindowIcon(dev, window, window->icon);
}

// Adds, replaces or removes a named pointer and returns the previous one. Setting "a" to p returns
// null, setting it to q returns p, and setting it to null returns q and drops the entry.
NUV_DECLSPEC void* NUV_SetWindowData(NUV_Window* window, const char* name, void* userdata) {
    if (!checked_device(window)) return nullptr;
    if (!name || !*name) {
        invalid_param("name");
        return nullptr;
    }
    WindowUserData* prev = nullptr;
    // prev trails one entry behind so that a match can be cut out of the list; at the head it is
    // null and the window's own pointer is changed.
    for (WindowUserData* entry = window->data; entry; prev = entry, entry = entry->next) {
        if (std::strcmp(entry->name, name) != 0) continue;
        void* old = entry->data;
        if (userdata) {
            entry->data = userdata;
        } else {
            (prev ? prev->next : window->data) = entry->next;
            NUV_free(entry->name);
            NUV_free(entry);
        }
        return old;
    }
    // Removing a name that was never set ends here, before anything is allocated.
    if (!userdata) return nullptr;
    auto* entry = static_cast<WindowUserData*>(NUV_malloc(sizeof(WindowUserData)));
    char* copy = NUV_strdup(name);
    // Both allocations are checked together, so a half-built entry never reaches the list.
    if (!entry || !copy) {
        NUV_free(entry);
        NUV_free(copy);
        out_of_memory();
        return nullptr;
    }
    entry->name = copy;
    entry->data = userdata;
    entry->next = window->data;
    window->data = entry;
    return nullptr;
}

NUV_DECLSPEC void* NUV_GetWindowData(NUV_Window* window, const char* name) {
    if (!checked_device(window)) return nullptr;
    if (!name || !*name) {
        invalid_param("name");
        return nullptr;
    }
    for (WindowUserData* entry = window->data; entry; entry = entry->next) {
        // Names are compared exactly, including case.
        if (std::strcmp(entry->name, name) == 0) return entry->data;
    }
    return nullptr;
}

}  // extern "C"
