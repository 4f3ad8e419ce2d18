/*
 * Supplies a render driver and a video driver that write down what the renderer asks of them
 * instead of drawing. The function create fills in a renderer's hooks as g_options says; the queue
 * functions then store each draw as floats in the renderer's vertex memory, and run later turns
 * commands and floats into Seen entries, one list per flush. Textures do hold real pixels, in a
 * TextureData that hangs on driverdata. Both globals are shared by all renderers, so reset has to
 * run before a test builds its renderer, or earlier calls and counts show up in its results.
 */
#include "recorder.h"

#include <cstring>

namespace recorder {

namespace {

// Most settings are read when a hook is called, so a change made through options() reaches a
// renderer that already exists. The optional hooks, flags, texture limit and always_batch are read
// once, in create.
Options g_options;
Record g_record;

void note(const std::string& call) { g_record.calls.push_back(call); }

// Owned by the texture through driverdata: create_texture allocates it and destroy_texture deletes
// it. The pitch is in bytes.
struct TextureData {
    std::vector<uint8_t> pixels;
    int pitch;
};

// Reserves vertex memory and notes in the command where it lies. The units differ: first is an
// offset in bytes, count is a number of floats, not of points or vertices. Two points give count
// 4. run depends on both, and a null result makes the caller return -1.
float* store(NUV_Renderer* renderer, RenderCommand* cmd, size_t floats) {
    size_t offset = 0;
    void* p = nuv::render::AllocateRenderVertices(renderer, floats * sizeof(float), 0, &offset);
    if (!p) return nullptr;
    cmd->data.draw.first = offset;
    cmd->data.draw.count = floats;
    return static_cast<float*>(p);
}

// Viewport and draw colour need no vertices, because run reads them from the command itself.
int queue_nothing(NUV_Renderer*, RenderCommand*) { return 0; }

// Serves lines as well as points, since create installs it for both. The raw copy relies on
// NUV_FPoint being exactly two floats, so 3 points fill 6 floats.
int queue_points(NUV_Renderer* renderer, RenderCommand* cmd, const NUV_FPoint* points,
                 int count) {
    // Tested before store, so a draw that is made to fail takes no vertex memory.
    if (g_options.fail_draws) return -1;
    float* out = store(renderer, cmd, size_t(count) * 2);
    if (!out) return -1;
    std::memcpy(out, points, sizeof(NUV_FPoint) * size_t(count));
    return 0;
}

int queue_rects(NUV_Renderer* renderer, RenderCommand* cmd, const NUV_FRect* rects, int count) {
    if (g_options.fail_draws) return -1;
    float* out = store(renderer, cmd, size_t(count) * 4);
    if (!out) return -1;
    std::memcpy(out, rects, sizeof(NUV_FRect) * size_t(count));
    return 0;
}

int queue_copy(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture*, const NUV_Rect* src,
               const NUV_FRect* dst) {
    if (g_options.fail_draws) return -1;
    float* out = store(renderer, cmd, 8);
    if (!out) return -1;
    // Values 0 to 3 are the source rectangle, converted from integers, and 4 to 7 the destination.
    const float v[8] = {float(src->x), float(src->y), float(src->w), float(src->h),
                        dst->x,        dst->y,        dst->w,        dst->h};
    std::memcpy(out, v, sizeof(v));
    return 0;
}

int queue_copy_ex(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture*, const NUV_Rect* src,
                  const NUV_FRect* dst, double angle, const NUV_FPoint* center,
                  NUV_RendererFlip flip, float sx, float sy) {
    if (g_options.fail_draws) return -1;
    float* out = store(renderer, cmd, 14);
    if (!out) return -1;
    // Same first eight values as queue_copy, then the angle at 8, the centre at 9 and 10, the flip
    // at 11 and the scale at 12 and 13. The scale is recorded here and not applied, unlike in
    // queue_geometry.
    const float v[14] = {float(src->x), float(src->y), float(src->w), float(src->h),
                         dst->x,        dst->y,        dst->w,        dst->h,
                         float(angle),  center->x,     center->y,     float(flip),
                         sx,            sy};
    std::memcpy(out, v, sizeof(v));
    return 0;
}

// Stores x, y (scaled), u, v and the colour as floats, per index.
int queue_geometry(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture* texture,
                   const float* xy, int xy_stride, const NUV_Color* color, int color_stride,
                   const float* uv, int uv_stride, int num_vertices, const void* indices,
                   int num_indices, int size_indices, float sx, float sy) {
    if (g_options.fail_draws) return -1;
    const int count = indices ? num_indices : num_vertices;
    float* out = store(renderer, cmd, size_t(count) * 8);
    if (!out) return -1;
    for (int i = 0; i < count; ++i) {
        // Without an index list the vertices are taken in order. In that case size_indices must
        // not be 1, 2 or 4, because those branches read from indices.
        int j = i;
        if (size_indices == 1) j = static_cast<const uint8_t*>(indices)[i];
        if (size_indices == 2) j = static_cast<const uint16_t*>(indices)[i];
        if (size_indices == 4) j = static_cast<const int*>(indices)[i];
        // Strides count bytes, hence the step through a char pointer before going back to floats.
        const auto* p = reinterpret_cast<const float*>(reinterpret_cast<const char*>(xy) +
                                                       j * xy_stride);
        const auto* c = reinterpret_cast<const NUV_Color*>(
            reinterpret_cast<const char*>(color) + j * color_stride);
        float* o = out + size_t(i) * 8;
        o[0] = p[0] * sx;
        o[1] = p[1] * sy;
        if (texture) {
            const auto* t = reinterpret_cast<const float*>(reinterpret_cast<const char*>(uv) +
                                                           j * uv_stride);
            o[2] = t[0];
            o[3] = t[1];
        } else {
            // Marks a vertex without texture; uv is not read on this path, so it may be null.
            o[2] = o[3] = -1.0f;
        }
        o[4] = c->r; o[5] = c->g; o[6] = c->b; o[7] = c->a;
    }
    return 0;
}

// Walks the linked commands in queue order and adds one Seen for each, no-ops included. Vertex
// values are copied out, so the record does not depend on the renderer's vertex memory after the
// flush.
int run(NUV_Renderer*, RenderCommand* cmd, void* vertices, size_t) {
    std::vector<Seen> seen;
    for (; cmd; cmd = cmd->next) {
        Seen s{};
        s.kind = cmd->command;
        switch (cmd->command) {
            case RENDERCMD_SET_VIEWPORT: s.rect = cmd->data.viewport.rect; break;
            case RENDERCMD_SET_CLIP_RECT:
                s.rect = cmd->data.cliprect.rect;
                s.clip_enabled = cmd->data.cliprect.enabled;
                break;
            case RENDERCMD_SET_DRAW_COLOR:
            case RENDERCMD_CLEAR:
                s.color = {cmd->data.color.r, cmd->data.color.g, cmd->data.color.b,
                           cmd->data.color.a};
                break;
            case RENDERCMD_NO_OP: break;
            default: {
                s.color = {cmd->data.draw.r, cmd->data.draw.g, cmd->data.draw.b,
                           cmd->data.draw.a};
                s.blend = cmd->data.draw.blend;
                s.texture = cmd->data.draw.texture;
                // Judged when the queue runs, not when the draw was queued.
                s.texture_live = s.texture && s.texture->magic != nullptr;
                // The offset is added in bytes before the cast. With first 16 and count 4, values
                // receives the fifth to eighth float of the buffer.
                const float* v = reinterpret_cast<const float*>(
                    static_cast<const char*>(vertices) + cmd->data.draw.first);
                s.values.assign(v, v + cmd->data.draw.count);
                if (cmd->command == RENDERCMD_GEOMETRY) {
                    // Eight is the number of floats queue_geometry writes per vertex: 6 indices
                    // give 48 floats and a vertex_count of 6.
                    s.vertex_count = static_cast<int>(cmd->data.draw.count / 8);
                }
                break;
            }
        }
        seen.push_back(s);
    }
    g_record.flushes.push_back(seen);
    note("run");
    return 0;
}

// Reads the options on each call, so a test can resize the output while the renderer lives. Either
// pointer may be null.
int get_output_size(NUV_Renderer*, int* w, int* h) {
    if (w) *w = g_options.output_w;
    if (h) *h = g_options.output_h;
    return 0;
}

int create_texture(NUV_Renderer*, NUV_Texture* texture) {
    if (g_options.fail_create_texture) return NUV_SetError("recorder refused the texture");
    // Widening before the multiplication keeps the product from overflowing int. The limit is
    // 16777216 pixels: 4096 x 4096 passes, 4097 x 4096 is refused.
    if (int64_t{texture->w} * texture->h > (int64_t{1} << 24)) {
        return NUV_SetError("recorder texture too large");
    }
    auto* data = new TextureData;
    // Four bytes per pixel whatever the format; a narrower one would leave the end of each row
    // unused.
    data->pitch = texture->w * 4;
    // Zero filling matters to tests that expect untouched pixels to read as 0.
    data->pixels.assign(size_t(data->pitch) * texture->h, 0);
    texture->driverdata = data;
    g_record.textures_live++;
    note("create " + std::to_string(texture->format));
    return 0;
}

// Copies row by row because the caller's pitch and the texture's may differ. The rectangle is not
// clipped here and must lie inside the texture.
int update_texture(NUV_Renderer*, NUV_Texture* texture, const NUV_Rect* rect, const void* pixels,
                   int pitch) {
    auto* data = static_cast<TextureData*>(texture->driverdata);
    const int bpp = NUV_BYTESPERPIXEL(texture->format);
    for (int y = 0; y < rect->h; ++y) {
        // For a texture 4 pixels wide with 4 bytes each, the pitch is 16, so a rectangle at (1, 2)
        // starts at byte 2 * 16 + 1 * 4 = 36.
        std::memcpy(&data->pixels[size_t(rect->y + y) * data->pitch + size_t(rect->x) * bpp],
                    static_cast<const uint8_t*>(pixels) + size_t(y) * pitch,
                    size_t(rect->w) * bpp);
    }
    note("update");
    return 0;
}

// Hands out a pointer into the stored pixels themselves, so writes take effect at once and
// unlock_texture has nothing to copy back.
int lock_texture(NUV_Renderer*, NUV_Texture* texture, const NUV_Rect* rect, void** pixels,
                 int* pitch) {
    auto* data = static_cast<TextureData*>(texture->driverdata);
    *pixels = &data->pixels[size_t(rect->y) * data->pitch +
                            size_t(rect->x) * NUV_BYTESPERPIXEL(texture->format)];
    *pitch = data->pitch;
    note("lock");
    return 0;
}

void unlock_texture(NUV_Renderer*, NUV_Texture*) { note("unlock"); }
void set_scale_mode(NUV_Renderer*, NUV_Texture*, NUV_ScaleMode mode) {
    note("scalemode " + std::to_string(int(mode)));
}

int set_target(NUV_Renderer*, NUV_Texture* texture) {
    note(texture ? "target texture" : "target window");
    return 0;
}

// Notes the rectangle and format but leaves the caller's buffer unwritten.
int read_pixels(NUV_Renderer*, const NUV_Rect* rect, uint32_t format, void*, int) {
    note("read " + std::to_string(rect->x) + "," + std::to_string(rect->y) + "," +
         std::to_string(rect->w) + "," + std::to_string(rect->h) + " " + std::to_string(format));
    return 0;
}

int present(NUV_Renderer*) {
    note("present");
    return 0;
}

void destroy_texture(NUV_Renderer*, NUV_Texture* texture) {
    auto* data = static_cast<TextureData*>(texture->driverdata);
    // Null when create_texture refused the texture, which was then never counted. Clearing
    // driverdata below keeps a repeated call from counting down twice.
    if (data) {
        g_record.textures_live--;
        delete data;
        texture->driverdata = nullptr;
    }
    note("destroy texture");
}

void destroy_renderer(NUV_Renderer* renderer) {
    g_record.renderers_live--;
    NUV_free(renderer);
}

NUV_Renderer* create(NUV_Window* window, uint32_t) {
    // Zeroed memory leaves each hook that is not assigned below null; that is how an option
    // withholds a capability.
    auto* r = static_cast<NUV_Renderer*>(NUV_calloc(1, sizeof(NUV_Renderer)));
    r->GetOutputSize = get_output_size;
    r->CreateTexture = create_texture;
    r->QueueSetViewport = queue_nothing;
    r->QueueSetDrawColor = queue_nothing;
    r->QueueDrawPoints = queue_points;
    r->QueueDrawLines = queue_points;
    if (g_options.fill_rects) r->QueueFillRects = queue_rects;
    if (g_options.copy) r->QueueCopy = queue_copy;
    if (g_options.copy_ex) r->QueueCopyEx = queue_copy_ex;
    if (g_options.geometry) r->QueueGeometry = queue_geometry;
    r->RunCommandQueue = run;
    r->UpdateTexture = update_texture;
    r->LockTexture = lock_texture;
    r->UnlockTexture = unlock_texture;
    r->SetTextureScaleMode = set_scale_mode;
    r->SetRenderTarget = set_target;
    if (g_options.read_pixels) r->RenderReadPixels = read_pixels;
    r->RenderPresent = present;
    r->DestroyTexture = destroy_texture;
    r->DestroyRenderer = destroy_renderer;
    // The copy comes first, because flags and texture limits are then overwritten with the
    // options' values.
    r->info = kDriver.info;
    r->info.flags = g_options.flags;
    r->info.max_texture_width = r->info.max_texture_height = g_options.max_texture_size;
    r->always_batch = g_options.always_batch;
    r->window = window;
    g_record.renderers_live++;
    return r;
}

// Video driver.
int video_init(VideoDevice*) {
    VideoDisplay display{};
    // The refresh rate of 50 gives the 20 ms frame interval that the vsync test expects.
    display.desktop_mode = {NUV_PIXELFORMAT_RGB888, 640, 480, 50, nullptr};
    display.current_mode = display.desktop_mode;
    return nuv::video::AddVideoDisplay(&display, false) < 0 ? -1 : 0;
}
void video_quit(VideoDevice*) {}
int create_window(VideoDevice*, NUV_Window*) { return 0; }

// Pixel memory lent to the window surface and owned by the window through driverdata.
struct Framebuffer {
    std::vector<uint8_t> pixels;
};
int create_fb(VideoDevice*, NUV_Window* window, uint32_t* format, void** pixels, int* pitch) {
    auto* fb = static_cast<Framebuffer*>(window->driverdata);
    // A repeated call reuses the object instead of leaking it, but resizing may move the pixels,
    // so a pointer from an earlier call must not be kept.
    if (!fb) fb = new Framebuffer;
    window->driverdata = fb;
    fb->pixels.assign(size_t(window->w) * window->h * 4, 0);
    *format = NUV_PIXELFORMAT_RGB888;
    *pixels = fb->pixels.data();
    *pitch = window->w * 4;
    return 0;
}
int update_fb(VideoDevice*, NUV_Window*, const NUV_Rect*, int) { return 0; }
void destroy_fb(VideoDevice*, NUV_Window* window) {
    // Deleting null does nothing, so this also serves windows that never had a framebuffer, and
    // destroy_window after destroy_fb.
    delete static_cast<Framebuffer*>(window->driverdata);
    window->driverdata = nullptr;
}
void destroy_window(VideoDevice* dev, NUV_Window* window) { destroy_fb(dev, window); }
void free_device(VideoDevice* dev) { NUV_free(dev); }

VideoDevice* create_device() {
    auto* dev = static_cast<VideoDevice*>(NUV_calloc(1, sizeof(VideoDevice)));
    dev->VideoInit = video_init;
    dev->VideoQuit = video_quit;
    dev->CreateWindow = create_window;
    dev->DestroyWindow = destroy_window;
    dev->CreateWindowFramebuffer = create_fb;
    dev->UpdateWindowFramebuffer = update_fb;
    dev->DestroyWindowFramebuffer = destroy_fb;
    dev->free = free_device;
    return dev;
}

}  // namespace

// Format order and content matter to the tests: RGB888 is the one listed format without alpha. The
// two zero limits are replaced in create.
const NUV_RenderDriver kDriver = {
    create,
    {"recorder",
     NUV_RENDERER_ACCELERATED | NUV_RENDERER_TARGETTEXTURE,
     2,
     {NUV_PIXELFORMAT_ARGB8888, NUV_PIXELFORMAT_RGB888},
     0,
     0}};

const VideoBootStrap kVideoBootstrap = {"rendertest", "renderer test driver", create_device};

Options& options() { return g_options; }
Record& record() { return g_record; }

// Call it while no renderer or texture is alive, since the live counts start afresh and a later
// destroy would still count down.
void reset(const Options& options) {
    g_options = options;
    g_record = Record();
}

// Builds a renderer without a window, straight from create.
NUV_Renderer* make_renderer() { return nuv::render::AdoptSurfaceRenderer(create(nullptr, 0)); }

std::vector<Seen> all_seen() {
    std::vector<Seen> out;
    for (const auto& flush : g_record.flushes) out.insert(out.end(), flush.begin(), flush.end());
    return out;
}

std::vector<RenderCommandType> kinds(const std::vector<Seen>& seen) {
    std::vector<RenderCommandType> out;
    for (const Seen& s : seen) out.push_back(s.kind);
    return out;
}

// Counts calls that begin with the prefix, so "lock" does not count "unlock", while "target"
// counts both kinds of target change. An empty prefix counts them all.
size_t count_calls(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& c : g_record.calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

}  // namespace recorder
