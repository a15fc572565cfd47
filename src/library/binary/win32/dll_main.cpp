// The DLL's load hook. The library keeps no state of its own to set up or
// tear down, so every notification succeeds; the C runtime that is linked
// in handles its heap and streams itself.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
