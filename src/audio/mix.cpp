// Saturating mixing of one sample buffer into another, per format. Each
// format's loop is its own function so that a benchmark can name it.
#include <cstring>

#include "audio/mix.h"

#include "audio/audio_core.h"
#include "internal.h"

namespace nuv::audio {

namespace {

// Byte order is a template parameter so that the native-order loops stay
// free of swaps and the compiler can vectorize them.
template <class T, bool kBig>
T load(const uint8_t* p) {
    // Copying through a byte array allows a sample at any address, aligned or not. The swap for
    // big-endian data takes the native order to be little-endian: bytes 12 34 (hex) become 34 12
    // and read as 0x1234. Floats are swapped as bytes too, before they are ever treated as a
    // number.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, p, sizeof(T));
    if (kBig) {
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            const uint8_t tmp = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = tmp;
        }
    }
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T, bool kBig>
void store(uint8_t* p, T value) {
    // The mirror of load, so a value loaded and stored with the same kBig gives back the same
    // bytes.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (kBig) {
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            const uint8_t tmp = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = tmp;
        }
    }
    std::memcpy(p, bytes, sizeof(T));
}

// In the narrowest arithmetic that holds the sum, which keeps 8- and
// 16-bit loops in 32-bit lanes.
template <class T, class V>
T clamp_to(V v, V lo, V hi) {
    // The bounds passed in are those of T, so the final cast loses nothing.
    return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

// Index i holds i - 128 limited to a byte: the sum of a centred source and
// the destination, looked up instead of compared.
struct U8MixTable {
    // The largest index is 255 + 255 = 510, so 512 entries cover every pair of bytes. Entry 100 is
    // 0, entry 314 is 186 and entry 400 is 255.
    uint8_t entries[512];
    constexpr U8MixTable() : entries() {
        for (int i = 0; i < 512; ++i) {
            const int v = i - 128;
            entries[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
};
constexpr U8MixTable kU8MixTable;

}  // namespace

void mix_u8(uint8_t* dst, const uint8_t* src, uint32_t len, int volume) {
    for (uint32_t i = 0; i < len; ++i) {
        // Silence in this format is 128, so the sample is centred before scaling and moved back
        // after. At half volume 200 becomes 72 / 2 + 128 = 164; with 150 in dst the index is 314
        // and the result 186, which is 150 + 36. The cast to a byte keeps the index inside the
        // table.
        const int scaled = static_cast<uint8_t>((src[i] - 128) * volume / NUV_MIX_MAXVOLUME + 128);
        dst[i] = kU8MixTable.entries[scaled + dst[i]];
    }
}

void mix_s8(uint8_t* dst, const uint8_t* src, uint32_t len, int volume) {
    for (uint32_t i = 0; i < len; ++i) {
        const int8_t s = static_cast<int8_t>(src[i]);
        const int8_t scaled = static_cast<int8_t>(s * volume / NUV_MIX_MAXVOLUME);
        // Added as int, so the sum can leave the 8-bit range before it is limited: 100 + 100 = 200
        // is stored as 127.
        const int sum = scaled + static_cast<int8_t>(dst[i]);
        dst[i] = static_cast<uint8_t>(clamp_to<int8_t>(sum, -128, 127));
    }
}

template <bool kBig>
void mix_u16_loop(uint8_t* dst, const uint8_t* src, uint32_t len, int volume) {
    // Whole samples only: a len of 7 mixes 6 bytes and leaves the last one of dst as it was.
    const uint32_t end = len / 2 * 2;
    for (uint32_t i = 0; i < end; i += 2) {
        const int s = load<uint16_t, kBig>(src + i);
        const int scaled = static_cast<uint16_t>((s - 32768) * volume / NUV_MIX_MAXVOLUME + 32768);
        // Both values carry the 32768 offset, so one is taken off again. At full volume 40000 and
        // 50000 give 57232, while 60000 and 60000 give 87232, which is stored as 65535.
        const int sum = scaled + load<uint16_t, kBig>(dst + i) - 32768;
        store<uint16_t, kBig>(dst + i, clamp_to<uint16_t>(sum, 0, 65535));
    }
}

void mix_u16(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian) {
    // The byte order is chosen once per buffer, outside the loop, so no sample pays for the test.
    if (big_endian) {
        mix_u16_loop<true>(dst, src, len, volume);
    } else {
        mix_u16_loop<false>(dst, src, len, volume);
    }
}

template <bool kBig>
void mix_s16_loop(uint8_t* dst, const uint8_t* src, uint32_t len, int volume) {
    const uint32_t end = len / 2 * 2;
    for (uint32_t i = 0; i < end; i += 2) {
        const int s = load<int16_t, kBig>(src + i);
        // The integer division rounds toward zero, so quiet samples fade evenly on both sides: at
        // half volume 3 becomes 1 and -3 becomes -1.
        const int16_t scaled = static_cast<int16_t>(s * volume / NUV_MIX_MAXVOLUME);
        const int sum = scaled + load<int16_t, kBig>(dst + i);
        store<int16_t, kBig>(dst + i, clamp_to<int16_t>(sum, -32768, 32767));
    }
}

void mix_s16(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian) {
    if (big_endian) {
        mix_s16_loop<true>(dst, src, len, volume);
    } else {
        mix_s16_loop<false>(dst, src, len, volume);
    }
}

template <bool kBig>
void mix_s32_loop(uint8_t* dst, const uint8_t* src, uint32_t len, int volume) {
    const uint32_t end = len / 4 * 4;
    for (uint32_t i = 0; i < end; i += 4) {
        // Widened to 64 bits because neither the product with volume nor the sum need fit in 32:
        // 2000000000 + 500000000 is limited to 2147483647. The limiting is done in 64 bits as
        // well, so the excess is still there to compare.
        const int64_t s = load<int32_t, kBig>(src + i);
        const int64_t sum = s * volume / NUV_MIX_MAXVOLUME + load<int32_t, kBig>(dst + i);
        store<int32_t, kBig>(dst + i, clamp_to<int32_t, int64_t>(sum, INT32_MIN, INT32_MAX));
    }
}

void mix_s32(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian) {
    if (big_endian) {
        mix_s32_loop<true>(dst, src, len, volume);
    } else {
        mix_s32_loop<false>(dst, src, len, volume);
    }
}

template <bool kBig>
void mix_f32_loop(uint8_t* dst, const uint8_t* src, uint32_t len, int volume) {
    // The largest finite float. Sums are limited to this, not to 1.0, so loud mixes keep their
    // values beyond full scale. An infinite sum becomes this limit, while a NaN fails both
    // comparisons and is stored as it is.
    constexpr float kMax = 3.4028235e38f;
    // Worked out once, so each sample costs a multiplication and no division.
    const float scale = static_cast<float>(volume) * (1.0f / NUV_MIX_MAXVOLUME);
    const uint32_t end = len / 4 * 4;
    for (uint32_t i = 0; i < end; i += 4) {
        float sum = load<float, kBig>(dst + i) + load<float, kBig>(src + i) * scale;
        sum = sum > kMax ? kMax : (sum < -kMax ? -kMax : sum);
        store<float, kBig>(dst + i, sum);
    }
}

void mix_f32(uint8_t* dst, const uint8_t* src, uint32_t len, int volume, bool big_endian) {
    if (big_endian) {
        mix_f32_loop<true>(dst, src, len, volume);
    } else {
        mix_f32_loop<false>(dst, src, len, volume);
    }
}

}  // namespace nuv::audio

using namespace nuv;
using namespace nuv::audio;

extern "C" {

// Mixes src into dst in place, with len in bytes. A volume of 0 returns before the pointers are
// checked, so null buffers raise no error then. If both are null, dst is the one reported.
NUV_DECLSPEC void NUV_MixAudioFormat(uint8_t* dst, const uint8_t* src, NUV_AudioFormat format,
                                     uint32_t len, int volume) {
    if (volume == 0) {
        return;
    }
    if (!dst || !src) {
        invalid_param(dst ? "src" : "dst");
        return;
    }
    const bool big = NUV_AUDIO_ISBIGENDIAN(format) != 0;
    // The 8-bit formats have no byte order, so big goes unused for them. An unknown format sets
    // the error and leaves dst unchanged.
    switch (format) {
    case NUV_AUDIO_U8: mix_u8(dst, src, len, volume); break;
    case NUV_AUDIO_S8: mix_s8(dst, src, len, volume); break;
    case NUV_AUDIO_U16LSB: case NUV_AUDIO_U16MSB: mix_u16(dst, src, len, volume, big); break;
    case NUV_AUDIO_S16LSB: case NUV_AUDIO_S16MSB: mix_s16(dst, src, len, volume, big); break;
    case NUV_AUDIO_S32LSB: case NUV_AUDIO_S32MSB: mix_s32(dst, src, len, volume, big); break;
    case NUV_AUDIO_F32LSB: case NUV_AUDIO_F32MSB: mix_f32(dst, src, len, volume, big); break;
    default:
        NUV_SetError("NUV_MixAudioFormat(): unknown audio format");
        break;
    }
}

NUV_DECLSPEC void NUV_MixAudio(uint8_t* dst, const uint8_t* src, uint32_t len, int volume) {
    // The format is that of the callback side of device 1, which is what the application's own
    // buffers hold even when a stream converts for the device. If there is no such device, dst is
    // left alone.
    AudioDevice* device = get_audio_device(1);
    if (!device) {
        return;
    }
    NUV_MixAudioFormat(dst, src, device->callbackspec.format, len, volume);
}

}  // extern "C"
