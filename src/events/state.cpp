// Enabled and disabled event types, user type registration and the pump's
// update flags. These are read by producers on any thread without the queue
// lock, hence the atomics.
#include "NUV_hints.h"
#include "events/events_internal.h"
#include "events/queue_internal.h"
#include "internal.h"

namespace nuv::events {
namespace {

// One bit per type of a 256-type range; allocated the first time a type of
// the range is disabled and kept until the subsystem stops.
struct TypeBlock {
    std::atomic<uint32_t> bits[8];
};

std::atomic<TypeBlock*> g_blocks[256];
std::atomic<uint32_t> g_next_user_type{NUV_USEREVENT};
std::atomic<bool> g_no_joystick_update{false};
std::atomic<bool> g_no_sensor_update{false};
// The two hints as their callbacks last reported them: a callback runs
// before the hint store holds the new value, so re-reading would lag.
std::atomic<bool> g_auto_joysticks{true};
std::atomic<bool> g_auto_sensors{true};

TypeBlock* block_of(uint32_t type) { return g_blocks[(type >> 8) & 0xFF].load(); }

bool is_disabled(uint32_t type) {
    TypeBlock* block = block_of(type);
    return block && (block->bits[(type & 0xFF) / 32].load() & (1u << (type & 31)));
}

bool all_joystick_types_disabled() {
    for (uint32_t type = NUV_JOYAXISMOTION; type <= NUV_JOYBATTERYUPDATED; ++type)
        if (!is_disabled(type)) return false;
    return true;
}

}  // namespace

bool type_block_exists(uint32_t type) { return block_of(type) != nullptr; }

void update_pump_flags() {
    g_no_joystick_update.store(!g_auto_joysticks.load() ||
                               (type_block_exists(NUV_JOYAXISMOTION) && all_joystick_types_disabled()));
    g_no_sensor_update.store(!g_auto_sensors.load() || type_block_exists(NUV_SENSORUPDATE));
}

void set_auto_update(bool joysticks, bool on) {
    (joysticks ? g_auto_joysticks : g_auto_sensors).store(on);
    update_pump_flags();
}

bool joystick_updates_off() { return g_no_joystick_update.load(); }
bool sensor_updates_off() { return g_no_sensor_update.load(); }

bool enabled(uint32_t type) { return type <= NUV_LASTEVENT && !is_disabled(type); }

uint8_t event_state(uint32_t type, int state) {
    // Types beyond the last can never be queued, so they read as disabled
    // and cannot be switched on; without this check they would alias the
    // bits of a real type through the 8-bit block index.
    if (type > NUV_LASTEVENT) return NUV_DISABLE;
    const bool was_enabled = !is_disabled(type);
    if ((state == NUV_DISABLE || state == NUV_ENABLE) && (state == NUV_ENABLE) != was_enabled) {
        const uint32_t bit = 1u << (type & 31);
        std::atomic<TypeBlock*>& slot = g_blocks[(type >> 8) & 0xFF];
        if (state == NUV_DISABLE) {
            TypeBlock* block = slot.load();
            if (!block) {
                block = new (std::nothrow) TypeBlock{};
                TypeBlock* expected = nullptr;
                if (block && !slot.compare_exchange_strong(expected, block)) {
                    delete block;  // another thread made it first
                    block = expected;
                }
            }
            if (block) {
                block->bits[(type & 0xFF) / 32].fetch_or(bit);
                flush(type, type);
            }
        } else {
            slot.load()->bits[(type & 0xFF) / 32].fetch_and(~bit);
        }
        update_pump_flags();
    }
    // Drag-and-drop acceptance per window belongs to the video driver,
    // which this build's drivers do not switch.
    return was_enabled ? NUV_ENABLE : NUV_DISABLE;
}

void free_type_blocks() {
    for (auto& slot : g_blocks) delete slot.exchange(nullptr);
}

uint32_t register_events(int numevents) {
    if (numevents < 1) return 0xFFFFFFFFu;
    uint32_t first = g_next_user_type.load();
    do {
        if (first + (uint32_t)numevents > NUV_LASTEVENT) return 0xFFFFFFFFu;
    } while (!g_next_user_type.compare_exchange_weak(first, first + (uint32_t)numevents));
    return first;
}

}  // namespace nuv::events
