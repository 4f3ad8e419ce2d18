// The command queue: recycled command records, one growing vertex buffer,
// and state commands suppressed when the queue already holds that state.
#include <cstdint>
#include <cstring>

#include "render/render_frontend.h"

namespace nuv::render {

namespace {

// Collects state changes and draws as a linked list of commands beside a shared block of vertex
// bytes, and hands both to the back end in one go. Each draw first makes sure that the state it
// needs is in the queue, then appends its own record and lets the back end fill in the vertices. A
// flush runs the list, moves the records to a pool for reuse and forgets which state was queued,
// so the next draw states it again. Everything lives in the renderer and nothing here takes a
// lock.
constexpr size_t kFirstVertexAllocation = 2048;

// Each channel is widened before shifting, since an alpha of 128 or more shifted by 24 would
// overflow a signed int. Red 255, green 128, blue 0 and alpha 255 give 0xFFFF8000.
uint32_t pack_color(const NUV_Color& c) {
    return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

int QueueCmdSetDrawColor(NUV_Renderer* renderer, const NUV_Color& color) {
    const uint32_t packed = pack_color(color);
    if (renderer->color_queued && packed == renderer->last_queued_color) return 0;
    RenderCommand* cmd = AllocateRenderCommand(renderer);
    if (!cmd) return -1;
    cmd->command = RENDERCMD_SET_DRAW_COLOR;
    cmd->data.color.first = 0;
    cmd->data.color.r = color.r;
    cmd->data.color.g = color.g;
    cmd->data.color.b = color.b;
    cmd->data.color.a = color.a;
    const int rc = renderer->QueueSetDrawColor(renderer, cmd);
    if (rc < 0) {
        // The record is already linked into the queue, so it is neutralised rather than removed.
        // The remembered colour stays as it was, and the next draw tries again.
        cmd->command = RENDERCMD_NO_OP;
    } else {
        renderer->last_queued_color = packed;
        renderer->color_queued = true;
    }
    return rc;
}

// Returns the draw's record, already linked, or null if any step failed. Commands run in list
// order, so the state commands must be appended before the record is allocated.
RenderCommand* PrepareQueueCmdDraw(NUV_Renderer* renderer, RenderCommandType kind,
                                   NUV_Texture* texture) {
    // Textured draws take colour and blend mode from the texture, the others from the renderer.
    const NUV_Color color = texture ? texture->color : renderer->color;
    const NUV_BlendMode blend = texture ? texture->blend_mode : renderer->blend_mode;
    int rc = 0;
    // Geometry brings a colour for each vertex and needs no draw colour command.
    if (kind != RENDERCMD_GEOMETRY) rc = QueueCmdSetDrawColor(renderer, color);
    // A viewport or clip change since the last flush is already queued by
    // the call that made it; these cover the start of a fresh queue.
    if (rc == 0 && !renderer->viewport_queued) rc = QueueCmdSetViewport(renderer);
    if (rc == 0 && !renderer->cliprect_queued) rc = QueueCmdSetClipRect(renderer);
    if (rc != 0) return nullptr;
    RenderCommand* cmd = AllocateRenderCommand(renderer);
    if (!cmd) return nullptr;
    cmd->command = kind;
    cmd->data.draw.first = 0;
    cmd->data.draw.count = 0;
    cmd->data.draw.r = color.r;
    cmd->data.draw.g = color.g;
    cmd->data.draw.b = color.b;
    cmd->data.draw.a = color.a;
    // Colour and blend are copied, so later changes to the renderer or texture leave this draw
    // alone. The texture is kept as a pointer and must outlive the flush.
    cmd->data.draw.blend = blend;
    cmd->data.draw.texture = texture;
    return cmd;
}

// A back end's refusal voids its command without poisoning the queue.
int finish_draw(RenderCommand* cmd, int rc) {
    if (rc < 0) cmd->command = RENDERCMD_NO_OP;
    return rc;
}

void free_command_list(RenderCommand* cmd) {
    while (cmd) {
        // The link has to be read before its record is freed.
        RenderCommand* next = cmd->next;
        NUV_free(cmd);
        cmd = next;
    }
}

}  // namespace

// Reserves bytes at the end of the vertex buffer. The returned pointer holds only until the next
// call, which may reallocate; the offset remains good until the flush.
void* AllocateRenderVertices(NUV_Renderer* renderer, size_t numbytes, size_t alignment,
                             size_t* offset) {
    const size_t used = renderer->vertex_data_used;
    // Padding up to the next multiple: with 10 bytes used and an alignment of 4 it is 2, so the
    // data starts at 12. Zero means no alignment and must not reach the modulo.
    const size_t aligner =
        (alignment != 0 && (used % alignment) != 0) ? alignment - (used % alignment) : 0;
    // Capping the total at a quarter of the address range means that neither the sum below nor the
    // doubling can wrap around.
    if (numbytes > SIZE_MAX / 4 - used - alignment) {
        out_of_memory();
        return nullptr;
    }
    // Counts the full alignment instead of the actual padding, which is always smaller, so this
    // may ask for a few bytes too many but never too few.
    const size_t needed = used + numbytes + alignment;
    if (renderer->vertex_data_allocation < needed) {
        size_t newsize = renderer->vertex_data_allocation
                             ? renderer->vertex_data_allocation * 2
                             : kFirstVertexAllocation;
        while (newsize < needed) newsize *= 2;
        // Held in a local until it is known to be good, so that a failure keeps the old buffer
        // with the vertices already queued.
        void* data = NUV_realloc(renderer->vertex_data, newsize);
        if (!data) {
            out_of_memory();
            return nullptr;
        }
        renderer->vertex_data = data;
        renderer->vertex_data_allocation = newsize;
    }
    if (offset) *offset = used + aligner;
    renderer->vertex_data_used += aligner + numbytes;
    return static_cast<uint8_t*>(renderer->vertex_data) + used + aligner;
}

// Appends a record to the queue and returns it. A recycled record still has its old type and data,
// so the caller must set the type and every field that the type uses.
RenderCommand* AllocateRenderCommand(NUV_Renderer* renderer) {
    RenderCommand* cmd = renderer->render_commands_pool;
    if (cmd) {
        renderer->render_commands_pool = cmd->next;
        // Without this the queue would run on into the pool's remaining records.
        cmd->next = nullptr;
    } else {
        cmd = static_cast<RenderCommand*>(NUV_calloc(1, sizeof(RenderCommand)));
        if (!cmd) {
            out_of_memory();
            return nullptr;
        }
    }
    // Head and tail are either both null or both set, so an empty tail means this is the first
    // command.
    if (renderer->render_commands_tail) {
        renderer->render_commands_tail->next = cmd;
    } else {
        renderer->render_commands = cmd;
    }
    renderer->render_commands_tail = cmd;
    return cmd;
}

// Compares the unrounded doubles byte by byte. A change of a fraction of a pixel therefore queues
// a new command, even if the whole-pixel rectangle comes out the same.
int QueueCmdSetViewport(NUV_Renderer* renderer) {
    if (renderer->viewport_queued &&
        std::memcmp(&renderer->viewport, &renderer->last_queued_viewport, sizeof(NUV_DRect)) ==
            0) {
        return 0;
    }
    RenderCommand* cmd = AllocateRenderCommand(renderer);
    if (!cmd) return -1;
    cmd->command = RENDERCMD_SET_VIEWPORT;
    cmd->data.viewport.first = 0;
    cmd->data.viewport.rect.x = floor_to_int(renderer->viewport.x);
    cmd->data.viewport.rect.y = floor_to_int(renderer->viewport.y);
    cmd->data.viewport.rect.w = floor_to_int(renderer->viewport.w);
    cmd->data.viewport.rect.h = floor_to_int(renderer->viewport.h);
    const int rc = renderer->QueueSetViewport(renderer, cmd);
    if (rc < 0) {
        cmd->command = RENDERCMD_NO_OP;
    } else {
        // Remembered only once the back end has accepted it; after a refusal the next draw queues
        // the viewport again.
        renderer->last_queued_viewport = renderer->viewport;
        renderer->viewport_queued = true;
    }
    return rc;
}

// Switching clipping on or off counts as a change even with the same rectangle. The back end has
// no queue function for clips, so running out of memory is the only failure.
int QueueCmdSetClipRect(NUV_Renderer* renderer) {
    if (renderer->cliprect_queued &&
        renderer->clipping_enabled == renderer->last_queued_cliprect_enabled &&
        std::memcmp(&renderer->clip_rect, &renderer->last_queued_cliprect, sizeof(NUV_DRect)) ==
            0) {
        return 0;
    }
    RenderCommand* cmd = AllocateRenderCommand(renderer);
    if (!cmd) return -1;
    cmd->command = RENDERCMD_SET_CLIP_RECT;
    cmd->data.cliprect.enabled = renderer->clipping_enabled;
    cmd->data.cliprect.rect.x = floor_to_int(renderer->clip_rect.x);
    cmd->data.cliprect.rect.y = floor_to_int(renderer->clip_rect.y);
    cmd->data.cliprect.rect.w = floor_to_int(renderer->clip_rect.w);
    cmd->data.cliprect.rect.h = floor_to_int(renderer->clip_rect.h);
    renderer->last_queued_cliprect = renderer->clip_rect;
    renderer->last_queued_cliprect_enabled = renderer->clipping_enabled;
    renderer->cliprect_queued = true;
    return 0;
}

// Carries its own colour and, unlike the draws, queues no viewport, clip or draw colour first. The
// remembered draw colour is left untouched.
int QueueCmdClear(NUV_Renderer* renderer) {
    RenderCommand* cmd = AllocateRenderCommand(renderer);
    if (!cmd) return -1;
    cmd->command = RENDERCMD_CLEAR;
    cmd->data.color.first = 0;
    cmd->data.color.r = renderer->color.r;
    cmd->data.color.g = renderer->color.g;
    cmd->data.color.b = renderer->color.b;
    cmd->data.color.a = renderer->color.a;
    return 0;
}

int QueueCmdDrawPoints(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    RenderCommand* cmd = PrepareQueueCmdDraw(renderer, RENDERCMD_DRAW_POINTS, nullptr);
    if (!cmd) return -1;
    return finish_draw(cmd, renderer->QueueDrawPoints(renderer, cmd, points, count));
}

int QueueCmdDrawLines(NUV_Renderer* renderer, const NUV_FPoint* points, int count) {
    RenderCommand* cmd = PrepareQueueCmdDraw(renderer, RENDERCMD_DRAW_LINES, nullptr);
    if (!cmd) return -1;
    return finish_draw(cmd, renderer->QueueDrawLines(renderer, cmd, points, count));
}

// QueueFillRects is an optional back end slot and is called here without a test, so the caller
// must know it is set. The same goes for the copy and geometry functions below.
int QueueCmdFillRects(NUV_Renderer* renderer, const NUV_FRect* rects, int count) {
    RenderCommand* cmd = PrepareQueueCmdDraw(renderer, RENDERCMD_FILL_RECTS, nullptr);
    if (!cmd) return -1;
    return finish_draw(cmd, renderer->QueueFillRects(renderer, cmd, rects, count));
}

int QueueCmdCopy(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                 const NUV_FRect* dstrect) {
    RenderCommand* cmd = PrepareQueueCmdDraw(renderer, RENDERCMD_COPY, texture);
    if (!cmd) return -1;
    return finish_draw(cmd, renderer->QueueCopy(renderer, cmd, texture, srcrect, dstrect));
}

int QueueCmdCopyEx(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcquad,
                   const NUV_FRect* dstrect, double angle, const NUV_FPoint* center,
                   NUV_RendererFlip flip, float scale_x, float scale_y) {
    RenderCommand* cmd = PrepareQueueCmdDraw(renderer, RENDERCMD_COPY_EX, texture);
    if (!cmd) return -1;
    return finish_draw(cmd, renderer->QueueCopyEx(renderer, cmd, texture, srcquad, dstrect,
                                                  angle, center, flip, scale_x, scale_y));
}

// Reached once for a whole list, or once per leftover triangle on the software path. The arrays go
// to the back end as they are, with strides in bytes; render_geometry has already checked them.
int QueueCmdGeometry(NUV_Renderer* renderer, NUV_Texture* texture, const float* xy,
                     int xy_stride, const NUV_Color* color, int color_stride, const float* uv,
                     int uv_stride, int num_vertices, const void* indices, int num_indices,
                     int size_indices, float scale_x, float scale_y) {
    RenderCommand* cmd = PrepareQueueCmdDraw(renderer, RENDERCMD_GEOMETRY, texture);
    if (!cmd) return -1;
    return finish_draw(cmd, renderer->QueueGeometry(renderer, cmd, texture, xy, xy_stride, color,
                                                    color_stride, uv, uv_stride, num_vertices,
                                                    indices, num_indices, size_indices, scale_x,
                                                    scale_y));
}

int FlushRenderCommands(NUV_Renderer* renderer) {
    // An empty queue neither calls the back end nor advances the generation.
    if (!renderer->render_commands) return 0;
    const int rc = renderer->RunCommandQueue(renderer, renderer->render_commands,
                                             renderer->vertex_data, renderer->vertex_data_used);
    // Whatever the back end made of it, the queue is spent: recycle it.
    renderer->render_commands_tail->next = renderer->render_commands_pool;
    // The whole list goes in front of the pool in one step: queue A, B and pool C become pool A,
    // B, C. The tail must be linked to the old pool before the pool head is overwritten.
    renderer->render_commands_pool = renderer->render_commands;
    renderer->render_commands = nullptr;
    renderer->render_commands_tail = nullptr;
    // Only the fill level is reset; the buffer keeps its size for the next batch.
    renderer->vertex_data_used = 0;
    // Textures stamped with the old number no longer match, which shows that no waiting command
    // uses them.
    renderer->render_command_generation++;
    // The next draw must queue its colour, viewport and clip again, even if they have not changed.
    renderer->color_queued = false;
    renderer->viewport_queued = false;
    renderer->cliprect_queued = false;
    return rc;
}

// Frees waiting and pooled records alike, so commands not yet flushed are dropped without reaching
// the back end.
void DiscardRenderCommands(NUV_Renderer* renderer) {
    free_command_list(renderer->render_commands);
    free_command_list(renderer->render_commands_pool);
    renderer->render_commands = nullptr;
    renderer->render_commands_tail = nullptr;
    renderer->render_commands_pool = nullptr;
    NUV_free(renderer->vertex_data);
    renderer->vertex_data = nullptr;
    renderer->vertex_data_used = 0;
    renderer->vertex_data_allocation = 0;
}

}  // namespace nuv::render
