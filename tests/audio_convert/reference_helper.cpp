// A straightforward reference of the conversion arithmetic, written from
// the rules rather than from the library's loops: one sample at a time,
// through a float, with explicit byte order.
#include "reference.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ref {

// Provides the expected values for the conversion tests, favouring plain arithmetic over speed.
// Integer and float samples pass through load and store, which hide byte order, so the scaling
// code sees only numbers. Going from one format to another is to_float followed by from_float, and
// the two scale differently, so a round trip need not return the same integer. mix is independent
// of both: it works on floats and reads its channel rules from text tables, parsing them again for
// each frame.
static uint64_t load(const uint8_t* p, int bytes, bool big) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[big ? bytes - 1 - i : i]) << (8 * i);
    return v;
}
// The inverse of load. Bits above the given width are dropped, so a negative number converted to
// unsigned keeps its two's complement bytes: -128 in one byte is 0x80.
static void store(uint8_t* p, int bytes, bool big, uint64_t v) {
    for (int i = 0; i < bytes; ++i) p[big ? bytes - 1 - i : i] = uint8_t(v >> (8 * i));
}

float to_float(NUV_AudioFormat f, const uint8_t* p) {
    const int bytes = NUV_AUDIO_BITSIZE(f) / 8;
    const uint64_t v = load(p, bytes, NUV_AUDIO_ISBIGENDIAN(f));
    // Float samples pass through bit for bit, without limiting, so values beyond full scale
    // survive.
    if (NUV_AUDIO_ISFLOAT(f)) {
        uint32_t u = uint32_t(v);
        float x;
        std::memcpy(&x, &u, 4);
        return x;
    }
    switch (bytes) {
    // Dividing by 128 makes -128 exactly -1.0 and 127 only 0.9921875. The unsigned form is shifted
    // down by one, so 128 is silence and 0 is -1.0.
    case 1: return NUV_AUDIO_ISSIGNED(f) ? float(int8_t(v)) * (1.0f / 128.0f)
                                         : float(uint8_t(v)) * (1.0f / 128.0f) - 1.0f;
    case 2: return NUV_AUDIO_ISSIGNED(f) ? float(int16_t(v)) * (1.0f / 32768.0f)
                                         : float(uint16_t(v)) * (1.0f / 32768.0f) - 1.0f;
    default: {
        // The arithmetic shift by 8 is a floor division.
        const double q = std::floor(double(int32_t(uint32_t(v))) / 256.0);
        // Without its low 8 bits the value fits the 24 significant bits of a float, so the
        // conversion is exact. Rounding is downward: -1 gives q = -1, not 0.
        return float(q) * (1.0f / 8388608.0f);
    }
    }
}

void from_float(NUV_AudioFormat f, float x, uint8_t* p) {
    const int bytes = NUV_AUDIO_BITSIZE(f) / 8;
    const bool big = NUV_AUDIO_ISBIGENDIAN(f);
    uint64_t v;
    if (NUV_AUDIO_ISFLOAT(f)) {
        uint32_t u;
        std::memcpy(&u, &x, 4);
        v = u;
    } else if (f == NUV_AUDIO_S8) {
        // The limits are tested before scaling because the factor is 127: without the test 1.0
        // would still give 127, but -1.0 would give -127 and never reach -128.
        v = uint8_t(x >= 1.0f ? 127 : x <= -1.0f ? -128 : int(x * 127.0f));
    } else if (f == NUV_AUDIO_U8) {
        // Silence does not land on the middle value: 0.0 gives 127, one below the 128 that
        // to_float reads as 0.0.
        v = x >= 1.0f ? 255 : x <= -1.0f ? 0 : int((x + 1.0f) * 127.0f);
    } else if (NUV_AUDIO_BITSIZE(f) == 16 && NUV_AUDIO_ISSIGNED(f)) {
        v = uint16_t(x >= 1.0f ? 32767 : x <= -1.0f ? -32768 : int(x * 32767.0f));
    } else if (NUV_AUDIO_BITSIZE(f) == 16) {
        // Since x + 1 is at most 2 in the scaled branch, it ends at 65534, and 65535 comes only
        // from the limit test.
        v = x >= 1.0f ? 65535 : x <= -1.0f ? 0 : int((x + 1.0f) * 32767.0f);
    } else {
        // Only 24 bits are produced and then moved up by 256, so 0.5 gives 4194303 * 256 =
        // 1073741568. The upper limit is the one result whose low byte is not zero.
        int64_t s = x >= 1.0f ? 2147483647 : x <= -1.0f ? -2147483648ll : int64_t(int(x * 8388607.0f)) * 256;
        v = uint32_t(int32_t(s));
    }
    store(p, bytes, big, v);
}

std::vector<float> mix(int src, int dst, const std::vector<float>& in) {
    // Layouts by channel count, as names.
    static const char* const kNames[9] = {"", "M", "FL FR", "FL FR LFE", "FL FR BL BR",
                                          "FL FR LFE BL BR", "FL FR FC LFE BL BR",
                                          "FL FR FC LFE BC SL SR", "FL FR FC LFE BL BR SL SR"};
    // Mixing rules: per output channel, terms "input*coefficient" summed
    // left to right. Pairs not listed copy channels by name.
    static const std::map<std::pair<int, int>, std::vector<const char*>> kRules = {
        {{2, 1}, {"0*0.5 1*0.5"}},
        {{3, 1}, {"0*0.33333334 1*0.33333334 2*0.33333334"}},
        {{3, 2}, {"2*0.2 0*0.8", "2*0.2 1*0.8"}},
        {{3, 4}, {"2*0.11111111 0*0.8888889", "2*0.11111111 1*0.8888889", "2*0.11111111", "2*0.11111111"}},
        {{4, 1}, {"0*0.25 1*0.25 2*0.25 3*0.25"}},
        {{4, 2}, {"0*0.421 2*0.359 3*0.22", "1*0.421 2*0.22 3*0.359"}},
        {{4, 3}, {"0*0.421 2*0.359 3*0.22", "1*0.421 2*0.22 3*0.359", ""}},
        {{4, 7}, {"0*0.94", "1*0.94", "", "", "2*0.5 3*0.5", "2*0.796", "3*0.796"}},
        {{5, 1}, {"0*0.2 1*0.2 2*0.2 3*0.2 4*0.2"}},
        {{5, 2}, {"2*0.11111111 0*0.37422222 3*0.3191111 4*0.19555555",
                  "2*0.11111111 1*0.37422222 3*0.19555555 4*0.3191111"}},
        {{5, 3}, {"0*0.421 3*0.359 4*0.22", "1*0.421 3*0.22 4*0.359", "2*1"}},
        {{5, 4}, {"2*0.05882353 0*0.9411765", "2*0.05882353 1*0.9411765",
                  "2*0.05882353 3*0.9411765", "2*0.05882353 4*0.9411765"}},
        {{5, 7}, {"0*0.94", "1*0.94", "", "2*1", "3*0.5 4*0.5", "3*0.796", "4*0.796"}},
        {{6, 1}, {"0*0.16666667 1*0.16666667 2*0.16666667 3*0.16666667 4*0.16666667 5*0.16666667"}},
        {{6, 2}, {"3*0.09090909 2*0.20818181 0*0.29454544 4*0.25181818 5*0.15454546",
                  "3*0.09090909 2*0.20818181 1*0.29454544 4*0.15454546 5*0.25181818"}},
        {{6, 3}, {"2*0.229 0*0.324 4*0.277 5*0.17", "2*0.229 1*0.324 4*0.17 5*0.277", "3*1"}},
        {{6, 4}, {"3*0.04761905 2*0.3942857 0*0.5580953", "3*0.04761905 2*0.3942857 1*0.5580953",
                  "3*0.04761905 4*0.5580953", "3*0.04761905 5*0.5580953"}},
        {{6, 5}, {"2*0.414 0*0.586", "2*0.414 1*0.586", "3*1", "4*0.586", "5*0.586"}},
        {{6, 7}, {"0*0.94", "1*0.94", "2*0.94", "3*1", "4*0.5 5*0.5", "4*0.796", "5*0.796"}},
        {{7, 1}, {"0*0.14314285 1*0.14314285 2*0.14314285 3*0.14285715 4*0.14314285 5*0.14314285 6*0.14314285"}},
        {{7, 2}, {"4*0.17446153 3*0.07692308 2*0.17446153 0*0.24738462 5*0.22615385 6*0.10061538",
                  "4*0.17446153 3*0.07692308 2*0.17446153 1*0.24738462 5*0.10061538 6*0.22615385"}},
        {{7, 3}, {"4*0.189 2*0.189 0*0.268 5*0.245 6*0.109", "4*0.189 2*0.189 1*0.268 5*0.109 6*0.245", "3*1"}},
        {{7, 4}, {"3*0.040000003 2*0.32736 0*0.46368 5*0.16896", "3*0.040000003 2*0.32736 1*0.46368 6*0.16896",
                  "3*0.040000003 4*0.32736 5*0.43104", "3*0.040000003 4*0.32736 6*0.43104"}},
        {{7, 5}, {"2*0.341 0*0.483 5*0.176", "2*0.341 1*0.483 6*0.176", "3*1", "4*0.341 5*0.449", "4*0.341 6*0.449"}},
        {{7, 6}, {"0*0.611 5*0.223", "1*0.611 6*0.223", "2*0.611", "3*1", "4*0.432 5*0.568", "4*0.432 6*0.568"}},
        {{7, 8}, {"0*1", "1*1", "2*1", "3*1", "4*0.707", "4*0.707", "5*1", "6*1"}},
        {{8, 1}, {"0*0.125125 1*0.125125 2*0.125125 3*0.125 4*0.125125 5*0.125125 6*0.125125 7*0.125125"}},
        {{8, 2}, {"3*0.06666667 2*0.15026666 0*0.21186666 4*0.18106668 5*0.11106667 6*0.19413334 7*0.08586667",
                  "3*0.06666667 2*0.15026666 1*0.21186666 4*0.11106667 5*0.18106668 6*0.08586667 7*0.19413334"}},
        {{8, 3}, {"2*0.161 0*0.227 4*0.194 5*0.119 6*0.208 7*0.092",
                  "2*0.161 1*0.227 4*0.119 5*0.194 6*0.092 7*0.208", "3*1"}},
        {{8, 4}, {"3*0.03448276 2*0.32924137 0*0.46634483 6*0.16993104",
                  "3*0.03448276 2*0.32924137 1*0.46634483 7*0.16993104",
                  "3*0.03448276 4*0.46634483 6*0.43351725", "3*0.03448276 5*0.46634483 7*0.43351725"}},
        {{8, 5}, {"2*0.341 0*0.483 6*0.176", "2*0.341 1*0.483 7*0.176", "3*1", "4*0.483 6*0.449", "5*0.483 7*0.449"}},
        {{8, 6}, {"0*0.518 6*0.189", "1*0.518 7*0.189", "2*0.518", "3*1", "4*0.518 6*0.482", "5*0.518 7*0.482"}},
        {{8, 7}, {"0*0.541", "1*0.541", "2*0.541", "3*1", "5*0.288 4*0.288", "6*0.541 4*0.459", "7*0.541 5*0.459"}},
    };
    const size_t frames = in.size() / size_t(src);
    // Starts as silence, which is what an output channel keeps when no input channel has its name.
    std::vector<float> out(frames * size_t(dst), 0.0f);
    // The key is source count, then destination count. Both must lie between 1 and 8, the range
    // the name table covers.
    auto it = kRules.find({src, dst});
    std::vector<std::string> sn, dn;
    {
        // Splitting at spaces makes the position of a name its channel index, so "FL FR LFE" puts
        // LFE at 2.
        std::istringstream a(kNames[src]), b(kNames[dst]);
        for (std::string s; a >> s;) sn.push_back(s);
        for (std::string s; b >> s;) dn.push_back(s);
    }
    for (size_t f = 0; f < frames; ++f) {
        const float* i = &in[f * size_t(src)];
        float* o = &out[f * size_t(dst)];
        for (int d = 0; d < dst; ++d) {
            if (it == kRules.end()) {
                // Copy by name. From 2 to 6 channels FL and FR are carried over and the other four
                // stay silent; a mono source feeds both FL and FR.
                for (int s = 0; s < src; ++s) {
                    if (sn[size_t(s)] == dn[size_t(d)] ||
                        (sn[size_t(s)] == "M" && (dn[size_t(d)] == "FL" || dn[size_t(d)] == "FR"))) {
                        o[d] = i[s];
                    }
                }
                continue;
            }
            // For 3 to 2 channels the first rule is "2*0.2 0*0.8": with inputs 1, 0 and 0.5 the
            // left output is 0.1 + 0.8 = 0.9. An empty rule has no terms and yields silence.
            std::istringstream terms(it->second[size_t(d)]);
            float sum = 0.0f;
            bool first = true;
            for (std::string t; terms >> t;) {
                // atoi stops at the asterisk, which leaves the channel index; the coefficient is
                // read from the character after it.
                const int ch = std::atoi(t.c_str());
                const float coeff = std::strtof(t.c_str() + t.find('*') + 1, nullptr);
                // A coefficient of 1 stands for a plain copy.
                const float term = coeff == 1.0f ? i[ch] : i[ch] * coeff;
                // The first term replaces the sum instead of being added to zero, which would turn
                // -0.0 into 0.0. Terms must stay in their listed order, since float addition
                // rounds differently in another order and the test compares exactly.
                sum = first ? term : sum + term;
                first = false;
            }
            o[d] = sum;
        }
    }
    return out;
}

}  // namespace ref
