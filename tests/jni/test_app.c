/* The application library that the bridge's nativeRunMain loads in tests:
   it records its arguments, starts the library, pumps events and quits. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "NUV.h"

__attribute__((visibility("default"))) int NUV_main(int argc, char *argv[]) {
    char joined[512];
    int used = snprintf(joined, sizeof joined, "%d", argc);
    for (int i = 0; i < argc && used < (int)sizeof joined; ++i)
        used += snprintf(joined + used, sizeof joined - used, "|%s", argv[i]);
    if (argv[argc] != NULL) return -3; /* the vector must end with a null pointer */
    setenv("NUV_TEST_APP_ARGS", joined, 1);

    if (NUV_Init(NUV_INIT_EVENTS) < 0) return -2;
    NUV_Event event;
    memset(&event, 0, sizeof event);
    event.type = NUV_USEREVENT;
    NUV_PushEvent(&event);
    int seen = 0;
    while (NUV_PollEvent(&event)) {
        if (event.type == NUV_USEREVENT) ++seen;
    }
    NUV_Quit();
    return seen == 1 ? 0 : -4;
}
