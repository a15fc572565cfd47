/*
 * Runs programs as child processes and reports wall time, peak memory and success, with the memory
 * taken from the rusage that wait4 fills in when it reaps the child. Both median functions call
 * run_program without a time limit, sort by seconds and pick one whole run, so the time and peak
 * they give belong to the same run. Work inside this binary is measured in a forked child instead,
 * and this process's own peak is read from /proc.
 */
#include "process_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

extern char** environ;

namespace bench {

ProcessRun run_program(const std::vector<std::string>& argv, double limit_seconds) {
    using Clock = std::chrono::steady_clock;
    std::vector<char*> args;
    for (const auto& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    // posix_spawnp finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // No child exists here, so there is nothing to reap; the untouched defaults report the failure
    // with ok false.
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (limit_seconds <= 0) {
        wait4(child, &status, 0, &usage);
    } else {
        // Polled, so that a program that hangs is ended rather than waited for.
        while (wait4(child, &status, WNOHANG, &usage) != child) {
            if (std::chrono::duration<double>(Clock::now() - start).count() > limit_seconds) {
                kill(child, SIGKILL);
                // Reaps the killed child, which would otherwise stay a zombie. The run returned
                // keeps seconds and peak_kib at 0 and ok false.
                wait4(child, &status, 0, &usage);
                run.timed_out = true;
                return run;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peak_kib = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

long child_peak_kib(const std::function<int()>& work) {
    // Empties the stdio buffers first, since the child gets a copy of them and could write the
    // same text again.
    std::fflush(nullptr);
    const pid_t child = fork();
    // _exit skips the exit handlers and stream flushing inherited from the parent.
    if (child == 0) _exit(work());
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

std::vector<ProcessRun> median_runs_in_turn(const std::vector<std::vector<std::string>>& programs, int repeats) {
    std::vector<std::vector<ProcessRun>> runs(programs.size());
    for (int i = 0; i < repeats; ++i)
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const ProcessRun run = run_program(programs[p]);
            if (!run.ok) return {};
            runs[p].push_back(run);
        }
    std::vector<ProcessRun> medians;
    for (auto& each : runs) {
        std::sort(each.begin(), each.end(), [](const ProcessRun& a, const ProcessRun& b) { return a.seconds < b.seconds; });
        // An even count takes the slower of the two middle runs: of 4, index 2, the third fastest.
        // Averaging would make up a run that never happened.
        medians.push_back(each[each.size() / 2]);
    }
    return medians;
}

ProcessRun median_of(const std::vector<std::string>& argv, int repeats) {
    std::vector<ProcessRun> runs;
    for (int i = 0; i < repeats; ++i) {
        const ProcessRun run = run_program(argv);
        // Hands back the failed run itself, so the caller can still see timed_out and ok.
        if (!run.ok) return run;
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end(), [](const ProcessRun& a, const ProcessRun& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

long own_peak_kib() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long peak = -1;
    // Lines that don't start with VmHWM leave peak at -1, which is also the answer if none
    // matches.
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
    std::fclose(status);
    return peak;
}

std::string make_temp_folder(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string name = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X's inside name itself, so name then holds the real path.
    return mkdtemp(name.data()) == nullptr ? std::string() : name;
}

}  // namespace bench
