/*
 * Implements an in-memory video driver that the core can start and drive in tests. configure()
 * stores the settings and clears the record, create() builds a device from those settings, and the
 * callbacks then log each request or report back through window events. Settings and record are
 * globals shared by the callbacks, so they outlive the device and a test can read the record after
 * video has quit. configure() has to run before video starts, because create() picks the optional
 * callbacks once.
 */
#include <cstdlib>
#include <sstream>

#include "test_driver.h"

namespace testdrv {

namespace {

// The failure flags are read at each call, so changing them through config() affects a running
// device. The switches that choose callbacks matter only while create() runs.
Config g_config;
Record g_record;

std::string id_of(NUV_Window* window) { return std::to_string(window->id); }

void note(const std::string& call) { g_record.calls.push_back(call); }

// Returns 0 even when no display is configured; the core then reports that case with its own
// error.
int init(VideoDevice* dev) {
    if (g_config.fail_init) return NUV_SetError("test driver refused to start");
    for (const DisplaySpec& spec : g_config.displays) {
        VideoDisplay display{};
        display.name = const_cast<char*>(spec.name);
        display.desktop_mode = spec.desktop;
        display.current_mode = spec.desktop;
        const int index = nuv::video::AddVideoDisplay(&display, false);
        if (index < 0) return -1;
        // The modes are left for get_display_modes(), which counts its calls in mode_queries.
        if (g_config.lazy_modes) continue;
        // Modes go to the device's own entry at the returned index, not to the local display that
        // only described it.
        for (const NUV_DisplayMode& m : spec.modes)
            nuv::video::AddDisplayMode(&dev->displays[index], &m);
    }
    return 0;
}

void quit(VideoDevice*) { note("quit"); }

void get_display_modes(VideoDevice* dev, VideoDisplay* display) {
    ++g_record.mode_queries;
    // The position in the device's array selects the spec, so the second display gives index 1.
    // This holds because init() adds the displays in the order of the configuration.
    const int index = int(display - dev->displays);
    for (const NUV_DisplayMode& m : g_config.displays[size_t(index)].modes)
        nuv::video::AddDisplayMode(display, &m);
}

int set_hit_test(NUV_Window* window, bool enabled) {
    note("hittest " + id_of(window) + (enabled ? " on" : " off"));
    return 0;
}

int set_display_mode(VideoDevice*, VideoDisplay*, NUV_DisplayMode* mode) {
    // A refused switch returns before the push, so mode_switches holds only the accepted ones.
    if (g_config.fail_set_display_mode) return NUV_SetError("mode switch refused");
    g_record.mode_switches.push_back(*mode);
    return 0;
}

int create_window(VideoDevice*, NUV_Window* window) {
    if (g_config.fail_create_window) return NUV_SetError("no native window");
    note("create " + id_of(window));
    return 0;
}

void destroy_window(VideoDevice*, NUV_Window* window) { note("destroy " + id_of(window)); }
void show_window(VideoDevice*, NUV_Window* window) { note("show " + id_of(window)); }
void hide_window(VideoDevice*, NUV_Window* window) { note("hide " + id_of(window)); }

// A platform answers minimize, maximize and restore with the matching
// window event.
void minimize_window(VideoDevice*, NUV_Window* window) {
    // Logged before the event is sent, so the record keeps the request ahead of any driver call
    // the event may lead to.
    note("minimize " + id_of(window));
    nuv::video::SendWindowEvent(window, NUV_WINDOWEVENT_MINIMIZED, 0, 0);
}

void maximize_window(VideoDevice*, NUV_Window* window) {
    note("maximize " + id_of(window));
    nuv::video::SendWindowEvent(window, NUV_WINDOWEVENT_MAXIMIZED, 0, 0);
}

void restore_window(VideoDevice*, NUV_Window* window) {
    note("restore " + id_of(window));
    nuv::video::SendWindowEvent(window, NUV_WINDOWEVENT_RESTORED, 0, 0);
}

void set_window_size(VideoDevice*, NUV_Window* window) {
    // The numbers come from the window itself, as in "size 1 640x480", so the log shows what the
    // core had stored when it called.
    note("size " + id_of(window) + " " + std::to_string(window->w) + "x" + std::to_string(window->h));
}

void set_window_position(VideoDevice*, NUV_Window* window) {
    note("move " + id_of(window) + " " + std::to_string(window->x) + "," + std::to_string(window->y));
}

// Fullscreen takes the display's current mode; leaving returns to the
// windowed size, both reported as resizes the way a platform would.
void set_window_fullscreen(VideoDevice*, NUV_Window* window, VideoDisplay* display, bool on) {
    // Entering on a 1920 x 1080 display reports a resize to 1920 x 1080. Leaving relies on the
    // windowed rectangle still holding the earlier size.
    note(std::string("fullscreen ") + id_of(window) + (on ? " on" : " off"));
    if (on)
        nuv::video::SendWindowEvent(window, NUV_WINDOWEVENT_RESIZED, display->current_mode.w,
                                    display->current_mode.h);
    else
        nuv::video::SendWindowEvent(window, NUV_WINDOWEVENT_RESIZED, window->windowed.w,
                                    window->windowed.h);
}

void set_mouse_grab(VideoDevice*, NUV_Window* window, bool on) {
    note("mousegrab " + id_of(window) + (on ? " on" : " off"));
}

void set_keyboard_grab(VideoDevice*, NUV_Window* window, bool on) {
    note("keygrab " + id_of(window) + (on ? " on" : " off"));
}

// The buffer belongs to the window through driverdata. It uses 4 bytes a pixel, so a 100 x 50
// window gets a pitch of 400 and 20000 zeroed bytes.
int create_framebuffer(VideoDevice*, NUV_Window* window, uint32_t* format, void** pixels,
                       int* pitch) {
    if (window->driverdata) {  // a new size replaces the old buffer
        NUV_free(window->driverdata);
        --g_record.framebuffers_live;
    }
    *format = NUV_PIXELFORMAT_ARGB8888;
    *pitch = window->w * 4;
    // A failed allocation stores null here, so the freed buffer is not left behind in driverdata
    // and the live count stays lowered.
    window->driverdata = NUV_calloc(size_t(window->h), size_t(*pitch));
    if (!window->driverdata) return -1;
    *pixels = window->driverdata;
    ++g_record.framebuffers_live;
    return 0;
}

int update_framebuffer(VideoDevice*, NUV_Window*, const NUV_Rect* rects, int numrects) {
    for (int i = 0; i < numrects; ++i) g_record.updated_rects.push_back(rects[i]);
    return 0;
}

void destroy_framebuffer(VideoDevice*, NUV_Window* window) {
    // Without a buffer there is nothing to count down, so a second destroy leaves
    // framebuffers_live alone.
    if (!window->driverdata) return;
    NUV_free(window->driverdata);
    window->driverdata = nullptr;
    --g_record.framebuffers_live;
}

int suspend_screensaver(VideoDevice*) {
    // Suspending and resuming both arrive here, so the counter adds up changes in either
    // direction.
    ++g_record.screensaver_calls;
    return 0;
}

void pump(VideoDevice*) { ++g_record.pump_calls; }
void start_text_input(VideoDevice*) { ++g_record.text_input_starts; }
bool has_screen_keyboard(VideoDevice*) { return g_config.screen_keyboard; }

int gl_load(VideoDevice*, const char*) {
    ++g_record.gl_loads;
    return 0;
}
void gl_unload(VideoDevice*) { ++g_record.gl_unloads; }
// No context is ever made; with gl on, only loading and unloading the library are recorded.
NUV_GLContext gl_create(VideoDevice*, NUV_Window*) { return nullptr; }

// Matches the new in create().
void free_device(VideoDevice* dev) { delete dev; }

// Callbacks behind a switch are installed only when it is on, so the core meets a driver that
// lacks the feature rather than one that fails at it.
VideoDevice* create() {
    auto* dev = new VideoDevice{};
    dev->VideoInit = init;
    dev->VideoQuit = quit;
    if (g_config.lazy_modes) dev->GetDisplayModes = get_display_modes;
    if (g_config.hit_test) dev->SetWindowHitTest = set_hit_test;
    if (g_config.mode_switching) dev->SetDisplayMode = set_display_mode;
    dev->CreateWindow = create_window;
    dev->DestroyWindow = destroy_window;
    dev->ShowWindow = show_window;
    dev->HideWindow = hide_window;
    dev->MinimizeWindow = minimize_window;
    dev->MaximizeWindow = maximize_window;
    dev->RestoreWindow = restore_window;
    dev->SetWindowSize = set_window_size;
    dev->SetWindowPosition = set_window_position;
    dev->SetWindowFullscreen = set_window_fullscreen;
    dev->SetWindowMouseGrab = set_mouse_grab;
    dev->SetWindowKeyboardGrab = set_keyboard_grab;
    if (g_config.framebuffer) {
        dev->CreateWindowFramebuffer = create_framebuffer;
        dev->UpdateWindowFramebuffer = update_framebuffer;
        dev->DestroyWindowFramebuffer = destroy_framebuffer;
    }
    if (g_config.gl) {
        dev->GL_LoadLibrary = gl_load;
        dev->GL_UnloadLibrary = gl_unload;
        dev->GL_CreateContext = gl_create;
    }
    dev->SuspendScreenSaver = suspend_screensaver;
    dev->PumpEvents = pump;
    dev->StartTextInput = start_text_input;
    dev->HasScreenKeyboardSupport = has_screen_keyboard;
    dev->quirk_flags = g_config.quirks;
    dev->free = free_device;
    return dev;
}

std::vector<WinEvent> read_window_events(NUV_eventaction action) {
    NUV_Event events[256];
    // The type range admits window events only, so other events stay queued whichever action is
    // used. One call returns at most 256, and a negative result gives an empty list.
    const int n = NUV_PeepEvents(events, 256, action, NUV_WINDOWEVENT, NUV_WINDOWEVENT);
    std::vector<WinEvent> out;
    for (int i = 0; i < n; ++i) {
        const NUV_WindowEvent& w = events[i].window;
        out.push_back({w.windowid, w.event, w.data1, w.data2});
    }
    return out;
}

}  // namespace

const VideoBootStrap kBootstrap = {"test", "test video driver", create};

// The configuration is copied, but display names are copied as pointers, so their strings must
// outlive the device. The reset also zeroes framebuffers_live, so no buffer should be alive at
// this point.
void configure(const Config& config) {
    g_config = config;
    g_record = Record{};
}

Config& config() { return g_config; }
Record& record() { return g_record; }

bool has_call(const std::string& call) {
    // The whole text must match, so "show 1" does not find "show 10".
    for (const std::string& c : g_record.calls) {
        if (c == call) return true;
    }
    return false;
}

NUV_DisplayMode mode(int w, int h, uint32_t format, int refresh) {
    // The structure starts with the format, unlike the parameter list.
    return NUV_DisplayMode{format, w, h, refresh, nullptr};
}

Config one_display() {
    Config c;
    c.displays.push_back({"main", mode(1920, 1080),
                          {mode(1920, 1080), mode(1280, 720), mode(1024, 768), mode(800, 600),
                           mode(640, 480)}});
    return c;
}

Config two_displays() {
    Config c = one_display();
    // This display has two modes against five on the first, so a mode count tells them apart.
    c.displays.push_back({nullptr, mode(1920, 1080), {mode(1920, 1080), mode(1280, 720)}});
    return c;
}

std::vector<WinEvent> peek_window_events() { return read_window_events(NUV_PEEKEVENT); }
std::vector<WinEvent> take_window_events() { return read_window_events(NUV_GETEVENT); }

std::string describe(const std::vector<WinEvent>& events) {
    std::ostringstream out;
    for (const WinEvent& e : events)
        out << "[w" << e.window << " ev" << int(e.event) << " " << e.data1 << "," << e.data2 << "]";
    return out.str();
}

}  // namespace testdrv
