// Running the command queue of the software back end: every command is
// executed straight from its vertex records onto the current surface.
#include "internal.h"
#include "render/software/draw.h"
#include "render/software/sw_internal.h"
#include "video/surface_internal.h"

namespace nuv::render::sw {
namespace {

// Walks a linked list of render commands and carries out each drawing command on the renderer's
// current surface, finding its vertex records by byte offset. Viewport and clip commands draw
// nothing: they store a pointer and mark the surface clip as stale, and the next drawing command
// brings it up to date through set_draw_state before its handler runs. The handlers add the
// viewport origin to the coordinates. Points, lines, rectangles and geometry are shifted inside
// the vertex buffer itself, so running the same vertices again would shift them again.
struct DrawState {
    // Points into the command that set it, so the command list must outlive the run.
    const NUV_Rect* viewport = nullptr;
    // Relative to the viewport's origin, not to the surface; null means that the viewport alone
    // limits drawing.
    const NUV_Rect* cliprect = nullptr;
    // Starts true so that the first drawing command replaces whatever clip the surface had before
    // the run.
    bool surface_cliprect_dirty = true;
};

void set_draw_state(NUV_Surface* surface, DrawState* state) {
    if (!state->surface_cliprect_dirty) return;
    // The front end always queues a viewport before drawing; without one the
    // whole surface is the safe reading.
    const NUV_Rect whole{0, 0, surface->w, surface->h};
    const NUV_Rect* viewport = state->viewport ? state->viewport : &whole;
    if (!state->cliprect) {
        NUV_SetClipRect(surface, viewport);
    } else {
        // Works on a copy so that the command's own rectangle stays relative. With viewport {100,
        // 50, 200, 100} and clip {10, 10, 300, 20}, the copy moves to {110, 60, 300, 20} and is
        // then cut to {110, 60, 190, 20}.
        NUV_Rect clip = *state->cliprect;
        clip.x += viewport->x;
        clip.y += viewport->y;
        NUV_IntersectRect(viewport, &clip, &clip);
        NUV_SetClipRect(surface, &clip);
    }
    state->surface_cliprect_dirty = false;
}

// Without a viewport the origin is (0, 0), which agrees with the whole-surface fallback in
// set_draw_state.
NUV_Point viewport_origin(const DrawState& state) {
    return state.viewport ? NUV_Point{state.viewport->x, state.viewport->y} : NUV_Point{0, 0};
}

// Modulation and blend mode live on the texture's surface and stay there after a draw, so all of
// them are set for each command; otherwise a tint from an earlier copy would carry over.
void prepare_texture(NUV_Surface* texture, const RenderCommand* cmd) {
    const auto& d = cmd->data.draw;
    // Only an unmodulated copy with a blend mode outside these three leaves the RLE setting as it
    // is.
    const bool wasteful_rle = d.blend == NUV_BLENDMODE_ADD || d.blend == NUV_BLENDMODE_MOD ||
                              d.blend == NUV_BLENDMODE_MUL || d.r != 255 || d.g != 255 ||
                              d.b != 255 || d.a != 255;
    if (wasteful_rle) NUV_SetSurfaceRLE(texture, 0);
    NUV_SetSurfaceColorMod(texture, d.r, d.g, d.b);
    NUV_SetSurfaceAlphaMod(texture, d.a);
    NUV_SetSurfaceBlendMode(texture, d.blend);
}

int scale_mode_of(const NUV_Texture* texture) {
    return texture->scale_mode == NUV_ScaleModeNearest ? 0 : 1;
}

// The records of a command, read in place: the queue operations allocate
// them 4-byte aligned.
template <class T>
T* records(void* vertices, const RenderCommand* cmd) {
    // The offset counts bytes, not records. The pointer is writable because callers shift the
    // records in place.
    return reinterpret_cast<T*>(static_cast<uint8_t*>(vertices) + cmd->data.draw.first);
}

void draw_points_or_lines(NUV_Surface* surface, const RenderCommand* cmd, void* vertices,
                          const DrawState& state) {
    const auto& d = cmd->data.draw;
    NUV_Point* points = records<NUV_Point>(vertices, cmd);
    const int count = int(d.count);
    const NUV_Point o = viewport_origin(state);
    if (o.x || o.y) {
        // With the origin at (100, 50), point (3, 4) becomes (103, 54).
        for (int i = 0; i < count; ++i) points[i].x += o.x, points[i].y += o.y;
    }
    const bool lines = cmd->command == RENDERCMD_DRAW_LINES;
    // An unblended colour is the same for every pixel, so it is mapped once to the surface's
    // format; blending needs the separate components to mix with what is already there.
    if (d.blend == NUV_BLENDMODE_NONE) {
        const uint32_t pixel = NUV_MapRGBA(surface->format, d.r, d.g, d.b, d.a);
        if (lines) {
            NUV_DrawLines(surface, points, count, pixel);
        } else {
            NUV_DrawPoints(surface, points, count, pixel);
        }
    } else if (lines) {
        NUV_BlendLines(surface, points, count, d.blend, d.r, d.g, d.b, d.a);
    } else {
        NUV_BlendPoints(surface, points, count, d.blend, d.r, d.g, d.b, d.a);
    }
}

void fill_rects(NUV_Surface* surface, const RenderCommand* cmd, void* vertices,
                const DrawState& state) {
    const auto& d = cmd->data.draw;
    NUV_Rect* rects = records<NUV_Rect>(vertices, cmd);
    const int count = int(d.count);
    const NUV_Point o = viewport_origin(state);
    if (o.x || o.y) {
        // Only the position moves; width and height do not depend on the viewport.
        for (int i = 0; i < count; ++i) rects[i].x += o.x, rects[i].y += o.y;
    }
    if (d.blend == NUV_BLENDMODE_NONE) {
        NUV_FillRects(surface, rects, count, NUV_MapRGBA(surface->format, d.r, d.g, d.b, d.a));
    } else {
        NUV_BlendFillRects(surface, rects, count, d.blend, d.r, d.g, d.b, d.a);
    }
}

// A scaled copy reaching outside the target is scaled whole into a
// temporary first, so that clipping cannot change its proportions.
int copy_scaled_through_temporary(NUV_Surface* src, NUV_Rect* srcrect, NUV_Surface* target,
                                  NUV_Rect* dstrect, int scale_mode) {
    // Takes its size from the destination, which the caller has already checked to be positive,
    // and its format from the source, so that alpha survives until the final blit.
    NUV_Surface* tmp =
        NUV_CreateRGBSurfaceWithFormat(0, dstrect->w, dstrect->h, 0, src->format->format);
    if (!tmp) return -1;
    uint8_t r, g, b, a;
    NUV_BlendMode mode;
    // Modulation and blending must take effect once, in the final blit. Left on during scaling, an
    // alpha of 128 would be applied twice and end near 64.
    NUV_GetSurfaceColorMod(src, &r, &g, &b);
    NUV_GetSurfaceAlphaMod(src, &a);
    NUV_GetSurfaceBlendMode(src, &mode);
    NUV_SetSurfaceColorMod(src, 255, 255, 255);
    NUV_SetSurfaceAlphaMod(src, 255);
    NUV_SetSurfaceBlendMode(src, NUV_BLENDMODE_NONE);
    int rc = video::UpperBlitScaledWithMode(src, srcrect, tmp, nullptr, scale_mode);
    // Put back before the result is looked at, so the texture keeps its state even when scaling
    // fails.
    NUV_SetSurfaceColorMod(src, r, g, b);
    NUV_SetSurfaceAlphaMod(src, a);
    NUV_SetSurfaceBlendMode(src, mode);
    if (rc == 0) {
        NUV_SetSurfaceColorMod(tmp, r, g, b);
        NUV_SetSurfaceAlphaMod(tmp, a);
        NUV_SetSurfaceBlendMode(tmp, mode);
        rc = NUV_BlitSurface(tmp, nullptr, target, dstrect);
    }
    NUV_FreeSurface(tmp);
    return rc;
}

int copy(NUV_Surface* surface, const RenderCommand* cmd, void* vertices,
         const DrawState& state) {
    NUV_Texture* texture = cmd->data.draw.texture;
    NUV_Surface* src = static_cast<NUV_Surface*>(texture->driverdata);
    // This record is a local copy, so the shift below leaves the vertex buffer untouched.
    CopyRecord rec = read_record<CopyRecord>(vertices, cmd->data.draw.first);
    prepare_texture(src, cmd);
    const NUV_Point o = viewport_origin(state);
    rec.dst.x += o.x;
    rec.dst.y += o.y;
    // Equal sizes need no scaling, and clipping a one-to-one blit cannot distort it.
    if (rec.src.w == rec.dst.w && rec.src.h == rec.dst.h) {
        return NUV_BlitSurface(src, &rec.src, surface, &rec.dst);
    }
    if (rec.dst.w <= 0 || rec.dst.h <= 0) return 0;
    // Scaled blits never profit from an encoded target.
    NUV_SetSurfaceRLE(surface, 0);
    // Tested against the surface, not its clip rectangle. On a surface 640 wide, x 600 with width
    // 100 ends at 700 and counts as outside; the 64-bit sum keeps a large x from overflowing.
    const bool outside = rec.dst.x < 0 || rec.dst.y < 0 ||
                         int64_t(rec.dst.x) + rec.dst.w > surface->w ||
                         int64_t(rec.dst.y) + rec.dst.h > surface->h;
    if (outside) {
        return copy_scaled_through_temporary(src, &rec.src, surface, &rec.dst,
                                             scale_mode_of(texture));
    }
    return video::UpperBlitScaledWithMode(src, &rec.src, surface, &rec.dst,
                                          scale_mode_of(texture));
}

// The record is passed on unshifted, with the viewport origin beside it.
void copy_ex(NUV_Surface* surface, const RenderCommand* cmd, void* vertices,
             const DrawState& state) {
    NUV_Texture* texture = cmd->data.draw.texture;
    prepare_texture(static_cast<NUV_Surface*>(texture->driverdata), cmd);
    const CopyExRecord rec = read_record<CopyExRecord>(vertices, cmd->data.draw.first);
    render_copy_ex(surface, texture, rec, viewport_origin(state));
}

void geometry(NUV_Surface* surface, const RenderCommand* cmd, void* vertices,
              const DrawState& state) {
    const auto& d = cmd->data.draw;
    const NUV_Point o = viewport_origin(state);
    uint8_t* base = static_cast<uint8_t*>(vertices) + d.first;
    const size_t count = d.count;
    if (d.texture) {
        auto* recs = reinterpret_cast<GeometryTexRecord*>(base);
        if (o.x || o.y) {
            // Geometry positions carry one fractional bit, so a viewport at x 100 adds 200 units.
            for (size_t i = 0; i < count; ++i) recs[i].dst.x += 2 * o.x, recs[i].dst.y += 2 * o.y;
        }
        NUV_Surface* src = static_cast<NUV_Surface*>(d.texture->driverdata);
        prepare_texture(src, cmd);
        // Takes three vertices at a time and ignores an incomplete rest: a count of 7 draws two
        // triangles and skips the last vertex.
        for (size_t i = 0; i + 2 < count; i += 3) {
            blit_triangle(src, &recs[i], surface, d.texture->scale_mode);
        }
    } else {
        auto* recs = reinterpret_cast<GeometryRecord*>(base);
        if (o.x || o.y) {
            for (size_t i = 0; i < count; ++i) recs[i].dst.x += 2 * o.x, recs[i].dst.y += 2 * o.y;
        }
        // No source surface carries the blend mode here, so it is passed along directly.
        for (size_t i = 0; i + 2 < count; i += 3) fill_triangle(surface, &recs[i], d.blend);
    }
}

}  // namespace

// Returns -1 only when there is no surface to draw on; the handlers' results do not stop the
// queue.
int run_command_queue(NUV_Renderer* renderer, RenderCommand* cmd, void* vertices, size_t) {
    NUV_Surface* surface = current_surface(renderer);
    if (!surface) return -1;
    DrawState state;
    for (; cmd; cmd = cmd->next) {
        switch (cmd->command) {
        case RENDERCMD_SET_VIEWPORT:
            state.viewport = &cmd->data.viewport.rect;
            state.surface_cliprect_dirty = true;
            break;
        case RENDERCMD_SET_CLIP_RECT:
            state.cliprect = cmd->data.cliprect.enabled ? &cmd->data.cliprect.rect : nullptr;
            state.surface_cliprect_dirty = true;
            break;
        case RENDERCMD_CLEAR: {
            const auto& c = cmd->data.color;
            // A clear covers the whole surface whatever the viewport or clip, so the clip is
            // lifted first and marked stale afterwards for the next draw to restore.
            NUV_SetClipRect(surface, nullptr);
            NUV_FillRect(surface, nullptr, NUV_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
            state.surface_cliprect_dirty = true;
            break;
        }
        case RENDERCMD_DRAW_POINTS:
        case RENDERCMD_DRAW_LINES:
            set_draw_state(surface, &state);
            draw_points_or_lines(surface, cmd, vertices, state);
            break;
        case RENDERCMD_FILL_RECTS:
            set_draw_state(surface, &state);
            fill_rects(surface, cmd, vertices, state);
            break;
        case RENDERCMD_COPY:
            set_draw_state(surface, &state);
            copy(surface, cmd, vertices, state);
            break;
        case RENDERCMD_COPY_EX:
            set_draw_state(surface, &state);
            copy_ex(surface, cmd, vertices, state);
            break;
        case RENDERCMD_GEOMETRY:
            set_draw_state(surface, &state);
            geometry(surface, cmd, vertices, state);
            break;
        default: break;
        }
    }
    return 0;
}

}  // namespace nuv::render::sw
