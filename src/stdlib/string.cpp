// Byte and wide strings: thin forwarders to libc plus the routines libc
// lacks on one of our platforms (the strlcpy family, UTF-8 helpers).
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <strings.h>

#include "NUV_stdinc.h"

namespace {

// Provides C-linkage string, conversion, sort and search calls, largely by passing the arguments
// on to libc. The bounded copies and appends for char and wchar_t share two templates that cut to
// fit and report the length that was wanted. The UTF-8 routines work from byte classes alone: a
// character is counted at its first byte, and a truncated copy is trimmed back to a whole
// character. Duplicates come from NUV_malloc, so they belong to NUV_free.
constexpr unsigned char kContinuationMin = 0x80;
constexpr unsigned char kContinuationMax = 0xBF;

bool is_continuation(unsigned char c) { return c >= kContinuationMin && c <= kContinuationMax; }
// Bytes 0xF5 to 0xFF are neither lead nor continuation here, in step with the 0 that
// sequence_bytes gives them.
bool is_lead(unsigned char c) { return c >= 0xC0 && c <= 0xF4; }

// Bytes of the sequence that a lead byte starts, 0 when it starts none.
size_t sequence_bytes(unsigned char c) {
    if (c >= 0xC0 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// maxlen counts elements, not bytes, and includes the terminator; src_len leaves it out. The full
// source length comes back, so a result of maxlen or more means the text was cut: "hello" with
// maxlen 4 stores "hel" and returns 5.
template <class Char>
size_t bounded_copy(Char* dst, const Char* src, size_t src_len, size_t maxlen) {
    // With maxlen 0 there is no room even for a terminator, and maxlen - 1 would wrap, so dst is
    // not touched.
    if (maxlen > 0) {
        size_t n = src_len < maxlen - 1 ? src_len : maxlen - 1;
        std::memcpy(dst, src, n * sizeof(Char));
        dst[n] = 0;
    }
    return src_len;
}

template <class Char>
size_t bounded_append(Char* dst, const Char* src, size_t maxlen) {
    size_t dst_len = 0;
    while (dst_len < maxlen && dst[dst_len]) ++dst_len;
    // The whole source is measured even if little of it fits. Appending "cdef" to "ab" with maxlen
    // 5 leaves "abcd" and returns 6.
    size_t src_len = std::char_traits<Char>::length(src);
    // When no terminator lies within maxlen elements, dst_len equals maxlen and dst stays as it
    // was.
    if (dst_len < maxlen) bounded_copy(dst + dst_len, src, src_len, maxlen - dst_len);
    return dst_len + src_len;
}

}  // namespace

extern "C" {

void* NUV_memset(void* dst, int c, size_t len) { return std::memset(dst, c & 0xFF, len); }
void* NUV_memcpy(void* dst, const void* src, size_t len) { return std::memcpy(dst, src, len); }
void* NUV_memmove(void* dst, const void* src, size_t len) { return std::memmove(dst, src, len); }
int NUV_memcmp(const void* s1, const void* s2, size_t len) { return std::memcmp(s1, s2, len); }

size_t NUV_strlen(const char* str) { return std::strlen(str); }
size_t NUV_wcslen(const wchar_t* wstr) { return std::wcslen(wstr); }

size_t NUV_strlcpy(char* dst, const char* src, size_t maxlen) {
    return bounded_copy(dst, src, std::strlen(src), maxlen);
}

size_t NUV_strlcat(char* dst, const char* src, size_t maxlen) {
    return bounded_append(dst, src, maxlen);
}

size_t NUV_wcslcpy(wchar_t* dst, const wchar_t* src, size_t maxlen) {
    return bounded_copy(dst, src, std::wcslen(src), maxlen);
}

size_t NUV_wcslcat(wchar_t* dst, const wchar_t* src, size_t maxlen) {
    return bounded_append(dst, src, maxlen);
}

// Unlike NUV_strlcpy, this returns the bytes stored without the terminator, so the result alone
// does not reveal a cut.
size_t NUV_utf8strlcpy(char* dst, const char* src, size_t dst_bytes) {
    if (dst_bytes == 0) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    // strnlen reads no further than the bytes that could fit, leaving one for the terminator.
    size_t n = strnlen(src, dst_bytes - 1);
    if (n > 0) {
        unsigned char last = s[n - 1];
        if (is_lead(last)) {
            // A lead byte in last place has lost its continuation bytes, so it is dropped.
            --n;
        } else if (is_continuation(last) && n > 1) {
            // Walks back to the nearest lead byte. i stays one above the index it inspects, which
            // lets the unsigned counter stop at 1 without wrapping.
            for (size_t i = n - 1; i >= 1; --i) {
                size_t bytes = sequence_bytes(s[i - 1]);
                if (bytes == 0) continue;
                // The sequence must end exactly at n, or it is removed. For 61 E2 82 AC with
                // dst_bytes 4, n is 3 and the lead sits at index 1; 1 + 3 is not 3, so n becomes 1
                // and only 61 is copied.
                if (i - 1 + bytes != n) n = i - 1;
                break;
            }
        }
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

// Counts the bytes that are not continuations, without validating sequences: 61 C3 A9 gives 2.
size_t NUV_utf8strlen(const char* str) {
    size_t count = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(str); *p; ++p)
        if (!is_continuation(*p)) ++count;
    return count;
}

// The limit is in bytes, and a character cut by it still counts if its first byte is inside.
size_t NUV_utf8strnlen(const char* str, size_t bytes) {
    size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(str);
    for (size_t i = 0; i < bytes && p[i]; ++i)
        if (!is_continuation(p[i])) ++count;
    return count;
}

char* NUV_strdup(const char* str) {
    size_t bytes = std::strlen(str) + 1;
    auto* copy = static_cast<char*>(NUV_malloc(bytes));
    if (copy) std::memcpy(copy, str, bytes);
    return copy;
}

wchar_t* NUV_wcsdup(const wchar_t* wstr) {
    size_t bytes = (std::wcslen(wstr) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(NUV_malloc(bytes));
    if (copy) std::memcpy(copy, wstr, bytes);
    return copy;
}

// Swaps bytes from both ends inward, so an odd middle byte stays put. Multi-byte characters are
// not kept together; the number conversions use it on plain ASCII digits.
char* NUV_strrev(char* str) {
    size_t len = std::strlen(str);
    for (size_t i = 0; i < len / 2; ++i) {
        char c = str[i];
        str[i] = str[len - 1 - i];
        str[len - 1 - i] = c;
    }
    return str;
}

char* NUV_strupr(char* str) {
    // The unsigned char cast keeps bytes from 0x80 up from reaching NUV_toupper as negative values
    // where char is signed.
    for (char* p = str; *p; ++p) *p = static_cast<char>(NUV_toupper(static_cast<unsigned char>(*p)));
    return str;
}

char* NUV_strlwr(char* str) {
    for (char* p = str; *p; ++p) *p = static_cast<char>(NUV_tolower(static_cast<unsigned char>(*p)));
    return str;
}

char* NUV_strchr(const char* str, int c) { return const_cast<char*>(std::strchr(str, c)); }
char* NUV_strrchr(const char* str, int c) { return const_cast<char*>(std::strrchr(str, c)); }
char* NUV_strstr(const char* haystack, const char* needle) {
    return const_cast<char*>(std::strstr(haystack, needle));
}
char* NUV_strcasestr(const char* haystack, const char* needle) {
    return const_cast<char*>(::strcasestr(haystack, needle));
}
// Writes terminators into s1 and keeps its place in saveptr; later calls pass a null s1 to go on.
char* NUV_strtokr(char* s1, const char* s2, char** saveptr) { return strtok_r(s1, s2, saveptr); }

wchar_t* NUV_wcsstr(const wchar_t* haystack, const wchar_t* needle) {
    return const_cast<wchar_t*>(std::wcsstr(haystack, needle));
}
int NUV_wcscmp(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
int NUV_wcsncmp(const wchar_t* a, const wchar_t* b, size_t n) { return std::wcsncmp(a, b, n); }
int NUV_wcscasecmp(const wchar_t* a, const wchar_t* b) { return ::wcscasecmp(a, b); }
int NUV_wcsncasecmp(const wchar_t* a, const wchar_t* b, size_t n) { return ::wcsncasecmp(a, b, n); }

int NUV_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
int NUV_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
int NUV_strcasecmp(const char* a, const char* b) { return ::strcasecmp(a, b); }
int NUV_strncasecmp(const char* a, const char* b, size_t n) { return ::strncasecmp(a, b, n); }

int NUV_atoi(const char* str) { return std::atoi(str); }
double NUV_atof(const char* str) { return std::atof(str); }
long NUV_strtol(const char* str, char** endp, int base) { return std::strtol(str, endp, base); }
unsigned long NUV_strtoul(const char* str, char** endp, int base) {
    return std::strtoul(str, endp, base);
}
int64_t NUV_strtoll(const char* str, char** endp, int base) { return std::strtoll(str, endp, base); }
uint64_t NUV_strtoull(const char* str, char** endp, int base) {
    return std::strtoull(str, endp, base);
}
double NUV_strtod(const char* str, char** endp) { return std::strtod(str, endp); }

void NUV_qsort(void* base, size_t nmemb, size_t size, int (*compare)(const void*, const void*)) {
    std::qsort(base, nmemb, size, compare);
}
// The array must already be ordered consistently with compare.
void* NUV_bsearch(const void* key, const void* base, size_t nmemb, size_t size,
                  int (*compare)(const void*, const void*)) {
    return std::bsearch(key, base, nmemb, size, compare);
}

}  // extern "C"
