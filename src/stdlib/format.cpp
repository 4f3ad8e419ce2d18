// Formatted output. The dialect is libc's; the library adds a safe null
// format and the allocating variants.
#include <cstdio>

#include "NUV_stdinc.h"

namespace {
// Wraps libc's formatting and scanning, with each variadic function forwarding to its va_list
// twin. NUV_vasprintf formats into a heap buffer of this first size and, if the text is longer,
// grows it to the reported length and formats again.
constexpr size_t kFirstGuessBytes = 100;
}

extern "C" {

int NUV_vsnprintf(char* text, size_t maxlen, const char* fmt, va_list ap) {
    if (!fmt) fmt = "";
    return std::vsnprintf(text, maxlen, fmt, ap);
}

int NUV_snprintf(char* text, size_t maxlen, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int len = NUV_vsnprintf(text, maxlen, fmt, ap);
    va_end(ap);
    return len;
}

int NUV_vasprintf(char** strp, const char* fmt, va_list ap) {
    if (!strp) return -1;
    *strp = nullptr;
    size_t capacity = kFirstGuessBytes;
    auto* buffer = static_cast<char*>(NUV_malloc(capacity));
    if (!buffer) return -1;
    for (;;) {
        va_list copy;
        // Formatting consumes a va_list, so each pass works on a copy and leaves ap intact for a
        // retry.
        va_copy(copy, ap);
        int len = NUV_vsnprintf(buffer, capacity, fmt, copy);
        va_end(copy);
        if (len < 0) {
            NUV_free(buffer);
            return len;
        }
        // The length excludes the NUL, hence the strict comparison: 99 characters fit in 100
        // bytes, 100 do not and lead to a capacity of 101.
        if (static_cast<size_t>(len) < capacity) {
            *strp = buffer;
            return len;
        }
        capacity = static_cast<size_t>(len) + 1;
        auto* grown = static_cast<char*>(NUV_realloc(buffer, capacity));
        if (!grown) {
            NUV_free(buffer);
            return -1;
        }
        buffer = grown;
    }
}

int NUV_asprintf(char** strp, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int len = NUV_vasprintf(strp, fmt, ap);
    va_end(ap);
    return len;
}

int NUV_vsscanf(const char* text, const char* fmt, va_list ap) {
    return std::vsscanf(text, fmt, ap);
}

int NUV_sscanf(const char* text, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int count = NUV_vsscanf(text, fmt, ap);
    va_end(ap);
    return count;
}

}  // extern "C"
