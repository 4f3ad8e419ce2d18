/* Read/write streams: files, standard I/O streams, Android assets and memory
   buffers behind one record of five operations, plus whole-file loading and
   endian-aware integer reads and writes.
   A stream is used by one thread at a time; different streams may be used
   from different threads at once. */
#ifndef NUV_rwops_h_
#define NUV_rwops_h_

#include <stdio.h>

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

/* Kind codes stored in NUV_RWops.type. */
#define NUV_RWOPS_UNKNOWN 0U   /* an application's own stream */
#define NUV_RWOPS_WINFILE 1U   /* never produced on this platform */
#define NUV_RWOPS_STDFILE 2U   /* standard I/O stream (FILE pointer) */
#define NUV_RWOPS_JNIFILE 3U   /* Android application asset */
#define NUV_RWOPS_MEMORY 4U    /* read-write memory */
#define NUV_RWOPS_MEMORY_RO 5U /* read-only memory */

/* Whence values for seek. */
#define NUV_RW_SEEK_SET 0 /* from the start */
#define NUV_RW_SEEK_CUR 1 /* from the current position */
#define NUV_RW_SEEK_END 2 /* from the end */

typedef struct NUV_RWops {
    /* Total size in bytes, -1 if unknown or on error. */
    int64_t (*size)(struct NUV_RWops *context);
    /* New position from the start, -1 on error. */
    int64_t (*seek)(struct NUV_RWops *context, int64_t offset, int whence);
    /* Whole items read; 0 at end of data or on error. */
    size_t (*read)(struct NUV_RWops *context, void *ptr, size_t size, size_t maxnum);
    /* Whole items written; 0 on error. */
    size_t (*write)(struct NUV_RWops *context, const void *ptr, size_t size, size_t num);
    /* Closes what lies behind the stream and releases the record: 0 or -1. */
    int (*close)(struct NUV_RWops *context);
    uint32_t type;
    union {
        struct {
            void *asset; /* AAsset* */
        } androidio;
        struct {
            NUV_bool autoclose;
            FILE *fp;
        } stdio;
        struct {
            uint8_t *base;
            uint8_t *here;
            uint8_t *stop;
        } mem;
        struct {
            void *data1;
            void *data2;
        } unknown;
    } hidden;
} NUV_RWops;

/* Opens a file with a standard I/O mode ("rb", "w", "a+", ...). An absolute
   path is tried as a file, then as an asset; a relative one in the app's
   internal storage, then as an asset. Null with "NUV_RWFromFile(): No file or
   no mode specified" for a null or empty argument; null without a new error
   text when nothing could be opened. */
NUV_DECLSPEC NUV_RWops *NUV_RWFromFile(const char *file, const char *mode);
/* A stream over an open FILE; with autoclose the stream owns it. Null fp is
   an invalid parameter. */
NUV_DECLSPEC NUV_RWops *NUV_RWFromFP(FILE *fp, NUV_bool autoclose);
/* Memory streams never own their buffer. Null mem or size <= 0 is an
   invalid parameter ("mem" / "size"). */
NUV_DECLSPEC NUV_RWops *NUV_RWFromMem(void *mem, int size);
NUV_DECLSPEC NUV_RWops *NUV_RWFromConstMem(const void *mem, int size);

/* A record for an application's own stream (type NUV_RWOPS_UNKNOWN), freed
   with NUV_FreeRW, which releases the record only. */
NUV_DECLSPEC NUV_RWops *NUV_AllocRW(void);
NUV_DECLSPEC void NUV_FreeRW(NUV_RWops *area);

/* Each calls the stream's operation and returns its result. A null stream
   is an invalid parameter ("context"): -1, or 0 items for read and write. */
NUV_DECLSPEC int64_t NUV_RWsize(NUV_RWops *context);
NUV_DECLSPEC int64_t NUV_RWseek(NUV_RWops *context, int64_t offset, int whence);
NUV_DECLSPEC int64_t NUV_RWtell(NUV_RWops *context);
NUV_DECLSPEC size_t NUV_RWread(NUV_RWops *context, void *ptr, size_t size, size_t maxnum);
NUV_DECLSPEC size_t NUV_RWwrite(NUV_RWops *context, const void *ptr, size_t size, size_t num);
/* After this the pointer is invalid, whatever the result. */
NUV_DECLSPEC int NUV_RWclose(NUV_RWops *context);

/* Reads the rest of the stream into a buffer (freed with NUV_free) that has
   a NUL byte after the datasize bytes of data. Closes src when freesrc. */
NUV_DECLSPEC void *NUV_LoadFile_RW(NUV_RWops *src, size_t *datasize, int freesrc);
NUV_DECLSPEC void *NUV_LoadFile(const char *file, size_t *datasize);

/* Values in host order; a failed read gives 0 and nothing else. */
NUV_DECLSPEC uint8_t NUV_ReadU8(NUV_RWops *src);
NUV_DECLSPEC uint16_t NUV_ReadLE16(NUV_RWops *src);
NUV_DECLSPEC uint16_t NUV_ReadBE16(NUV_RWops *src);
NUV_DECLSPEC uint32_t NUV_ReadLE32(NUV_RWops *src);
NUV_DECLSPEC uint32_t NUV_ReadBE32(NUV_RWops *src);
NUV_DECLSPEC uint64_t NUV_ReadLE64(NUV_RWops *src);
NUV_DECLSPEC uint64_t NUV_ReadBE64(NUV_RWops *src);
/* Number of items written: 1 or 0. */
NUV_DECLSPEC size_t NUV_WriteU8(NUV_RWops *dst, uint8_t value);
NUV_DECLSPEC size_t NUV_WriteLE16(NUV_RWops *dst, uint16_t value);
NUV_DECLSPEC size_t NUV_WriteBE16(NUV_RWops *dst, uint16_t value);
NUV_DECLSPEC size_t NUV_WriteLE32(NUV_RWops *dst, uint32_t value);
NUV_DECLSPEC size_t NUV_WriteBE32(NUV_RWops *dst, uint32_t value);
NUV_DECLSPEC size_t NUV_WriteLE64(NUV_RWops *dst, uint64_t value);
NUV_DECLSPEC size_t NUV_WriteBE64(NUV_RWops *dst, uint64_t value);

NUV_END_C_DECLS

#endif
