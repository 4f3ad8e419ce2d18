// The renderer's event watch: window changes update the output state, and
// mouse and touch coordinates are turned into logical units while a
// logical size is in force.
#include "NUV_video.h"
#include "render/render_frontend.h"

namespace nuv::render {

namespace {

// Reacts to window, mouse and touch events on behalf of one renderer, rewriting pointer
// coordinates inside the event itself. RendererEventWatch checks the handle and dispatches by
// type; window and mouse events must also carry the id of the renderer's window. Window events
// refresh the DPI scale, the viewport and the hidden flag that the drawing calls consult. Mouse
// events take a snapshot of the window's view under the target lock and convert with that copy, so
// the conversion is right even while a texture is the render target.
bool is_renderer_window(NUV_Renderer* renderer, uint32_t window_id) {
    return renderer->window && NUV_GetWindowID(renderer->window) == window_id;
}

// The viewport and logical size describe the window only while no texture is the target. The
// target is therefore detached for the update and put back at the end; without this the texture's
// state would be changed instead.
void on_size_changed(NUV_Renderer* renderer) {
    NUV_Texture* saved_target = renderer->target;
    if (saved_target) NUV_SetRenderTarget(renderer, nullptr);

    int window_w = 0, window_h = 0, output_w = 0, output_h = 0;
    if (renderer->GetOutputSize &&
        renderer->GetOutputSize(renderer, &output_w, &output_h) == 0 && output_w > 0 &&
        output_h > 0) {
        NUV_GetWindowSize(renderer->window, &window_w, &window_h);
        // This is window units per output pixel: a window 800 wide with 1600 output pixels gives
        // 0.5. The scale keeps its old value when the back end cannot report a positive output
        // size, which also avoids dividing by zero.
        renderer->dpi_scale.x = static_cast<float>(window_w) / static_cast<float>(output_w);
        renderer->dpi_scale.y = static_cast<float>(window_h) / static_cast<float>(output_h);
    }
    if (renderer->logical_w) {
        UpdateLogicalSize(renderer, false);
    } else {
        // Queued, not flushed: the application may be in the background
        // without a usable GL context.
        int w = 0, h = 0;
        GetOutputSize(renderer, &w, &h);
        renderer->viewport = {0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
        QueueCmdSetViewport(renderer);
    }
    if (saved_target) NUV_SetRenderTarget(renderer, saved_target);
}

void on_window_event(NUV_Renderer* renderer, const NUV_WindowEvent& event) {
    // The back end sees the event first, before the front end recomputes its own state from it.
    if (renderer->WindowEvent) renderer->WindowEvent(renderer, &event);
    const uint32_t flags = NUV_GetWindowFlags(renderer->window);
    switch (event.event) {
        case NUV_WINDOWEVENT_SIZE_CHANGED:
        case NUV_WINDOWEVENT_DISPLAY_CHANGED:
            on_size_changed(renderer);
            break;
        case NUV_WINDOWEVENT_SHOWN:
            // Becoming shown does not make a minimised window visible, and being restored below
            // does not reveal a hidden one. Each case therefore checks the flag for the other
            // condition before it lets drawing resume.
            renderer->hidden = (flags & NUV_WINDOW_MINIMIZED) != 0;
            break;
        case NUV_WINDOWEVENT_HIDDEN:
        case NUV_WINDOWEVENT_MINIMIZED:
            renderer->hidden = true;
            break;
        case NUV_WINDOWEVENT_MAXIMIZED:
        case NUV_WINDOWEVENT_RESTORED:
            renderer->hidden = (flags & NUV_WINDOW_HIDDEN) != 0;
            break;
        default:
            break;
    }
}

// The window's logical view, read under the target lock because the
// backups hold it while a texture is the target.
struct LogicalView {
    int logical_w;
    NUV_DRect viewport;
    NUV_FPoint scale;
};

LogicalView window_view(NUV_Renderer* renderer) {
    nuv::MutexLock lock(renderer->target_mutex);
    if (renderer->target) {
        // Returned by value, so the caller can go on using it after the lock is released.
        return {renderer->logical_w_backup, renderer->viewport_backup, renderer->scale_backup};
    }
    return {renderer->logical_w, renderer->viewport, renderer->scale};
}

// Converts window units in place. The viewport offset is in output pixels, so the DPI scale brings
// it to window units before it is subtracted. With DPI scale 0.5, viewport x 200 and scale 2, a
// mouse x of 500 becomes 500 - 100 = 400, then 400 / (2 * 0.5) = 400. Positions left of or above
// the viewport come out negative and are not clamped.
void to_logical(NUV_Renderer* renderer, const LogicalView& view, int32_t* x, int32_t* y) {
    *x -= to_int(view.viewport.x * renderer->dpi_scale.x);
    *y -= to_int(view.viewport.y * renderer->dpi_scale.y);
    *x = to_int(*x / (view.scale.x * renderer->dpi_scale.x));
    *y = to_int(*y / (view.scale.y * renderer->dpi_scale.y));
}

// Keeps the fractional part of scaled relative motion so slow movements
// are not rounded away.
int32_t scale_relative(float divisor, int32_t rel, float* remainder) {
    // With divisor 2, a motion of 1 gives 0.5: 0 is reported and 0.5 kept. The next motion of 1
    // reaches 1.0 and reports 1. Truncation is towards zero, so the remainder keeps its sign and
    // leftward motion behaves alike.
    const float r = *remainder + rel / divisor;
    const int32_t whole = to_int(r);
    *remainder = r - static_cast<float>(whole);
    return whole;
}

// Maps a fraction of the whole output to a fraction of the viewport, clamped to 0 and 1. With size
// 1000, start 100 and extent 800, an input of 0.5 gives (0.5 - 0.1) / 0.8 = 0.5 and 0.05 gives 0.
// An unknown size of 0 yields the middle. The two clamps also keep an empty viewport from reaching
// the division.
float normalize_touch(float value, double start, double extent, int size) {
    if (size == 0) return 0.5f;
    const float v0 = static_cast<float>(start / size);
    const float vw = static_cast<float>(extent / size);
    if (value <= v0) return 0.0f;
    if (value >= v0 + vw) return 1.0f;
    return (value - v0) / vw;
}

void on_finger(NUV_Renderer* renderer, NUV_TouchFingerEvent& finger) {
    int w = 0, h = 0;
    if (!renderer->GetOutputSize || renderer->GetOutputSize(renderer, &w, &h) != 0) {
        NUV_GetWindowSize(renderer->window, &w, &h);
        w = to_int(w * renderer->dpi_scale.x);
        h = to_int(h * renderer->dpi_scale.y);
    }
    finger.x = normalize_touch(finger.x, renderer->viewport.x, renderer->viewport.w, w);
    finger.y = normalize_touch(finger.y, renderer->viewport.y, renderer->viewport.h, h);
}

}  // namespace

int RendererEventWatch(void* userdata, NUV_Event* event) {
    auto* renderer = static_cast<NUV_Renderer*>(userdata);
    // The magic value is tested before other fields are used, and a renderer without a window has
    // nothing to convert.
    if (!is_renderer(renderer) || !renderer->window) return 0;
    switch (event->type) {
        case NUV_WINDOWEVENT:
            if (is_renderer_window(renderer, event->window.windowid)) {
                on_window_event(renderer, event->window);
            }
            break;
        case NUV_MOUSEMOTION: {
            if (!is_renderer_window(renderer, event->motion.windowid)) break;
            const LogicalView view = window_view(renderer);
            // No logical size is in force, so the event keeps its window coordinates and relative
            // motion.
            if (!view.logical_w) break;
            to_logical(renderer, view, &event->motion.x, &event->motion.y);
            // Relative motion is scaled without the viewport offset, since it is a distance. The
            // remainders live in the renderer so that they carry over from one event to the next,
            // one for each axis.
            if (renderer->relative_scaling) {
                if (event->motion.xrel != 0) {
                    event->motion.xrel = scale_relative(view.scale.x * renderer->dpi_scale.x,
                                                        event->motion.xrel, &renderer->xrel);
                }
                if (event->motion.yrel != 0) {
                    event->motion.yrel = scale_relative(view.scale.y * renderer->dpi_scale.y,
                                                        event->motion.yrel, &renderer->yrel);
                }
            }
            break;
        }
        case NUV_MOUSEBUTTONDOWN:
        case NUV_MOUSEBUTTONUP: {
            if (!is_renderer_window(renderer, event->button.windowid)) break;
            const LogicalView view = window_view(renderer);
            if (view.logical_w) to_logical(renderer, view, &event->button.x, &event->button.y);
            break;
        }
        case NUV_FINGERDOWN:
        case NUV_FINGERUP:
        case NUV_FINGERMOTION:
            on_finger(renderer, event->tfinger);
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace nuv::render
