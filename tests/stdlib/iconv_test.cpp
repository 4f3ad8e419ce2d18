// NUV_iconv against glibc's iconv on the same bytes. The encodings that
// detect their byte order are compared with glibc's explicit little-endian
// ones (our default without a mark), plus the mark we write.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "NUV_stdinc.h"

namespace {

// One encoding under both libraries' names. The names differ where the library would choose a byte
// order by itself, so that glibc is always given an explicit one.
struct Encoding {
    const char* nuv;
    const char* glibc;
    bool writes_mark;   // destination output starts with FF FE (00 00)
    uint32_t max_code;  // repertoire
};

// Test parameters are indexes into this table. The two single-byte encodings must stay first,
// because the damaged-input suite starts at index 2. Plain UCS-2 and UCS-4 are big-endian and
// write no mark, unlike plain UTF-16 and UTF-32.
const Encoding kEncodings[] = {
    {"ASCII", "ASCII", false, 0x7F},
    {"ISO-8859-1", "ISO-8859-1", false, 0xFF},
    {"UTF-8", "UTF-8", false, 0x10FFFF},
    {"UTF-16", "UTF-16LE", true, 0x10FFFF},
    {"UTF-16BE", "UTF-16BE", false, 0x10FFFF},
    {"UTF-16LE", "UTF-16LE", false, 0x10FFFF},
    {"UTF-32", "UTF-32LE", true, 0x10FFFF},
    {"UTF-32BE", "UTF-32BE", false, 0x10FFFF},
    {"UTF-32LE", "UTF-32LE", false, 0x10FFFF},
    {"UCS-2", "UCS-2BE", false, 0xFFFF},
    {"UCS-2LE", "UCS-2LE", false, 0xFFFF},
    {"UCS-4", "UCS-4BE", false, 0x10FFFF},
    {"UCS-4LE", "UCS-4LE", false, 0x10FFFF},
};

// What one conversion did: the bytes written, how it ended and how many input bytes it used. An
// error of -1 stands for NUV's general failure, which has no errno here.
struct Result {
    std::string out;
    int error = 0;  // 0, EILSEQ or EINVAL (glibc) / the same for NUV codes
    size_t consumed = 0;
};

// Returns false only when glibc has no converter for the pair. A fault in the input still returns
// true and is reported in r.error, with the output up to that point kept.
bool glibc_convert(const char* to, const char* from, const std::string& in, Result& r) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // An input byte yields at most four output bytes, as from ASCII to UTF-32, so the buffer
    // cannot fill up and E2BIG stays out of the comparison.
    std::vector<char> out(in.size() * 4 + 16);
    // iconv wants a non-const pointer although it does not write to the input.
    char* inp = const_cast<char*>(in.data());
    size_t inleft = in.size();
    char* outp = out.data();
    size_t outleft = out.size();
    size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
    // errno has to be read before iconv_close, which may overwrite it.
    r.error = rc == size_t(-1) ? errno : 0;
    r.out.assign(out.data(), outp);
    // On a fault iconv leaves the input pointer at the start of the bad sequence, so this counts
    // only the bytes before it.
    r.consumed = in.size() - inleft;
    iconv_close(cd);
    return true;
}

// Writes the low byte first whatever the host's order: 0x20AC becomes AC 20 00 00.
std::string ucs4le(const std::vector<uint32_t>& codes) {
    std::string s;
    for (uint32_t c : codes)
        for (int i = 0; i < 4; ++i) s.push_back(char(c >> (8 * i)));
    return s;
}

// Converts with output windows of `chunk` bytes, so E2BIG restarts are
// part of every comparison.
Result nuv_convert(const Encoding& to, const Encoding& from, const std::string& in, size_t chunk,
                   size_t* characters) {
    Result r;
    NUV_iconv_t cd = NUV_iconv_open(to.nuv, from.nuv);
    EXPECT_NE(reinterpret_cast<NUV_iconv_t>(-1), cd);
    const char* inp = in.data();
    size_t inleft = in.size();
    *characters = 0;
    // Every pass offers a fresh window while the descriptor and the input position carry over, so
    // a byte order mark appears once and no character repeats. The guard ends a conversion that
    // would never finish.
    for (int guard = 0; guard < 100000; ++guard) {
        std::vector<char> window(chunk);
        char* outp = window.data();
        size_t outleft = chunk;
        size_t rc = NUV_iconv(cd, &inp, &inleft, &outp, &outleft);
        // Appended before rc is examined, because bytes written ahead of a full window or a fault
        // are part of the result.
        r.out.append(window.data(), outp);
        if (rc == NUV_ICONV_E2BIG) {
            // An untouched window means the next character does not fit at all, and retrying with
            // the same size would loop. The chunk must therefore hold at least 4 bytes, the
            // longest character or mark.
            if (outleft == chunk) ADD_FAILURE() << "E2BIG without progress";
            if (outleft == chunk) break;
            continue;
        }
        // Only the last call's count reaches *characters; passes that ended in E2BIG add nothing.
        // The total is complete only if one window took all the output.
        if (rc == NUV_ICONV_EILSEQ) r.error = EILSEQ;
        else if (rc == NUV_ICONV_EINVAL) r.error = EINVAL;
        else if (rc == NUV_ICONV_ERROR) r.error = -1;
        else *characters += rc;
        break;
    }
    r.consumed = in.size() - inleft;
    NUV_iconv_close(cd);
    return r;
}

std::string mark_for(const Encoding& to) {
    if (!to.writes_mark) return "";
    // The lengths are given because the UTF-32 mark contains zero bytes, at which a plain literal
    // would end.
    return std::strcmp(to.nuv, "UTF-16") == 0 ? std::string("\xFF\xFE", 2)
                                              : std::string("\xFF\xFE\0\0", 4);
}

// Picks a range first and then a code inside it, so short and long encodings both turn up often.
// An even draw up to 0x10FFFF would land above 0xFFFF about 94% of the time.
uint32_t random_code(std::mt19937& rng, uint32_t max_code) {
    static const uint32_t kTops[] = {0x7F, 0xFF, 0x7FF, 0xFFFF, 0x10FFFF};
    for (;;) {
        uint32_t top = kTops[rng() % 5];
        // For a small repertoire several ranges collapse into one: with 0xFF, four of the five
        // choices end there.
        if (top > max_code) top = max_code;
        uint32_t c = rng() % (top + 1);
        // Surrogates are not characters and cannot be encoded, and NUV_iconv replaces U+FFFE
        // instead of passing it on, so such codes would spoil a test of valid text.
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) continue;
        return c;
    }
}

// Builds test input with glibc alone, so a fault in NUV_iconv cannot shape the bytes it is later
// tested on.
std::string encode_with_glibc(const Encoding& e, const std::vector<uint32_t>& codes) {
    Result r;
    EXPECT_TRUE(glibc_convert(e.glibc, "UCS-4LE", ucs4le(codes), r));
    EXPECT_EQ(0, r.error);
    return r.out;
}

// The parameter is a pair of indexes into kEncodings, source first and destination second.
class IconvPair : public testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        from_ = &kEncodings[std::get<0>(GetParam())];
        to_ = &kEncodings[std::get<1>(GetParam())];
        // A libc without its converter modules (the armhf sysroot under
        // qemu) has only the built-in UTF-8, UCS-2 and UCS-4 converters.
        iconv_t probe = iconv_open(to_->glibc, from_->glibc);
        // A skip in SetUp also keeps the test body from running, so the bodies can require that
        // glibc opens this pair.
        if (probe == reinterpret_cast<iconv_t>(-1))
            GTEST_SKIP() << "glibc cannot convert " << from_->glibc << " to " << to_->glibc;
        iconv_close(probe);
    }
    const Encoding* from_ = nullptr;
    const Encoding* to_ = nullptr;
};

TEST_P(IconvPair, ValidTextMatchesGlibc) {
    // With 13 encodings, 13 * source + destination is different for each pair, so each gets its
    // own repeatable sequence. UTF-8 to ASCII, indexes 2 and 0, uses 977 + 26 = 1003.
    const unsigned seed = 977u + unsigned(std::get<0>(GetParam()) * 13 + std::get<1>(GetParam()));
    std::mt19937 rng(seed);
    // Limits the text to what both sides can express, so neither converter has a reason to fail or
    // replace. UTF-8 to ISO-8859-1 stays within 0xFF.
    uint32_t max_code = std::min(from_->max_code, to_->max_code);
    for (int iter = 0; iter < 25; ++iter) {
        // From 0 to 39 characters, so empty input is possible too.
        std::vector<uint32_t> codes(rng() % 40);
        for (auto& c : codes) c = random_code(rng, max_code);
        std::string in = encode_with_glibc(*from_, codes);
        Result want;
        ASSERT_TRUE(glibc_convert(to_->glibc, from_->glibc, in, want));
        ASSERT_EQ(0, want.error);
        // Windows of 4 to 15 bytes: large enough for any single character, small enough to force
        // restarts in longer texts.
        size_t chunk = 4 + rng() % 12;
        size_t characters = 0;
        Result got = nuv_convert(*to_, *from_, in, chunk, &characters);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter << " chunk " << chunk);
        EXPECT_EQ(0, got.error);
        // The mark is expected even when the text is empty.
        EXPECT_EQ(mark_for(*to_) + want.out, got.out);
        EXPECT_EQ(in.size(), got.consumed);
        // This window holds the whole output, so the run shows that window size does not alter the
        // bytes. It also resets characters and leaves the full count for the check below, where a
        // surrogate pair counts as one.
        Result whole = nuv_convert(*to_, *from_, in, in.size() * 4 + 16, &characters);
        EXPECT_EQ(got.out, whole.out);
        EXPECT_EQ(codes.size(), characters);
    }
}

// Damaged input: where glibc stops with EILSEQ, our output must agree up to
// that point and then carry the replacement character (or stop there as
// incomplete); where glibc reports an incomplete character, so must we.
class IconvDamaged : public IconvPair {};

TEST_P(IconvDamaged, TextAgreesWithGlibcUpToTheFault) {
    const unsigned seed = 4051u + unsigned(std::get<0>(GetParam()) * 13 + std::get<1>(GetParam()));
    std::mt19937 rng(seed);
    // The bytes NUV_iconv writes for something it cannot convert: a question mark in the
    // single-byte encodings, U+FFFD in the others. The glibc names fix the byte order, so no mark
    // gets in.
    Result replacement;
    if (to_->max_code <= 0xFF) {
        replacement.out = "?";
    } else {
        ASSERT_TRUE(glibc_convert(to_->glibc, "UCS-4LE", ucs4le({0xFFFD}), replacement));
    }
    // Stray continuation bytes, overlong forms, an encoded surrogate, codes past U+10FFFF, bytes
    // that cannot start a character, and leads whose continuation is missing. The literals are
    // split before A because a hex escape would otherwise take it as another digit.
    static const std::string kUtf8Faults[] = {
        "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF0\x80\x80\x80",
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xC3" "A", "\xE2\x82" "A"};
    static const std::string kUtf16Faults[] = {"\xDC\x00", "\xD8\x00" "\x00\x41", "\xDF\xFF"};
    bool utf8 = std::strcmp(from_->nuv, "UTF-8") == 0;
    bool utf16 = std::strncmp(from_->nuv, "UTF-16", 6) == 0;
    bool big = std::strcmp(from_->nuv, "UTF-16BE") == 0;
    for (int iter = 0; iter < 25; ++iter) {
        // At least one character, since the size is used as a modulus below.
        std::vector<uint32_t> codes(1 + rng() % 20);
        // Only the source's repertoire limits the codes, so a narrow destination meets characters
        // it cannot express. That gives faults even where no bad bytes are inserted.
        for (auto& c : codes) c = random_code(rng, from_->max_code);
        std::string in = encode_with_glibc(*from_, codes);
        if (utf8 || utf16) {
            std::string fault = utf8 ? kUtf8Faults[rng() % std::size(kUtf8Faults)]
                                     : kUtf16Faults[rng() % std::size(kUtf16Faults)];
            // glibc carries code points past U+10FFFF into UTF-8 and UCS-4.
            if ((std::strncmp(to_->nuv, "UCS-4", 5) == 0 || std::strcmp(to_->nuv, "UTF-8") == 0) &&
                (fault[0] == '\xF4' || fault[0] == '\xF5'))
                fault = "\xFF";
            if (utf16 && !big)
                for (size_t i = 0; i + 1 < fault.size(); i += 2) std::swap(fault[i], fault[i + 1]);
            size_t unit = utf8 ? 1 : 2;
            // Insert at a character boundary of the re-encoded prefix.
            size_t at = encode_with_glibc(*from_, {codes.begin(), codes.begin() + rng() % codes.size()}).size();
            // If the UTF-8 prefix is U+0061, U+00E9 and U+20AC, the fault goes in at byte 1 + 2 +
            // 3 = 6.
            in.insert(at - at % unit, fault);
        }
        // About half the inputs lose their last one or two bytes, which often leaves the final
        // character incomplete. The size check keeps the subtraction from going below zero.
        if (rng() % 2 && in.size() > 1) in.resize(in.size() - 1 - rng() % 2);
        Result want;
        ASSERT_TRUE(glibc_convert(to_->glibc, from_->glibc, in, want));
        size_t characters = 0;
        Result got = nuv_convert(*to_, *from_, in, 64, &characters);
        std::string prefix = mark_for(*to_) + want.out;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter
                                        << " glibc errno " << want.error << " input "
                                        << testing::PrintToString(in));
        // Fatal on purpose: substr and compare below throw when asked to start past the end of the
        // output.
        ASSERT_GE(got.out.size(), prefix.size());
        EXPECT_EQ(prefix, got.out.substr(0, prefix.size()));
        // With no fault, or only an incomplete end, the two must agree completely, including how
        // much input was used.
        if (want.error == EINVAL || want.error == 0) {
            EXPECT_EQ(want.error, got.error);
            EXPECT_EQ(prefix, got.out);
            EXPECT_EQ(want.consumed, got.consumed);
        } else {
            ASSERT_EQ(EILSEQ, want.error);
            bool stopped_as_incomplete =
                got.error == EINVAL && got.consumed == want.consumed && got.out == prefix;
            // Looks only at the place right after the shared prefix. glibc stopped there, so it
            // offers nothing to compare the rest with.
            bool replaced = got.out.compare(prefix.size(), replacement.out.size(), replacement.out) == 0;
            EXPECT_TRUE(stopped_as_incomplete || replaced);
            // NUV_iconv replaces bad input and carries on, so it must not report EILSEQ itself.
            EXPECT_NE(EILSEQ, got.error);
        }
    }
}

std::string pair_name(const testing::TestParamInfo<std::tuple<int, int>>& info) {
    // Test names may hold only letters, digits and underscores, so UTF-16BE to UTF-8 becomes
    // UTF_16BE_to_UTF_8.
    std::string name = std::string(kEncodings[std::get<0>(info.param)].nuv) + "_to_" +
                       kEncodings[std::get<1>(info.param)].nuv;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

// All 13 * 13 = 169 combinations, including each encoding to itself.
INSTANTIATE_TEST_SUITE_P(AllPairs, IconvPair,
                         testing::Combine(testing::Range(0, int(std::size(kEncodings))),
                                          testing::Range(0, int(std::size(kEncodings)))),
                         pair_name);
// Sources where a byte can be out of place (ASCII and ISO-8859-1 have none).
INSTANTIATE_TEST_SUITE_P(MultibyteSources, IconvDamaged,
                         testing::Combine(testing::Range(2, int(std::size(kEncodings))),
                                          testing::Range(0, int(std::size(kEncodings)))),
                         pair_name);

// NUV_iconv_string returns no length and the text may contain zero bytes, so the caller states how
// many to take. out_bytes must not exceed what the conversion produced.
std::string convert_string(const char* to, const char* from, const std::string& in, size_t out_bytes) {
    char* out = NUV_iconv_string(to, from, in.data(), in.size());
    EXPECT_NE(nullptr, out);
    if (!out) return "";
    std::string s(out, out_bytes);
    NUV_free(out);
    return s;
}

}  // namespace

TEST(Iconv, StringToUtf16LeGrowsItsBuffer) {
    char* out = NUV_iconv_string("UTF-16LE", "UTF-8", "abcdefgh", 8);
    ASSERT_NE(nullptr, out);
    // Eight characters become 16 bytes, twice the input; the 17th compared byte belongs to the
    // terminator.
    EXPECT_EQ(0, std::memcmp(out, "a\0b\0c\0d\0e\0f\0g\0h\0\0", 17));
    NUV_free(out);
}

TEST(Iconv, Utf16MarkIsWrittenLittleEndianAndReadBack) {
    std::string utf16 = convert_string("UTF-16", "UTF-8", "hi", 6);
    EXPECT_EQ(std::string("\xFF\xFEh\0i\0", 6), utf16);
    // The mark decodes as U+FEFF (EF BB BF) and selects little-endian.
    EXPECT_EQ(std::string("\xEF\xBB\xBFhi"), convert_string("UTF-8", "UTF-16", utf16, 5));
    // The opposite mark selects big-endian, so the swapped bytes decode to the same text.
    EXPECT_EQ(std::string("\xEF\xBB\xBFhi"),
              convert_string("UTF-8", "UTF-16", std::string("\xFE\xFF\0h\0i", 6), 5));
    // Without a mark little-endian is assumed, and no U+FEFF appears in the output.
    EXPECT_EQ(std::string("hi"), convert_string("UTF-8", "UTF-16", std::string("h\0i\0", 4), 2));
    // The mark may come anywhere in the first input.
    EXPECT_EQ(std::string("hi\xEF\xBB\xBF"),
              convert_string("UTF-8", "UTF-32", std::string("\0\0\0h\0\0\0i\0\0\xFE\xFF", 12), 5));
}

TEST(Iconv, Utf8EndingInsideACharacterIsIncomplete) {
    NUV_iconv_t cd = NUV_iconv_open("UTF-16LE", "UTF-8");
    const char text[] = "ab\xE2\x82";
    const char* in = text;
    // Two letters and the first two bytes of the three-byte E2 82 AC. The array's terminating zero
    // is left out, because it would make the sequence malformed instead of incomplete.
    size_t inleft = 4;
    char buf[16];
    char* out = buf;
    size_t outleft = sizeof buf;
    EXPECT_EQ(NUV_ICONV_EINVAL, NUV_iconv(cd, &in, &inleft, &out, &outleft));
    // The incomplete bytes stay unread, so a caller could supply the rest and continue. The two
    // letters took 4 of the 16 output bytes.
    EXPECT_EQ(2u, inleft);
    EXPECT_EQ(12u, outleft);
    NUV_iconv_close(cd);
}

TEST(Iconv, BadArgumentsAndUnknownNames) {
    const NUV_iconv_t invalid = reinterpret_cast<NUV_iconv_t>(-1);
    EXPECT_EQ(invalid, NUV_iconv_open("KOI8-R", "UTF-8"));
    EXPECT_EQ(invalid, NUV_iconv_open("UTF-8", "EBCDIC"));
    // Closing the failure value is harmless and reports success.
    EXPECT_EQ(0, NUV_iconv_close(invalid));
    EXPECT_EQ(nullptr, NUV_iconv_string("KOI8-R", "UTF-8", "x", 1));
    // A null input gives an empty string even though the length says 5.
    char* empty = NUV_iconv_string(nullptr, "", nullptr, 5);  // null codes mean UTF-8
    ASSERT_NE(nullptr, empty);
    EXPECT_STREQ("", empty);
    NUV_free(empty);
    EXPECT_EQ(NUV_ICONV_ERROR, NUV_iconv(invalid, nullptr, nullptr, nullptr, nullptr));

    NUV_iconv_t cd = NUV_iconv_open("utf-8", "us-ascii");  // names ignore case
    ASSERT_NE(invalid, cd);
    const char* in = "x";
    size_t inleft = 1;
    char buf[4];
    char* out = buf;
    size_t outleft = 0;
    // No input means nothing to do, which succeeds even with no room for output.
    EXPECT_EQ(0u, NUV_iconv(cd, nullptr, &inleft, &out, &outleft));
    // A missing output pointer, a missing count and a count of zero are all reported as a full
    // buffer.
    EXPECT_EQ(NUV_ICONV_E2BIG, NUV_iconv(cd, &in, &inleft, nullptr, &outleft));
    EXPECT_EQ(NUV_ICONV_E2BIG, NUV_iconv(cd, &in, &inleft, &out, nullptr));
    EXPECT_EQ(NUV_ICONV_E2BIG, NUV_iconv(cd, &in, &inleft, &out, &outleft));
    NUV_iconv_close(cd);
}

TEST(Iconv, EmptyNamesMeanTheLocaleEncoding) {
    const char* saved = getenv("LC_ALL");
    // Copied because the setenv calls below may invalidate the pointer from getenv.
    std::string keep = saved ? saved : "";
    // The encoding is the part between the dot and the @. The plain C locale and an empty value
    // act as ASCII, which has no U+00E9 and so gives a question mark.
    struct Case {
        const char* lc_all;
        const char* want;
    } cases[] = {{"de_DE.ISO-8859-1@euro", "\xE9"}, {"C", "?"}, {"", "?"}, {"C.UTF-8", "\xC3\xA9"}};
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lc_all, 1);
        NUV_iconv_t cd = NUV_iconv_open("", "UTF-8");
        ASSERT_NE(reinterpret_cast<NUV_iconv_t>(-1), cd) << c.lc_all;
        const char* in = "\xC3\xA9";
        size_t inleft = 2;
        char buf[8];
        char* out = buf;
        size_t outleft = sizeof buf;
        // A character that had to be replaced still counts as one.
        EXPECT_EQ(1u, NUV_iconv(cd, &in, &inleft, &out, &outleft)) << c.lc_all;
        EXPECT_EQ(std::string(c.want), std::string(buf, out)) << c.lc_all;
        NUV_iconv_close(cd);
    }
    setenv("LC_ALL", "en_US", 1);  // no encoding part: not a name we know
    EXPECT_EQ(reinterpret_cast<NUV_iconv_t>(-1), NUV_iconv_open(nullptr, "UTF-8"));
    // LC_ALL affects the whole process, so it is restored; if it was unset before, it is removed
    // and not left empty.
    if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
}

TEST(Iconv, FaultsAreReplacedWithoutLosingTheNextCharacter) {
    // Each fault must yield one U+FFFD, EF BF BD, and leave a following letter intact. The last
    // row is valid: D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600. The UTF-16 inputs carry
    // explicit lengths because they contain zero bytes.
    struct Case {
        const char* from;
        std::string in;
        std::string want_utf8;
    } cases[] = {
        {"UTF-8", "\xEF\xBF\xBE" "a", "\xEF\xBF\xBD" "a"},         // U+FFFE
        {"UTF-8", "\xE0" "A", "\xEF\xBF\xBD" "A"},                 // lead cut short
        {"UTF-8", "\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
        {"UTF-8", "\xC0\xAF", "\xEF\xBF\xBD"},                     // overlong '/'
        {"UTF-16LE", std::string("\x00\xD8" "A\x00", 4), "\xEF\xBF\xBD" "A"},  // lone high
        {"UTF-16LE", std::string("\x00\xDC" "A\x00", 4), "\xEF\xBF\xBD" "A"},  // lone low
        {"UTF-16BE", std::string("\xD8\x3D\xDE\x00", 4), "\xF0\x9F\x98\x80"},  // a pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want_utf8, convert_string("UTF-8", c.from, c.in, c.want_utf8.size()))
            << testing::PrintToString(c.in);
}
