// Configuration stand-in: the locale a test sets, read back as a phone's
// configuration gives it (two characters each, zero where unset).
#include <android/configuration.h>

#include <cstring>
#include <mutex>
#include <string>

#include "android_host/control.h"

// Keeps one process-wide locale under g_lock and hands out configuration objects that start
// zeroed. AConfiguration_fromAssetManager copies the locale of that moment into the object, so a
// later android_host_set_locale shows only after another fill. The getters read that copy and need
// no lock.
struct AConfiguration {
    char language[2];
    char country[2];
};

namespace {
std::mutex g_lock;
std::string g_language = "en";
std::string g_country = "US";
int g_fail_new = 0;

// Cuts or zero-pads to exactly two characters, with no terminator: "fil" gives 'f', 'i'; "e" gives
// 'e', 0; an empty string gives two zeros.
void copy_code(char out[2], const std::string& code) {
    out[0] = code.size() > 0 ? code[0] : 0;
    out[1] = code.size() > 1 ? code[1] : 0;
}
}  // namespace

extern "C" {

AConfiguration* AConfiguration_new(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    // A non-zero switch makes each creation fail until it is set back to 0.
    if (g_fail_new) return nullptr;
    return new AConfiguration{{0, 0}, {0, 0}};
}

void AConfiguration_delete(AConfiguration* config) { delete config; }

void AConfiguration_fromAssetManager(AConfiguration* out, struct AAssetManager*) {
    if (!out) return;
    std::lock_guard<std::mutex> hold(g_lock);
    copy_code(out->language, g_language);
    copy_code(out->country, g_country);
}

void AConfiguration_getLanguage(AConfiguration* config, char* out) {
    if (config && out) std::memcpy(out, config->language, 2);
}

void AConfiguration_getCountry(AConfiguration* config, char* out) {
    if (config && out) std::memcpy(out, config->country, 2);
}

void android_host_set_locale(const char* language, const char* country) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_language = language ? language : "";
    g_country = country ? country : "";
}

void android_host_fail_configuration(int fail) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_fail_new = fail;
}

}  // extern "C"
