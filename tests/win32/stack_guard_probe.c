/* A program of the build's own stack guard (src/platform/win32/
 * stack_guard.c), for stack_guard_test.cpp:
 *   stack_guard_probe guard    prints the guard in hex
 *   stack_guard_probe smash    overruns a protected buffer */
#include <stdio.h>
#include <string.h>

extern void* __stack_chk_guard;

/* Through a pointer, so that neither the compiler nor _FORTIFY_SOURCE
 * sees the overrun coming and the function's own guard check meets it. */
static void* (*volatile fill)(void*, int, size_t) = memset;

static __attribute__((noinline)) void overrun(size_t size) {
    char buffer[8];
    fill(buffer, 'x', size);
    buffer[sizeof buffer - 1] = 0;
    puts(buffer);
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "guard") == 0) {
        printf("%p\n", __stack_chk_guard);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "smash") == 0) {
        overrun(4 * sizeof(void*) + 8);
        puts("returned");
        return 0;
    }
    fputs("usage: stack_guard_probe guard|smash\n", stderr);
    return 2;
}
