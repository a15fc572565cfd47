// End credits from whatever first-pass log a user has: the statistics log
// that get_endcredits_pos reads, read exactly as it reads it, or the log of
// one of the encoders in encoder_log.h, summed into the same blocks and
// scanned by the same rule.
#ifndef CONVKIT_CREDITS_ANY_LOG_H
#define CONVKIT_CREDITS_ANY_LOG_H

#include <cstdint>
#include <cstdio>
#include <optional>

#include "credits/encoder_log.h"
#include "credits/end_credits.h"

namespace credits {

struct LogDetection {
    LogKind kind = LogKind::statistics;
    Detection detection;
};

// Detects on an encoder's log, open for reading. Frames are summed in
// display order: a frame written up to 64 frames after later ones still goes
// to its own block. The frame numbers are the encoder's (from 0); the last
// frame is the highest.
// The blocks go to `details` too when it is given.
Detection detect_end_credits_in_encoder_log(std::FILE* log, LogKind kind, std::int32_t run_selector,
                                            BlockTable& table, BlockDetails* details = nullptr);

// Opens the log (open_log), recognises its kind, detects and closes it;
// nothing when it cannot be opened.
std::optional<LogDetection> detect_end_credits_in_any_log(const char* log_name, std::int32_t run_selector,
                                                          BlockTable& table, BlockDetails* details = nullptr);

}  // namespace credits

#endif
