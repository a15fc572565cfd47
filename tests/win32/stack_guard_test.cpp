// The build's own stack guard (src/platform/win32/stack_guard.c), seen from
// outside in stack_guard_probe.exe: seeded from the system's generator, a
// new one in each process, and a protected function that overruns its
// buffer ends the process at once with the platform's code for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProbeRun {
    DWORD exit_code = 0;
    std::string out;
};

ProbeRun run_probe(const char* mode) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    EXPECT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::string command = std::string(CONVKIT_STACK_GUARD_PROBE) + " " + mode;
    PROCESS_INFORMATION process{};
    ProbeRun run;
    const BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(write_end);
    EXPECT_TRUE(started) << command;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) run.out.append(buffer, got);
    CloseHandle(read_end);
    if (!started) return run;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

TEST(StackGuard, IsRandomInEachProcess) {
    const ProbeRun first = run_probe("guard"), second = run_probe("guard");
    ASSERT_EQ(first.exit_code, 0u);
    ASSERT_EQ(second.exit_code, 0u);
    EXPECT_NE(std::stoul(first.out, nullptr, 16), 0ul);
    EXPECT_NE(first.out, second.out);
}

TEST(StackGuard, OverrunEndsTheProcess) {
    const ProbeRun run = run_probe("smash");
    EXPECT_EQ(run.exit_code, static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN));
    EXPECT_NE(run.out.find("*** stack smashing detected ***: terminated"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("returned"), std::string::npos) << run.out;
}

}  // namespace
