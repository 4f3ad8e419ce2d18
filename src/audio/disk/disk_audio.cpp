// The "disk" driver: playback writes raw samples in the device's format to
// a file, capture reads them from one, each at one buffer per period. It
// gives head-less runs and tests an exact record of what a device played.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "NUV_log.h"
#include "audio/audio_device.h"
#include "audio/audio_timing.h"
#include "internal.h"

namespace nuv::audio {

namespace {

constexpr const char* kDefaultOutputFile = "nuvaudio.raw";
constexpr const char* kDefaultInputFile = "nuvaudio-in.raw";

struct DiskHidden {
    std::FILE* io;
    uint32_t period_ms;
    uint8_t* mixbuf;
};

DiskHidden* hidden_of(AudioDevice* device) { return static_cast<DiskHidden*>(device->hidden); }

// A named device is a file; the default device takes its file from the
// environment.
const char* file_name_for(const AudioDevice* device, const char* devname) {
    if (devname && !device->handle) {
        return devname;
    }
    const char* from_env = NUV_getenv(device->iscapture ? "NUV_DISKAUDIOFILEIN" : "NUV_DISKAUDIOFILE");
    if (from_env) {
        return from_env;
    }
    return device->iscapture ? kDefaultInputFile : kDefaultOutputFile;
}

void disk_wait_device(AudioDevice* device) { delay_ms(hidden_of(device)->period_ms); }

void disk_play_device(AudioDevice* device) {
    DiskHidden* hidden = hidden_of(device);
    const size_t size = device->spec.size;
    if (std::fwrite(hidden->mixbuf, 1, size, hidden->io) != size) {
        report_device_disconnected(device);
    }
}

uint8_t* disk_get_device_buf(AudioDevice* device) { return hidden_of(device)->mixbuf; }

int disk_capture_from_device(AudioDevice* device, void* buffer, int buflen) {
    DiskHidden* hidden = hidden_of(device);
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t wanted = static_cast<size_t>(buflen);
    delay_ms(hidden->period_ms);
    size_t got = 0;
    if (hidden->io) {
        got = std::fread(out, 1, wanted, hidden->io);
        if (got < wanted) {
            // Past the end every read is silence; the full length is reported
            // so the device keeps its pace instead of disconnecting.
            std::fclose(hidden->io);
            hidden->io = nullptr;
        }
    }
    std::memset(out + got, device->spec.silence, wanted - got);
    return buflen;
}

void disk_close_device(AudioDevice* device) {
    DiskHidden* hidden = hidden_of(device);
    if (hidden->io) {
        std::fclose(hidden->io);
    }
    NUV_free(hidden->mixbuf);
    delete hidden;
    device->hidden = nullptr;
}

int disk_open_device(AudioDevice* device, const char* devname) {
    auto* hidden = new (std::nothrow) DiskHidden{};
    if (!hidden) {
        return out_of_memory();
    }
    device->hidden = hidden;  // from here the core's close cleans up

    const char* fname = file_name_for(device, devname);
    // A negative delay would sleep for weeks and hang closing; it gets the
    // device's own period like an absent one.
    const char* delay = NUV_getenv("NUV_DISKAUDIODELAY");
    const int delay_ms_value = delay ? std::atoi(delay) : -1;
    hidden->period_ms = delay_ms_value >= 0 ? static_cast<uint32_t>(delay_ms_value)
                                            : period_ms(device->spec.samples, device->spec.freq);
    hidden->io = std::fopen(fname, device->iscapture ? "rb" : "wb");
    if (!hidden->io) {
        return NUV_SetError("Couldn't open %s", fname);
    }
    if (!device->iscapture) {
        hidden->mixbuf = static_cast<uint8_t*>(NUV_malloc(device->spec.size ? device->spec.size : 1));
        if (!hidden->mixbuf) {
            return out_of_memory();
        }
        std::memset(hidden->mixbuf, device->spec.silence, device->spec.size);
    }
    NUV_LogCritical(NUV_LOG_CATEGORY_AUDIO, "You are using the NUV disk i/o audio driver!\n");
    NUV_LogCritical(NUV_LOG_CATEGORY_AUDIO, " %s file [%s].\n",
                    device->iscapture ? "Reading from" : "Writing to", fname);
    return 0;
}

bool disk_init(AudioDriverImpl* impl) {
    impl->OpenDevice = disk_open_device;
    impl->WaitDevice = disk_wait_device;
    impl->PlayDevice = disk_play_device;
    impl->GetDeviceBuf = disk_get_device_buf;
    impl->CaptureFromDevice = disk_capture_from_device;
    impl->WaitDevice = disk_wait_device;
    impl->CloseDevice = disk_close_device;
    impl->HasCaptureSupport = true;
    impl->AllowsArbitraryDeviceNames = true;
    impl->SupportsNonPow2Samples = true;
    return true;
}

}  // namespace

extern const AudioBootStrap kDiskBootStrap = {"disk", "direct-to-disk audio", disk_init, true};

}  // namespace nuv::audio
