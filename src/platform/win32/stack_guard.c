/* The stack protector's guard and failure handlers for every module of the
 * Windows build, in place of libssp's (whose checked memory functions of
 * _FORTIFY_SOURCE stay). libssp seeds the guard in each module's start-up
 * through a cryptographic service provider: CryptAcquireContext loads
 * rsaenh, crypt32 and bcrypt, and CryptReleaseContext unloads them again,
 * so every load of a module pays for both: about 4 ms under Wine, where
 * bcrypt brings up GnuTLS each time, which the muxer paid three times a
 * call for the Ogg modules it loads. RtlGenRandom is the system's own
 * generator, as strong, and needs no provider.
 *
 * Compiled without the stack protector: the seeding function takes the
 * address of a local, and would check a guard that it changes itself. */
#include <windows.h>
#include <ntsecapi.h>

/* Read by every protected function; zero until seeded. */
void* __stack_chk_guard = 0;

/* Before other constructors, which may run protected code. */
static void __attribute__((constructor(101))) seed_stack_guard(void) {
    void* guard = 0;
    if (RtlGenRandom(&guard, sizeof guard) && guard != 0) {
        __stack_chk_guard = guard;
        return;
    }
    /* libssp's fallback, the terminator canary: a zero, a new line and
     * 0xff, which string copies stop at. */
    unsigned char* bytes = (unsigned char*)&__stack_chk_guard;
    bytes[0] = 0;
    bytes[sizeof guard - 2] = '\n';
    bytes[sizeof guard - 1] = 0xff;
}

/* The stack or a buffer is known to be overwritten: nothing of it may run
 * on, so no handler is given a chance, as the platform ends a process
 * whose security cookie failed. */
static void __attribute__((noreturn)) fail(const char* message, DWORD length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, length, &written, NULL);
    TerminateProcess(GetCurrentProcess(), (UINT)STATUS_STACK_BUFFER_OVERRUN);
    __builtin_trap();
}

#define FAIL_WITH(text) fail(text, (DWORD)(sizeof text - 1))

void __attribute__((noreturn)) __stack_chk_fail(void) { FAIL_WITH("*** stack smashing detected ***: terminated\n"); }
void __attribute__((noreturn)) __stack_chk_fail_local(void) { __stack_chk_fail(); }
void __attribute__((noreturn)) __chk_fail(void) { FAIL_WITH("*** buffer overflow detected ***: terminated\n"); }
