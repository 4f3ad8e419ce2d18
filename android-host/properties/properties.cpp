// System-property stand-in: a map that tests fill.
#include <sys/system_properties.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "android_host/control.h"

namespace {
// Holds the properties in one map under g_lock, which the set and clear functions change and
// __system_property_get reads, copying the value out so the caller keeps no pointer into the map.
std::mutex g_lock;
std::map<std::string, std::string> g_properties;
}  // namespace

extern "C" {

int __system_property_get(const char* name, char* value) {
    if (!value) return 0;
    // Terminated before the lookup, so a null or unknown name leaves an empty string.
    value[0] = '\0';
    if (!name) return 0;
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_properties.find(name);
    if (it == g_properties.end()) return 0;
    size_t n = it->second.size();
    // Leaves room for the terminator: a 100-character value is cut to 91 and 91 is returned.
    if (n >= PROP_VALUE_MAX) n = PROP_VALUE_MAX - 1;
    std::memcpy(value, it->second.data(), n);
    value[n] = '\0';
    return static_cast<int>(n);
}

void android_host_set_property(const char* name, const char* value) {
    if (!name) return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (value) {
        g_properties[name] = value;
    } else {
        g_properties.erase(name);
    }
}

void android_host_clear_properties(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_properties.clear();
}

}  // extern "C"
