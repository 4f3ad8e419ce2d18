/* Loaded by the shared-object tests. */
int nuv_test_add(int a, int b) { return a + b; }

/* Exported only with a leading underscore, as some toolchains decorate C
   names; callers ask for it without. */
int _nuv_test_decorated(void) { return 42; }
