// Conversion plans: NUV_BuildAudioCVT chains the filters once, and
// NUV_ConvertAudio runs them in place over the caller's buffer.
#include <cmath>

#include "audio/audio_internal.h"
#include "audio/convert.h"
#include "internal.h"

namespace nuv::audio {
namespace {

// Plans an audio conversion as a chain of filters and then runs it over one buffer.
// build_audio_cvt checks the arguments and appends steps in a fixed order: byte swap, to float,
// channels, rate, from float, byte swap, leaving out those not needed. On the way, len_mult tracks
// how large the buffer must be and len_ratio how large the result will be. convert_audio needs a
// built plan with buf and len set; it starts the first filter and learns of failures through a
// flag kept per thread.
constexpr int kMaxRate = 0x7FFFFFFF / kSamplesPerZeroCrossing;  // 4194303

// A filter that fails sets this so the run can report it.
thread_local bool chain_failed = false;

int add_filter(NUV_AudioCVT* cvt, NUV_AudioFilter filter) {
    if (cvt->filter_index >= NUV_AUDIOCVT_MAX_FILTERS) {
        return set_error("Too many filters needed for conversion, exceeded maximum of %d",
                         NUV_AUDIOCVT_MAX_FILTERS);
    }
    cvt->filters[cvt->filter_index++] = filter;
    // Keeps the chain ended by a null after each append; the next append overwrites it. With the
    // last slot used, the null lands at index NUV_AUDIOCVT_MAX_FILTERS, so the array needs one
    // slot more than that.
    cvt->filters[cvt->filter_index] = nullptr;
    return 0;
}

int check_arguments(NUV_AudioFormat src_format, int src_channels, int src_rate,
                    NUV_AudioFormat dst_format, int dst_channels, int dst_rate) {
    if (!is_valid_format(src_format)) return set_error("Invalid source format");
    if (!is_valid_format(dst_format)) return set_error("Invalid destination format");
    if (src_channels < 1 || src_channels > 8) return set_error("Invalid source channels");
    if (dst_channels < 1 || dst_channels > 8) return set_error("Invalid destination channels");
    if (src_rate <= 0) return set_error("Source rate is equal to or less than zero");
    if (dst_rate <= 0) return set_error("Destination rate is equal to or less than zero");
    // The limit itself is refused, so 4194302 is the highest rate accepted. Below it, rate *
    // kSamplesPerZeroCrossing still fits a 32-bit int.
    if (src_rate >= kMaxRate) return set_error("Source rate is too high");
    if (dst_rate >= kMaxRate) return set_error("Destination rate is too high");
    return 0;
}

int add_to_float(NUV_AudioCVT* cvt, NUV_AudioFormat src_format) {
    // Swapping comes before widening, while samples still have their source size. Single bytes
    // have no order to swap.
    if (NUV_AUDIO_ISBIGENDIAN(src_format) && NUV_AUDIO_BITSIZE(src_format) > 8) {
        if (add_filter(cvt, filter_byteswap) < 0) return -1;
    }
    if (NUV_AUDIO_ISFLOAT(src_format)) return 0;
    NUV_AudioFilter filter = filter_to_float(src_format);
    if (!filter) return set_error("No conversion from source format to float available");
    if (add_filter(cvt, filter) < 0) return -1;
    // Growth in bytes per sample: 4 for 8-bit input, 2 for 16-bit, 1 for 32-bit.
    const int mult = 32 / NUV_AUDIO_BITSIZE(src_format);
    cvt->len_mult *= mult;
    cvt->len_ratio *= mult;
    return 0;
}

int add_channels(NUV_AudioCVT* cvt, int src_channels, int dst_channels) {
    if (src_channels == dst_channels) return 0;
    NUV_AudioFilter filter = channel_converter(src_channels, dst_channels);
    if (!filter) return set_error("Invalid channel combination");
    if (add_filter(cvt, filter) < 0) return -1;
    if (dst_channels > src_channels) {
        // Rounds up, because len_mult is an integer: going from 4 to 6 channels with len_mult 1
        // gives (6 + 3) / 4 = 2, where plain division would give 1 and too small a buffer. Fewer
        // channels leave it alone, since the buffer must hold the input anyway.
        cvt->len_mult = (cvt->len_mult * dst_channels + src_channels - 1) / src_channels;
    }
    // The ratio follows shrinking layouts too, so that len * len_ratio is
    // always the converted size.
    cvt->len_ratio = cvt->len_ratio * dst_channels / src_channels;
    return 0;
}

int add_resampler(NUV_AudioCVT* cvt, int channels, int src_rate, int dst_rate) {
    if (src_rate == dst_rate) return 0;
    NUV_AudioFilter filter = resampler_filter_for(channels);
    if (!filter) return set_error("No conversion available for these rates");
    if (add_filter(cvt, filter) < 0) return -1;
    // The two highest slots are about to hold the rates, so the chain and its closing null must
    // end below them. filter_index already counts the resampler here.
    if (cvt->filter_index >= NUV_AUDIOCVT_MAX_FILTERS - 2) {
        return set_error("Too many filters needed for conversion, exceeded maximum of %d",
                         NUV_AUDIOCVT_MAX_FILTERS - 2);
    }
    // The rates travel as integers cast to the filter type. These two slots must never be called
    // as functions.
    cvt->filters[NUV_AUDIOCVT_MAX_FILTERS - 1] =
        reinterpret_cast<NUV_AudioFilter>(static_cast<uintptr_t>(src_rate));
    cvt->filters[NUV_AUDIOCVT_MAX_FILTERS] =
        reinterpret_cast<NUV_AudioFilter>(static_cast<uintptr_t>(dst_rate));
    if (src_rate < dst_rate) {
        const double ratio = double(dst_rate) / src_rate;
        // 44100 to 48000 is a ratio of about 1.088, so the buffer allows for 2 while len_ratio
        // takes the exact figure.
        cvt->len_mult *= int(std::ceil(ratio));
        cvt->len_ratio *= ratio;
    } else {
        cvt->len_ratio /= double(src_rate) / dst_rate;
    }
    // The resampler writes its output behind its input.
    cvt->len_mult *= 2;
    return 0;
}

int add_from_float(NUV_AudioCVT* cvt, NUV_AudioFormat dst_format) {
    if (!NUV_AUDIO_ISFLOAT(dst_format)) {
        NUV_AudioFilter filter = filter_from_float(dst_format);
        if (!filter) {
            return set_error("No conversion from float to format 0x%.4x available", dst_format);
        }
        if (add_filter(cvt, filter) < 0) return -1;
        // Only the ratio shrinks; len_mult stays, because the buffer must still hold the wider
        // float stage. For 16-bit samples from 44100 to 48000, len_mult ends at 2 * 2 * 2 = 8 and
        // len_ratio at about 1.088.
        cvt->len_ratio /= 32 / NUV_AUDIO_BITSIZE(dst_format);
    }
    if (NUV_AUDIO_ISBIGENDIAN(dst_format) && NUV_AUDIO_BITSIZE(dst_format) > 8) {
        if (add_filter(cvt, filter_byteswap) < 0) return -1;
    }
    return 0;
}

}  // namespace

// convert_audio ignores what a filter returns, so a failing filter has to call this, on the thread
// running the chain.
void mark_chain_failed() { chain_failed = true; }

int build_audio_cvt(NUV_AudioCVT* cvt, NUV_AudioFormat src_format, int src_channels,
                    int src_rate, NUV_AudioFormat dst_format, int dst_channels, int dst_rate) {
    if (!cvt) return invalid_param("cvt");
    *cvt = NUV_AudioCVT{};
    if (check_arguments(src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate) < 0) {
        return -1;
    }
    cvt->src_format = src_format;
    cvt->dst_format = dst_format;
    cvt->len_mult = 1;
    cvt->len_ratio = 1.0;
    // Must follow the argument check, which rules out a source rate of zero.
    cvt->rate_incr = double(dst_rate) / src_rate;
    active_converters();

    if (src_channels == dst_channels && src_rate == dst_rate) {
        if (src_format == dst_format) return 0;
        // Formats that differ only in byte order need just a swap, which keeps integer samples
        // from being rounded through float.
        if ((src_format & ~NUV_AUDIO_MASK_ENDIAN) == (dst_format & ~NUV_AUDIO_MASK_ENDIAN)) {
            if (NUV_AUDIO_BITSIZE(src_format) == 8) return 0;
            add_filter(cvt, filter_byteswap);
            cvt->needed = 1;
            return 1;
        }
    }
    // Channels are converted before the rate, so the resampler is chosen for dst_channels. The
    // first failure ends the build and can leave part of a chain in cvt.
    if (add_to_float(cvt, src_format) < 0 || add_channels(cvt, src_channels, dst_channels) < 0 ||
        add_resampler(cvt, dst_channels, src_rate, dst_rate) < 0 ||
        add_from_float(cvt, dst_format) < 0) {
        return -1;
    }
    cvt->needed = cvt->filter_index != 0 ? 1 : 0;
    return cvt->needed;
}

int convert_audio(NUV_AudioCVT* cvt) {
    if (!cvt) return invalid_param("cvt");
    if (!cvt->buf) return set_error("No buffer allocated for conversion");
    if (cvt->len < 0) return invalid_param("len");
    // Set before the chain runs, so an empty chain reports the input length unchanged.
    cvt->len_cvt = cvt->len;
    if (!cvt->filters[0]) return 0;
    // The build left the filter count here; going back to 0 starts at the first filter and lets
    // the same plan run again.
    cvt->filter_index = 0;
    // Drops a failure left by an earlier run on this thread.
    chain_failed = false;
    cvt->filters[0](cvt, cvt->src_format);
    return chain_failed ? -1 : 0;
}

}  // namespace nuv::audio

extern "C" {

NUV_DECLSPEC int NUV_BuildAudioCVT(NUV_AudioCVT* cvt, NUV_AudioFormat src_format,
                                   uint8_t src_channels, int src_rate,
                                   NUV_AudioFormat dst_format, uint8_t dst_channels,
                                   int dst_rate) {
    return nuv::guarded(-1, [&] {
        return nuv::audio::build_audio_cvt(cvt, src_format, src_channels, src_rate, dst_format,
                                           dst_channels, dst_rate);
    });
}

// buf must have room for len * len_mult bytes, as the filters grow the data in place.
NUV_DECLSPEC int NUV_ConvertAudio(NUV_AudioCVT* cvt) {
    return nuv::guarded(-1, [&] { return nuv::audio::convert_audio(cvt); });
}

}  // extern "C"
