// Textured drawing: copies, rotated and flipped copies, and triangle
// geometry, each turned into triangles when the back end has no command of
// its own for it.
#include <cmath>
#include <cstring>

#include "render/render_frontend.h"

namespace nuv::render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Passes a queueing error on; otherwise the command runs at once unless the renderer is batching.
int finish(NUV_Renderer* renderer, int rc) { return rc < 0 ? rc : FlushIfNotBatching(renderer); }

bool frect_finite(const NUV_FRect& r) { return finite2(r.x, r.y) && finite2(r.w, r.h); }

// The part of the texture a copy reads; false when nothing overlaps.
bool source_rect(const NUV_Texture* texture, const NUV_Rect* srcrect, NUV_Rect* out) {
    const NUV_Rect full = {0, 0, texture->w, texture->h};
    if (!srcrect) {
        *out = full;
        return true;
    }
    // Clips to the texture: on one 64 wide, a srcrect at x 48 with width 32 is cut to width 16.
    return NUV_IntersectRect(srcrect, &full, out) != NUV_FALSE;
}

// Later draws of this queue use the texture, so changes to it must flush
// first.
NUV_Texture* stamp(NUV_Renderer* renderer, NUV_Texture* texture) {
    if (texture->native) texture = texture->native;
    texture->last_command_generation = renderer->render_command_generation;
    return texture;
}

// Corners run top left, top right, bottom right, bottom left, and the xy arrays passed to
// queue_quad must use the same order. For a 64 by 32 texture, a source at 16, 8 of size 32 by 16
// gives 0.25 to 0.75 on both axes.
void quad_uv(const NUV_Texture* texture, const NUV_Rect& src, float uv[8]) {
    const float minu = static_cast<float>(src.x) / texture->w;
    const float minv = static_cast<float>(src.y) / texture->h;
    const float maxu = static_cast<float>(src.x + src.w) / texture->w;
    const float maxv = static_cast<float>(src.y + src.h) / texture->h;
    const float values[8] = {minu, minv, maxu, minv, maxu, maxv, minu, maxv};
    std::memcpy(uv, values, sizeof(values));
}

int queue_quad(NUV_Renderer* renderer, NUV_Texture* texture, const float xy[8],
               const float uv[8]) {
    // The colour stride of 0 makes all four vertices read the one texture colour. The 6 indices, 4
    // bytes each, form two triangles. The scale travels with the command, so xy must arrive
    // unscaled.
    return QueueCmdGeometry(renderer, texture, xy, 2 * sizeof(float), &texture->color, 0, uv,
                            2 * sizeof(float), 4, renderer->rect_index_order, 6, 4,
                            renderer->scale.x, renderer->scale.y);
}

int render_copy(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                const NUV_FRect* dstrect) {
    if (texture->renderer != renderer) {
        return NUV_SetError("Texture was not created with this renderer");
    }
    if (dstrect && !frect_finite(*dstrect)) return invalid_param("dstrect");
    NUV_Rect src;
    // An empty overlap draws nothing and counts as success.
    if (!source_rect(texture, srcrect, &src)) return 0;
    const NUV_FRect view = logical_viewport(renderer);
    NUV_FRect dst = view;
    if (dstrect) {
        // Nothing is rotated here, so a destination outside the viewport can be dropped before any
        // command is queued.
        if (!NUV_HasIntersectionF(dstrect, &view)) return 0;
        dst = *dstrect;
    }
    // Tested before stamp, so that a skipped draw does not mark the texture as used by the queue.
    if (renderer->hidden) return 0;
    texture = stamp(renderer, texture);

    if (renderer->QueueCopy) {
        // QueueCmdCopy takes no scale, so the rectangle is scaled here, unlike the quad below.
        // With a scale of 2, a destination at x 10 and width 30 becomes x 20 and width 60.
        const NUV_FRect scaled = {dst.x * renderer->scale.x, dst.y * renderer->scale.y,
                                  dst.w * renderer->scale.x, dst.h * renderer->scale.y};
        return finish(renderer, QueueCmdCopy(renderer, texture, &src, &scaled));
    }
    float uv[8];
    quad_uv(texture, src, uv);
    const float xy[8] = {dst.x,         dst.y,         dst.x + dst.w, dst.y,
                         dst.x + dst.w, dst.y + dst.h, dst.x,         dst.y + dst.h};
    return finish(renderer, queue_quad(renderer, texture, xy, uv));
}

int render_copy_ex(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                   const NUV_FRect* dstrect, double angle, const NUV_FPoint* center,
                   NUV_RendererFlip flip) {
    // Either command will do, since the quad built below needs only QueueGeometry.
    if (!renderer->QueueCopyEx && !renderer->QueueGeometry) {
        return NUV_SetError("Renderer does not support RenderCopyEx");
    }
    if (texture->renderer != renderer) {
        return NUV_SetError("Texture was not created with this renderer");
    }
    if (!std::isfinite(angle)) return invalid_param("angle");
    if (dstrect && !frect_finite(*dstrect)) return invalid_param("dstrect");
    if (center && !finite2(center->x, center->y)) return invalid_param("center");
    NUV_Rect src;
    if (!source_rect(texture, srcrect, &src)) return 0;
    // There is no viewport test as in render_copy, because rotation can bring a rectangle from
    // outside into view.
    const NUV_FRect dst = dstrect ? *dstrect : logical_viewport(renderer);
    // The pivot is measured from the destination's top left corner; without a center it is the
    // middle.
    const NUV_FPoint pivot = center ? *center : NUV_FPoint{dst.w / 2.0f, dst.h / 2.0f};
    if (renderer->hidden) return 0;
    texture = stamp(renderer, texture);

    if (renderer->QueueCopyEx) {
        return finish(renderer, QueueCmdCopyEx(renderer, texture, &src, &dst, angle, &pivot,
                                               flip, renderer->scale.x, renderer->scale.y));
    }
    const float radians = static_cast<float>(kPi * angle / 180.0);
    const float s = std::sin(radians), c = std::cos(radians);
    const float cx = dst.x + pivot.x, cy = dst.y + pivot.y;
    float minx = dst.x, maxx = dst.x + dst.w, miny = dst.y, maxy = dst.y + dst.h;
    // Swapping the edges moves the corners while the texture coordinates keep their order, which
    // mirrors the picture.
    if (flip & NUV_FLIP_HORIZONTAL) std::swap(minx, maxx);
    if (flip & NUV_FLIP_VERTICAL) std::swap(miny, maxy);
    const float corners[8] = {minx, miny, maxx, miny, maxx, maxy, minx, maxy};
    float xy[8];
    for (int i = 0; i < 4; ++i) {
        // The formula turns around the origin, so the pivot is subtracted first and added back
        // after. With y pointing down, a positive angle turns clockwise: at 90 degrees, a 100 by
        // 50 rectangle at 0, 0 turned around its middle sends its top left corner to 75, -25.
        const float x = corners[2 * i] - cx, y = corners[2 * i + 1] - cy;
        xy[2 * i] = c * x - s * y + cx;
        xy[2 * i + 1] = s * x + c * y + cy;
    }
    float uv[8];
    quad_uv(texture, src, uv);
    return finish(renderer, queue_quad(renderer, texture, xy, uv));
}

}  // namespace

}  // namespace nuv::render

using namespace nuv::render;
using nuv::invalid_param;


extern "C" {

int NUV_RenderCopyF(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                    const NUV_FRect* dstrect) {
    CHECK_RENDERER(renderer, -1);
    CHECK_TEXTURE(texture, -1);
    return nuv::guarded(-1, [&] { return render_copy(renderer, texture, srcrect, dstrect); });
}

int NUV_RenderCopy(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                   const NUV_Rect* dstrect) {
    // Null must stay null, since it means the whole viewport and not an empty rectangle.
    if (!dstrect) return NUV_RenderCopyF(renderer, texture, srcrect, nullptr);
    const NUV_FRect frect = {static_cast<float>(dstrect->x), static_cast<float>(dstrect->y),
                             static_cast<float>(dstrect->w), static_cast<float>(dstrect->h)};
    return NUV_RenderCopyF(renderer, texture, srcrect, &frect);
}

int NUV_RenderCopyExF(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                      const NUV_FRect* dstrect, const double angle, const NUV_FPoint* center,
                      const NUV_RendererFlip flip) {
    // Whole turns without a flip are plain copies.
    if (flip == NUV_FLIP_NONE && angle / 360.0 == std::trunc(angle / 360.0)) {
        // An angle of 720 divides to 2 and lands here, while 450 gives 1.25 and goes on.
        // NUV_RenderCopyF makes its own checks of the renderer and texture.
        return NUV_RenderCopyF(renderer, texture, srcrect, dstrect);
    }
    CHECK_RENDERER(renderer, -1);
    CHECK_TEXTURE(texture, -1);
    return nuv::guarded(-1, [&] {
        return render_copy_ex(renderer, texture, srcrect, dstrect, angle, center, flip);
    });
}

int NUV_RenderCopyEx(NUV_Renderer* renderer, NUV_Texture* texture, const NUV_Rect* srcrect,
                     const NUV_Rect* dstrect, const double angle, const NUV_Point* center,
                     const NUV_RendererFlip flip) {
    // Each value is filled only when its pointer is set and passed on only then, so an unset one
    // is not read.
    NUV_FRect frect;
    NUV_FPoint fcenter;
    if (dstrect) {
        frect = {static_cast<float>(dstrect->x), static_cast<float>(dstrect->y),
                 static_cast<float>(dstrect->w), static_cast<float>(dstrect->h)};
    }
    if (center) fcenter = {static_cast<float>(center->x), static_cast<float>(center->y)};
    return NUV_RenderCopyExF(renderer, texture, srcrect, dstrect ? &frect : nullptr, angle,
                             center ? &fcenter : nullptr, flip);
}

}  // extern "C"
