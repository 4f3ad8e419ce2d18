// A render back end that keeps nothing but a record: every command it is
// handed at a flush, every texture call and every target switch. It holds
// real pixel buffers for its textures so updates and locks can be checked.
// Beside it, a minimal video driver so renderers can be made for windows.
#ifndef NUV_TESTS_RENDER_RECORDER_H_
#define NUV_TESTS_RENDER_RECORDER_H_

#include <string>
#include <vector>

#include "NUV.h"
#include "render/render_internal.h"
#include "video/video_internal.h"

namespace recorder {

// One command as the back end saw it when the queue ran.
struct Seen {
    RenderCommandType kind;
    NUV_Rect rect;                 // viewport or clip
    bool clip_enabled;
    NUV_Color color;               // colour, clear and draws
    NUV_BlendMode blend;
    NUV_Texture* texture;
    std::vector<float> values;     // the vertex data the queue op stored
    int vertex_count;              // geometry: vertices (or indices) stored
    bool texture_live;             // the texture was still alive when the queue ran
};

struct Options {
    bool fill_rects = true;
    bool copy = true;
    bool copy_ex = true;
    bool geometry = true;
    bool read_pixels = true;
    bool always_batch = false;
    uint32_t flags = NUV_RENDERER_ACCELERATED | NUV_RENDERER_TARGETTEXTURE;
    int max_texture_size = 0;
    bool fail_create_texture = false;
    bool fail_draws = false;       // queue ops for draws return -1
    int output_w = 320, output_h = 200;
};

struct Record {
    std::vector<std::vector<Seen>> flushes;  // one entry per RunCommandQueue
    std::vector<std::string> calls;          // "update 1", "target 0", "present", ...
    int textures_live = 0;
    int renderers_live = 0;
};

Options& options();
Record& record();
void reset(const Options& options = Options());

// Every command of every flush, flattened; and just the kinds.
std::vector<Seen> all_seen();
std::vector<RenderCommandType> kinds(const std::vector<Seen>& seen);
size_t count_calls(const std::string& prefix);

// The driver row ("recorder") for window renderers, and a renderer made
// straight from it without a window (as surface renderers are made).
extern const NUV_RenderDriver kDriver;
NUV_Renderer* make_renderer();

// The video bootstrap "rendertest": windows of any size, one display at
// 60 Hz, with a memory framebuffer.
extern const VideoBootStrap kVideoBootstrap;

}  // namespace recorder

#endif
