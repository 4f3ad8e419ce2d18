/* Export and calling-convention macros shared by every public header. */
#ifndef NUV_platform_defs_h_
#define NUV_platform_defs_h_

#if defined(__GNUC__) || defined(__clang__)
/* Gives the public headers one spelling for symbol export, printf argument checking and C linkage,
   with empty fallbacks for other compilers and plain C. */
#define NUV_DECLSPEC __attribute__((visibility("default")))
/* Pass 0 as first_arg for va_list functions, whose arguments cannot be checked. */
#define NUV_PRINTF_FORMAT(fmt_index, first_arg) \
    __attribute__((format(printf, fmt_index, first_arg)))
#else
#define NUV_DECLSPEC
#define NUV_PRINTF_FORMAT(fmt_index, first_arg)
#endif

#ifdef __cplusplus
#define NUV_BEGIN_C_DECLS extern "C" {
#define NUV_END_C_DECLS }
#else
#define NUV_BEGIN_C_DECLS
#define NUV_END_C_DECLS
#endif

#endif
