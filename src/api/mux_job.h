// The state behind a convkit_mux_job: the author's job as the calls build
// it, and the warnings of reading its subtitle files.
#ifndef CONVKIT_API_MUX_JOB_H
#define CONVKIT_API_MUX_JOB_H

#include <optional>
#include <string>
#include <vector>

#include "mux/author/author_ogm.h"

struct convkit_mux_job {
    mux::graph::AuthorJob job;  // avi, ogg and out as given
    bool has_ogg = false;
    // Of the subtitle files, in the order the sink got them.
    std::vector<std::string> warnings;
};

#endif
