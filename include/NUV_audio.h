/* Audio: drivers and devices, format conversion, audio streams, WAV files
   and mixing. */
#ifndef NUV_audio_h_
#define NUV_audio_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* Format codes: bits 0-7 the bit size, 0x100 float samples, 0x1000
   big-endian byte order, 0x8000 signed samples. */
typedef uint16_t NUV_AudioFormat;

#define NUV_AUDIO_MASK_BITSIZE (0xFF)
#define NUV_AUDIO_MASK_DATATYPE (1 << 8)
#define NUV_AUDIO_MASK_ENDIAN (1 << 12)
#define NUV_AUDIO_MASK_SIGNED (1 << 15)
#define NUV_AUDIO_BITSIZE(x) ((x) & NUV_AUDIO_MASK_BITSIZE)
#define NUV_AUDIO_ISFLOAT(x) ((x) & NUV_AUDIO_MASK_DATATYPE)
#define NUV_AUDIO_ISBIGENDIAN(x) ((x) & NUV_AUDIO_MASK_ENDIAN)
#define NUV_AUDIO_ISSIGNED(x) ((x) & NUV_AUDIO_MASK_SIGNED)
#define NUV_AUDIO_ISINT(x) (!NUV_AUDIO_ISFLOAT(x))
#define NUV_AUDIO_ISLITTLEENDIAN(x) (!NUV_AUDIO_ISBIGENDIAN(x))
#define NUV_AUDIO_ISUNSIGNED(x) (!NUV_AUDIO_ISSIGNED(x))

#define NUV_AUDIO_U8 0x0008
#define NUV_AUDIO_S8 0x8008
#define NUV_AUDIO_U16LSB 0x0010
#define NUV_AUDIO_S16LSB 0x8010
#define NUV_AUDIO_U16MSB 0x1010
#define NUV_AUDIO_S16MSB 0x9010
#define NUV_AUDIO_U16 NUV_AUDIO_U16LSB
#define NUV_AUDIO_S16 NUV_AUDIO_S16LSB
#define NUV_AUDIO_S32LSB 0x8020
#define NUV_AUDIO_S32MSB 0x9020
#define NUV_AUDIO_S32 NUV_AUDIO_S32LSB
#define NUV_AUDIO_F32LSB 0x8120
#define NUV_AUDIO_F32MSB 0x9120
#define NUV_AUDIO_F32 NUV_AUDIO_F32LSB
/* Native byte order: every supported target is little-endian. */
#define NUV_AUDIO_U16SYS NUV_AUDIO_U16LSB
#define NUV_AUDIO_S16SYS NUV_AUDIO_S16LSB
#define NUV_AUDIO_S32SYS NUV_AUDIO_S32LSB
#define NUV_AUDIO_F32SYS NUV_AUDIO_F32LSB

/* Differences from the desired spec that NUV_OpenAudioDevice may accept
   into the obtained spec instead of converting. */
#define NUV_AUDIO_ALLOW_FREQUENCY_CHANGE 0x00000001
#define NUV_AUDIO_ALLOW_FORMAT_CHANGE 0x00000002
#define NUV_AUDIO_ALLOW_CHANNELS_CHANGE 0x00000004
#define NUV_AUDIO_ALLOW_SAMPLES_CHANGE 0x00000008
#define NUV_AUDIO_ALLOW_ANY_CHANGE                                          \
    (NUV_AUDIO_ALLOW_FREQUENCY_CHANGE | NUV_AUDIO_ALLOW_FORMAT_CHANGE |     \
     NUV_AUDIO_ALLOW_CHANNELS_CHANGE | NUV_AUDIO_ALLOW_SAMPLES_CHANGE)

/* Runs on the device's own thread with the device's mixer lock held.
   Playback: fill all len bytes of stream. Capture: consume them. */
typedef void (*NUV_AudioCallback)(void *userdata, uint8_t *stream, int len);

typedef struct NUV_AudioSpec {
    int freq;                   /* sample frames per second */
    NUV_AudioFormat format;
    uint8_t channels;           /* 1 to 8 */
    uint8_t silence;            /* computed: the byte that fills silence */
    uint16_t samples;           /* buffer size in sample frames */
    uint16_t padding;
    uint32_t size;              /* computed: buffer size in bytes */
    NUV_AudioCallback callback; /* null: the device uses queued audio */
    void *userdata;
} NUV_AudioSpec;

struct NUV_AudioCVT;
typedef void (*NUV_AudioFilter)(struct NUV_AudioCVT *cvt, NUV_AudioFormat format);

#define NUV_AUDIOCVT_MAX_FILTERS 9

/* The record is byte-packed so that its layout (84 bytes on 32-bit ARM)
   does not depend on the ABI's alignment of doubles. */
#if defined(__GNUC__) || defined(__clang__)
#define NUV_AUDIOCVT_PACKED __attribute__((packed))
#else
#define NUV_AUDIOCVT_PACKED
#endif

typedef struct NUV_AUDIOCVT_PACKED NUV_AudioCVT {
    int needed;                 /* 1 if any filter is planned */
    NUV_AudioFormat src_format;
    NUV_AudioFormat dst_format;
    double rate_incr;           /* destination rate / source rate */
    uint8_t *buf;               /* converted in place */
    int len;                    /* source bytes in buf */
    int len_cvt;                /* converted bytes after NUV_ConvertAudio */
    int len_mult;               /* buf must hold len * len_mult bytes */
    double len_ratio;           /* converted size = len * len_ratio */
    NUV_AudioFilter filters[NUV_AUDIOCVT_MAX_FILTERS + 1];
    int filter_index;
} NUV_AudioCVT;

typedef uint32_t NUV_AudioDeviceID; /* 1-based; 0 means failure */

typedef enum NUV_AudioStatus {
    NUV_AUDIO_STOPPED = 0,
    NUV_AUDIO_PLAYING = 1,
    NUV_AUDIO_PAUSED = 2
} NUV_AudioStatus;

#define NUV_MIX_MAXVOLUME 128

/* Drivers. Thread: the application's, like every call that starts or
   stops a subsystem. */
NUV_DECLSPEC int NUV_GetNumAudioDrivers(void);
NUV_DECLSPEC const char *NUV_GetAudioDriver(int index);
/* driver_name null: the hint "NUV_AUDIODRIVER", else the first automatic
   driver that starts. Returns 0 or -1. */
NUV_DECLSPEC int NUV_AudioInit(const char *driver_name);
NUV_DECLSPEC void NUV_AudioQuit(void);
NUV_DECLSPEC const char *NUV_GetCurrentAudioDriver(void);

/* Device lists; names stay owned by the library until the list changes
   at the next NUV_GetNumAudioDevices. */
NUV_DECLSPEC int NUV_GetNumAudioDevices(int iscapture);
NUV_DECLSPEC const char *NUV_GetAudioDeviceName(int index, int iscapture);
NUV_DECLSPEC int NUV_GetAudioDeviceSpec(int index, int iscapture, NUV_AudioSpec *spec);
NUV_DECLSPEC int NUV_GetDefaultAudioInfo(char **name, NUV_AudioSpec *spec, int iscapture);

/* Opening. The device starts paused. Zero fields of desired take their
   defaults (22050 Hz, S16LSB, 2 channels, about 46 ms of samples) or the
   environment's "NUV_AUDIO_*" values. Returns the id, or 0 with the error
   set. Thread: any, serialized against device detection. */
NUV_DECLSPEC NUV_AudioDeviceID NUV_OpenAudioDevice(const char *device,
                                                   int iscapture,
                                                   const NUV_AudioSpec *desired,
                                                   NUV_AudioSpec *obtained,
                                                   int allowed_changes);
/* Legacy single device (id 1). Returns 0 or -1. */
NUV_DECLSPEC int NUV_OpenAudio(NUV_AudioSpec *desired, NUV_AudioSpec *obtained);

NUV_DECLSPEC NUV_AudioStatus NUV_GetAudioDeviceStatus(NUV_AudioDeviceID dev);
NUV_DECLSPEC NUV_AudioStatus NUV_GetAudioStatus(void);
NUV_DECLSPEC void NUV_PauseAudioDevice(NUV_AudioDeviceID dev, int pause_on);
NUV_DECLSPEC void NUV_PauseAudio(int pause_on);
/* Holds off the device's callback; safe to call from inside the callback. */
NUV_DECLSPEC void NUV_LockAudioDevice(NUV_AudioDeviceID dev);
NUV_DECLSPEC void NUV_UnlockAudioDevice(NUV_AudioDeviceID dev);
NUV_DECLSPEC void NUV_LockAudio(void);
NUV_DECLSPEC void NUV_UnlockAudio(void);
/* Waits for the device thread to end. Never call it from the callback. */
NUV_DECLSPEC void NUV_CloseAudioDevice(NUV_AudioDeviceID dev);
NUV_DECLSPEC void NUV_CloseAudio(void);

/* Queued audio, for devices opened without a callback. Thread: any. */
NUV_DECLSPEC int NUV_QueueAudio(NUV_AudioDeviceID dev, const void *data, uint32_t len);
NUV_DECLSPEC uint32_t NUV_DequeueAudio(NUV_AudioDeviceID dev, void *data, uint32_t len);
NUV_DECLSPEC uint32_t NUV_GetQueuedAudioSize(NUV_AudioDeviceID dev);
NUV_DECLSPEC void NUV_ClearQueuedAudio(NUV_AudioDeviceID dev);

/* Mixing with saturation; volume 0..NUV_MIX_MAXVOLUME. */
NUV_DECLSPEC void NUV_MixAudio(uint8_t *dst, const uint8_t *src, uint32_t len, int volume);
NUV_DECLSPEC void NUV_MixAudioFormat(uint8_t *dst, const uint8_t *src, NUV_AudioFormat format,
                                     uint32_t len, int volume);

/* Conversion plans. NUV_BuildAudioCVT returns 1 when a conversion is
   needed, 0 when none is, -1 on error. */
NUV_DECLSPEC int NUV_BuildAudioCVT(NUV_AudioCVT *cvt, NUV_AudioFormat src_format,
                                   uint8_t src_channels, int src_rate,
                                   NUV_AudioFormat dst_format, uint8_t dst_channels,
                                   int dst_rate);
NUV_DECLSPEC int NUV_ConvertAudio(NUV_AudioCVT *cvt);

/* Streams convert audio that arrives in pieces of any size. A stream has
   no lock: its user serializes the calls. */
typedef struct NUV_AudioStream NUV_AudioStream;

NUV_DECLSPEC NUV_AudioStream *NUV_NewAudioStream(NUV_AudioFormat src_format,
                                                 uint8_t src_channels, int src_rate,
                                                 NUV_AudioFormat dst_format,
                                                 uint8_t dst_channels, int dst_rate);
NUV_DECLSPEC int NUV_AudioStreamPut(NUV_AudioStream *stream, const void *buf, int len);
NUV_DECLSPEC int NUV_AudioStreamGet(NUV_AudioStream *stream, void *buf, int len);
NUV_DECLSPEC int NUV_AudioStreamAvailable(NUV_AudioStream *stream);
NUV_DECLSPEC int NUV_AudioStreamFlush(NUV_AudioStream *stream);
NUV_DECLSPEC void NUV_AudioStreamClear(NUV_AudioStream *stream);
NUV_DECLSPEC void NUV_FreeAudioStream(NUV_AudioStream *stream);

/* WAV files. The stream record is declared with the read/write streams;
   the tag alone is enough here. */
struct NUV_RWops;
NUV_DECLSPEC NUV_AudioSpec *NUV_LoadWAV_RW(struct NUV_RWops *src, int freesrc,
                                           NUV_AudioSpec *spec, uint8_t **audio_buf,
                                           uint32_t *audio_len);
#define NUV_LoadWAV(file, spec, audio_buf, audio_len) \
    NUV_LoadWAV_RW(NUV_RWFromFile(file, "rb"), 1, spec, audio_buf, audio_len)
NUV_DECLSPEC void NUV_FreeWAV(uint8_t *audio_buf);

NUV_END_C_DECLS

#endif
