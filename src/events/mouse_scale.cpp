// Speed scaling of relative motion: one factor, or a curve of
// (speed, scale) pairs, with fractions carried between events.
#include <algorithm>
#include <cmath>

#include "events/mouse_internal.h"
#include "internal.h"

namespace nuv::mouse {

int scaled_delta(int value, float scale, float* accumulator) {
    if (value == 0 || scale == 1.0f) return value;
    if ((value > 0) != (*accumulator > 0)) *accumulator = 0;
    *accumulator += scale * static_cast<float>(value);
    const float whole = *accumulator >= 0 ? std::floor(*accumulator) : std::ceil(*accumulator);
    *accumulator -= whole;
    return static_cast<int>(whole);
}

float system_scale_for(float dx, float dy) {
    const std::vector<float>& v = state().system_scale;
    if (v.size() == 1) return v[0];
    const float speed = std::sqrt(dx * dx + dy * dy);
    for (size_t i = 2; i + 1 < v.size(); i += 2) {
        if (v[i] <= speed) continue;
        const float prev_speed = v[i - 2], prev_scale = v[i - 1];
        // Only a speed at or below the first point gets here, and it takes the first scale
        // unchanged.
        if (speed <= prev_speed) return prev_scale;
        // With {0, 1, 10, 3} and a speed of 5, t is 0.5 and the scale is 2.
        const float t = (speed - prev_speed) / (v[i] - prev_speed);
        return prev_scale + t * (v[i + 1] - prev_scale);
    }
    return v.back();
}

int set_mouse_system_scale(int count, const float* values) {
    std::vector<float>& stored = state().system_scale;
    if (count >= 0 && static_cast<size_t>(count) == stored.size() && values &&
        std::equal(stored.begin(), stored.end(), values))
        return 0;
    if (count < 1 || !values) return set_error("You must have at least one scale value");
    if (count > 1 && (count < 4 || count % 2 != 0))
        return set_error("You must pass a set of {speed, scale} values");
    for (int i = 2; i < count; i += 2) {
        // Equal speeds are refused too, which keeps the divisor in system_scale_for() above zero.
        if (values[i - 2] >= values[i]) return set_error("Speed values must be in ascending order");
    }
    try {
        stored.assign(values, values + count);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
    return 0;
}

}  // namespace nuv::mouse
