// The cut as a whole: checks, the three files, the state, the stages.
#ifndef CONVKIT_OGG_CUT_OGG_FILE_H
#define CONVKIT_OGG_CUT_OGG_FILE_H

#include "ogg/cut_state.h"
#include "ogg/ogg_function_table.h"

namespace ogg {

// cut_ogg_file over the entry points in `lib`: 0 when both halves were
// written, 1 on every failure, after a diagnostic line on stderr. The
// outputs take their names only when both are written (see
// platform/safe_output.h): a failed cut leaves files of those names as they
// were and creates none. The one exception is a cut point at or past the
// stream's end: the first output then holds the whole stream and the second
// its headers only ("Second file will be empty"), both are kept, and the
// result is 1.
int cut_file(const OggFunctionTable& lib, const char* input, const char* first_output, const char* second_output,
             long cut_point);

// How a cut ended, for callers that tell their user what the files hold.
enum class CutOutcome {
    cut,                    // both halves written
    whole_stream_in_first,  // the cut point lay at or past the end: kept outputs, result 1
    nothing_past_the_end,   // so did it, and the outputs were left as they were
    failed,                 // outputs left as they were
    cancelled,              // the caller's watch stopped it: outputs left as they were
};

// What a cut point at or past the end makes of the outputs: the export
// keeps both halves, as hosts expect; a caller that counts it a failure
// leaves the files of those names as they were.
enum class PastTheEnd { keep_both, keep_nothing };

// cut_file, with its outcome; `watch` (may be null) is told of each read step.
CutOutcome cut_file_outcome(const OggFunctionTable& lib, const char* input, const char* first_output,
                            const char* second_output, long cut_point,
                            PastTheEnd past_the_end = PastTheEnd::keep_both, const CutWatch* watch = nullptr);

}  // namespace ogg

#endif
