/*
 * Tests string copying, number formatting, character classes, math and memory fills against the C
 * library or against fixed results. Random UTF-8 text comes from two local helpers, one encoding
 * code points and one reading a sequence's length from its lead byte, so the bounded copy is
 * judged without help from the library under test. The randomised loops use fixed seeds and put
 * seed and iteration in the failure trace. Allocation checks compare a running counter before and
 * after, so they rely on nothing else allocating in between.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "NUV_stdinc.h"

namespace {

// Length of the UTF-8 sequence a lead byte starts (0 for continuations).
size_t sequence_length(unsigned char b) {
    if (b < 0x80) return 1;
    if (b < 0xC0) return 0;
    // Each limit relies on the tests above it: 0xC3 has passed 0x80 and 0xC0, so being under 0xE0
    // means two bytes. The unsigned parameter matters, as a plain negative char would pass the
    // first test.
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    return 4;
}

// High bits go into the lead byte and each later byte carries six more, so 0xE9 becomes 0xC3 0xA9.
// The range is not checked; callers keep surrogates and values above 0x10FFFF out.
void append_utf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | c >> 6);
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | c >> 12);
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | c >> 18);
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

TEST(Utf8, BoundedCopyNeverSplitsASequence) {
    const unsigned seed = 31337;
    std::mt19937 rng(seed);
    static const uint32_t kTops[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
    for (int iter = 0; iter < 2000; ++iter) {
        std::string text;
        size_t chars = rng() % 12;
        for (size_t i = 0; i < chars; ++i) {
            // Picking the upper bound first keeps short sequences frequent; a single draw up to
            // 0x10FFFF would nearly always need four bytes. Starting at 1 avoids a NUL, which
            // would end the text early for the copy.
            uint32_t c = 1 + rng() % kTops[rng() % 4];
            // Surrogates have no valid UTF-8 form.
            if (c >= 0xD800 && c <= 0xDFFF) c = 'x';
            append_utf8(text, c);
        }
        // Limits run from 1 to text.size() + 3, covering both cut and complete copies. Eleven
        // characters of four bytes make 44, so the limit is at most 47 and dst[dst_bytes] stays
        // inside the 64-byte buffer.
        size_t dst_bytes = 1 + rng() % (text.size() + 3);
        char dst[64];
        std::memset(dst, 0x55, sizeof dst);
        size_t copied = NUV_utf8strlcpy(dst, text.c_str(), dst_bytes);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter << " text "
                                        << testing::PrintToString(text) << " dst_bytes " << dst_bytes);
        // Fatal, because the next checks use copied as an index.
        ASSERT_LT(copied, dst_bytes);
        EXPECT_EQ('\0', dst[copied]);
        EXPECT_EQ(0, std::memcmp(dst, text.data(), copied));
        // The copy ends on a character boundary, and it is the longest
        // prefix that fits: the next character would not have.
        ASSERT_TRUE(copied == text.size() || sequence_length(text[copied]) != 0);
        // With "ab" and a 4-byte character in 5 bytes, copied is 2 and 2 + 4 exceeds the 4 bytes
        // left beside the terminator.
        if (copied < text.size())
            EXPECT_GT(copied + sequence_length(text[copied]), dst_bytes - 1);
        // The fill pattern must survive just past the limit, which exposes a terminator written
        // one byte too far.
        EXPECT_EQ(0x55, static_cast<unsigned char>(dst[dst_bytes]));
    }
}

TEST(Utf8, CopyCasesAndLengths) {
    char dst[8];
    // A 4-byte character straddling the end is left out whole.
    EXPECT_EQ(2u, NUV_utf8strlcpy(dst, "ab\xF0\x9F\x98\x80", 5));
    EXPECT_STREQ("ab", dst);
    EXPECT_EQ(0u, NUV_utf8strlcpy(dst, "abc", 1));
    EXPECT_STREQ("", dst);
    // Two bytes hold the terminator and only half of this character, so nothing is copied; a limit
    // of 3 takes it whole.
    EXPECT_EQ(0u, NUV_utf8strlcpy(dst, "\xC3\xA9", 2));
    EXPECT_EQ(2u, NUV_utf8strlcpy(dst, "\xC3\xA9", 3));
    EXPECT_EQ(1u, NUV_utf8strlen("\xC3\xA9"));
    // The literal is split because a hex escape swallows every hex digit after it, and "b" is one.
    EXPECT_EQ(3u, NUV_utf8strlen("a\xE2\x82\xAC" "b"));
    // The limit counts bytes: three cover "a" and two thirds of the next sequence, and the cut
    // sequence still counts as one character.
    EXPECT_EQ(2u, NUV_utf8strnlen("a\xE2\x82\xAC" "b", 3));
    EXPECT_EQ(0u, NUV_utf8strlen(""));
}

TEST(Strings, BoundedCopiesReportTheFullLength) {
    char dst[6];
    // The result is the source length, not the copied length, so a caller sees truncation when it
    // is at least the size: 9 against 6.
    EXPECT_EQ(9u, NUV_strlcpy(dst, "123456789", sizeof dst));
    EXPECT_STREQ("12345", dst);
    // Size 0 must write nothing, not even a terminator, so the previous text remains.
    EXPECT_EQ(3u, NUV_strlcpy(dst, "abc", 0));
    EXPECT_STREQ("12345", dst);
    NUV_strlcpy(dst, "ab", sizeof dst);
    EXPECT_EQ(6u, NUV_strlcat(dst, "cdef", sizeof dst));
    EXPECT_STREQ("abcde", dst);
    wchar_t wdst[4];
    EXPECT_EQ(5u, NUV_wcslcpy(wdst, L"hello", 4));
    EXPECT_EQ(0, NUV_wcscmp(L"hel", wdst));
    // Wide sizes count elements. "hel" and its terminator already fill all four, so nothing is
    // appended, yet 3 + 2 is returned.
    EXPECT_EQ(5u, NUV_wcslcat(wdst, L"xy", 4));
    EXPECT_EQ(0, NUV_wcscasecmp(L"HEL", wdst));
}

TEST(Strings, InPlaceAndAllocatedCopies) {
    char text[] = "Hello, World";
    EXPECT_STREQ("dlroW ,olleH", NUV_strrev(text));
    EXPECT_STREQ("DLROW ,OLLEH", NUV_strupr(text));
    EXPECT_STREQ("dlrow ,olleh", NUV_strlwr(text));
    char one[] = "x";
    EXPECT_STREQ("x", NUV_strrev(one));
    int before = NUV_GetNumAllocations();
    char* copy = NUV_strdup("copy me");
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("copy me", copy);
    EXPECT_EQ(before + 1, NUV_GetNumAllocations());
    NUV_free(copy);
    wchar_t* wcopy = NUV_wcsdup(L"wide");
    ASSERT_NE(nullptr, wcopy);
    EXPECT_EQ(0, NUV_wcscmp(L"wide", wcopy));
    NUV_free(wcopy);
    EXPECT_EQ(before, NUV_GetNumAllocations());
}

// Radix 8, 10 and 16 against printf; every radix against strtoull reading
// the text back.
TEST(Numbers, ToTextMatchesPrintfAndReadsBack) {
    const unsigned seed = 4242;
    std::mt19937_64 rng(seed);
    // Radix 2 is the longest case: 64 digits and a terminator.
    char ours[80], ref[80];
    long long specials[] = {0, 1, -1, LLONG_MIN, LLONG_MAX, INT_MIN, INT_MAX, -255};
    for (int iter = 0; iter < 3000; ++iter) {
        // After the eight special values, a shift of 0 to 63 bits spreads the numbers over all
        // magnitudes instead of mostly huge ones.
        long long v = iter < 8 ? specials[iter] : static_cast<long long>(rng() >> (rng() % 64));
        if (iter >= 8 && rng() % 2) v = -v;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iter << " value " << v);
        NUV_lltoa(v, ours, 10);
        std::snprintf(ref, sizeof ref, "%lld", v);
        EXPECT_STREQ(ref, ours);
        NUV_ulltoa(static_cast<unsigned long long>(v), ours, 16);
        std::snprintf(ref, sizeof ref, "%llX", static_cast<unsigned long long>(v));
        EXPECT_STREQ(ref, ours);
        NUV_ulltoa(static_cast<unsigned long long>(v), ours, 8);
        std::snprintf(ref, sizeof ref, "%llo", static_cast<unsigned long long>(v));
        EXPECT_STREQ(ref, ours);
        // Gives 2 to 36, the radixes strtoull can read.
        int radix = 2 + int(rng() % 35);
        NUV_ulltoa(static_cast<unsigned long long>(v), ours, radix);
        EXPECT_EQ(static_cast<unsigned long long>(v), std::strtoull(ours, nullptr, radix)) << radix;
        int i32 = static_cast<int>(v);
        NUV_itoa(i32, ours, 10);
        std::snprintf(ref, sizeof ref, "%d", i32);
        EXPECT_STREQ(ref, ours);
        NUV_ltoa(static_cast<long>(v), ours, 10);
        std::snprintf(ref, sizeof ref, "%ld", static_cast<long>(v));
        EXPECT_STREQ(ref, ours);
        NUV_uitoa(static_cast<unsigned>(v), ours, 16);
        std::snprintf(ref, sizeof ref, "%X", static_cast<unsigned>(v));
        EXPECT_STREQ(ref, ours);
    }
    // A negative value gets a sign and its magnitude in radix 16 too, not the two's complement
    // digits.
    EXPECT_STREQ("-FF", NUV_ltoa(-255, ours, 16));
    EXPECT_STREQ("0", NUV_uitoa(0, ours, 10));
    EXPECT_STREQ("ZZ", NUV_ultoa(36 * 36 - 1, ours, 36));
}

// Our classes are the C locale's ASCII classes, whatever locale is set.
TEST(CharacterClasses, MatchTheCLocaleOverAllBytes) {
    struct Class {
        const char* name;
        int (*ours)(int);
        int (*libc)(int);
    } classes[] = {
        {"alpha", NUV_isalpha, isalpha}, {"alnum", NUV_isalnum, isalnum},
        {"blank", NUV_isblank, isblank}, {"cntrl", NUV_iscntrl, iscntrl},
        {"digit", NUV_isdigit, isdigit}, {"xdigit", NUV_isxdigit, isxdigit},
        {"punct", NUV_ispunct, ispunct}, {"space", NUV_isspace, isspace},
        {"upper", NUV_isupper, isupper}, {"lower", NUV_islower, islower},
        {"print", NUV_isprint, isprint}, {"graph", NUV_isgraph, isgraph},
    };
    std::setlocale(LC_CTYPE, "C");
    for (const Class& c : classes) {
        for (int x = -1; x < 256; ++x) {
            // Bytes from 128 up must belong to no class, so libc is not asked about them. Both
            // results are reduced to bool because a class function may return any nonzero value.
            bool want = x >= 0 && x < 128 && c.libc(x) != 0;
            EXPECT_EQ(want, c.ours(x) != 0) << c.name << " " << x;
        }
    }
    for (int x = -1; x < 256; ++x) {
        int want_upper = (x >= 0 && x < 128) ? toupper(x) : x;
        int want_lower = (x >= 0 && x < 128) ? tolower(x) : x;
        EXPECT_EQ(want_upper, NUV_toupper(x)) << x;
        EXPECT_EQ(want_lower, NUV_tolower(x)) << x;
    }
}

TEST(Math, BitRoutinesAndForwarders) {
    EXPECT_EQ(3.0, NUV_fabs(-3.0));
    EXPECT_TRUE(std::signbit(NUV_copysign(2.0, -0.0)));
    EXPECT_EQ(-2.0, NUV_copysign(-2.0, -1.0));
    EXPECT_EQ(2.5f, NUV_copysignf(-2.5f, 1.0f));
    EXPECT_FALSE(std::signbit(NUV_fabsf(-0.0f)));
    EXPECT_EQ(12.0, NUV_sqrt(144.0));
    EXPECT_EQ(1.5f, NUV_sqrtf(2.25f));
    EXPECT_TRUE(std::isnan(NUV_sqrt(-1.0)));
    EXPECT_EQ(std::atan2(1.0, -2.0), NUV_atan2(1.0, -2.0));
    EXPECT_EQ(-3L, NUV_lround(-2.5));
    EXPECT_EQ(8.0, NUV_scalbn(1.0, 3));
    // INT_MIN has no positive counterpart in int and is expected back unchanged.
    EXPECT_EQ(INT_MIN, NUV_abs(INT_MIN));
    EXPECT_EQ(5, NUV_abs(-5));
}

TEST(Memory, FillUsesTheLowByte) {
    unsigned char buf[4] = {0, 0, 0, 0};
    EXPECT_EQ(buf, NUV_memset(buf, 0x1AB, 3));
    EXPECT_EQ(0xAB, buf[2]);
    EXPECT_EQ(0, buf[3]);
    char text[] = "abcdef";
    // Source and destination overlap; a plain forward byte copy would smear the first letter and
    // give "aaaaaf".
    NUV_memmove(text + 1, text, 4);
    EXPECT_STREQ("aabcdf", text);
}
