/*
 * Tests the C library replacements for formatted printing, allocation and the environment, mostly
 * at their edges: null arguments, zero sizes and refused calls. The allocation counter, the
 * installed memory functions and the environment belong to the whole process, so the tests compare
 * with a starting count or put back what they changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "NUV_error.h"
#include "NUV_stdinc.h"

namespace {

// Calls through a variable so that the compiler does not flag the null.
const char* volatile g_null_format = nullptr;

}  // namespace

TEST(Format, NullFormatIsTheEmptyText) {
    // Prefilled so that an empty result proves a terminator was written.
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(0, NUV_snprintf(buf, sizeof buf, g_null_format));
    EXPECT_STREQ("", buf);
    // A non-null junk value, so a call that leaves out untouched cannot pass for one that stored
    // an empty string.
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(0, NUV_asprintf(&out, g_null_format));
    ASSERT_NE(nullptr, out);
    EXPECT_STREQ("", out);
    NUV_free(out);
    // With no buffer the call only measures; the 9 digits are counted without the terminator.
    EXPECT_EQ(9, NUV_snprintf(nullptr, 0, "%d", 123456789));
}

TEST(Format, AllocatingPrintGrowsPastItsFirstGuess) {
    // The brackets add two characters, so the results are 2, 101, 102, 103 and 5002 long.
    for (size_t len : {0u, 99u, 100u, 101u, 5000u}) {
        std::string text(len, 'q');
        char* out = nullptr;
        ASSERT_EQ(int(len) + 2, NUV_asprintf(&out, "<%s>", text.c_str()));
        EXPECT_EQ("<" + text + ">", out);
        NUV_free(out);
    }
    EXPECT_EQ(-1, NUV_asprintf(nullptr, "x"));
}

TEST(Memory, CountsAndZeroSizes) {
    // Later counts are relative to this one, so blocks that are already live do not matter.
    int before = NUV_GetNumAllocations();
    void* p = NUV_malloc(0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(before + 1, NUV_GetNumAllocations());
    void* q = NUV_calloc(0, 16);
    ASSERT_NE(nullptr, q);
    // Reallocating null acts as an allocation and counts as the third block.
    void* r = NUV_realloc(nullptr, 0);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(before + 3, NUV_GetNumAllocations());
    r = NUV_realloc(r, 64);  // growing an existing block counts nothing
    ASSERT_NE(nullptr, r);
    // Shrinking to zero keeps a live block rather than freeing it behind the
    // caller's back.
    r = NUV_realloc(r, 0);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(before + 3, NUV_GetNumAllocations());
    NUV_free(p);
    NUV_free(q);
    NUV_free(r);
    // Freeing null must not count, or the total would end one below the start.
    NUV_free(nullptr);
    EXPECT_EQ(before, NUV_GetNumAllocations());
}

namespace {
int g_custom_mallocs = 0;
void* counting_malloc(size_t n) {
    ++g_custom_mallocs;
    return std::malloc(n);
}
}  // namespace

TEST(Memory, ReplacingFunctionsChecksEachArgument) {
    // Kept to compare with after each refused call and to restore at the end.
    NUV_malloc_func m0;
    NUV_calloc_func c0;
    NUV_realloc_func r0;
    NUV_free_func f0;
    NUV_GetMemoryFunctions(&m0, &c0, &r0, &f0);
    // The name is that of the first null argument in order: with all four null the error still
    // says malloc_func, and with realloc and free null it says realloc_func.
    struct Case {
        bool null_m, null_c, null_r, null_f;
        const char* name;
    } cases[] = {{true, true, true, true, "malloc_func"},
                 {false, true, false, false, "calloc_func"},
                 {false, false, true, true, "realloc_func"},
                 {false, false, false, true, "free_func"}};
    for (const Case& c : cases) {
        EXPECT_EQ(-1, NUV_SetMemoryFunctions(c.null_m ? nullptr : counting_malloc,
                                             c.null_c ? nullptr : c0, c.null_r ? nullptr : r0,
                                             c.null_f ? nullptr : f0));
        EXPECT_EQ("Parameter '" + std::string(c.name) + "' is invalid", NUV_GetError());
        // A refused call must change nothing. Where counting_malloc was passed, a partial update
        // would show up here as a different pointer.
        NUV_malloc_func m;
        NUV_GetMemoryFunctions(&m, nullptr, nullptr, nullptr);
        EXPECT_EQ(m0, m);
    }
    g_custom_mallocs = 0;
    ASSERT_EQ(0, NUV_SetMemoryFunctions(counting_malloc, c0, r0, f0));
    // The block comes from std::malloc and is released through f0, so the two must work on the
    // same heap. It is freed before the functions are switched back.
    NUV_free(NUV_malloc(8));
    EXPECT_EQ(1, g_custom_mallocs);
    NUV_malloc_func original;
    // The originals stay available after a replacement.
    NUV_GetOriginalMemoryFunctions(&original, nullptr, nullptr, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(counting_malloc), reinterpret_cast<void*>(original));
    ASSERT_EQ(0, NUV_SetMemoryFunctions(m0, c0, r0, f0));
}

TEST(Environment, RefusesBadNamesAndReadsBack) {
    EXPECT_EQ(-1, NUV_setenv("A=B", "x", 1));
    EXPECT_EQ(-1, NUV_setenv("", "x", 1));
    EXPECT_EQ(-1, NUV_setenv(nullptr, "x", 1));
    EXPECT_EQ(-1, NUV_setenv("NUV_TEST_ENV", nullptr, 1));
    EXPECT_EQ(nullptr, NUV_getenv(nullptr));
    EXPECT_EQ(nullptr, NUV_getenv(""));
    ASSERT_EQ(0, NUV_setenv("NUV_TEST_ENV", "one", 1));
    EXPECT_STREQ("one", NUV_getenv("NUV_TEST_ENV"));
    // With overwrite 0 an existing value is kept, yet the call still reports success.
    ASSERT_EQ(0, NUV_setenv("NUV_TEST_ENV", "two", 0));
    EXPECT_STREQ("one", NUV_getenv("NUV_TEST_ENV"));
    // Removed through the C library directly, which shows that NUV_getenv sees the same
    // environment.
    unsetenv("NUV_TEST_ENV");
    EXPECT_EQ(nullptr, NUV_getenv("NUV_TEST_ENV"));
}
