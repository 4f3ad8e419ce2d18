// Channel converters between every pair of the eight layouts, in place on
// float frames. Each output sample is summed in the order its formula is
// written, so the results are reproducible bit for bit.
#include <array>
#include <cstring>
#include <utility>

#include "audio/convert.h"

namespace nuv::audio {
namespace {

// Channel names by position in each layout (index = channel count).
enum Ch { M, FL, FR, FC, LFE, BL, BR, BC, SL, SR, kNone };
// Each row lists its channels in the same order as the in[] and out[] indexes of the mix formulas
// below, so the two must change together. Row 0 is empty so that a channel count can index the
// table directly. The unused tail of a shorter row is zero-filled, and zero is M, not kNone:
// kLayouts[2][2] reads as M. Loops over a row therefore have to stop at the channel count.
constexpr Ch kLayouts[9][8] = {
    {},
    {M},
    {FL, FR},
    {FL, FR, LFE},
    {FL, FR, BL, BR},
    {FL, FR, LFE, BL, BR},
    {FL, FR, FC, LFE, BL, BR},
    {FL, FR, FC, LFE, BC, SL, SR},
    {FL, FR, FC, LFE, BL, BR, SL, SR},
};

// Frames that grow are walked from the end so the unread source frames
// are never overwritten; each frame is read whole before it is written.
template <int S, int D, class F>
inline void run_frames(float* buf, size_t frames, F f) {
    // Whole-frame copies let a formula read any input after it has written an output, although
    // both live in the same buffer. out is not initialised, so f has to set all D values, or stale
    // ones would reach the buffer.
    float in[S];
    float out[D];
    // S and D are compile-time constants, so the direction is fixed for each instance. Going from
    // 2 to 4 channels, frame 0 writes floats 0..3 while frame 1 still sits in floats 2..3, so a
    // forward walk would destroy it. The buffer needs room for frames x D floats here, not just
    // the source's frames x S.
    if (D > S) {
        // The test comes before the decrement, so the body sees frames - 1 down to 0. With an
        // unsigned index this also ends properly at zero and does nothing for zero frames.
        for (size_t i = frames; i-- > 0;) {
            std::memcpy(in, buf + i * S, sizeof in);
            f(in, out);
            std::memcpy(buf + i * D, out, sizeof out);
        }
    } else {
        // When frames shrink, frame i ends its write at float (i + 1) x D, which is never past (i
        // + 1) x S, where the next unread frame starts. From 6 to 2 channels, frame 1 reads floats
        // 6..11 and writes 2..3.
        for (size_t i = 0; i < frames; ++i) {
            std::memcpy(in, buf + i * S, sizeof in);
            f(in, out);
            std::memcpy(buf + i * D, out, sizeof out);
        }
    }
}

// Layouts that only gain channels: every channel present on both sides is
// copied, mono feeds both front channels, the rest is silence.
template <int S, int D>
void copy_channels(float* buf, size_t frames) {
    // The lambda captures nothing and takes both layouts from the template arguments. From 5 to 6
    // channels, FL and FR stay at 0 and 1, FC finds no source and stays silent, LFE moves from 2
    // to 3, and BL and BR move to 4 and 5.
    run_frames<S, D>(buf, frames, [](const float* in, float* out) {
        for (int d = 0; d < D; ++d) {
            // Silence is written first because out still holds the previous frame's values; a
            // channel without a match below would otherwise repeat them.
            out[d] = 0.0f;
            const Ch name = kLayouts[D][d];
            for (int s = 0; s < S; ++s) {
                const Ch from = kLayouts[S][s];
                // Plain assignment is enough, as no name occurs twice within a layout and at most
                // one source can match. M appears only in the mono layout, so the second condition
                // applies only when S is 1: from 1 to 3 channels, FL and FR both get in[0] and LFE
                // stays silent.
                if (from == name || (from == M && (name == FL || name == FR))) out[d] = in[s];
            }
        }
    });
}

// Defines one mixer, named mix_S_D, which kTable then refers to by that name. The body is a list
// of statements over in[] and out[] and has to set each of the D outputs. The weights of an output
// add up to about 1 or less, but nothing is clamped here: mix_7_1 with every input at 1.0 gives
// about 1.0017.
#define NUV_CHANNELS(S, D, ...)                                          \
    void mix_##S##_##D(float* buf, size_t frames) {                      \
        run_frames<S, D>(buf, frames, [](const float* in, float* out) {  \
            __VA_ARGS__                                                  \
        });                                                              \
    }

// 2: FL FR
NUV_CHANNELS(2, 1, out[0] = in[0] * 0.5f + in[1] * 0.5f;)
// 3: FL FR LFE
NUV_CHANNELS(3, 1, out[0] = in[0] * 0.33333334f + in[1] * 0.33333334f + in[2] * 0.33333334f;)
NUV_CHANNELS(3, 2, out[0] = in[2] * 0.2f + in[0] * 0.8f; out[1] = in[2] * 0.2f + in[1] * 0.8f;)
NUV_CHANNELS(3, 4, const float x = in[2] * 0.11111111f; out[0] = x + in[0] * 0.8888889f;
             out[1] = x + in[1] * 0.8888889f; out[2] = x; out[3] = x;)
// 4: FL FR BL BR
NUV_CHANNELS(4, 1, out[0] = in[0] * 0.25f + in[1] * 0.25f + in[2] * 0.25f + in[3] * 0.25f;)
NUV_CHANNELS(4, 2, out[0] = in[0] * 0.421f + in[2] * 0.359f + in[3] * 0.22f;
             out[1] = in[1] * 0.421f + in[2] * 0.22f + in[3] * 0.359f;)
NUV_CHANNELS(4, 3, out[0] = in[0] * 0.421f + in[2] * 0.359f + in[3] * 0.22f;
             out[1] = in[1] * 0.421f + in[2] * 0.22f + in[3] * 0.359f; out[2] = 0.0f;)
NUV_CHANNELS(4, 7, out[0] = in[0] * 0.94f; out[1] = in[1] * 0.94f; out[2] = 0.0f; out[3] = 0.0f;
             out[4] = in[2] * 0.5f + in[3] * 0.5f; out[5] = in[2] * 0.796f;
             out[6] = in[3] * 0.796f;)
// 5: FL FR LFE BL BR
NUV_CHANNELS(5, 1, out[0] = in[0] * 0.2f + in[1] * 0.2f + in[2] * 0.2f + in[3] * 0.2f + in[4] * 0.2f;)
NUV_CHANNELS(5, 2, const float d = in[2] * 0.11111111f;
             out[0] = d + in[0] * 0.37422222f + in[3] * 0.3191111f + in[4] * 0.19555555f;
             out[1] = d + in[1] * 0.37422222f + in[3] * 0.19555555f + in[4] * 0.3191111f;)
NUV_CHANNELS(5, 3, out[0] = in[0] * 0.421f + in[3] * 0.359f + in[4] * 0.22f;
             out[1] = in[1] * 0.421f + in[3] * 0.22f + in[4] * 0.359f; out[2] = in[2];)
NUV_CHANNELS(5, 4, const float x = in[2] * 0.05882353f; out[0] = x + in[0] * 0.9411765f;
             out[1] = x + in[1] * 0.9411765f; out[2] = x + in[3] * 0.9411765f;
             out[3] = x + in[4] * 0.9411765f;)
NUV_CHANNELS(5, 7, out[0] = in[0] * 0.94f; out[1] = in[1] * 0.94f; out[2] = 0.0f; out[3] = in[2];
             out[4] = in[3] * 0.5f + in[4] * 0.5f; out[5] = in[3] * 0.796f;
             out[6] = in[4] * 0.796f;)
// 6: FL FR FC LFE BL BR
NUV_CHANNELS(6, 1, out[0] = in[0] * 0.16666667f + in[1] * 0.16666667f + in[2] * 0.16666667f +
                            in[3] * 0.16666667f + in[4] * 0.16666667f + in[5] * 0.16666667f;)
NUV_CHANNELS(6, 2, const float d = in[3] * 0.09090909f; const float e = in[2] * 0.20818181f;
             out[0] = d + e + in[0] * 0.29454544f + in[4] * 0.25181818f + in[5] * 0.15454546f;
             out[1] = d + e + in[1] * 0.29454544f + in[4] * 0.15454546f + in[5] * 0.25181818f;)
NUV_CHANNELS(6, 3, const float d = in[2] * 0.229f;
             out[0] = d + in[0] * 0.324f + in[4] * 0.277f + in[5] * 0.17f;
             out[1] = d + in[1] * 0.324f + in[4] * 0.17f + in[5] * 0.277f; out[2] = in[3];)
NUV_CHANNELS(6, 4, const float b = in[3] * 0.04761905f; const float c = in[2] * 0.3942857f;
             out[0] = b + c + in[0] * 0.5580953f; out[1] = b + c + in[1] * 0.5580953f;
             out[2] = b + in[4] * 0.5580953f; out[3] = b + in[5] * 0.5580953f;)
NUV_CHANNELS(6, 5, const float x = in[2] * 0.414f; out[0] = x + in[0] * 0.586f;
             out[1] = x + in[1] * 0.586f; out[2] = in[3]; out[3] = in[4] * 0.586f;
             out[4] = in[5] * 0.586f;)
NUV_CHANNELS(6, 7, out[0] = in[0] * 0.94f; out[1] = in[1] * 0.94f; out[2] = in[2] * 0.94f;
             out[3] = in[3]; out[4] = in[4] * 0.5f + in[5] * 0.5f; out[5] = in[4] * 0.796f;
             out[6] = in[5] * 0.796f;)
// 7: FL FR FC LFE BC SL SR
NUV_CHANNELS(7, 1, out[0] = in[0] * 0.14314285f + in[1] * 0.14314285f + in[2] * 0.14314285f +
                            in[3] * 0.14285715f + in[4] * 0.14314285f + in[5] * 0.14314285f +
                            in[6] * 0.14314285f;)
NUV_CHANNELS(7, 2, const float d = in[4] * 0.17446153f; const float e = in[3] * 0.07692308f;
             const float f = in[2] * 0.17446153f;
             out[0] = d + e + f + in[0] * 0.24738462f + in[5] * 0.22615385f + in[6] * 0.10061538f;
             out[1] = d + e + f + in[1] * 0.24738462f + in[5] * 0.10061538f + in[6] * 0.22615385f;)
NUV_CHANNELS(7, 3, const float d = in[4] * 0.189f; const float e = in[2] * 0.189f;
             out[0] = d + e + in[0] * 0.268f + in[5] * 0.245f + in[6] * 0.109f;
             out[1] = d + e + in[1] * 0.268f + in[5] * 0.109f + in[6] * 0.245f; out[2] = in[3];)
NUV_CHANNELS(7, 4, const float e = in[3] * 0.040000003f; const float f = in[2] * 0.32736f;
             out[0] = e + f + in[0] * 0.46368f + in[5] * 0.16896f;
             out[1] = e + f + in[1] * 0.46368f + in[6] * 0.16896f;
             const float g = e + in[4] * 0.32736f; out[2] = g + in[5] * 0.43104f;
             out[3] = g + in[6] * 0.43104f;)
NUV_CHANNELS(7, 5, const float e = in[2] * 0.341f; out[0] = e + in[0] * 0.483f + in[5] * 0.176f;
             out[1] = e + in[1] * 0.483f + in[6] * 0.176f; out[2] = in[3];
             out[3] = in[4] * 0.341f + in[5] * 0.449f; out[4] = in[4] * 0.341f + in[6] * 0.449f;)
NUV_CHANNELS(7, 6, out[0] = in[0] * 0.611f + in[5] * 0.223f; out[1] = in[1] * 0.611f + in[6] * 0.223f;
             out[2] = in[2] * 0.611f; out[3] = in[3]; out[4] = in[4] * 0.432f + in[5] * 0.568f;
             out[5] = in[4] * 0.432f + in[6] * 0.568f;)
NUV_CHANNELS(7, 8, out[0] = in[0]; out[1] = in[1]; out[2] = in[2]; out[3] = in[3];
             out[4] = in[4] * 0.707f; out[5] = in[4] * 0.707f; out[6] = in[5]; out[7] = in[6];)
// 8: FL FR FC LFE BL BR SL SR
NUV_CHANNELS(8, 1, out[0] = in[0] * 0.125125f + in[1] * 0.125125f + in[2] * 0.125125f +
                            in[3] * 0.125f + in[4] * 0.125125f + in[5] * 0.125125f +
                            in[6] * 0.125125f + in[7] * 0.125125f;)
NUV_CHANNELS(8, 2, const float g = in[3] * 0.06666667f; const float h = in[2] * 0.15026666f;
             out[0] = g + h + in[0] * 0.21186666f + in[4] * 0.18106668f + in[5] * 0.11106667f +
                      in[6] * 0.19413334f + in[7] * 0.08586667f;
             out[1] = g + h + in[1] * 0.21186666f + in[4] * 0.11106667f + in[5] * 0.18106668f +
                      in[6] * 0.08586667f + in[7] * 0.19413334f;)
NUV_CHANNELS(8, 3, const float g = in[2] * 0.161f;
             out[0] = g + in[0] * 0.227f + in[4] * 0.194f + in[5] * 0.119f + in[6] * 0.208f +
                      in[7] * 0.092f;
             out[1] = g + in[1] * 0.227f + in[4] * 0.119f + in[5] * 0.194f + in[6] * 0.092f +
                      in[7] * 0.208f;
             out[2] = in[3];)
NUV_CHANNELS(8, 4, const float e = in[3] * 0.03448276f; const float f = in[2] * 0.32924137f;
             out[0] = e + f + in[0] * 0.46634483f + in[6] * 0.16993104f;
             out[1] = e + f + in[1] * 0.46634483f + in[7] * 0.16993104f;
             out[2] = e + in[4] * 0.46634483f + in[6] * 0.43351725f;
             out[3] = e + in[5] * 0.46634483f + in[7] * 0.43351725f;)
NUV_CHANNELS(8, 5, const float e = in[2] * 0.341f; out[0] = e + in[0] * 0.483f + in[6] * 0.176f;
             out[1] = e + in[1] * 0.483f + in[7] * 0.176f; out[2] = in[3];
             out[3] = in[4] * 0.483f + in[6] * 0.449f; out[4] = in[5] * 0.483f + in[7] * 0.449f;)
NUV_CHANNELS(8, 6, out[0] = in[0] * 0.518f + in[6] * 0.189f; out[1] = in[1] * 0.518f + in[7] * 0.189f;
             out[2] = in[2] * 0.518f; out[3] = in[3]; out[4] = in[4] * 0.518f + in[6] * 0.482f;
             out[5] = in[5] * 0.518f + in[7] * 0.482f;)
NUV_CHANNELS(8, 7, out[0] = in[0] * 0.541f; out[1] = in[1] * 0.541f; out[2] = in[2] * 0.541f;
             out[3] = in[3]; out[4] = in[5] * 0.288f + in[4] * 0.288f;
             out[5] = in[6] * 0.541f + in[4] * 0.459f; out[6] = in[7] * 0.541f + in[5] * 0.459f;)

#undef NUV_CHANNELS

// [src][dst], counts 1..8 at index count - 1.
constexpr ChannelFn kTable[8][8] = {
    {nullptr, copy_channels<1, 2>, copy_channels<1, 3>, copy_channels<1, 4>, copy_channels<1, 5>,
     copy_channels<1, 6>, copy_channels<1, 7>, copy_channels<1, 8>},
    {mix_2_1, nullptr, copy_channels<2, 3>, copy_channels<2, 4>, copy_channels<2, 5>,
     copy_channels<2, 6>, copy_channels<2, 7>, copy_channels<2, 8>},
    {mix_3_1, mix_3_2, nullptr, mix_3_4, copy_channels<3, 5>, copy_channels<3, 6>,
     copy_channels<3, 7>, copy_channels<3, 8>},
    {mix_4_1, mix_4_2, mix_4_3, nullptr, copy_channels<4, 5>, copy_channels<4, 6>, mix_4_7,
     copy_channels<4, 8>},
    {mix_5_1, mix_5_2, mix_5_3, mix_5_4, nullptr, copy_channels<5, 6>, mix_5_7,
     copy_channels<5, 8>},
    {mix_6_1, mix_6_2, mix_6_3, mix_6_4, mix_6_5, nullptr, mix_6_7, copy_channels<6, 8>},
    {mix_7_1, mix_7_2, mix_7_3, mix_7_4, mix_7_5, mix_7_6, nullptr, mix_7_8},
    {mix_8_1, mix_8_2, mix_8_3, mix_8_4, mix_8_5, mix_8_6, mix_8_7, nullptr},
};

// Adapts a table entry to the filter signature of a conversion plan. The buffer must already hold
// native float samples, so in a plan this comes after any conversion into float. S and D must
// differ, because the table entry for equal counts is null and is called without a check.
template <int S, int D>
void channel_filter(NUV_AudioCVT* cvt, NUV_AudioFormat format) {
    // len_cvt counts bytes while the mixers count frames: 240 bytes of 6-channel float are 240 /
    // 24 = 10 frames.
    kTable[S - 1][D - 1](reinterpret_cast<float*>(cvt->buf),
                         size_t(cvt->len_cvt) / (S * sizeof(float)));
    // Has to happen before the next filter runs, since that one works out its own sample count
    // from len_cvt. From 6 to 2 channels, 240 bytes become 240 / 6 x 2 = 80. Dividing first is
    // exact for whole frames and keeps the intermediate value small.
    cvt->len_cvt = cvt->len_cvt / S * D;
    call_next_filter(cvt, format);
}

// Template arguments must be known at compile time, so a run-time channel count cannot pick a
// channel_filter instance directly. This expands all eight destinations for one source count into
// an array that can be indexed.
template <int S, int... D>
constexpr std::array<NUV_AudioFilter, 8> filter_row(std::integer_sequence<int, D...>) {
    // D runs from 0 to 7 and stands for a count of D + 1, so filter_row<2> holds null at index 1.
    // The null entries fall on the same diagonal as in kTable.
    return {{(S == D + 1 ? nullptr : channel_filter<S, D + 1>)...}};
}

using Seq = std::make_integer_sequence<int, 8>;
// Indexed like kTable, by count - 1 on both sides. Supporting another channel count means
// extending kLayouts, kTable, Seq, these rows and the range check in channel_function together.
constexpr std::array<NUV_AudioFilter, 8> kFilters[8] = {
    filter_row<1>(Seq{}), filter_row<2>(Seq{}), filter_row<3>(Seq{}), filter_row<4>(Seq{}),
    filter_row<5>(Seq{}), filter_row<6>(Seq{}), filter_row<7>(Seq{}), filter_row<8>(Seq{}),
};

}  // namespace

// Null means either that a count is out of range or that both are equal and there is nothing to
// convert; a caller that must tell these apart has to compare the counts itself. The returned
// function takes frames, not bytes, and leaves it to the caller to work out the new length.
ChannelFn channel_function(int src_channels, int dst_channels) {
    if (src_channels < 1 || src_channels > 8 || dst_channels < 1 || dst_channels > 8) return nullptr;
    // From 6 to 2 channels this picks kTable[5][1], which is mix_6_2.
    return kTable[src_channels - 1][dst_channels - 1];
}

NUV_AudioFilter channel_converter(int src_channels, int dst_channels) {
    // One lookup covers both the range check and the equal-count case, so the indexes below are
    // valid and the entry found there is not null.
    if (!channel_function(src_channels, dst_channels)) return nullptr;
    return kFilters[src_channels - 1][dst_channels - 1];
}

}  // namespace nuv::audio
