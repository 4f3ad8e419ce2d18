// Driver choice and the device lists. Drivers report devices from any
// thread, so the lists and their counts live under detectionLock.
#include <cstring>
#include <new>
#include <strings.h>

#include "NUV_hints.h"
#include "audio/audio_core.h"
#include "audio/audio_events.h"
#include "audio/audio_internal.h"
#include "internal.h"
#include "subsystems.h"

namespace nuv::audio {

// Constants at namespace scope have internal linkage unless declared extern, so these declarations
// are what let the table below take the addresses of rows defined in other sources.
extern const AudioBootStrap kDiskBootStrap;
extern const AudioBootStrap kDummyBootStrap;

// Holds the single running driver. A non-null name is what audio_initialized tests, so clearing
// this record is also what marks the layer as stopped.
AudioDriver current_audio;
// Slot i holds the device with id i + 1, and null means free. The entries are atomic because
// lookups by id read them without a lock.
std::atomic<AudioDevice*> open_devices[kMaxOpenDevices];

namespace {

// The Android back ends keep their rows (and their place in the order of
// preference) before they are built; a row without init is never tried.
constexpr AudioBootStrap kAAudioRow = {"AAudio", "AAudio audio driver", nullptr, false};
constexpr AudioBootStrap kOpenSLESRow = {"openslES", "opensl ES audio driver", nullptr, false};
constexpr AudioBootStrap kJavaAudioRow = {"android", "NUV Android audio driver", nullptr, false};

// The order is the order of preference for automatic choice and also the index that
// get_audio_driver takes, so moving a row changes both.
const AudioBootStrap* const kBootStraps[] = {
    &kAAudioRow, &kOpenSLESRow, &kJavaAudioRow, &kDiskBootStrap, &kDummyBootStrap,
};
constexpr int kNumBootStraps = static_cast<int>(sizeof(kBootStraps) / sizeof(kBootStraps[0]));

// --- default operations -------------------------------------------------

void default_detect_devices() {
    // The values 1 and 2 are tags, not pointers to memory. They must be non-null because a null
    // handle marks a removed device. A driver that supplies FreeDeviceHandle but keeps this
    // detection will receive them and must not free them.
    add_audio_device(false, kDefaultOutputName, nullptr, reinterpret_cast<void*>(1));
    if (current_audio.impl.HasCaptureSupport) {
        add_audio_device(true, kDefaultCaptureName, nullptr, reinterpret_cast<void*>(2));
    }
}
int default_open_device(AudioDevice*, const char*) { return unsupported(); }
void default_device_op(AudioDevice*) {}
uint8_t* default_get_device_buf(AudioDevice*) { return nullptr; }
int default_capture(AudioDevice*, void*, int) { return -1; }
void default_free_handle(void*) {}
void default_deinitialize() {}

// The device thread may call the lock functions from inside its callback,
// where it already holds mixer_lock.
bool called_from_device_thread(AudioDevice* device) {
    const NUV_threadID owner = device->threadid.load();
    // threadid is 0 until the device thread runs, so 0 is ruled out first and no caller is taken
    // for the owner too early.
    return owner != 0 && owner == NUV_ThreadID();
}
void default_lock_device(AudioDevice* device) {
    if (!called_from_device_thread(device)) {
        NUV_LockMutex(device->mixer_lock);
    }
}
// Makes the same test as the lock function, so a lock skipped inside the callback is paired with a
// skipped unlock and mixer_lock stays held until the device thread releases it.
void default_unlock_device(AudioDevice* device) {
    if (!called_from_device_thread(device)) {
        NUV_UnlockMutex(device->mixer_lock);
    }
}

// Fills only the slots the driver left null, so later code can call them without checking.
// GetDefaultAudioInfo is deliberately not given a default; its caller tests for null.
void fill_default_operations(AudioDriverImpl& impl) {
    if (!impl.DetectDevices) impl.DetectDevices = default_detect_devices;
    if (!impl.OpenDevice) impl.OpenDevice = default_open_device;
    if (!impl.ThreadInit) impl.ThreadInit = default_device_op;
    if (!impl.ThreadDeinit) impl.ThreadDeinit = default_device_op;
    if (!impl.WaitDevice) impl.WaitDevice = default_device_op;
    if (!impl.PlayDevice) impl.PlayDevice = default_device_op;
    if (!impl.GetDeviceBuf) impl.GetDeviceBuf = default_get_device_buf;
    if (!impl.CaptureFromDevice) impl.CaptureFromDevice = default_capture;
    if (!impl.FlushCapture) impl.FlushCapture = default_device_op;
    if (!impl.CloseDevice) impl.CloseDevice = default_device_op;
    if (!impl.LockDevice) impl.LockDevice = default_lock_device;
    if (!impl.UnlockDevice) impl.UnlockDevice = default_unlock_device;
    if (!impl.FreeDeviceHandle) impl.FreeDeviceHandle = default_free_handle;
    if (!impl.Deinitialize) impl.Deinitialize = default_deinitialize;
}

// Only resets the state and frees nothing. The device lists, the mutex and any open devices must
// be released before this runs, or their pointers are lost.
void clear_driver_record() {
    current_audio = AudioDriver{};
    for (auto& slot : open_devices) {
        slot.store(nullptr);
    }
}

// Callers must have checked that bootstrap.init is not null. A failed init may have filled part of
// the table, so the record is wiped and the next candidate starts from an empty one.
bool try_driver(const AudioBootStrap& bootstrap) {
    current_audio = AudioDriver{};
    current_audio.name = bootstrap.name;
    current_audio.desc = bootstrap.desc;
    if (bootstrap.init(&current_audio.impl)) {
        return true;
    }
    current_audio = AudioDriver{};
    return false;
}

// Finishes start-up once a driver's init succeeded.
int start_current_driver() {
    // The mutex has to exist before DetectDevices runs, since add_audio_device takes it for each
    // reported device.
    current_audio.detectionLock = NUV_CreateMutex();
    if (!current_audio.detectionLock) {
        // Defaults are not filled in yet at this point, so Deinitialize may still be null.
        if (current_audio.impl.Deinitialize) {
            current_audio.impl.Deinitialize();
        }
        clear_driver_record();
        return -1;
    }
    // Must come before the next call, because DetectDevices may itself be one of the defaults.
    fill_default_operations(current_audio.impl);
    current_audio.impl.DetectDevices();
    load_resampler_library();
    return 0;
}

// Entries are compared case-insensitively and must match in full length.
const AudioBootStrap* find_bootstrap(const char* entry, size_t len) {
    for (const AudioBootStrap* bootstrap : kBootStraps) {
        // The entry ends at a comma, not at a terminator, so only len characters are compared. The
        // length test stops prefixes: without it the entry "a" would match "AAudio".
        if (std::strlen(bootstrap->name) == len && strncasecmp(bootstrap->name, entry, len) == 0) {
            return bootstrap;
        }
    }
    return nullptr;
}

// Walks a comma-separated list and stops at the first driver that starts. For "aaudio,android" the
// first entry has length 6 and finds the AAudio row, which has no init and is skipped; the walk
// resumes after the comma with "android". Spaces are not trimmed, so " android" has length 8 and
// does not match. tried becomes true only once some init is actually called.
bool try_named_drivers(const char* list, bool* tried) {
    const char* entry = list;
    while (*entry) {
        const char* comma = std::strchr(entry, ',');
        const size_t len = comma ? static_cast<size_t>(comma - entry) : std::strlen(entry);
        const AudioBootStrap* bootstrap = find_bootstrap(entry, len);
        if (bootstrap && bootstrap->init) {
            *tried = true;
            if (try_driver(*bootstrap)) {
                return true;
            }
        }
        if (!comma) {
            break;
        }
        entry = comma + 1;
    }
    return false;
}

bool try_automatic_drivers(bool* tried) {
    for (const AudioBootStrap* bootstrap : kBootStraps) {
        // Drivers marked demand_only are passed over here and can start only through a named list
        // or init_with_driver.
        if (bootstrap->init && !bootstrap->demand_only) {
            *tried = true;
            if (try_driver(*bootstrap)) {
                return true;
            }
        }
    }
    return false;
}

// --- device lists -------------------------------------------------------

AudioDeviceItem*& list_head(bool iscapture) {
    return iscapture ? current_audio.inputDevices : current_audio.outputDevices;
}
int& list_count(bool iscapture) {
    return iscapture ? current_audio.inputDeviceCount : current_audio.outputDeviceCount;
}
bool& list_removed_flag(bool iscapture) {
    return iscapture ? current_audio.captureDevicesRemoved : current_audio.outputDevicesRemoved;
}

// Needs the driver's table still in place, because it calls FreeDeviceHandle. Items with a null
// handle were removed earlier and remove_audio_device has already released their handle, so only
// the item is deleted.
void free_device_list(bool iscapture) {
    AudioDeviceItem* item = list_head(iscapture);
    while (item) {
        AudioDeviceItem* next = item->next;
        if (item->handle) {
            current_audio.impl.FreeDeviceHandle(item->handle);
        }
        delete item;
        item = next;
    }
    list_head(iscapture) = nullptr;
    list_count(iscapture) = 0;
}

// Frees the items of removed devices; caller holds detectionLock.
void prune_removed_devices(bool iscapture) {
    // link points at whichever pointer leads to the current item, the head or a next field, so
    // unlinking the first item needs no special case.
    AudioDeviceItem** link = &list_head(iscapture);
    while (*link) {
        AudioDeviceItem* item = *link;
        if (item->handle) {
            link = &item->next;
            continue;
        }
        *link = item->next;
        delete item;
        // Lowering the count shifts the indices of newer devices. With three devices and the one
        // at index 1 removed, the device at index 2 moves to 1.
        --list_count(iscapture);
    }
    list_removed_flag(iscapture) = false;
}

}  // namespace

bool driver_uses_default_lock() { return current_audio.impl.LockDevice == default_lock_device; }

AudioDevice* get_audio_device(NUV_AudioDeviceID id) {
    AudioDevice* device = nullptr;
    // Valid ids run from 1 to 16 for slots 0 to 15. The range test must come before the
    // subtraction, since id 0, the failed-open result, has no slot.
    if (id >= 1 && id <= static_cast<NUV_AudioDeviceID>(kMaxOpenDevices)) {
        device = open_devices[id - 1].load();
    }
    if (!device) {
        NUV_SetError("Invalid audio device ID");
    }
    return device;
}

void add_audio_device(bool iscapture, const char* name, const NUV_AudioSpec* spec, void* handle) {
    // The braces zero the item, so a device reported without a spec keeps an all-zero one.
    AudioDeviceItem* item = new (std::nothrow) AudioDeviceItem{};
    if (!item) {
        out_of_memory();
        return;
    }
    int index = -1;
    try {
        item->reported_name = name ? name : "";
        item->name = item->reported_name;
    } catch (const std::bad_alloc&) {
        delete item;
        out_of_memory();
        return;
    }
    item->handle = handle;
    if (spec) {
        item->spec = *spec;
    }
    {
        MutexLock guard(current_audio.detectionLock);
        for (AudioDeviceItem* other = list_head(iscapture); other; other = other->next) {
            // Compares the reported names, because the shown name may already carry a number. New
            // items go in at the head, so the first match is the latest and has the highest
            // dupenum. Three devices reported as "USB" get dupenum 0, 1 and 2 and are shown as
            // "USB", "USB (2)" and "USB (3)".
            if (other->reported_name == item->reported_name) {
                item->dupenum = other->dupenum + 1;
                item->name = item->reported_name + " (" + std::to_string(item->dupenum + 1) + ")";
                break;
            }
        }
        item->next = list_head(iscapture);
        list_head(iscapture) = item;
        // The new device's index is the count before the increase, so existing indices do not move
        // when a device is added. It is taken under the lock and posted afterwards.
        index = list_count(iscapture)++;
    }
    post_device_event(kAudioDeviceAdded, static_cast<uint32_t>(index), iscapture);
}

void remove_audio_device(bool iscapture, void* handle) {
    AudioDevice* open_device = nullptr;
    {
        MutexLock guard(current_audio.detectionLock);
        for (AudioDeviceItem* item = list_head(iscapture); item; item = item->next) {
            if (item->handle == handle) {
                // The item is only marked here. It stays in the list until the next count, so
                // indices and name pointers already handed out remain usable until then.
                item->handle = nullptr;
                list_removed_flag(iscapture) = true;
                break;
            }
        }
        for (auto& slot : open_devices) {
            AudioDevice* device = slot.load();
            // The direction is compared as well, because a handle value alone need not tell an
            // output device from a capture device.
            if (device && device->handle == handle && device->iscapture == iscapture) {
                open_device = device;
                break;
            }
        }
        if (open_device) {
            // This takes the device lock while detectionLock is held. Code that holds a device
            // lock must therefore not wait for detectionLock, or two threads could block each
            // other.
            report_device_disconnected(open_device);
        } else {
            post_device_event(kAudioDeviceRemoved, 0, iscapture);
        }
    }
    // Released last, after the handle has served for both searches. The item's copy is already
    // null, so free_device_list will not release it again.
    current_audio.impl.FreeDeviceHandle(handle);
}

// Clears enabled, so the device reports as stopped, and posts the event with its id. The device
// keeps its slot until it is closed. One that is already disabled or shutting down is left alone
// and posts nothing.
void report_device_disconnected(AudioDevice* device) {
    if (!device->enabled.load() || device->shutdown.load()) {
        return;
    }
    lock_device(device);
    device->enabled.store(0);
    unlock_device(device);
    post_device_event(kAudioDeviceRemoved, device->id, device->iscapture);
}

int init_with_driver(const AudioBootStrap& bootstrap) {
    if (audio_initialized()) {
        audio_quit();
    }
    clear_driver_record();
    // try_driver calls init without a test, so a row without one has to be turned away here.
    if (!bootstrap.init) {
        return NUV_SetError("Audio target '%s' not available", bootstrap.name);
    }
    if (!try_driver(bootstrap)) {
        clear_driver_record();
        return -1;
    }
    return start_current_driver();
}

int audio_init_named(const char* driver_name) {
    if (audio_initialized()) {
        audio_quit();
    }
    clear_driver_record();
    // The hint is read only when driver_name is null. A given name overrides it.
    const char* list = driver_name ? driver_name : NUV_GetHint("NUV_AUDIODRIVER");
    const bool named = list && *list;
    bool tried = false;
    const bool started = named ? try_named_drivers(list, &tried) : try_automatic_drivers(&tried);
    if (!started) {
        // If some init ran, any error it set is kept, as it says more than a general message. The
        // text here is used only when no driver could be tried at all.
        if (!tried) {
            if (named) {
                NUV_SetError("Audio target '%s' not available", list);
            } else {
                NUV_SetError("No available audio device");
            }
        }
        clear_driver_record();
        return -1;
    }
    return start_current_driver();
}

// Counts every row, including those without an init, so a listed driver is not necessarily one
// that can start.
int get_num_audio_drivers() { return kNumBootStraps; }
const char* get_audio_driver(int index) {
    return index >= 0 && index < kNumBootStraps ? kBootStraps[index]->name : nullptr;
}

// Returns -1 before start-up. This is the only place where removed devices are pruned, so a call
// can change indices and end the life of names returned earlier.
int get_num_audio_devices(bool iscapture) {
    if (!audio_initialized()) {
        return -1;
    }
    MutexLock guard(current_audio.detectionLock);
    if (list_removed_flag(iscapture)) {
        prune_removed_devices(iscapture);
    }
    return list_count(iscapture);
}

// The item with this index, or null with the error set; caller holds
// detectionLock. Index i is the (count - i)-th item from the head.
static const AudioDeviceItem* find_device_item(int index, bool iscapture) {
    const int count = list_count(iscapture);
    if (index < 0 || index >= count) {
        invalid_param("index");
        return nullptr;
    }
    const AudioDeviceItem* item = list_head(iscapture);
    // The newest item is at the head and has the highest index. With three items, index 2 takes no
    // steps and index 0 takes two, ending on the oldest.
    for (int i = count - 1; i > index && item; --i) {
        item = item->next;
    }
    return item;
}

// The returned text belongs to the list item and the lock is released on return, so the pointer
// lasts only until that item is pruned or the layer quits.
const char* get_audio_device_name(int index, bool iscapture) {
    if (!audio_initialized()) {
        NUV_SetError("Audio subsystem is not initialized");
        return nullptr;
    }
    MutexLock guard(current_audio.detectionLock);
    const AudioDeviceItem* item = find_device_item(index, iscapture);
    return item ? item->name.c_str() : nullptr;
}

int get_audio_device_spec(int index, bool iscapture, NUV_AudioSpec* spec) {
    if (!spec) {
        return invalid_param("spec");
    }
    if (!audio_initialized()) {
        return NUV_SetError("Audio subsystem is not initialized");
    }
    MutexLock guard(current_audio.detectionLock);
    const AudioDeviceItem* item = find_device_item(index, iscapture);
    if (!item) {
        return -1;
    }
    *spec = item->spec;
    return 0;
}

}  // namespace nuv::audio

namespace nuv {

int audio_init() { return audio::audio_init_named(nullptr); }

void audio_quit() {
    using namespace audio;
    // Makes a second call, or one before start-up, do nothing.
    if (!audio_initialized()) {
        return;
    }
    // Devices are closed first, while the driver's operations are still in the table. The lists
    // follow, as they need FreeDeviceHandle, and only then is the driver shut down.
    for (auto& slot : open_devices) {
        if (AudioDevice* device = slot.load()) {
            close_audio_device(device);
        }
    }
    free_device_list(false);
    free_device_list(true);
    current_audio.impl.Deinitialize();
    NUV_DestroyMutex(current_audio.detectionLock);
    // The record is cleared after the mutex is destroyed, because it holds the only pointer to it.
    clear_driver_record();
    unload_resampler_library();
}

}  // namespace nuv
