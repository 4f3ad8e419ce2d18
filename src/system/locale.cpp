// The user's preferred locales as one caller-owned block: the records, an
// end record with a null language, then the text they point into.
#include "NUV_locale.h"

#include <cstring>

#include "NUV_hints.h"
#include "core/android/android_bridge.h"
#include "internal.h"

namespace nuv::system {
namespace {

constexpr size_t kLocaleTextBytes = 128;

size_t count_records(const char* text) {
    size_t records = 2;  // one entry more than the commas, plus the end record
    for (const char* p = text; *p; ++p) {
        if (*p == ',') ++records;
    }
    return records;
}

// Splits "en_US, fr , de_DE" in place into (en, US), (fr, null), (de, DE).
void parse_locales(char* text, NUV_Locale* out) {
    char* p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) return;
        out->language = p;
        bool in_language = true;
        for (;; ++p) {
            if (*p == '\0') return;
            if (*p == '_' && in_language) {
                *p = '\0';
                out->country = p + 1;
                in_language = false;
            } else if (*p == ' ') {
                *p = '\0';
            } else if (*p == ',') {
                *p = '\0';
                ++p;
                break;
            }
        }
        ++out;
    }
}

}  // namespace
}  // namespace nuv::system

extern "C" NUV_Locale* NUV_GetPreferredLocales(void) {
    char text[nuv::system::kLocaleTextBytes] = {};
    if (const char* hint = NUV_GetHint("NUV_PREFERRED_LOCALES")) {
        std::strncpy(text, hint, sizeof(text) - 1);
    } else if (nuv::android::get_locale(text, sizeof(text)) != 0) {
        text[0] = '\0';
    }
    text[sizeof(text) - 1] = '\0';
    if (!text[0]) return nullptr;

    size_t records = nuv::system::count_records(text);
    size_t record_bytes = records * sizeof(NUV_Locale);
    size_t text_bytes = std::strlen(text) + 1;
    auto* block = static_cast<NUV_Locale*>(NUV_calloc(1, record_bytes + text_bytes));
    if (!block) {
        nuv::out_of_memory();
        return nullptr;
    }
    char* copy = reinterpret_cast<char*>(block) + record_bytes;
    std::memcpy(copy, text, text_bytes);
    nuv::system::parse_locales(copy, block);
    return block;
}
