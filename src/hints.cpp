// Hints: a list of named settings, newest first. The process environment
// wins over every value not set with NUV_HINT_OVERRIDE.
#include <cstring>
#include <string>

#include "NUV_hints.h"
#include "internal.h"

namespace {

// Keeps settings in one global linked list, g_hints, where each hint owns copies of its name and
// value and a chain of watchers. Setting or resetting a hint compares old and new values with
// same_value and calls notify only on a difference. Reads go through NUV_GetHint, which weighs the
// stored value against the environment. Registering a watcher may create a hint that has no value
// yet, so that later sets find the chain.
struct Watcher {
    NUV_HintCallback callback;
    void* userdata;
    Watcher* next;
};

struct Hint {
    char* name;
    char* value;
    NUV_HintPriority priority;
    Watcher* callbacks;
    Hint* next;
};

Hint* g_hints = nullptr;

// Null stays null, so callers must check their input to tell that from a failed allocation.
char* dup(const char* s) { return s ? NUV_strdup(s) : nullptr; }

// Null equals only null; an empty string is a different value.
bool same_value(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

Hint* find(const char* name) {
    for (Hint* h = g_hints; h; h = h->next)
        if (std::strcmp(h->name, name) == 0) return h;
    return nullptr;
}

void notify(Hint* hint, const char* old_value, const char* new_value) {
    for (Watcher* w = hint->callbacks; w;) {
        Watcher* next = w->next;  // a callback may remove itself
        w->callback(w->userdata, hint->name, old_value, new_value);
        w = next;
    }
}

}  // namespace

extern "C" {

NUV_bool NUV_SetHintWithPriority(const char* name, const char* value, NUV_HintPriority priority) {
    if (!name) return NUV_FALSE;
    if (NUV_getenv(name) && priority < NUV_HINT_OVERRIDE) return NUV_FALSE;
    if (Hint* hint = find(name)) {
        if (priority < hint->priority) return NUV_FALSE;
        if (!same_value(hint->value, value)) {
            // Copied before anyone is told, so running out of memory leaves the hint unchanged and
            // the watchers uncalled.
            char* copy = dup(value);
            if (value && !copy) return NUV_FALSE;
            // Must precede the free, since the old value passed to the watchers is the hint's own
            // string.
            notify(hint, hint->value, value);
            NUV_free(hint->value);
            hint->value = copy;
        }
        // Updated even when the value is the same, so setting it again at a higher priority shuts
        // out later lower ones.
        hint->priority = priority;
        return NUV_TRUE;
    }
    auto* hint = static_cast<Hint*>(NUV_calloc(1, sizeof(Hint)));
    if (!hint) return NUV_FALSE;
    hint->name = dup(name);
    hint->value = dup(value);
    if (!hint->name || (value && !hint->value)) {
        NUV_free(hint->name);
        NUV_free(hint->value);
        NUV_free(hint);
        return NUV_FALSE;
    }
    hint->priority = priority;
    hint->next = g_hints;
    g_hints = hint;
    return NUV_TRUE;
}

NUV_bool NUV_SetHint(const char* name, const char* value) {
    return NUV_SetHintWithPriority(name, value, NUV_HINT_NORMAL);
}

const char* NUV_GetHint(const char* name) {
    if (!name) return nullptr;
    const char* env = NUV_getenv(name);
    if (Hint* hint = find(name)) {
        // Only an override-priority hint beats the environment. The stored string returned below
        // belongs to the hint and lasts until its value is replaced, reset or cleared.
        if (env && hint->priority != NUV_HINT_OVERRIDE) return env;
        return hint->value;
    }
    return env;
}

NUV_bool NUV_GetHintBoolean(const char* name, NUV_bool default_value) {
    const char* value = NUV_GetHint(name);
    if (!value || !*value) return default_value;
    // Only the first character is tested for zero, so "0" and "01" are both false; "false" matches
    // in any case, and other non-empty text is true.
    if (*value == '0' || NUV_strcasecmp(value, "false") == 0) return NUV_FALSE;
    return NUV_TRUE;
}

NUV_bool NUV_ResetHint(const char* name) {
    if (!name) return NUV_FALSE;
    Hint* hint = find(name);
    if (!hint) return NUV_FALSE;
    const char* env = NUV_getenv(name);
    // Watchers are told the environment's value because that is what NUV_GetHint returns once the
    // stored one is gone.
    if (!same_value(env, hint->value)) notify(hint, hint->value, env);
    NUV_free(hint->value);
    hint->value = nullptr;
    hint->priority = NUV_HINT_DEFAULT;
    return NUV_TRUE;
}

void NUV_ResetHints(void) {
    // A reset keeps the hint and its watchers in the list, so next is still valid afterwards.
    for (Hint* hint = g_hints; hint; hint = hint->next) NUV_ResetHint(hint->name);
}

// Unlike a reset, this drops the watchers too and calls none of them.
void NUV_ClearHints(void) {
    while (g_hints) {
        Hint* hint = g_hints;
        g_hints = hint->next;
        while (hint->callbacks) {
            Watcher* w = hint->callbacks;
            hint->callbacks = w->next;
            NUV_free(w);
        }
        NUV_free(hint->name);
        NUV_free(hint->value);
        NUV_free(hint);
    }
}

void NUV_DelHintCallback(const char* name, NUV_HintCallback callback, void* userdata) {
    if (!name) return;
    Hint* hint = find(name);
    if (!hint) return;
    // Walks the links rather than the nodes, so removing the first watcher needs no special case.
    for (Watcher** link = &hint->callbacks; *link; link = &(*link)->next) {
        if ((*link)->callback == callback && (*link)->userdata == userdata) {
            Watcher* gone = *link;
            *link = gone->next;
            NUV_free(gone);
            return;
        }
    }
}

void NUV_AddHintCallback(const char* name, NUV_HintCallback callback, void* userdata) {
    if (!name || !*name) {
        NUV_InvalidParamError("name");
        return;
    }
    if (!callback) {
        NUV_InvalidParamError("callback");
        return;
    }
    // Removes an equal callback and userdata pair first, so registering twice still gives one call
    // per change.
    NUV_DelHintCallback(name, callback, userdata);
    auto* watcher = static_cast<Watcher*>(NUV_malloc(sizeof(Watcher)));
    if (!watcher) {
        NUV_Error(NUV_ENOMEM);
        return;
    }
    Hint* hint = find(name);
    if (!hint) {
        hint = static_cast<Hint*>(NUV_calloc(1, sizeof(Hint)));
        if (hint) hint->name = dup(name);
        if (!hint || !hint->name) {
            NUV_free(hint);
            NUV_free(watcher);
            NUV_Error(NUV_ENOMEM);
            return;
        }
        hint->next = g_hints;
        g_hints = hint;
    }
    watcher->callback = callback;
    watcher->userdata = userdata;
    watcher->next = hint->callbacks;
    hint->callbacks = watcher;
    const char* current = NUV_GetHint(name);
    // Reports the current value at once, as both old and new, so the watcher needs no separate
    // first read.
    callback(userdata, name, current, current);
}

}  // extern "C"
