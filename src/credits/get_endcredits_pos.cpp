/*
 * Looks for the end credits in a statistics log and passes the two frame positions back through
 * the caller's pointers.
 */
#include "convkit/convkit.h"
#include "credits/end_credits.h"
#include "platform/export_guard.h"

// `extra` is part of the interface and has no effect.
int get_endcredits_pos(char* log_name, long* credits_start, long* last_frame, int run_selector, int) {
    return platform::guard_export(0, [&] {
        credits::BlockTable table;
        const auto detection = credits::detect_end_credits(log_name, run_selector, table);
        // With no detection neither output is written, yet the result is still 0.
        if (detection) {
            *last_frame = detection->last_frame;
            *credits_start = detection->credits_start;
        }
        return 0;
    });
}
