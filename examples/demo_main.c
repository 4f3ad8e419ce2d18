/* The executable's entry: a plain process has no Java glue to declare the
   library ready, so it does so itself before running the demo. */
#define NUV_MAIN_HANDLED
#include "NUV_main.h"

int main(int argc, char *argv[]) {
    NUV_SetMainReady();
    return NUV_main(argc, argv);
}
