// Renderer objects: the driver list, creation for windows and surfaces,
// presenting, reading pixels and destruction.
#include <cstddef>
#include <cstring>

#include "NUV_hints.h"
#include "NUV_log.h"
#include "NUV_timer.h"
#include "NUV_video.h"
#include "core/android/android_bridge.h"
#include "render/render_frontend.h"

// Applications index vertex arrays and copy the info record whole.
static_assert(sizeof(NUV_Vertex) == 20, "NUV_Vertex is 20 bytes");
#if defined(__arm__)
static_assert(sizeof(NUV_RendererInfo) == 84, "NUV_RendererInfo is 84 bytes on 32-bit ARM");
static_assert(offsetof(NUV_RendererInfo, max_texture_width) == 76, "info layout");
#endif

namespace nuv::render {

// The address matters, not the value: InitRendererCommon stores it in the magic field, and
// distinct objects have distinct addresses.
const char kRendererMagic = 0;
const char kTextureMagic = 0;

namespace {

constexpr const char* kWindowRenderData = "_NUV_WindowRenderData";

// The position is the public driver index and also the order in which the automatic search tries
// the drivers.
const NUV_RenderDriver* const kRenderDrivers[kNumRenderDrivers] = {
    &GLES2_RenderDriver, &GLES_RenderDriver, &SW_RenderDriver};

// When set, it is tried ahead of the table by the automatic search and by FindRenderDriver. It has
// no public index.
const NUV_RenderDriver* g_test_driver = nullptr;

// Releases the activity lock on every exit of renderer creation.
class ActivityLock {
public:
    ActivityLock() { nuv::android::lock_activity_while_running(); }
    ~ActivityLock() { nuv::android::unlock_activity(); }
    ActivityLock(const ActivityLock&) = delete;
    ActivityLock& operator=(const ActivityLock&) = delete;
};

// Gives milliseconds per frame, rounded down: 60 Hz gives 16. A negative display index falls back
// to display 0, and an unknown rate to 60 Hz. A rate above 1000 gives 0, which pace_frame takes as
// no pacing.
uint32_t vsync_interval_for(NUV_Window* window) {
    int display = NUV_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    NUV_DisplayMode mode;
    int rate = 60;
    if (NUV_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        rate = mode.refresh_rate;
    }
    return static_cast<uint32_t>(1000 / rate);
}

int line_method_from_hint() {
    const char* hint = NUV_GetHint("NUV_RENDER_LINE_METHOD");
    const int value = hint ? NUV_atoi(hint) : 0;
    if (value == 2) return NUV_RENDERLINEMETHOD_LINES;
    if (value == 3) return NUV_RENDERLINEMETHOD_GEOMETRY;
    return NUV_RENDERLINEMETHOD_POINTS;
}

// Divides window size by output size: a window 400 units wide with an 800 pixel output gives 0.5.
// The early returns also keep zero out of the divisions, and leave the 1.0 that InitRendererCommon
// set.
void compute_dpi_scale(NUV_Renderer* renderer) {
    int window_w = 0, window_h = 0, output_w = 0, output_h = 0;
    if (!renderer->window || !renderer->GetOutputSize) return;
    if (renderer->GetOutputSize(renderer, &output_w, &output_h) != 0) return;
    if (output_w <= 0 || output_h <= 0) return;
    NUV_GetWindowSize(renderer->window, &window_w, &window_h);
    renderer->dpi_scale.x = static_cast<float>(window_w) / static_cast<float>(output_w);
    renderer->dpi_scale.y = static_cast<float>(window_h) / static_cast<float>(output_h);
}

// The automatic search: the named driver first, then every driver that has
// all the requested flags. batch_candidate is cleared when the name hint
// picked the driver.
NUV_Renderer* create_automatic(NUV_Window* window, uint32_t flags, bool* batch_candidate) {
    const char* wanted = NUV_GetHint("NUV_RENDER_DRIVER");
    const NUV_RenderDriver* drivers[kNumRenderDrivers + 1];
    int count = 0;
    if (g_test_driver) drivers[count++] = g_test_driver;
    for (const NUV_RenderDriver* driver : kRenderDrivers) drivers[count++] = driver;

    // A named driver is tried without comparing its flags. If the name is unknown or creation
    // fails, the search below still runs and batch_candidate stays as it was.
    if (wanted) {
        for (int i = 0; i < count; ++i) {
            if (NUV_strcasecmp(wanted, drivers[i]->info.name) == 0) {
                NUV_Renderer* renderer = drivers[i]->CreateRenderer(window, flags);
                if (renderer) {
                    *batch_candidate = false;
                    return renderer;
                }
                break;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        // A driver must offer every requested flag; sharing some of them is not enough.
        if ((drivers[i]->info.flags & flags) != flags) continue;
        NUV_Renderer* renderer = drivers[i]->CreateRenderer(window, flags);
        if (renderer) return renderer;
    }
    NUV_SetError("Couldn't find matching render driver");
    return nullptr;
}

// Checks the window, applies the hints, picks a driver and then finishes the renderer in steps
// whose order matters. A driver in forced bypasses both index and the driver name hint; otherwise
// a negative index means the automatic search.
NUV_Renderer* create_renderer(NUV_Window* window, int index, uint32_t flags,
                              const NUV_RenderDriver* forced) {
    ActivityLock activity;
    if (!window) {
        invalid_param("window");
        return nullptr;
    }
    if (NUV_HasWindowSurface(window)) {
        NUV_SetError("Surface already associated with window");
        return nullptr;
    }
    if (NUV_GetRenderer(window)) {
        NUV_SetError("Renderer already associated with window");
        return nullptr;
    }
    const char* vsync_hint = NUV_GetHint("NUV_RENDER_VSYNC");
    // An empty hint leaves the caller's choice alone; a filled one overrides it in either
    // direction. This must precede the driver choice, because the automatic search compares these
    // flags.
    if (vsync_hint && *vsync_hint) {
        if (NUV_GetHintBoolean("NUV_RENDER_VSYNC", NUV_TRUE)) {
            flags |= NUV_RENDERER_PRESENTVSYNC;
        } else {
            flags &= ~uint32_t{NUV_RENDERER_PRESENTVSYNC};
        }
    }

    // Batching is the default only when the search picks the driver. A driver chosen through
    // forced, index or the name hint turns it off, though the tests further down can still
    // override that.
    bool batch_candidate = true;
    NUV_Renderer* renderer = nullptr;
    if (forced) {
        renderer = forced->CreateRenderer(window, flags);
        batch_candidate = false;
    } else if (index < 0) {
        renderer = create_automatic(window, flags, &batch_candidate);
    } else if (index >= kNumRenderDrivers) {
        NUV_SetError("index must be -1 or in the range of 0 - %d", kNumRenderDrivers - 1);
    } else {
        renderer = kRenderDrivers[index]->CreateRenderer(window, flags);
        batch_candidate = false;
    }
    if (!renderer) return nullptr;

    if (flags & NUV_RENDERER_PRESENTVSYNC) {
        renderer->wanted_vsync = true;
        // The back end did not report vsync, so pace_frame will stand in for it, and the flag is
        // added so that the info record shows what was requested.
        if (!(renderer->info.flags & NUV_RENDERER_PRESENTVSYNC)) {
            renderer->info.flags |= NUV_RENDERER_PRESENTVSYNC;
            renderer->simulate_vsync = true;
        }
    }
    renderer->simulate_vsync_interval = vsync_interval_for(window);

    // The back end's own demand comes first, then the hint, then the default worked out above.
    if (renderer->always_batch) {
        renderer->batching = true;
    } else if (NUV_GetHint("NUV_RENDER_BATCHING")) {
        renderer->batching = NUV_GetHintBoolean("NUV_RENDER_BATCHING", NUV_TRUE);
    } else {
        renderer->batching = batch_candidate;
    }

    renderer->window = window;
    if (!InitRendererCommon(renderer)) {
        // The back end's object already exists here, so returning without this call would leak it.
        renderer->DestroyRenderer(renderer);
        return nullptr;
    }
    // Must follow InitRendererCommon, which resets dpi_scale to 1.0.
    compute_dpi_scale(renderer);
    renderer->relative_scaling = NUV_GetHintBoolean("NUV_MOUSE_RELATIVE_SCALING", NUV_TRUE);
    renderer->line_method = line_method_from_hint();
    const uint32_t window_flags = NUV_GetWindowFlags(window);
    renderer->hidden = (window_flags & (NUV_WINDOW_HIDDEN | NUV_WINDOW_MINIMIZED)) != 0;

    // Lets NUV_GetRenderer find this renderer, which also makes the check above refuse a second
    // one for the same window.
    NUV_SetWindowData(window, kWindowRenderData, renderer);
    ResetViewportToOutput(renderer);
    NUV_AddEventWatch(RendererEventWatch, renderer);
    NUV_LogInfo(NUV_LOG_CATEGORY_RENDER, "Created renderer: %s", renderer->info.name);
    return renderer;
}

// Sleeps off the rest of the frame so that a renderer without real vsync
// still presents at the display's rate, keeping the timeline on whole
// frames so that a late frame does not shift every later one.
void pace_frame(NUV_Renderer* renderer) {
    const uint32_t interval = renderer->simulate_vsync_interval;
    if (interval == 0) return;
    uint32_t now = NUV_GetTicks();
    // Unsigned subtraction gives the right distance even when the tick counter has wrapped around.
    uint32_t elapsed = now - renderer->last_present;
    if (elapsed < interval) {
        NUV_Delay(interval - elapsed);
        now = NUV_GetTicks();
    }
    elapsed = now - renderer->last_present;
    // The first frame, or one more than a second after the last, restarts the timeline at the
    // current time instead of catching up.
    if (renderer->last_present == 0 || elapsed > 1000) {
        renderer->last_present = now;
    } else {
        // Integer division keeps whole frames: with last_present 1000, an interval of 16 and now
        // at 1040, elapsed is 40 and last_present becomes 1032, so the next frame is due at 1048.
        renderer->last_present += (elapsed / interval) * interval;
    }
}

}  // namespace

const NUV_RenderDriver* GetRenderDriver(int index) {
    if (index < 0 || index >= kNumRenderDrivers) return nullptr;
    return kRenderDrivers[index];
}

const NUV_RenderDriver* FindRenderDriver(const char* name) {
    if (g_test_driver && NUV_strcasecmp(g_test_driver->info.name, name) == 0) return g_test_driver;
    for (const NUV_RenderDriver* driver : kRenderDrivers) {
        if (NUV_strcasecmp(driver->info.name, name) == 0) return driver;
    }
    return nullptr;
}

const NUV_RenderDriver* GetTestRenderDriver() { return g_test_driver; }

NUV_Renderer* CreateRendererWithDriver(NUV_Window* window, const NUV_RenderDriver* driver,
                                       uint32_t flags) {
    return create_renderer(window, -1, flags, driver);
}

void set_test_render_driver(const NUV_RenderDriver* driver) { g_test_driver = driver; }

// Sets the state that window and surface renderers share. It returns false when the mutex cannot
// be created, before the other fields are set, and both callers then destroy the renderer.
bool InitRendererCommon(NUV_Renderer* renderer) {
    renderer->target_mutex = NUV_CreateMutex();
    if (!renderer->target_mutex) return false;
    renderer->magic = &kRendererMagic;
    renderer->scale.x = renderer->scale.y = 1.0f;
    renderer->dpi_scale.x = renderer->dpi_scale.y = 1.0f;
    renderer->render_command_generation = 1;
    // Two equal leading indices cannot form a real triangle, so a pair of zeros means that the
    // back end chose no order. The default splits corners 0 to 3 into the triangles 0-1-2 and
    // 0-2-3.
    if (renderer->rect_index_order[0] == 0 && renderer->rect_index_order[1] == 0) {
        static constexpr int kDefaultOrder[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(renderer->rect_index_order, kDefaultOrder, sizeof(kDefaultOrder));
    }
    return true;
}

// Takes ownership: if the set-up fails, the renderer is destroyed and null is returned. A null
// argument passes through, so the result of a failed creation can be handed in directly. No event
// watch or window data is registered here.
NUV_Renderer* AdoptSurfaceRenderer(NUV_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (!InitRendererCommon(renderer)) {
        renderer->DestroyRenderer(renderer);
        return nullptr;
    }
    renderer->line_method = NUV_RENDERLINEMETHOD_LINES;
    ResetViewportToOutput(renderer);
    return renderer;
}

// A render target wins over the back end, and the back end over the window, whose size may be in
// units other than output pixels. For a target, either pointer may be null.
int GetOutputSize(NUV_Renderer* renderer, int* w, int* h) {
    if (renderer->target) {
        if (w) *w = renderer->target->w;
        if (h) *h = renderer->target->h;
        return 0;
    }
    if (renderer->GetOutputSize) return renderer->GetOutputSize(renderer, w, h);
    if (renderer->window) {
        NUV_GetWindowSize(renderer->window, w, h);
        return 0;
    }
    return NUV_SetError("Renderer doesn't support querying output size");
}

}  // namespace nuv::render

using namespace nuv::render;
using nuv::guarded;
using nuv::guarded_void;
using nuv::invalid_param;


extern "C" {

int NUV_GetNumRenderDrivers(void) { return kNumRenderDrivers; }

int NUV_GetRenderDriverInfo(int index, NUV_RendererInfo* info) {
    if (index < 0 || index >= kNumRenderDrivers) {
        return NUV_SetError("index must be in the range of 0 - %d", kNumRenderDrivers - 1);
    }
    if (!info) return invalid_param("info");
    *info = kRenderDrivers[index]->info;
    return 0;
}

NUV_Renderer* NUV_CreateRenderer(NUV_Window* window, int index, uint32_t flags) {
    return guarded<NUV_Renderer*>(nullptr, [&] { return create_renderer(window, index, flags, nullptr); });
}

int NUV_CreateWindowAndRenderer(int width, int height, uint32_t window_flags,
                                NUV_Window** window, NUV_Renderer** renderer) {
    // Both results are cleared before either pointer is checked, so a failed call does not leave
    // an old value behind.
    if (window) *window = nullptr;
    if (renderer) *renderer = nullptr;
    if (!window) return invalid_param("window");
    if (!renderer) return invalid_param("renderer");
    *window = NUV_CreateWindow(nullptr, NUV_WINDOWPOS_UNDEFINED, NUV_WINDOWPOS_UNDEFINED, width,
                               height, window_flags);
    if (!*window) return -1;
    *renderer = NUV_CreateRenderer(*window, -1, 0);
    // If only the renderer fails, the new window stays in *window and is still the caller's to
    // destroy.
    return *renderer ? 0 : -1;
}

NUV_Renderer* NUV_CreateSoftwareRenderer(NUV_Surface* surface) {
    return guarded<NUV_Renderer*>(nullptr, [&] {
        return AdoptSurfaceRenderer(SW_CreateRendererForSurface(surface));
    });
}

NUV_Renderer* NUV_GetRenderer(NUV_Window* window) {
    // The key must match kWindowRenderData, under which create_renderer stores the pointer.
    return static_cast<NUV_Renderer*>(NUV_GetWindowData(window, "_NUV_WindowRenderData"));
}

NUV_Window* NUV_RenderGetWindow(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, nullptr);
    return renderer->window;
}

int NUV_GetRendererInfo(NUV_Renderer* renderer, NUV_RendererInfo* info) {
    CHECK_RENDERER(renderer, -1);
    if (!info) return invalid_param("info");
    *info = renderer->info;
    return 0;
}

int NUV_GetRendererOutputSize(NUV_Renderer* renderer, int* w, int* h) {
    CHECK_RENDERER(renderer, -1);
    return GetOutputSize(renderer, w, h);
}

int NUV_RenderFlush(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, -1);
    return guarded(-1, [&] { return FlushRenderCommands(renderer); });
}

void NUV_RenderPresent(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, );
    guarded_void([&] {
        // The queued draws belong to this frame, so they must reach the back end before it
        // presents.
        FlushRenderCommands(renderer);
        bool presented = false;
        if (!renderer->hidden) presented = renderer->RenderPresent(renderer) >= 0;
        // A hidden window or a failed present gives no wait for the display, so a caller that
        // wants vsync is paced here; otherwise its loop would run at full speed.
        if (renderer->simulate_vsync || (!presented && renderer->wanted_vsync)) {
            pace_frame(renderer);
        }
    });
}

int NUV_RenderSetVSync(NUV_Renderer* renderer, int vsync) {
    CHECK_RENDERER(renderer, -1);
    if (vsync != 0 && vsync != 1) return nuv::unsupported();
    renderer->wanted_vsync = vsync != 0;
    // When the back end has no vsync switch or refuses the change, simulation takes over and the
    // call still returns 0.
    if (!renderer->SetVSync || renderer->SetVSync(renderer, vsync) != 0) {
        renderer->simulate_vsync = vsync != 0;
        if (vsync) {
            renderer->info.flags |= NUV_RENDERER_PRESENTVSYNC;
        } else {
            renderer->info.flags &= ~uint32_t{NUV_RENDERER_PRESENTVSYNC};
        }
    } else {
        renderer->simulate_vsync = false;
    }
    return 0;
}

int NUV_RenderReadPixels(NUV_Renderer* renderer, const NUV_Rect* rect, uint32_t format,
                         void* pixels, int pitch) {
    CHECK_RENDERER(renderer, -1);
    if (!renderer->RenderReadPixels) return nuv::unsupported();
    if (!pixels) return invalid_param("pixels");
    return guarded(-1, [&] {
        // Draws still in the queue must be carried out first, or the pixels read back would lack
        // them.
        FlushRenderCommands(renderer);
        if (format == 0) {
            format = renderer->target ? renderer->target->format
                                      : NUV_GetWindowPixelFormat(renderer->window);
        }
        // Reading is limited to the viewport, which is also what a null rect selects.
        NUV_Rect area = {floor_to_int(renderer->viewport.x), floor_to_int(renderer->viewport.y),
                         floor_to_int(renderer->viewport.w), floor_to_int(renderer->viewport.h)};
        if (rect) {
            NUV_Rect clipped;
            // Without any overlap the call succeeds and leaves the buffer untouched.
            if (!NUV_IntersectRect(rect, &area, &clipped)) return 0;
            const int bytes_per_pixel = NUV_BYTESPERPIXEL(format);
            auto* out = static_cast<uint8_t*>(pixels);
            // The buffer is laid out for rect, not for the clipped area, so writing starts further
            // in. With rect at -10, -5, a viewport at 0, 0, a pitch of 400 and 4 bytes per pixel,
            // the start moves by 5 * 400 + 10 * 4 = 2040 bytes.
            out += static_cast<ptrdiff_t>(clipped.y - rect->y) * pitch;
            out += static_cast<ptrdiff_t>(clipped.x - rect->x) * bytes_per_pixel;
            pixels = out;
            area = clipped;
        }
        return renderer->RenderReadPixels(renderer, &area, format, pixels, pitch);
    });
}

void NUV_DestroyRenderer(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, );
    guarded_void([&] {
        // The watch goes first so that no window event reaches a renderer that is being taken
        // apart.
        if (renderer->window) NUV_DelEventWatch(RendererEventWatch, renderer);
        DiscardRenderCommands(renderer);
        // Relies on each call unlinking the head of the list; otherwise the loop would not end.
        while (renderer->textures) {
            DestroyTextureInternal(renderer->textures, true);
        }
        if (renderer->window) NUV_SetWindowData(renderer->window, "_NUV_WindowRenderData", nullptr);
        renderer->magic = nullptr;
        NUV_DestroyMutex(renderer->target_mutex);
        renderer->target_mutex = nullptr;
        // Comes last, because the steps above still read and write the renderer.
        renderer->DestroyRenderer(renderer);
    });
}

void* NUV_RenderGetMetalLayer(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, nullptr);
    if (!renderer->GetMetalLayer) return nullptr;
    FlushRenderCommands(renderer);
    return renderer->GetMetalLayer(renderer);
}

void* NUV_RenderGetMetalCommandEncoder(NUV_Renderer* renderer) {
    CHECK_RENDERER(renderer, nullptr);
    if (!renderer->GetMetalCommandEncoder) return nullptr;
    // Flushes first so that draws queued earlier come ahead of what the caller does with the
    // encoder.
    FlushRenderCommands(renderer);
    return renderer->GetMetalCommandEncoder(renderer);
}

}  // extern "C"
