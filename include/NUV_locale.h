/* The user's preferred locales. */
#ifndef NUV_locale_h_
#define NUV_locale_h_

#include "NUV_stdinc.h"

NUV_BEGIN_C_DECLS

typedef struct NUV_Locale {
    const char *language; /* "en" */
    const char *country;  /* "US", or null */
} NUV_Locale;

/* One block (freed with NUV_free): records ended by one with a null language.
   The hint "NUV_PREFERRED_LOCALES" ("en_US, fr, de_DE") wins over the
   system's locale. Null when there is none or out of memory. */
NUV_DECLSPEC NUV_Locale *NUV_GetPreferredLocales(void);

NUV_END_C_DECLS

#endif
