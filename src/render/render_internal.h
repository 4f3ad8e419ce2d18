// The renderer, texture and command records shared by the front end and
// the back ends, and the core operations a back end may call. Nothing
// outside src/render includes this (tests aside).
#ifndef NUV_SRC_RENDER_RENDER_INTERNAL_H_
#define NUV_SRC_RENDER_RENDER_INTERNAL_H_

#include <cstddef>
#include <cstdint>

#include "NUV_events.h"
#include "NUV_mutex.h"
#include "NUV_render.h"

struct NUV_SoftYUVTexture;  // the software YUV texture of the software back end

// Texture modulation bits.
constexpr int kTextureModulateColor = 0x1;
constexpr int kTextureModulateAlpha = 0x2;

// How lines are drawn when the back end is asked for them.
enum NUV_RenderLineMethod {
    NUV_RENDERLINEMETHOD_POINTS = 0,
    NUV_RENDERLINEMETHOD_LINES = 1,
    NUV_RENDERLINEMETHOD_GEOMETRY = 2
};

// Viewport and clip rectangles are kept in doubles so that repeated
// scaling does not drift.
struct NUV_DRect {
    double x, y, w, h;
};

struct NUV_Texture {
    const void* magic;
    uint32_t format;
    int access;
    int w, h;
    int mod_flags;
    NUV_BlendMode blend_mode;
    NUV_ScaleMode scale_mode;
    NUV_Color color;
    NUV_Renderer* renderer;

    // A second texture in a format the back end holds, or null.
    NUV_Texture* native;
    NUV_SoftYUVTexture* yuv;
    // Staging pixels of a streaming texture with a native companion.
    void* pixels;
    int pitch;
    NUV_Rect locked_rect;
    NUV_Surface* locked_surface;

    // Queue generation in which a queued command last used this texture.
    uint32_t last_command_generation;

    void* driverdata;
    void* userdata;

    NUV_Texture* prev;
    NUV_Texture* next;
};

enum RenderCommandType {
    RENDERCMD_NO_OP = 0,
    RENDERCMD_SET_VIEWPORT = 1,
    RENDERCMD_SET_CLIP_RECT = 2,
    RENDERCMD_SET_DRAW_COLOR = 3,
    RENDERCMD_CLEAR = 4,
    RENDERCMD_DRAW_POINTS = 5,
    RENDERCMD_DRAW_LINES = 6,
    RENDERCMD_FILL_RECTS = 7,
    RENDERCMD_COPY = 8,
    RENDERCMD_COPY_EX = 9,
    RENDERCMD_GEOMETRY = 10
};

struct RenderCommand {
    RenderCommandType command;
    union {
        struct {
            size_t first;
            NUV_Rect rect;
        } viewport;
        struct {
            bool enabled;
            NUV_Rect rect;
        } cliprect;
        struct {
            size_t first;  // byte offset into the vertex buffer, set by the back end
            size_t count;  // set by the back end
            uint8_t r, g, b, a;
            NUV_BlendMode blend;
            NUV_Texture* texture;
        } draw;
        struct {
            size_t first;
            uint8_t r, g, b, a;
        } color;
    } data;
    RenderCommand* next;
};

// The back end's operations come right after the tag; slots a back end
// does not support stay null. CreateTexture, QueueSetViewport,
// QueueSetDrawColor, QueueDrawPoints, QueueDrawLines, RunCommandQueue,
// UpdateTexture, LockTexture, UnlockTexture, SetTextureScaleMode,
// RenderPresent, DestroyTexture and DestroyRenderer are required and are
// called without a null test.
struct NUV_Renderer {
    const void* magic;

    void (*WindowEvent)(NUV_Renderer* renderer, const NUV_WindowEvent* event);
    int (*GetOutputSize)(NUV_Renderer* renderer, int* w, int* h);
    bool (*SupportsBlendMode)(NUV_Renderer* renderer, NUV_BlendMode blendMode);
    int (*CreateTexture)(NUV_Renderer* renderer, NUV_Texture* texture);
    int (*QueueSetViewport)(NUV_Renderer* renderer, RenderCommand* cmd);
    int (*QueueSetDrawColor)(NUV_Renderer* renderer, RenderCommand* cmd);
    int (*QueueDrawPoints)(NUV_Renderer* renderer, RenderCommand* cmd, const NUV_FPoint* points,
                           int count);
    int (*QueueDrawLines)(NUV_Renderer* renderer, RenderCommand* cmd, const NUV_FPoint* points,
                          int count);
    int (*QueueFillRects)(NUV_Renderer* renderer, RenderCommand* cmd, const NUV_FRect* rects,
                          int count);
    int (*QueueCopy)(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture* texture,
                     const NUV_Rect* srcrect, const NUV_FRect* dstrect);
    int (*QueueCopyEx)(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture* texture,
                       const NUV_Rect* srcquad, const NUV_FRect* dstrect, double angle,
                       const NUV_FPoint* center, NUV_RendererFlip flip, float scale_x,
                       float scale_y);
    int (*QueueGeometry)(NUV_Renderer* renderer, RenderCommand* cmd, NUV_Texture* texture,
                         const float* xy, int xy_stride, const NUV_Color* color,
                         int color_stride, const float* uv, int uv_stride, int num_vertices,
                         const void* indices, int num_indices, int size_indices, float scale_x,
                         float scale_y);
    int (*RunCommandQueue)(NUV_Renderer* renderer, RenderCommand* cmd, void* vertices,
                           size_t vertsize);
    int (*UpdateTexture)(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* rect,
                         const void* pixels, int pitch);
    int (*UpdateTextureYUV)(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* rect,
                            const uint8_t* Yplane, int Ypitch, const uint8_t* Uplane,
                            int Upitch, const uint8_t* Vplane, int Vpitch);
    int (*UpdateTextureNV)(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* rect,
                           const uint8_t* Yplane, int Ypitch, const uint8_t* UVplane,
                           int UVpitch);
    int (*LockTexture)(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* rect,
                       void** pixels, int* pitch);
    void (*UnlockTexture)(NUV_Renderer* renderer, NUV_Texture* texture);
    void (*SetTextureScaleMode)(NUV_Renderer* renderer, NUV_Texture* texture,
                                NUV_ScaleMode scaleMode);
    int (*SetRenderTarget)(NUV_Renderer* renderer, NUV_Texture* texture);
    int (*RenderReadPixels)(NUV_Renderer* renderer, const NUV_Rect* rect, uint32_t format,
                            void* pixels, int pitch);
    int (*RenderPresent)(NUV_Renderer* renderer);
    // Also called for textures the back end never made (a texture with a
    // native companion, or one whose CreateTexture failed): driverdata is
    // null then.
    void (*DestroyTexture)(NUV_Renderer* renderer, NUV_Texture* texture);
    // Frees the renderer record itself.
    void (*DestroyRenderer)(NUV_Renderer* renderer);
    int (*SetVSync)(NUV_Renderer* renderer, int vsync);
    int (*GL_BindTexture)(NUV_Renderer* renderer, NUV_Texture* texture, float* texw,
                          float* texh);
    int (*GL_UnbindTexture)(NUV_Renderer* renderer, NUV_Texture* texture);
    void* (*GetMetalLayer)(NUV_Renderer* renderer);
    void* (*GetMetalCommandEncoder)(NUV_Renderer* renderer);

    NUV_RendererInfo info;

    NUV_Window* window;  // null for a surface renderer
    bool hidden;         // drawing queues nothing while set

    bool wanted_vsync;
    bool simulate_vsync;
    uint32_t simulate_vsync_interval;  // ms per frame
    uint32_t last_present;             // ms, simulated presentation timeline

    int logical_w, logical_h;
    int logical_w_backup, logical_h_backup;
    bool integer_scale;

    // In output pixels.
    NUV_DRect viewport;
    NUV_DRect viewport_backup;
    NUV_DRect clip_rect;
    NUV_DRect clip_rect_backup;
    bool clipping_enabled;
    bool clipping_enabled_backup;

    NUV_FPoint scale;
    NUV_FPoint scale_backup;
    // Window size divided by output size.
    NUV_FPoint dpi_scale;
    bool relative_scaling;

    int line_method;
    // Triangle indices of a quad: 0 top-left, 1 top-right, 2 bottom-right,
    // 3 bottom-left.
    int rect_index_order[6];

    // Fractional remainders of scaled relative mouse motion.
    float xrel, yrel;

    NUV_Texture* textures;
    NUV_Texture* target;  // null: the window
    // Guards the target switch and the backups, which the event watch
    // reads from whichever thread posts an event.
    NUV_mutex* target_mutex;

    NUV_Color color;
    NUV_BlendMode blend_mode;

    bool always_batch;  // set by a back end that must batch
    bool batching;
    RenderCommand* render_commands;
    RenderCommand* render_commands_tail;
    RenderCommand* render_commands_pool;
    uint32_t render_command_generation;
    uint32_t last_queued_color;  // a << 24 | r << 16 | g << 8 | b
    NUV_DRect last_queued_viewport;
    NUV_DRect last_queued_cliprect;
    bool last_queued_cliprect_enabled;
    bool color_queued;
    bool viewport_queued;
    bool cliprect_queued;

    void* vertex_data;
    size_t vertex_data_used;
    size_t vertex_data_allocation;

    void* driverdata;
};

// One entry of the driver list: a create function for a window and the
// driver's static info (a renderer may list more formats in its own copy).
struct NUV_RenderDriver {
    NUV_Renderer* (*CreateRenderer)(NUV_Window* window, uint32_t flags);
    NUV_RendererInfo info;
};

// The drivers in order of preference. A back end that is not built here
// keeps a row whose create function fails.
extern const NUV_RenderDriver GLES2_RenderDriver;
extern const NUV_RenderDriver GLES_RenderDriver;
extern const NUV_RenderDriver SW_RenderDriver;

// The software back end drawing into a surface the caller owns.
NUV_Renderer* SW_CreateRendererForSurface(NUV_Surface* surface);

// The software YUV texture that keeps YUV data in memory for a back end
// that cannot hold it; the front end converts it into the RGB companion.
NUV_SoftYUVTexture* SoftYUV_Create(uint32_t format, int w, int h);
int SoftYUV_QueryPixels(NUV_SoftYUVTexture* yuv, void** pixels, int* pitch);
int SoftYUV_Update(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, const void* pixels, int pitch);
int SoftYUV_UpdatePlanar(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, const uint8_t* Yplane,
                         int Ypitch, const uint8_t* Uplane, int Upitch, const uint8_t* Vplane,
                         int Vpitch);
int SoftYUV_UpdateNVPlanar(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, const uint8_t* Yplane,
                           int Ypitch, const uint8_t* UVplane, int UVpitch);
int SoftYUV_Lock(NUV_SoftYUVTexture* yuv, const NUV_Rect* rect, void** pixels, int* pitch);
void SoftYUV_Unlock(NUV_SoftYUVTexture* yuv);
int SoftYUV_CopyToRGB(NUV_SoftYUVTexture* yuv, const NUV_Rect* srcrect, uint32_t target_format,
                      int w, int h, void* pixels, int pitch);
void SoftYUV_Destroy(NUV_SoftYUVTexture* yuv);

namespace nuv::render {

constexpr int kNumRenderDrivers = 3;

// The identity tags of live renderers and textures.
extern const char kRendererMagic;
extern const char kTextureMagic;

// Room for numbytes in the vertex buffer, aligned; *offset receives the
// byte offset that the back end stores in the command (the buffer may
// move before the queue runs). Null with "Out of memory" on failure.
void* AllocateRenderVertices(NUV_Renderer* renderer, size_t numbytes, size_t alignment,
                             size_t* offset);

// The six parts of any blend mode, simple or custom.
NUV_BlendFactor GetBlendModeSrcColorFactor(NUV_BlendMode blendMode);
NUV_BlendFactor GetBlendModeDstColorFactor(NUV_BlendMode blendMode);
NUV_BlendOperation GetBlendModeColorOperation(NUV_BlendMode blendMode);
NUV_BlendFactor GetBlendModeSrcAlphaFactor(NUV_BlendMode blendMode);
NUV_BlendFactor GetBlendModeDstAlphaFactor(NUV_BlendMode blendMode);
NUV_BlendOperation GetBlendModeAlphaOperation(NUV_BlendMode blendMode);

// The five named modes every back end supports.
inline bool IsSupportedBlendMode(NUV_BlendMode mode) {
    return static_cast<uint32_t>(mode) <= 8 && ((0x117u >> static_cast<uint32_t>(mode)) & 1u);
}

// The driver list the front end walks; tests put a driver of their own in
// front of it (index 0 then names it), null removes it again.
const NUV_RenderDriver* GetRenderDriver(int index);
void set_test_render_driver(const NUV_RenderDriver* driver);

// Finishes a renderer that a back end made for a surface (no window, no
// event watch, no batching): tag, mutex, scale, line method, viewport. On
// failure the renderer is destroyed and null returned.
NUV_Renderer* AdoptSurfaceRenderer(NUV_Renderer* renderer);

// Runs the queued commands now (the flush that every entry point uses).
int FlushRenderCommands(NUV_Renderer* renderer);

}  // namespace nuv::render

#endif
