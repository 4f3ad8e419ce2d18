// Per-thread error text.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

struct ErrorRecord {
    int is_set = 0;
    char* text = nullptr;
    size_t capacity = 0;
    ~ErrorRecord() { std::free(text); }
};

// TODO(frame): move to the TLS slot with the fallback record once the
// thread layer lands; thread_local keeps the per-thread contract meanwhile.
thread_local ErrorRecord t_error;

const char* message_of(int code) {
    switch (code) {
    case NUV_ENOMEM: return "Out of memory";
    case NUV_EFREAD: return "Error reading from datastream";
    case NUV_EFWRITE: return "Error writing to datastream";
    case NUV_EFSEEK: return "Error seeking in datastream";
    case NUV_UNSUPPORTED: return "That operation is not supported";
    default: return "Unknown NUV error";
    }
}

int set_error_v(const char* fmt, va_list ap) {
    if (!fmt) return -1;
    ErrorRecord& rec = t_error;
    rec.is_set = 1;
    va_list copy;
    va_copy(copy, ap);
    int len = std::vsnprintf(rec.text, rec.capacity, fmt, copy);
    va_end(copy);
    if (len >= 0 && static_cast<size_t>(len) >= rec.capacity) {
        char* grown = static_cast<char*>(std::realloc(rec.text, len + 1));
        if (grown) {
            rec.text = grown;
            rec.capacity = len + 1;
            std::vsnprintf(rec.text, rec.capacity, fmt, ap);
        }
    }
    return -1;
}

}  // namespace

namespace nuv {
int set_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    set_error_v(fmt, ap);
    va_end(ap);
    return -1;
}
}  // namespace nuv

extern "C" {

int NUV_SetError(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    set_error_v(fmt, ap);
    va_end(ap);
    return -1;
}

const char* NUV_GetError(void) {
    return (t_error.is_set && t_error.text) ? t_error.text : "";
}

char* NUV_GetErrorMsg(char* dst, int size) {
    if (!dst || size < 1) return dst;
    std::snprintf(dst, size, "%s", NUV_GetError());
    return dst;
}

void NUV_ClearError(void) { t_error.is_set = 0; }

int NUV_Error(NUV_errorcode code) { return NUV_SetError("%s", message_of(code)); }

}  // extern "C"
