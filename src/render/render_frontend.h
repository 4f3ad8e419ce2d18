// Operations the front-end files share with each other: handle checks,
// the queue primitives and the state helpers. Back ends use
// render_internal.h only.
#ifndef NUV_SRC_RENDER_RENDER_FRONTEND_H_
#define NUV_SRC_RENDER_RENDER_FRONTEND_H_

#include <cmath>
#include <climits>

#include "internal.h"
#include "render/render_internal.h"

namespace nuv::render {

inline bool is_renderer(const NUV_Renderer* renderer) {
    return renderer && renderer->magic == &kRendererMagic;
}
inline bool is_texture(const NUV_Texture* texture) {
    return texture && texture->magic == &kTextureMagic;
}

// The handle checks every exported renderer call starts with.
#define CHECK_RENDERER(renderer, fail)            \
    if (!::nuv::render::is_renderer(renderer)) { \
        ::nuv::invalid_param("renderer");         \
        return fail;                              \
    }
#define CHECK_TEXTURE(texture, fail)            \
    if (!::nuv::render::is_texture(texture)) { \
        ::nuv::invalid_param("texture");        \
        return fail;                            \
    }

// Saturating conversion: NaN becomes 0 and out-of-range values the nearest
// int, so no absurd float ever reaches an undefined cast.
inline int to_int(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
inline int floor_to_int(double v) { return to_int(std::floor(v)); }

inline bool finite2(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// Scratch arrays of the drawing calls: small ones on the stack, the rest
// on the heap; a failed or overflowing allocation sets "Out of memory".
template <class T>
class TempArray {
public:
    explicit TempArray(size_t count) {
        if (count > (SIZE_MAX / 2) / sizeof(T)) {
            out_of_memory();
            return;
        }
        const size_t bytes = count * sizeof(T);
        if (bytes < sizeof(stack_)) {
            data_ = reinterpret_cast<T*>(stack_);
            return;
        }
        heap_ = NUV_malloc(bytes);
        if (!heap_) out_of_memory();
        data_ = static_cast<T*>(heap_);
    }
    ~TempArray() { NUV_free(heap_); }
    TempArray(const TempArray&) = delete;
    TempArray& operator=(const TempArray&) = delete;
    T* get() const { return data_; }
    T& operator[](size_t i) const { return data_[i]; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    alignas(8) unsigned char stack_[128];
    void* heap_ = nullptr;
    T* data_ = nullptr;
};

// The whole viewport in logical units (what a null rectangle means).
inline NUV_FRect logical_viewport(const NUV_Renderer* renderer) {
    return {0.0f, 0.0f, static_cast<float>(renderer->viewport.w / renderer->scale.x),
            static_cast<float>(renderer->viewport.h / renderer->scale.y)};
}

// Queue primitives.
RenderCommand* AllocateRenderCommand(NUV_Renderer* renderer);
int QueueCmdSetViewport(NUV_Renderer* renderer);
int QueueCmdSetClipRect(NUV_Renderer* renderer);
int QueueCmdClear(NUV_Renderer* renderer);
int QueueCmdDrawPoints(NUV_Renderer* renderer, const NUV_FPoint* points, int count);
int QueueCmdDrawLines(NUV_Renderer* renderer, const NUV_FPoint* points, int count);
int QueueCmdFillRects(NUV_Renderer* renderer, const NUV_FRect* rects, int count);
int QueueCmdCopy(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                 const NUV_FRect* dstrect);
int QueueCmdCopyEx(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcquad,
                   const NUV_FRect* dstrect, double angle, const NUV_FPoint* center,
                   NUV_RendererFlip flip, float scale_x, float scale_y);
int QueueCmdGeometry(NUV_Renderer* renderer, NUV_Texture* texture, const float* xy,
                     int xy_stride, const NUV_Color* color, int color_stride, const float* uv,
                     int uv_stride, int num_vertices, const void* indices, int num_indices,
                     int size_indices, float scale_x, float scale_y);
// The flush every public call ends with: the queue runs now unless batching.
inline int FlushIfNotBatching(NUV_Renderer* renderer) {
    return renderer->batching ? 0 : FlushRenderCommands(renderer);
}
// Flushes when a command of the current queue uses the texture.
inline int FlushIfTextureUsed(NUV_Texture* texture) {
    NUV_Renderer* renderer = texture->renderer;
    if (texture->last_command_generation == renderer->render_command_generation) {
        return FlushRenderCommands(renderer);
    }
    return 0;
}
// Drops every queued and pooled command and the vertex buffer, unrun.
void DiscardRenderCommands(NUV_Renderer* renderer);

// Filled rectangles already in output pixels: the back end's own command,
// or triangles when it has none.
int QueueFillRectsOutput(NUV_Renderer* renderer, const NUV_FRect* rects, int count);

// State.
int GetOutputSize(NUV_Renderer* renderer, int* w, int* h);
int UpdateLogicalSize(NUV_Renderer* renderer, bool flush_viewport_cmd);
void ResetViewportToOutput(NUV_Renderer* renderer);
// Sets up everything the front end owns on a renderer a back end made.
bool InitRendererCommon(NUV_Renderer* renderer);

// Driver lookup by name (the test driver included) and creation with one
// given driver, as an explicit choice (no batching unless asked for).
const NUV_RenderDriver* FindRenderDriver(const char* name);
const NUV_RenderDriver* GetTestRenderDriver();
NUV_Renderer* CreateRendererWithDriver(NUV_Window* window, const NUV_RenderDriver* driver,
                                       uint32_t flags);

// The event watch installed for window renderers.
int RendererEventWatch(void* userdata, NUV_Event* event);

// Textures.
void DestroyTextureInternal(NUV_Texture* texture, bool is_destroying);

}  // namespace nuv::render

#endif
