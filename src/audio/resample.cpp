// The band-limited interpolator: a Kaiser-windowed sinc with 5 zero
// crossings, 512 table entries per crossing, linearly interpolated between
// entries. Positions are exact integer ratios, so long streams do not drift.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/convert.h"
#include "internal.h"

namespace nuv::audio {
namespace {

constexpr int kTableEnd = kFilterSize - 1;  // 2560

double bessel_i0(double x) {
    const double half = x / 2.0;
    double sum = 1.0, term = 1.0;
    for (int n = 1;; ++n) {
        term *= (half / n) * (half / n);
        if (term < 1e-21) break;
        sum += term;
    }
    return sum;
}

struct Tables {
    float filter[kFilterSize];
    float difference[kFilterSize];
    Tables() {
        const double beta = 0.1102 * (80.0 - 8.7);
        const double i0_beta = bessel_i0(beta);
        filter[0] = 1.0f;
        // The window runs one entry behind the sinc: W(0) weighs entry 1.
        for (int i = 1; i < kFilterSize; ++i) {
            const double k = double(i - 1) / kTableEnd;
            const double window = bessel_i0(beta * std::sqrt(1.0 - k * k)) / i0_beta;
            const double x = double(i) / kSamplesPerZeroCrossing * M_PI;
            filter[i] = float(window * std::sin(x) / x);
        }
        filter[kTableEnd] = 0.0f;  // the last zero crossing is exact
        for (int i = 0; i < kTableEnd; ++i) difference[i] = filter[i + 1] - filter[i];
        difference[kTableEnd] = 0.0f;
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

constexpr int kMaxTaps = kZeroCrossings + 1;

// The tap weights of one output frame and the input frames they weigh.
struct Taps {
    int left_count = 0, right_count = 0;
    float left[kMaxTaps], right[kMaxTaps];
    const float* left_frame[kMaxTaps];
    const float* right_frame[kMaxTaps];
};

template <int C>
void mix_taps(const Taps& t, int channels, float* out) {
    const int n = C > 0 ? C : channels;
    for (int c = 0; c < n; ++c) {
        float sum = 0.0f;
        for (int j = 0; j < t.left_count; ++j) sum += t.left_frame[j][c] * t.left[j];
        for (int j = 0; j < t.right_count; ++j) sum += t.right_frame[j][c] * t.right[j];
        out[c] = sum;
    }
}

// Output frame out_start + i of a stream whose block starts at input frame
// in_start; a plan converts one block with both at 0.
template <int C>
int resample_frames(int channels, int inrate, int outrate, const float* lpadding,
                    const float* rpadding, const float* inbuf, int inframes, float* outbuf,
                    int outframes, int64_t out_start, int64_t in_start) {
    const float* filter = tables().filter;
    const float* diff = tables().difference;
    const int paddinglen = resampler_padding(inrate, outrate);
    // A stream block may start its output a few frames before its first
    // input frame (when downsampling), so either wing can reach into the
    // left padding.
    auto frame_at = [&](int frame) {
        if (frame < 0) return lpadding + (frame + paddinglen) * channels;
        if (frame >= inframes) return rpadding + (frame - inframes) * channels;
        return inbuf + frame * channels;
    };
    // The position of output frame out_start + i, kept incrementally in
    // exact integers (no division per frame): srcindex and srcfraction of
    // the sample position, and the table position srcfraction * 512 /
    // outrate of the left wing as quotient and remainder.
    const int64_t pos0 = out_start * inrate;
    const int64_t whole0 = pos0 / outrate;
    int srcindex = int(whole0 - in_start);
    int srcfraction = int(pos0 - whole0 * outrate);
    int q1 = srcfraction * kSamplesPerZeroCrossing / outrate;
    int r1 = srcfraction * kSamplesPerZeroCrossing % outrate;
    const int index_step = inrate / outrate, fraction_step = inrate % outrate;
    const int step_q = fraction_step * kSamplesPerZeroCrossing / outrate;
    const int step_r = fraction_step * kSamplesPerZeroCrossing % outrate;
    Taps t;
    for (int i = 0; i < outframes; ++i) {
        if (i > 0) {
            srcindex += index_step;
            srcfraction += fraction_step;
            q1 += step_q;
            r1 += step_r;
            if (r1 >= outrate) {
                r1 -= outrate;
                ++q1;
            }
            if (srcfraction >= outrate) {
                srcfraction -= outrate;
                ++srcindex;
                q1 -= kSamplesPerZeroCrossing;
            }
        }
        // Each wing starts at its table position; the linear interpolation
        // between table entries uses the fractional part of that position.
        // (Weighting by the sample fraction instead would shift the right
        // wing by a whole entry whenever an output lands on an input.)
        const int filterindex1 = q1;
        const float interpolation1 = float(r1) / float(outrate);
        const int filterindex2 = r1 == 0 ? kSamplesPerZeroCrossing - q1 : kSamplesPerZeroCrossing - q1 - 1;
        const float interpolation2 = r1 == 0 ? 0.0f : float(outrate - r1) / float(outrate);

        t.left_count = 0;
        for (int k = filterindex1; k <= kTableEnd; k += kSamplesPerZeroCrossing) {
            const int frame = srcindex - t.left_count;
            t.left[t.left_count] = filter[k] + interpolation1 * diff[k];
            t.left_frame[t.left_count++] = frame_at(frame);
        }
        t.right_count = 0;
        for (int k = filterindex2; k <= kTableEnd; k += kSamplesPerZeroCrossing) {
            const int frame = srcindex + 1 + t.right_count;
            t.right[t.right_count] = filter[k] + interpolation2 * diff[k];
            t.right_frame[t.right_count++] = frame_at(frame);
        }
        mix_taps<C>(t, channels, outbuf + i * channels);
    }
    return outframes * channels * int(sizeof(float));
}

// A plan's resampler: zero padding on both sides, output written behind
// the input and then moved to the start of the buffer.
template <int C>
void filter_resample(NUV_AudioCVT* cvt, NUV_AudioFormat format) {
    const int inrate = int(reinterpret_cast<uintptr_t>(cvt->filters[NUV_AUDIOCVT_MAX_FILTERS - 1]));
    const int outrate = int(reinterpret_cast<uintptr_t>(cvt->filters[NUV_AUDIOCVT_MAX_FILTERS]));
    const int padding_samples = resampler_padding(inrate, outrate) * C;
    float* padding = static_cast<float*>(NUV_calloc(size_t(padding_samples) + 1, sizeof(float)));
    if (!padding) {
        out_of_memory();
        mark_chain_failed();
        return;
    }
    const float* src = reinterpret_cast<const float*>(cvt->buf);
    float* dst = reinterpret_cast<float*>(cvt->buf + cvt->len_cvt);
    const int capacity = cvt->len * cvt->len_mult - cvt->len_cvt;
    const int written = resample_audio(C, inrate, outrate, padding, padding, src, cvt->len_cvt,
                                       dst, capacity);
    NUV_free(padding);
    std::memmove(cvt->buf, dst, size_t(written));
    cvt->len_cvt = written;
    call_next_filter(cvt, format);
}

template <int C>
void filter_resample_library(NUV_AudioCVT* cvt, NUV_AudioFormat format) {
    const int framelen = C * int(sizeof(float));
    const float* src = reinterpret_cast<const float*>(cvt->buf);
    float* dst = reinterpret_cast<float*>(cvt->buf + cvt->len_cvt);
    const int capacity = cvt->len * cvt->len_mult - cvt->len_cvt;
    const long frames = library_resample_simple(src, cvt->len_cvt / framelen, dst,
                                                capacity / framelen, cvt->rate_incr, C);
    const int written = frames > 0 ? int(frames) * framelen : 0;
    std::memmove(cvt->buf, dst, size_t(written));
    cvt->len_cvt = written;
    call_next_filter(cvt, format);
}

}  // namespace

const float* resampler_filter() { return tables().filter; }
const float* resampler_filter_difference() { return tables().difference; }

int resampler_padding(int inrate, int outrate) {
    if (inrate == outrate) return 0;
    if (inrate > outrate) {
        return int((int64_t(outrate) + int64_t(kSamplesPerZeroCrossing) * inrate - 1) / outrate);
    }
    return kSamplesPerZeroCrossing;
}

int resample_audio(int channels, int inrate, int outrate, const float* lpadding,
                   const float* rpadding, const float* inbuf, int inbuflen, float* outbuf,
                   int outbuflen) {
    ResamplePosition position;
    return resample_audio_at(channels, inrate, outrate, lpadding, rpadding, inbuf, inbuflen,
                             outbuf, outbuflen, position);
}

int resample_audio_at(int channels, int inrate, int outrate, const float* lpadding,
                      const float* rpadding, const float* inbuf, int inbuflen, float* outbuf,
                      int outbuflen, ResamplePosition& position) {
    const int framelen = channels * int(sizeof(float));
    if (framelen <= 0 || inrate <= 0 || outrate <= 0 || inbuflen <= 0 || outbuflen <= 0) return 0;
    const int inframes = inbuflen / framelen;
    // Output frames owed after this block, counted from the stream start,
    // so the fraction left over by one block carries into the next.
    const int64_t in_end = position.in_frames + inframes;
    const int64_t wanted = in_end * outrate / inrate - position.out_frames;
    const int outframes = int(std::max<int64_t>(0, std::min<int64_t>(wanted, outbuflen / framelen)));
    const int64_t out_start = position.out_frames, in_start = position.in_frames;
    position.in_frames = in_end;
    position.out_frames += outframes;
#define NUV_RESAMPLE(C) \
    resample_frames<C>(channels, inrate, outrate, lpadding, rpadding, inbuf, inframes, outbuf, \
                       outframes, out_start, in_start)
    switch (channels) {
    case 1: return NUV_RESAMPLE(1);
    case 2: return NUV_RESAMPLE(2);
    case 4: return NUV_RESAMPLE(4);
    case 6: return NUV_RESAMPLE(6);
    case 8: return NUV_RESAMPLE(8);
    default: return NUV_RESAMPLE(0);
    }
#undef NUV_RESAMPLE
}

NUV_AudioFilter resampler_filter_for(int channels) {
    const bool lib = resampler_library_available();
    switch (channels) {
    case 1: return lib ? filter_resample_library<1> : filter_resample<1>;
    case 2: return lib ? filter_resample_library<2> : filter_resample<2>;
    case 4: return lib ? filter_resample_library<4> : filter_resample<4>;
    case 6: return lib ? filter_resample_library<6> : filter_resample<6>;
    case 8: return lib ? filter_resample_library<8> : filter_resample<8>;
    default: return nullptr;
    }
}

}  // namespace nuv::audio
