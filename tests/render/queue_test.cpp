// The command queue as a back end sees it: which commands arrive, in which
// flush, and what happens around texture changes and target switches.
#include <functional>

#include "fixture.h"

using recorder::kinds;
using recorder::record;

namespace {

// Drives the public drawing calls and then reads, from the recorder's list of flushes and its log
// of back-end calls, what reached the back end and in what order. With batching on, commands pile
// up until a flush, which hands them over as one list and forgets which state was already sent.
// The tests lean on that: after each flush the next draw has to send colour, viewport and clip
// again. The short names below keep the expected command lists readable.
constexpr RenderCommandType VP = RENDERCMD_SET_VIEWPORT;
constexpr RenderCommandType CLIP = RENDERCMD_SET_CLIP_RECT;
constexpr RenderCommandType COLOR = RENDERCMD_SET_DRAW_COLOR;
constexpr RenderCommandType POINTS = RENDERCMD_DRAW_POINTS;
constexpr RenderCommandType FILL = RENDERCMD_FILL_RECTS;
constexpr RenderCommandType COPY = RENDERCMD_COPY;

using Kinds = std::vector<RenderCommandType>;

class QueueTest : public RecorderTest {};

// Setting a colour queues nothing by itself; the next draw compares it with the last one queued
// and puts a COLOR in front only if it differs. The first draw after a flush brings COLOR, VP and
// CLIP along.
TEST_F(QueueTest, RedundantStateIsDroppedUntilTheNextFlush) {
    NUV_SetRenderDrawColor(renderer, 1, 2, 3, 4);
    ASSERT_EQ(NUV_RenderDrawPoint(renderer, 1, 1), 0);
    ASSERT_EQ(NUV_RenderDrawPoint(renderer, 2, 2), 0);
    NUV_SetRenderDrawColor(renderer, 1, 2, 3, 4);  // same colour again
    ASSERT_EQ(NUV_RenderFillRect(renderer, nullptr), 0);
    NUV_SetRenderDrawColor(renderer, 9, 9, 9, 9);
    ASSERT_EQ(NUV_RenderDrawPoint(renderer, 3, 3), 0);
    EXPECT_TRUE(record().flushes.empty()) << "batching keeps commands until a flush";
    ASSERT_EQ(NUV_RenderFlush(renderer), 0);
    ASSERT_EQ(record().flushes.size(), 1u);
    EXPECT_EQ(kinds(record().flushes[0]), (Kinds{COLOR, VP, CLIP, POINTS, POINTS, FILL, COLOR,
                                                 POINTS}));
    EXPECT_EQ(record().flushes[0][0].color.r, 1);
    // Entry 6 is the second COLOR: three state commands, two points and the fill come before it.
    // The repeated colour in between left no entry.
    EXPECT_EQ(record().flushes[0][6].color.r, 9);

    // The flush forgot what was queued: the same colour is sent again.
    ASSERT_EQ(NUV_RenderDrawPoint(renderer, 4, 4), 0);
    // No setter was called since the last flush, so the three state commands come only from the
    // flush having forgotten them.
    ASSERT_EQ(NUV_RenderFlush(renderer), 0);
    EXPECT_EQ(kinds(record().flushes[1]), (Kinds{COLOR, VP, CLIP, POINTS}));
    EXPECT_EQ(NUV_RenderFlush(renderer), 0);
    EXPECT_EQ(record().flushes.size(), 2u) << "an empty queue does not reach the back end";
}

// Viewport and clip changes are queued by the setters themselves, so they show up without any
// draw, and no COLOR comes with them. The second of two equal calls leaves nothing behind.
TEST_F(QueueTest, ViewportAndClipChangesAreQueuedOnlyWhenTheyDiffer) {
    const NUV_Rect vp = {10, 20, 30, 40};
    ASSERT_EQ(NUV_RenderSetViewport(renderer, &vp), 0);
    ASSERT_EQ(NUV_RenderSetViewport(renderer, &vp), 0);
    const NUV_Rect clip = {1, 2, 3, 4};
    ASSERT_EQ(NUV_RenderSetClipRect(renderer, &clip), 0);
    ASSERT_EQ(NUV_RenderSetClipRect(renderer, &clip), 0);
    // Passing null turns clipping off. That is a change of state, so it is queued as a CLIP with
    // clip_enabled false.
    ASSERT_EQ(NUV_RenderSetClipRect(renderer, nullptr), 0);
    NUV_RenderFlush(renderer);
    const auto& seen = record().flushes.at(0);
    ASSERT_EQ(kinds(seen), (Kinds{VP, CLIP, CLIP}));
    EXPECT_EQ(seen[0].rect.x, 10);
    EXPECT_EQ(seen[0].rect.h, 40);
    EXPECT_TRUE(seen[1].clip_enabled);
    EXPECT_EQ(seen[1].rect.w, 3);
    EXPECT_FALSE(seen[2].clip_enabled);
    EXPECT_FALSE(NUV_RenderIsClipEnabled(renderer));
}

// Each draw is its own flush, and since a flush forgets the sent state, both lists carry the full
// COLOR, VP and CLIP.
TEST_F(QueueTest, WithoutBatchingEveryCallFlushes) {
    make(recorder::Options(), false);
    NUV_RenderDrawPoint(renderer, 1, 1);
    NUV_RenderDrawPoint(renderer, 2, 2);
    ASSERT_EQ(record().flushes.size(), 2u);
    EXPECT_EQ(kinds(record().flushes[0]), (Kinds{COLOR, VP, CLIP, POINTS}));
    EXPECT_EQ(kinds(record().flushes[1]), (Kinds{COLOR, VP, CLIP, POINTS}));
}

TEST_F(QueueTest, BatchedDrawsShareOneVertexBufferThatKeepsEveryDrawsData) {
    // Enough data to make the buffer move several times; each command must
    // still find its own points at its offset.
    std::vector<std::vector<NUV_FPoint>> drawn;
    for (int i = 0; i < 200; ++i) {
        // Gives uneven sizes from 1 to 97 points: draws 0 to 3 have 1, 38, 75 and 15. All 200
        // together hold 9776 points, or 78208 bytes at two floats a point.
        std::vector<NUV_FPoint> pts(size_t(1 + (i * 37) % 97));
        // x is the draw and y the point within it, so a value read from a wrong offset shows where
        // it came from. These small whole numbers are exact as floats, which allows plain equality
        // below.
        for (size_t k = 0; k < pts.size(); ++k) pts[k] = {float(i), float(k)};
        ASSERT_EQ(NUV_RenderDrawPointsF(renderer, pts.data(), int(pts.size())), 0);
        drawn.push_back(pts);
    }
    NUV_RenderFlush(renderer);
    ASSERT_EQ(record().flushes.size(), 1u);
    size_t n = 0;
    for (const recorder::Seen& s : record().flushes[0]) {
        if (s.kind != POINTS) continue;
        // Stops before drawn is read past its end if more point commands arrive than were drawn.
        ASSERT_LT(n, drawn.size());
        // n moves on here, which is why the messages below print n - 1.
        const auto& pts = drawn[n++];
        ASSERT_EQ(s.values.size(), pts.size() * 2) << "draw " << n - 1;
        for (size_t k = 0; k < pts.size(); ++k) {
            ASSERT_EQ(s.values[2 * k], pts[k].x) << "draw " << n - 1 << " point " << k;
            ASSERT_EQ(s.values[2 * k + 1], pts[k].y) << "draw " << n - 1 << " point " << k;
        }
    }
    EXPECT_EQ(n, drawn.size());
    // The flush hands the vertex space back, so the next batch starts at offset 0 again.
    EXPECT_EQ(renderer->vertex_data_used, 0u);
}

TEST_F(QueueTest, DocumentedCallsFlushBeforeTheyAct) {
    struct Case {
        const char* name;
        std::function<void(NUV_Renderer*, NUV_Texture*)> act;
        const char* backend_call;  // what must come after the flush
    };
    // backend_call is only the start of the expected log entry, since entries can carry more text,
    // as in "update 1". It is null for the plain flush, which has no back-end call of its own to
    // follow.
    const Case cases[] = {
        {"present", [](NUV_Renderer* r, NUV_Texture*) { NUV_RenderPresent(r); }, "present"},
        {"read pixels",
         [](NUV_Renderer* r, NUV_Texture*) {
             uint32_t px[4];
             NUV_RenderReadPixels(r, nullptr, NUV_PIXELFORMAT_ARGB8888, px, 16);
         },
         "read"},
        {"target switch",
         [](NUV_Renderer* r, NUV_Texture* t) { NUV_SetRenderTarget(r, t); }, "target texture"},
        {"update of a queued texture",
         [](NUV_Renderer*, NUV_Texture* t) {
             uint32_t px[16] = {};
             NUV_UpdateTexture(t, nullptr, px, 16);
         },
         "update"},
        {"explicit flush", [](NUV_Renderer* r, NUV_Texture*) { NUV_RenderFlush(r); }, nullptr},
    };
    for (const Case& c : cases) {
        // A new renderer and an empty record for each row, so that the first logged call can be
        // checked by position.
        make();
        NUV_Texture* texture =
            NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_TARGET, 4, 4);
        ASSERT_NE(texture, nullptr) << NUV_GetError();
        // Drops what creating the texture logged; otherwise "run" would not be entry 0.
        record().calls.clear();
        // Leaves a draw in the queue that reads the texture. This gives each action something to
        // flush, and the update row a texture that is in use.
        ASSERT_EQ(NUV_RenderCopy(renderer, texture, nullptr, nullptr), 0);
        ASSERT_TRUE(record().flushes.empty()) << c.name;
        c.act(renderer, texture);
        ASSERT_FALSE(record().flushes.empty()) << c.name;
        ASSERT_EQ(record().calls.at(0), "run") << c.name;
        if (c.backend_call) {
            ASSERT_GE(record().calls.size(), 2u) << c.name;
            // rfind with position 0 can match only at the start, so this is a "starts with" test.
            EXPECT_EQ(record().calls[1].rfind(c.backend_call, 0), 0u) << c.name << ": " << record().calls[1];
        }
        NUV_DestroyTexture(texture);
    }
}

TEST_F(QueueTest, TextureChangesFlushOnlyWhenTheQueueUsesTheTexture) {
    NUV_Texture* used =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STREAMING, 4, 4);
    NUV_Texture* idle =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STREAMING, 4, 4);
    ASSERT_TRUE(used && idle) << NUV_GetError();
    ASSERT_EQ(NUV_RenderCopy(renderer, used, nullptr, nullptr), 0);
    uint32_t px[16] = {};
    void* pixels;
    int pitch;
    // The queue holds a draw, but not one with this texture, so its pixels can change at once
    // without affecting what is queued.
    ASSERT_EQ(NUV_UpdateTexture(idle, nullptr, px, 16), 0);
    ASSERT_EQ(NUV_LockTexture(idle, nullptr, &pixels, &pitch), 0);
    NUV_UnlockTexture(idle);
    EXPECT_TRUE(record().flushes.empty());
    // The queued copy has to run with the old pixels before the caller may write new ones, so the
    // lock flushes first.
    ASSERT_EQ(NUV_LockTexture(used, nullptr, &pixels, &pitch), 0);
    EXPECT_EQ(record().flushes.size(), 1u);
    NUV_UnlockTexture(used);
    // Used again in the next queue, then updated: one more flush.
    ASSERT_EQ(NUV_RenderCopy(renderer, used, nullptr, nullptr), 0);
    // The lock's flush emptied the queue, so this second flush is due to the copy just above and
    // not to the earlier use.
    ASSERT_EQ(NUV_UpdateTexture(used, nullptr, px, 16), 0);
    EXPECT_EQ(record().flushes.size(), 2u);
    NUV_DestroyTexture(used);
    NUV_DestroyTexture(idle);
}

TEST_F(QueueTest, DestroyingATextureWithQueuedDrawsRunsThemWhileItLives) {
    NUV_Texture* texture =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_STATIC, 8, 8);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(NUV_RenderCopy(renderer, texture, nullptr, nullptr), 0);
    const NUV_Rect src = {0, 0, 4, 4};
    const NUV_Rect dst = {5, 5, 4, 4};
    ASSERT_EQ(NUV_RenderCopyEx(renderer, texture, &src, &dst, 45.0, nullptr, NUV_FLIP_NONE), 0);
    // Both queued copies still refer to the texture, so destroying it has to run the queue first.
    NUV_DestroyTexture(texture);
    ASSERT_EQ(record().flushes.size(), 1u);
    int copies = 0;
    for (const recorder::Seen& s : record().flushes[0]) {
        if (s.kind == COPY || s.kind == RENDERCMD_COPY_EX) {
            ++copies;
            // Compares addresses only; the texture is gone by now and must not be read through
            // this pointer. Whether it was alive was noted by the recorder when the queue ran.
            EXPECT_EQ(s.texture, texture);
            EXPECT_TRUE(s.texture_live);
        }
    }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(record().calls.back(), "destroy texture");
    // Nothing of it is left in the queue.
    NUV_RenderFlush(renderer);
    // Still one flush: the queue was empty, so the second call did not reach the back end.
    EXPECT_EQ(record().flushes.size(), 1u);
}

TEST_F(QueueTest, RenderTargetSwitchSavesAndRestoresWindowState) {
    NUV_Texture* target =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_TARGET, 16, 8);
    ASSERT_NE(target, nullptr);
    const NUV_Rect vp = {5, 6, 100, 50};
    const NUV_Rect clip = {1, 1, 10, 10};
    NUV_RenderSetScale(renderer, 2.0f, 2.0f);
    NUV_RenderSetViewport(renderer, &vp);
    NUV_RenderSetClipRect(renderer, &clip);
    // Sends the window state and then empties the record, so the lists checked below begin at the
    // switch to the texture.
    NUV_RenderFlush(renderer);
    record().flushes.clear();
    record().calls.clear();

    ASSERT_EQ(NUV_SetRenderTarget(renderer, target), 0) << NUV_GetError();
    EXPECT_EQ(NUV_GetRenderTarget(renderer), target);
    NUV_Rect got;
    NUV_RenderGetViewport(renderer, &got);
    // A new target starts with a viewport of its full size, no clip and a scale of 1, whatever the
    // window had.
    EXPECT_EQ(got.w, 16);
    EXPECT_EQ(got.h, 8);
    EXPECT_FALSE(NUV_RenderIsClipEnabled(renderer));
    float sx, sy;
    NUV_RenderGetScale(renderer, &sx, &sy);
    EXPECT_EQ(sx, 1.0f);
    ASSERT_EQ(NUV_SetRenderTarget(renderer, target), 0) << "same target is a no-op";

    // Going back to the window must bring back all three: viewport, clip and scale.
    ASSERT_EQ(NUV_SetRenderTarget(renderer, nullptr), 0);
    NUV_RenderGetViewport(renderer, &got);
    EXPECT_EQ(got.x, 5);
    EXPECT_EQ(got.w, 100);
    EXPECT_TRUE(NUV_RenderIsClipEnabled(renderer));
    NUV_RenderGetScale(renderer, &sx, &sy);
    EXPECT_EQ(sx, 2.0f);
    NUV_RenderFlush(renderer);

    // The back end saw: flush, target texture, then the texture-sized
    // viewport; flush, window, then the window viewport in output pixels.
    const std::vector<std::string> want = {"target texture", "run", "target window", "run"};
    std::vector<std::string> calls;
    for (const std::string& c : record().calls) {
        // Keeps only runs and target switches, since other back-end calls don't matter for this
        // order.
        if (c == "run" || c.rfind("target", 0) == 0) calls.push_back(c);
    }
    EXPECT_EQ(calls, want);
    const auto& first = record().flushes.at(0);
    ASSERT_EQ(first.at(0).kind, VP);
    EXPECT_EQ(first[0].rect.w, 16);
    const auto& second = record().flushes.at(1);
    ASSERT_EQ(second.at(0).kind, VP);
    // The window scale is 2, so the viewport's x of 5 and width of 100 reach the back end as 10
    // and 200.
    EXPECT_EQ(second[0].rect.x, 10);
    EXPECT_EQ(second[0].rect.w, 200);
    NUV_DestroyTexture(target);
}

TEST_F(QueueTest, DestroyingTheCurrentTargetReturnsToTheWindow) {
    NUV_Texture* target =
        NUV_CreateTexture(renderer, NUV_PIXELFORMAT_ARGB8888, NUV_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_EQ(NUV_SetRenderTarget(renderer, target), 0);
    NUV_DestroyTexture(target);
    EXPECT_EQ(NUV_GetRenderTarget(renderer), nullptr);
    // The destroy is the last call and the window was selected exactly once, so the switch came
    // before the texture went away.
    EXPECT_EQ(record().calls.back(), "destroy texture");
    EXPECT_EQ(recorder::count_calls("target window"), 1u);
}

TEST_F(QueueTest, ARefusedDrawBecomesANoOpAndTheRestStillRuns) {
    NUV_RenderDrawPoint(renderer, 1, 1);
    // The recorder's options are changed in place, so the refusal applies to the next draw without
    // making a new renderer.
    recorder::options().fail_draws = true;
    EXPECT_LT(NUV_RenderDrawPoint(renderer, 2, 2), 0);
    recorder::options().fail_draws = false;
    NUV_RenderDrawPoint(renderer, 3, 3);
    NUV_RenderFlush(renderer);
    // The refused command keeps its place in the list as a RENDERCMD_NO_OP, so the draws around it
    // stay in order.
    EXPECT_EQ(kinds(record().flushes.at(0)),
              (Kinds{COLOR, VP, CLIP, POINTS, RENDERCMD_NO_OP, POINTS}));
}

TEST_F(QueueTest, ClearCarriesTheColourAndHiddenRenderersQueueOnlyClears) {
    NUV_SetRenderDrawColor(renderer, 10, 20, 30, 40);
    // Set directly because this renderer has no window that could be hidden.
    renderer->hidden = true;
    EXPECT_EQ(NUV_RenderDrawPoint(renderer, 1, 1), 0);
    EXPECT_EQ(NUV_RenderFillRect(renderer, nullptr), 0);
    EXPECT_EQ(NUV_RenderDrawLine(renderer, 0, 0, 5, 5), 0);
    EXPECT_EQ(NUV_RenderClear(renderer), 0);
    NUV_RenderPresent(renderer);
    ASSERT_EQ(record().flushes.size(), 1u);
    // The clear holds its own colour, so no COLOR, VP or CLIP goes before it. The hidden draws
    // returned 0 but left no command.
    ASSERT_EQ(kinds(record().flushes[0]), (Kinds{RENDERCMD_CLEAR}));
    EXPECT_EQ(record().flushes[0][0].color.g, 20);
    EXPECT_EQ(record().flushes[0][0].color.a, 40);
    EXPECT_EQ(recorder::count_calls("present"), 0u) << "a hidden renderer presents nothing";
}

// A flushed command goes to the pool and the next frame takes it from there. Each frame needs 13:
// COLOR, VP, CLIP and ten points. Without reuse the pool would grow with every frame.
TEST_F(QueueTest, CommandsAreRecycledThroughThePool) {
    for (int frame = 0; frame < 3; ++frame) {
        for (int i = 0; i < 10; ++i) NUV_RenderDrawPoint(renderer, i, i);
        NUV_RenderFlush(renderer);
    }
    size_t pooled = 0;
    for (RenderCommand* c = renderer->render_commands_pool; c; c = c->next) ++pooled;
    // One frame's worth of commands serves every later frame.
    EXPECT_EQ(pooled, record().flushes[0].size());
    // The count starts at 1 and goes up with each flush that runs commands: one in make() for the
    // viewport from creation and three for the frames, so 5.
    EXPECT_EQ(renderer->render_command_generation, 1u + 1u + 3u);
}

}  // namespace
