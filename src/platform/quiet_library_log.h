// FFmpeg's libraries log to stderr, which this library never writes on, so
// every call into them runs with their log silenced. Their log level is one
// for the process: callers on several threads silence it together, the first
// saving the level the host had and the last putting it back, so that one
// caller's end never lets another's messages out, nor leaves the host's
// level lost.
#ifndef CONVKIT_PLATFORM_QUIET_LIBRARY_LOG_H
#define CONVKIT_PLATFORM_QUIET_LIBRARY_LOG_H

namespace platform {

class QuietLibraryLog {
public:
    // `get_level` and `set_level` are av_log_get_level and av_log_set_level
    // of the one libavutil the process has loaded; `quiet` is AV_LOG_QUIET.
    QuietLibraryLog(int (*get_level)(), void (*set_level)(int), int quiet);
    ~QuietLibraryLog();
    QuietLibraryLog(const QuietLibraryLog&) = delete;
    QuietLibraryLog& operator=(const QuietLibraryLog&) = delete;

private:
    void (*set_level_)(int);
};

}  // namespace platform

#endif
