/* Basic types and the library's own standard-library layer.
   The full set of string, number and character-set routines lives here. */
#ifndef NUV_stdinc_h_
#define NUV_stdinc_h_

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

#include "NUV_platform_defs.h"

NUV_BEGIN_C_DECLS

/* Booleans are plain ints so that records keep the same layout from C and C++. */
typedef int NUV_bool;
#define NUV_FALSE 0
#define NUV_TRUE 1

#define NUV_arraysize(array) (sizeof(array) / sizeof((array)[0]))
#define NUV_FOURCC(a, b, c, d)                                        \
    (((uint32_t)(uint8_t)(a) << 0) | ((uint32_t)(uint8_t)(b) << 8) |  \
     ((uint32_t)(uint8_t)(c) << 16) | ((uint32_t)(uint8_t)(d) << 24))

/* Memory. Anything the library hands to the caller to release comes from
   NUV_malloc and is released with NUV_free. Thread: any. */
typedef void *(*NUV_malloc_func)(size_t size);
typedef void *(*NUV_calloc_func)(size_t nmemb, size_t size);
typedef void *(*NUV_realloc_func)(void *mem, size_t size);
typedef void (*NUV_free_func)(void *mem);

NUV_DECLSPEC void *NUV_malloc(size_t size);
NUV_DECLSPEC void *NUV_calloc(size_t nmemb, size_t size);
NUV_DECLSPEC void *NUV_realloc(void *mem, size_t size);
NUV_DECLSPEC void NUV_free(void *mem);

NUV_DECLSPEC void NUV_GetOriginalMemoryFunctions(NUV_malloc_func *malloc_func,
                                                 NUV_calloc_func *calloc_func,
                                                 NUV_realloc_func *realloc_func,
                                                 NUV_free_func *free_func);
NUV_DECLSPEC void NUV_GetMemoryFunctions(NUV_malloc_func *malloc_func,
                                         NUV_calloc_func *calloc_func,
                                         NUV_realloc_func *realloc_func,
                                         NUV_free_func *free_func);
NUV_DECLSPEC int NUV_SetMemoryFunctions(NUV_malloc_func malloc_func,
                                        NUV_calloc_func calloc_func,
                                        NUV_realloc_func realloc_func,
                                        NUV_free_func free_func);
/* Number of live allocations made through NUV_malloc and friends. */
NUV_DECLSPEC int NUV_GetNumAllocations(void);

#if defined(__GNUC__) || defined(__clang__)
#define NUV_SCANF_FORMAT(fmt_index, first_arg) \
    __attribute__((format(scanf, fmt_index, first_arg)))
#else
#define NUV_SCANF_FORMAT(fmt_index, first_arg)
#endif

/* Environment. Names that are null, empty or contain "=" are refused. */
NUV_DECLSPEC char *NUV_getenv(const char *name);
NUV_DECLSPEC int NUV_setenv(const char *name, const char *value, int overwrite);

NUV_DECLSPEC void NUV_qsort(void *base, size_t nmemb, size_t size,
                            int (*compare)(const void *, const void *));
NUV_DECLSPEC void *NUV_bsearch(const void *key, const void *base, size_t nmemb, size_t size,
                               int (*compare)(const void *, const void *));
NUV_DECLSPEC int NUV_abs(int x);

/* ASCII character classes; no locale is consulted except where noted. */
NUV_DECLSPEC int NUV_isalpha(int x);
NUV_DECLSPEC int NUV_isalnum(int x);
NUV_DECLSPEC int NUV_isblank(int x);
NUV_DECLSPEC int NUV_iscntrl(int x);
NUV_DECLSPEC int NUV_isdigit(int x);
NUV_DECLSPEC int NUV_isxdigit(int x);
NUV_DECLSPEC int NUV_ispunct(int x);
NUV_DECLSPEC int NUV_isspace(int x);
NUV_DECLSPEC int NUV_isupper(int x);
NUV_DECLSPEC int NUV_islower(int x);
NUV_DECLSPEC int NUV_isprint(int x);
NUV_DECLSPEC int NUV_isgraph(int x);
NUV_DECLSPEC int NUV_toupper(int x);
NUV_DECLSPEC int NUV_tolower(int x);

/* Both continue from a previous result; start with 0. CRC-16 is the
   reflected 0xA001 polynomial (CRC-16/ARC), CRC-32 the zlib one. */
NUV_DECLSPEC uint16_t NUV_crc16(uint16_t crc, const void *data, size_t len);
NUV_DECLSPEC uint32_t NUV_crc32(uint32_t crc, const void *data, size_t len);

NUV_DECLSPEC void *NUV_memset(void *dst, int c, size_t len);
NUV_DECLSPEC void *NUV_memcpy(void *dst, const void *src, size_t len);
NUV_DECLSPEC void *NUV_memmove(void *dst, const void *src, size_t len);
NUV_DECLSPEC int NUV_memcmp(const void *s1, const void *s2, size_t len);

NUV_DECLSPEC size_t NUV_wcslen(const wchar_t *wstr);
NUV_DECLSPEC size_t NUV_wcslcpy(wchar_t *dst, const wchar_t *src, size_t maxlen);
NUV_DECLSPEC size_t NUV_wcslcat(wchar_t *dst, const wchar_t *src, size_t maxlen);
NUV_DECLSPEC wchar_t *NUV_wcsdup(const wchar_t *wstr);
NUV_DECLSPEC wchar_t *NUV_wcsstr(const wchar_t *haystack, const wchar_t *needle);
NUV_DECLSPEC int NUV_wcscmp(const wchar_t *str1, const wchar_t *str2);
NUV_DECLSPEC int NUV_wcsncmp(const wchar_t *str1, const wchar_t *str2, size_t maxlen);
NUV_DECLSPEC int NUV_wcscasecmp(const wchar_t *str1, const wchar_t *str2);
NUV_DECLSPEC int NUV_wcsncasecmp(const wchar_t *str1, const wchar_t *str2, size_t len);

NUV_DECLSPEC size_t NUV_strlen(const char *str);
/* Both return the length of src and always terminate dst when maxlen > 0. */
NUV_DECLSPEC size_t NUV_strlcpy(char *dst, const char *src, size_t maxlen);
NUV_DECLSPEC size_t NUV_strlcat(char *dst, const char *src, size_t maxlen);
/* Copies at most dst_bytes - 1 bytes without splitting a UTF-8 sequence,
   always terminates dst; returns the bytes copied. */
NUV_DECLSPEC size_t NUV_utf8strlcpy(char *dst, const char *src, size_t dst_bytes);
NUV_DECLSPEC size_t NUV_utf8strlen(const char *str);
NUV_DECLSPEC size_t NUV_utf8strnlen(const char *str, size_t bytes);
/* Allocated with NUV_malloc; null when out of memory. */
NUV_DECLSPEC char *NUV_strdup(const char *str);
NUV_DECLSPEC char *NUV_strrev(char *str);
NUV_DECLSPEC char *NUV_strupr(char *str);
NUV_DECLSPEC char *NUV_strlwr(char *str);
NUV_DECLSPEC char *NUV_strchr(const char *str, int c);
NUV_DECLSPEC char *NUV_strrchr(const char *str, int c);
NUV_DECLSPEC char *NUV_strstr(const char *haystack, const char *needle);
NUV_DECLSPEC char *NUV_strcasestr(const char *haystack, const char *needle);
NUV_DECLSPEC char *NUV_strtokr(char *s1, const char *s2, char **saveptr);

/* Digits are written with upper-case letters; radix 2 to 36. The buffer
   must hold the digits, a sign and the NUL. */
NUV_DECLSPEC char *NUV_itoa(int value, char *str, int radix);
NUV_DECLSPEC char *NUV_uitoa(unsigned int value, char *str, int radix);
NUV_DECLSPEC char *NUV_ltoa(long value, char *str, int radix);
NUV_DECLSPEC char *NUV_ultoa(unsigned long value, char *str, int radix);
NUV_DECLSPEC char *NUV_lltoa(int64_t value, char *str, int radix);
NUV_DECLSPEC char *NUV_ulltoa(uint64_t value, char *str, int radix);

NUV_DECLSPEC int NUV_atoi(const char *str);
NUV_DECLSPEC double NUV_atof(const char *str);
NUV_DECLSPEC long NUV_strtol(const char *str, char **endp, int base);
NUV_DECLSPEC unsigned long NUV_strtoul(const char *str, char **endp, int base);
NUV_DECLSPEC int64_t NUV_strtoll(const char *str, char **endp, int base);
NUV_DECLSPEC uint64_t NUV_strtoull(const char *str, char **endp, int base);
NUV_DECLSPEC double NUV_strtod(const char *str, char **endp);

NUV_DECLSPEC int NUV_strcmp(const char *str1, const char *str2);
NUV_DECLSPEC int NUV_strncmp(const char *str1, const char *str2, size_t maxlen);
NUV_DECLSPEC int NUV_strcasecmp(const char *str1, const char *str2);
NUV_DECLSPEC int NUV_strncasecmp(const char *str1, const char *str2, size_t len);

NUV_DECLSPEC int NUV_sscanf(const char *text, const char *fmt, ...) NUV_SCANF_FORMAT(2, 3);
NUV_DECLSPEC int NUV_vsscanf(const char *text, const char *fmt, va_list ap)
    NUV_SCANF_FORMAT(2, 0);
/* A null format is taken as the empty text. The format dialect is libc's. */
NUV_DECLSPEC int NUV_snprintf(char *text, size_t maxlen, const char *fmt, ...)
    NUV_PRINTF_FORMAT(3, 4);
NUV_DECLSPEC int NUV_vsnprintf(char *text, size_t maxlen, const char *fmt, va_list ap)
    NUV_PRINTF_FORMAT(3, 0);
/* *strp receives a NUV_malloc'ed text (null on failure); returns its length
   or a negative value. */
NUV_DECLSPEC int NUV_asprintf(char **strp, const char *fmt, ...) NUV_PRINTF_FORMAT(2, 3);
NUV_DECLSPEC int NUV_vasprintf(char **strp, const char *fmt, va_list ap) NUV_PRINTF_FORMAT(2, 0);

NUV_DECLSPEC double NUV_acos(double x);
NUV_DECLSPEC float NUV_acosf(float x);
NUV_DECLSPEC double NUV_asin(double x);
NUV_DECLSPEC float NUV_asinf(float x);
NUV_DECLSPEC double NUV_atan(double x);
NUV_DECLSPEC float NUV_atanf(float x);
NUV_DECLSPEC double NUV_atan2(double y, double x);
NUV_DECLSPEC float NUV_atan2f(float y, float x);
NUV_DECLSPEC double NUV_ceil(double x);
NUV_DECLSPEC float NUV_ceilf(float x);
NUV_DECLSPEC double NUV_copysign(double x, double y);
NUV_DECLSPEC float NUV_copysignf(float x, float y);
NUV_DECLSPEC double NUV_cos(double x);
NUV_DECLSPEC float NUV_cosf(float x);
NUV_DECLSPEC double NUV_exp(double x);
NUV_DECLSPEC float NUV_expf(float x);
NUV_DECLSPEC double NUV_fabs(double x);
NUV_DECLSPEC float NUV_fabsf(float x);
NUV_DECLSPEC double NUV_floor(double x);
NUV_DECLSPEC float NUV_floorf(float x);
NUV_DECLSPEC double NUV_trunc(double x);
NUV_DECLSPEC float NUV_truncf(float x);
NUV_DECLSPEC double NUV_fmod(double x, double y);
NUV_DECLSPEC float NUV_fmodf(float x, float y);
NUV_DECLSPEC double NUV_log(double x);
NUV_DECLSPEC float NUV_logf(float x);
NUV_DECLSPEC double NUV_log10(double x);
NUV_DECLSPEC float NUV_log10f(float x);
NUV_DECLSPEC double NUV_pow(double x, double y);
NUV_DECLSPEC float NUV_powf(float x, float y);
NUV_DECLSPEC double NUV_round(double x);
NUV_DECLSPEC float NUV_roundf(float x);
NUV_DECLSPEC long NUV_lround(double x);
NUV_DECLSPEC long NUV_lroundf(float x);
NUV_DECLSPEC double NUV_scalbn(double x, int n);
NUV_DECLSPEC float NUV_scalbnf(float x, int n);
NUV_DECLSPEC double NUV_sin(double x);
NUV_DECLSPEC float NUV_sinf(float x);
NUV_DECLSPEC double NUV_sqrt(double x);
NUV_DECLSPEC float NUV_sqrtf(float x);
NUV_DECLSPEC double NUV_tan(double x);
NUV_DECLSPEC float NUV_tanf(float x);

/* Character-set conversion between the encodings ASCII, ISO-8859-1, UTF-8,
   UTF-16/32 (with byte-order detection, BE, LE), UCS-2 and UCS-4 (BE, LE). */
#define NUV_ICONV_ERROR (size_t)-1
#define NUV_ICONV_E2BIG (size_t)-2
#define NUV_ICONV_EILSEQ (size_t)-3
#define NUV_ICONV_EINVAL (size_t)-4

typedef struct NUV_iconv_data_t *NUV_iconv_t;
/* Returns (NUV_iconv_t)-1 for an unknown encoding. */
NUV_DECLSPEC NUV_iconv_t NUV_iconv_open(const char *tocode, const char *fromcode);
NUV_DECLSPEC int NUV_iconv_close(NUV_iconv_t cd);
NUV_DECLSPEC size_t NUV_iconv(NUV_iconv_t cd, const char **inbuf, size_t *inbytesleft,
                              char **outbuf, size_t *outbytesleft);
/* The whole input converted into a NUV_malloc'ed, NUL-terminated buffer. */
NUV_DECLSPEC char *NUV_iconv_string(const char *tocode, const char *fromcode, const char *inbuf,
                                    size_t inbytesleft);
#define NUV_iconv_utf8_locale(S) NUV_iconv_string("", "UTF-8", S, NUV_strlen(S) + 1)
#define NUV_iconv_utf8_ucs2(S) \
    (uint16_t *)NUV_iconv_string("UCS-2-INTERNAL", "UTF-8", S, NUV_strlen(S) + 1)
#define NUV_iconv_utf8_ucs4(S) \
    (uint32_t *)NUV_iconv_string("UCS-4-INTERNAL", "UTF-8", S, NUV_strlen(S) + 1)

NUV_END_C_DECLS

#endif
