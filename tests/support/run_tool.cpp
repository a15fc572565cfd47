/*
 * Starts a child program with posix_spawnp and gathers what it writes through pipes. Pipe and
 * spawn calls go through one retry helper, and a single poll loop then feeds the input and drains
 * both outputs together, so that neither process blocks on a pipe the other is not emptying. The
 * child is reaped only after that loop. Failures are told in the result's error text, with
 * exit_status left at -1.
 */
#include "support/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

// Failures that a loaded machine gives for a while and then stops giving.
bool passing_shortage(int error) {
    return error == EAGAIN || error == ENOMEM || error == EMFILE || error == ENFILE || error == EINTR ||
           error == ETXTBSY;
}

// Calls `attempt` (0 on success, else an errno value) until it succeeds,
// fails for another reason, or shortages have lasted a minute; the last
// result.
template <typename Attempt>
int retried(Attempt attempt) {
    using Clock = std::chrono::steady_clock;
    // The deadline is looked at only after an attempt, so there is at least one; the pauses run
    // 10, 20, 40 up to 640 ms and then 1000 ms each.
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    auto pause = std::chrono::milliseconds(10);
    for (;;) {
        const int error = attempt();
        if (error == 0 || !passing_shortage(error) || Clock::now() >= give_up) return error;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

int make_pipe(int fds[2]) {
    return retried([&] { return pipe2(fds, O_CLOEXEC) == 0 ? 0 : errno; });
}

void close_all(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) close(fd);
}

// Says on a line of its own, after what the program wrote, why `result`
// has no exit status.
void add_failure(ToolResult& result, const std::string& program, const std::string& what) {
    if (!result.err.empty() && result.err.back() != '\n') result.err += '\n';
    result.err += "run_tool: " + program + " " + what + "\n";
}

}  // namespace

ToolResult run_tool(const std::vector<std::string>& argv, const std::optional<std::string>& input) {
    ToolResult result;
    const std::string& program = argv.at(0);
    int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, in_pipe[2] = {-1, -1};
    int error = make_pipe(out_pipe);
    if (error == 0) error = make_pipe(err_pipe);
    if (error == 0 && input) error = make_pipe(in_pipe);
    if (error != 0) {
        // in_pipe is made last, so an error that leads here means it was never opened; ends still
        // at -1 are skipped.
        close_all({out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]});
        add_failure(result, program, std::string("could not be run: no pipe: ") + std::strerror(error));
        return result;
    }
    // The pipes are close-on-exec, so a program started meanwhile by another
    // thread holds none of their ends open; the child's copies on 0, 1 and 2
    // are made by dup2, which clears the flag.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, so the value goes to retried
    // as it is.
    const int spawned = retried([&] { return posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ); });
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held these write ends, the reads below would never see end of file. After a
    // failed spawn no writer is left, so the loop ends at once.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (input) {
        close(in_pipe[0]);
        // A program that stops reading early must not take the test with it.
        signal(SIGPIPE, SIG_IGN);
        // A blocking write of more than the pipe has room for would stall here while the child
        // waits for its own output to be read.
        fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    }

    pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    std::size_t given = 0;
    // With nothing to send, closing now gives the child end of file at once; poll ignores an entry
    // whose fd is -1.
    if (input && (input->empty() || spawned != 0)) {
        close(in_pipe[1]);
        fds[2].fd = -1;
    }
    // Counts the two outputs only: input the child never reads does not keep the loop going, and
    // its pipe is closed afterwards.
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Tests for any event, not POLLOUT alone: when the child has closed its input, poll
        // reports POLLERR, and the write then fails with EPIPE and closes this end.
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(fds[2].fd, input->data() + given, input->size() - given);
            if (n > 0) given += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || given == input->size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP can come without POLLIN; the read then returns 0, which closes the pipe and
            // counts it off.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    close_all({fds[0].fd, fds[1].fd, fds[2].fd});
    if (spawned != 0) {
        add_failure(result, program, std::string("could not be run: ") + std::strerror(spawned));
        return result;
    }
    int status = 0;
    pid_t waited;
    struct rusage usage {};
    // wait4 gives the usage of this child alone, in which Linux states ru_maxrss in KiB.
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited == pid) result.peak_rss_kib = usage.ru_maxrss;
    if (waited != pid) {
        add_failure(result, program, std::string("could not be waited for: ") + std::strerror(errno));
    } else if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        add_failure(result, program, "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                                         strsignal(WTERMSIG(status)) + ")");
    }
    return result;
}

bool tool_available(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // Empty entries, as in "/usr/bin::/bin", are passed over.
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace testing_support
