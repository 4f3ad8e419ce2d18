// Character-set conversion between the Unicode encodings and ASCII /
// ISO-8859-1. Self-contained on purpose: Android's libc has no iconv.
#include <cstring>
#include <initializer_list>

#include "NUV_stdinc.h"

// Converts text one character at a time, decoding source bytes to a code point and encoding that
// for the target. NUV_iconv_open turns two names into the formats held here, and NUV_iconv runs
// the loop, moving the caller's pointers after each whole character. The formats are also state:
// an encoding without a stated byte order is replaced by a concrete one on the first conversion,
// so a descriptor belongs to one stream. NUV_iconv_string wraps open, convert and close around a
// growing buffer.
struct NUV_iconv_data_t {
    int src_format;
    int dst_format;
};

namespace {

// kUtf16 and kUtf32 carry no byte order. decode and encode do not handle them, so NUV_iconv must
// resolve them to an ordered format first.
enum Format : int {
    kUnknown = 0,
    kAscii = 1,
    kLatin1 = 2,
    kUtf8 = 3,
    kUtf16 = 4,
    kUtf16Be = 5,
    kUtf16Le = 6,
    kUtf32 = 7,
    kUtf32Be = 8,
    kUtf32Le = 9,
    kUcs2Be = 10,
    kUcs2Le = 11,
    kUcs4Be = 12,
    kUcs4Le = 13,
};

struct EncodingName {
    const char* name;
    Format format;
};

// Names match without regard to case. Plain UCS2 and UCS4 mean big-endian here, while the INTERNAL
// names and WCHAR_T mean little-endian.
constexpr EncodingName kEncodings[] = {
    {"ASCII", kAscii},         {"US-ASCII", kAscii},     {"8859-1", kLatin1},
    {"ISO-8859-1", kLatin1},   {"WCHAR_T", kUcs4Le},     {"UTF8", kUtf8},
    {"UTF-8", kUtf8},          {"UTF16", kUtf16},        {"UTF-16", kUtf16},
    {"UTF16BE", kUtf16Be},     {"UTF-16BE", kUtf16Be},   {"UTF16LE", kUtf16Le},
    {"UTF-16LE", kUtf16Le},    {"UTF32", kUtf32},        {"UTF-32", kUtf32},
    {"UTF32BE", kUtf32Be},     {"UTF-32BE", kUtf32Be},   {"UTF32LE", kUtf32Le},
    {"UTF-32LE", kUtf32Le},    {"UCS2", kUcs2Be},        {"UCS-2", kUcs2Be},
    {"UCS-2LE", kUcs2Le},      {"UCS-2BE", kUcs2Be},     {"UCS-2-INTERNAL", kUcs2Le},
    {"UCS4", kUcs4Be},         {"UCS-4", kUcs4Be},       {"UCS-4LE", kUcs4Le},
    {"UCS-4BE", kUcs4Be},      {"UCS-4-INTERNAL", kUcs4Le},
};

constexpr size_t kMaxLocaleName = 63;
constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr uint32_t kUnicodeMax = 0x10FFFF;

NUV_iconv_t invalid_context() { return reinterpret_cast<NUV_iconv_t>(-1); }

// The locale's encoding: "en_US.UTF-8@euro" names "UTF-8".
void locale_encoding(char* out, size_t out_bytes) {
    const char* lang = nullptr;
    // The first variable that is set wins, even if it is empty; an empty value then falls back to
    // ASCII.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"}) {
        lang = NUV_getenv(var);
        if (lang) break;
    }
    if (!lang || !*lang || std::strcmp(lang, "C") == 0) lang = "ASCII";
    // A locale without a dot is kept whole, so "en_US" matches no table entry and ends as
    // kUnknown.
    if (const char* dot = std::strchr(lang, '.')) lang = dot + 1;
    NUV_strlcpy(out, lang, out_bytes);
    // The cut is made in the copy, because lang may point into the environment itself.
    if (char* at = std::strchr(out, '@')) *at = '\0';
}

Format format_of(const char* name) {
    char locale_name[kMaxLocaleName + 1];
    if (!name || !*name) {
        locale_encoding(locale_name, sizeof locale_name);
        name = locale_name;
    }
    for (const EncodingName& e : kEncodings)
        if (NUV_strcasecmp(name, e.name) == 0) return e.format;
    return kUnknown;
}

uint32_t read16(const uint8_t* p, bool big) {
    return big ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
}
uint32_t read32(const uint8_t* p, bool big) {
    return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
               : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}
void write16(uint8_t* p, uint32_t v, bool big) {
    p[big ? 0 : 1] = uint8_t(v >> 8);
    p[big ? 1 : 0] = uint8_t(v);
}
void write32(uint8_t* p, uint32_t v, bool big) {
    // Big-endian puts the top byte at p[0], little-endian at p[3].
    for (int i = 0; i < 4; ++i) p[big ? i : 3 - i] = uint8_t(v >> (24 - 8 * i));
}

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// One decoded character: the code point and the bytes it took, or 0 bytes
// when the input ends inside a character.
struct Decoded {
    uint32_t ch;
    size_t bytes;
};

// Gathers the lead byte's payload, then six bits per continuation byte. E2 82 AC gives 2, then
// 0x82, then 0x20AC, with 3 bytes taken. The caller must pass at least one byte.
Decoded decode_utf8(const uint8_t* p, size_t left) {
    uint8_t lead = p[0];
    if (lead < 0x80) return {lead, 1};
    if (is_continuation(lead) || lead >= 0xF8) return {kReplacement, 1};
    size_t need;
    uint32_t ch;
    if (lead <= 0xDF) {
        need = 1;
        ch = lead & 0x1F;
    } else if (lead <= 0xEF) {
        need = 2;
        ch = lead & 0x0F;
    } else {
        need = 3;
        ch = lead & 0x07;
    }
    // Detects values spelled with more bytes than they need. After E0 a second byte up to 9F would
    // mean a value below 0x800, and after F0 one up to 8F a value below 0x10000. The checks on
    // left keep p[1] inside the input.
    bool overlong = lead == 0xC0 || lead == 0xC1 ||
                    (left > 1 && lead == 0xE0 && p[1] <= 0x9F) ||
                    (left > 1 && lead == 0xF0 && p[1] <= 0x8F);
    // A byte that cannot continue the sequence ends it here and is decoded
    // on its own; only a run of continuations cut by the end of the input
    // is incomplete, so that a following character is never lost.
    for (size_t i = 1; i <= need; ++i) {
        if (i >= left) return {0, 0};
        if (!is_continuation(p[i])) return {kReplacement, i};
        ch = (ch << 6) | (p[i] & 0x3F);
    }
    // The sequence is well formed in length but its value is refused, so all of its bytes become a
    // single replacement.
    if (overlong || ch > kUnicodeMax || (ch >= 0xD800 && ch <= 0xDFFF) || ch == 0xFFFE ||
        ch == 0xFFFF)
        return {kReplacement, need + 1};
    return {ch, need + 1};
}

Decoded decode_utf16(const uint8_t* p, size_t left, bool big) {
    if (left < 2) return {0, 0};
    uint32_t high = read16(p, big);
    if (high >= 0xDC00 && high <= 0xDFFF) return {kReplacement, 2};
    if (high < 0xD800 || high > 0xDBFF) return {high, 2};
    if (left < 4) return {0, 0};
    uint32_t low = read16(p + 2, big);
    // An unpaired high surrogate is replaced alone; the unit after it is
    // decoded on its own so that no character is dropped.
    if (low < 0xDC00 || low > 0xDFFF) return {kReplacement, 2};
    // Each surrogate supplies ten bits: D83D DE00 gives 0x3D << 10 | 0x200 = 0xF600, and adding
    // 0x10000 makes 0x1F600.
    return {(((high & 0x3FF) << 10) | (low & 0x3FF)) + 0x10000, 4};
}

Decoded decode(int format, const uint8_t* p, size_t left) {
    switch (format) {
    case kAscii: return {uint32_t(p[0] & 0x7F), 1};
    case kLatin1: return {p[0], 1};
    case kUtf8: return decode_utf8(p, left);
    case kUtf16Be: return decode_utf16(p, left, true);
    case kUtf16Le: return decode_utf16(p, left, false);
    // UCS-2 units are taken one by one, so surrogates are not paired as they are for UTF-16.
    case kUcs2Be:
    case kUcs2Le:
        if (left < 2) return {0, 0};
        return {read16(p, format == kUcs2Be), 2};
    case kUtf32Be:
    case kUtf32Le:
    case kUcs4Be:
    case kUcs4Le:
        if (left < 4) return {0, 0};
        return {read32(p, format == kUtf32Be || format == kUcs4Be), 4};
    default: return {0, 0};
    }
}

// Bytes written, or 0 when the output has no room for the character.
size_t encode_utf8(uint32_t ch, uint8_t* out, size_t room) {
    if (ch > kUnicodeMax) ch = kReplacement;
    size_t bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    if (room < bytes) return 0;
    static constexpr uint8_t kLeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte backwards, six bits at a time, leaving the top bits for the lead
    // byte. For 0x20AC that writes AC, then 82, then E0 | 2 = E2.
    for (size_t i = bytes - 1; i > 0; --i) {
        out[i] = uint8_t(0x80 | (ch & 0x3F));
        ch >>= 6;
    }
    out[0] = uint8_t(bytes == 1 ? ch : (kLeadMark[bytes] | ch));
    return bytes;
}

size_t encode_utf16(uint32_t ch, uint8_t* out, size_t room, bool big) {
    if (ch > kUnicodeMax) ch = kReplacement;
    if (ch <= 0xFFFF) {
        if (room < 2) return 0;
        write16(out, ch, big);
        return 2;
    }
    if (room < 4) return 0;
    // Splits the offset above 0x10000 into two ten-bit halves: 0x1F600 leaves 0xF600, which
    // becomes D83D and DE00.
    ch -= 0x10000;
    write16(out, 0xD800 | (ch >> 10), big);
    write16(out + 2, 0xDC00 | (ch & 0x3FF), big);
    return 4;
}

// Returns the bytes written, or 0 before touching the output if the character does not fit.
// Characters that ASCII or Latin-1 cannot hold become '?', including the replacement character.
size_t encode(int format, uint32_t ch, uint8_t* out, size_t room) {
    switch (format) {
    case kAscii:
    case kLatin1:
        if (room < 1) return 0;
        out[0] = uint8_t(ch > (format == kAscii ? 0x7Fu : 0xFFu) ? '?' : ch);
        return 1;
    case kUtf8: return encode_utf8(ch, out, room);
    case kUtf16Be: return encode_utf16(ch, out, room, true);
    case kUtf16Le: return encode_utf16(ch, out, room, false);
    case kUcs2Be:
    case kUcs2Le:
        if (room < 2) return 0;
        write16(out, ch > 0xFFFF ? kReplacement : ch, format == kUcs2Be);
        return 2;
    case kUtf32Be:
    case kUtf32Le:
        if (room < 4) return 0;
        write32(out, ch > kUnicodeMax ? kReplacement : ch, format == kUtf32Be);
        return 4;
    case kUcs4Be:
    case kUcs4Le:
        if (room < 4) return 0;
        // UCS-4 accepts values up to 0x7FFFFFFF, whereas UTF-32 above stops at 0x10FFFF.
        write32(out, ch >= 0x80000000u ? kReplacement : ch, format == kUcs4Be);
        return 4;
    default: return 0;
    }
}

// With no byte-order mark anywhere in the input, the host's little-endian
// order is assumed.
int detect_source_order(int format, const uint8_t* p, size_t left) {
    if (format == kUtf16) {
        for (size_t i = 0; i + 2 <= left; i += 2) {
            if (p[i] == 0xFF && p[i + 1] == 0xFE) return kUtf16Le;
            if (p[i] == 0xFE && p[i + 1] == 0xFF) return kUtf16Be;
        }
        return kUtf16Le;
    }
    for (size_t i = 0; i + 4 <= left; i += 4) {
        if (p[i] == 0xFF && p[i + 1] == 0xFE && p[i + 2] == 0 && p[i + 3] == 0) return kUtf32Le;
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0xFE && p[i + 3] == 0xFF) return kUtf32Be;
    }
    return kUtf32Le;
}

bool valid(NUV_iconv_t cd) { return cd && cd != invalid_context(); }

}  // namespace

extern "C" {

// Failure is reported as the invalid_context value, not as null. An empty name selects the
// locale's encoding through format_of.
NUV_iconv_t NUV_iconv_open(const char* tocode, const char* fromcode) {
    Format dst = format_of(tocode);
    Format src = format_of(fromcode);
    if (dst == kUnknown || src == kUnknown) return invalid_context();
    auto* cd = static_cast<NUV_iconv_t>(NUV_malloc(sizeof(NUV_iconv_data_t)));
    if (!cd) return invalid_context();
    cd->src_format = src;
    cd->dst_format = dst;
    return cd;
}

int NUV_iconv_close(NUV_iconv_t cd) {
    if (valid(cd)) NUV_free(cd);
    return 0;
}

size_t NUV_iconv(NUV_iconv_t cd, const char** inbuf, size_t* inbytesleft, char** outbuf,
                 size_t* outbytesleft) {
    if (!valid(cd)) return NUV_ICONV_ERROR;
    if (!inbuf || !*inbuf || !inbytesleft) return 0;
    // A full output buffer is reported even when no input remains.
    if (!outbuf || !*outbuf || !outbytesleft || !*outbytesleft) return NUV_ICONV_E2BIG;

    auto* src = reinterpret_cast<const uint8_t*>(*inbuf);
    auto* dst = reinterpret_cast<uint8_t*>(*outbuf);
    size_t src_left = *inbytesleft;
    size_t dst_left = *outbytesleft;

    // The detected order is stored in the descriptor, so later calls keep it without scanning
    // again.
    if (cd->src_format == kUtf16 || cd->src_format == kUtf32)
        cd->src_format = detect_source_order(cd->src_format, src, src_left);
    if (cd->dst_format == kUtf16 || cd->dst_format == kUtf32) {
        int little = cd->dst_format == kUtf16 ? kUtf16Le : kUtf32Le;
        size_t bytes = encode(little, kByteOrderMark, dst, dst_left);
        // Leaving before dst_format changes means that a retry with more room still writes the
        // mark.
        if (bytes == 0) return NUV_ICONV_E2BIG;
        dst += bytes;
        dst_left -= bytes;
        *outbuf = reinterpret_cast<char*>(dst);
        *outbytesleft = dst_left;
        // With the ordered format stored, later calls on this descriptor do not write a second
        // mark.
        cd->dst_format = little;
    }

    size_t converted = 0;
    while (src_left > 0) {
        Decoded d = decode(cd->src_format, src, src_left);
        // The input pointer stays at the start of the incomplete character, so a caller can supply
        // it again with the missing bytes.
        if (d.bytes == 0) return NUV_ICONV_EINVAL;
        size_t written = encode(cd->dst_format, d.ch, dst, dst_left);
        // Nothing of this character has been consumed, so conversion can resume from it once there
        // is more room.
        if (written == 0) return NUV_ICONV_E2BIG;
        src += d.bytes;
        src_left -= d.bytes;
        dst += written;
        dst_left -= written;
        *inbuf = reinterpret_cast<const char*>(src);
        *inbytesleft = src_left;
        *outbuf = reinterpret_cast<char*>(dst);
        *outbytesleft = dst_left;
        // Counts characters, not bytes, and leaves out the mark written above.
        ++converted;
    }
    return converted;
}

// Returns a NUL-terminated buffer that the caller must free, or null if an encoding is unknown or
// memory runs out. An incomplete character at the end of the input is dropped and the text before
// it is still returned.
char* NUV_iconv_string(const char* tocode, const char* fromcode, const char* inbuf,
                       size_t inbytesleft) {
    // Missing names become UTF-8 here, so this function does not reach the locale lookup that
    // format_of makes for them.
    if (!tocode || !*tocode) tocode = "UTF-8";
    if (!fromcode || !*fromcode) fromcode = "UTF-8";
    if (!inbuf) inbytesleft = 0;
    NUV_iconv_t cd = NUV_iconv_open(tocode, fromcode);
    if (!valid(cd)) return nullptr;

    // One byte always stays in reserve for the closing NUL.
    size_t capacity = (inbytesleft > 4 ? inbytesleft : 4) + 1;
    auto* buffer = static_cast<char*>(NUV_malloc(capacity));
    if (!buffer) {
        NUV_iconv_close(cd);
        return nullptr;
    }
    std::memset(buffer, 0, 4);
    char* out = buffer;
    size_t out_left = capacity - 1;
    while (inbytesleft > 0) {
        size_t before = inbytesleft;
        size_t rc = NUV_iconv(cd, &inbuf, &inbytesleft, &out, &out_left);
        if (rc == NUV_ICONV_E2BIG) {
            // Saved as an offset because NUV_realloc may move the block. Ten input bytes start
            // with a capacity of 11; after growth it is 22, leaving 21 - used bytes for text.
            size_t used = size_t(out - buffer);
            auto* grown = static_cast<char*>(NUV_realloc(buffer, capacity * 2));
            if (!grown) {
                NUV_free(buffer);
                NUV_iconv_close(cd);
                return nullptr;
            }
            capacity *= 2;
            buffer = grown;
            out = buffer + used;
            out_left = capacity - 1 - used;
            std::memset(out, 0, out_left < 4 ? out_left : 4);
            continue;
        }
        if (rc == NUV_ICONV_EILSEQ) {
            ++inbuf;
            --inbytesleft;
            continue;
        }
        if (rc == NUV_ICONV_EINVAL || rc == NUV_ICONV_ERROR) break;
        // Stops the loop if a call consumed nothing, which would otherwise repeat forever.
        if (inbytesleft == before) break;
    }
    *out = '\0';
    NUV_iconv_close(cd);
    return buffer;
}

}  // extern "C"
