/* The head-less demo: exercises what the library can do so far and prints
   what it did. */
#include <stdio.h>

#include "NUV.h"

static int worker(void *data) {
    NUV_atomic_t *counter = (NUV_atomic_t *)data;
    for (int i = 0; i < 1000; ++i) NUV_AtomicAdd(counter, 1);
    return 7;
}

int main(void) {
    NUV_version version;
    NUV_GetVersion(&version);
    printf("NUV %u.%u.%u (%s)\n", version.major, version.minor, version.patch,
           NUV_GetRevision());

    NUV_atomic_t counter = {0};
    NUV_Thread *threads[4];
    for (int i = 0; i < 4; ++i) threads[i] = NUV_CreateThread(worker, "demo-worker", &counter);
    int status_sum = 0;
    for (int i = 0; i < 4; ++i) {
        int status = 0;
        NUV_WaitThread(threads[i], &status);
        status_sum += status;
    }
    printf("4 threads counted to %d (exit statuses add up to %d)\n", NUV_AtomicGet(&counter),
           status_sum);

    NUV_Error(NUV_UNSUPPORTED);
    printf("error text: \"%s\"\n", NUV_GetError());
    return NUV_AtomicGet(&counter) == 4000 ? 0 : 1;
}
