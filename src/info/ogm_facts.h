// What an Ogg media file holds, read from its page headers and stream
// headers: the video's frames and frame duration, and each audio stream's
// (Vorbis or OGM audio) samples and rate. The tool reports a muxed file from these.
#ifndef CONVKIT_INFO_OGM_FACTS_H
#define CONVKIT_INFO_OGM_FACTS_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/ogg/page_reader.h"
#include "formats/reference_time.h"

namespace info {

struct OgmAudio {
    long rate = 0;
    std::int64_t samples = 0;  // where the stream ends: its last granule, an OGM stream's last packet after it
    std::uint32_t serial = 0;  // of its pages
};

struct OgmFacts {
    bool video = false;            // a video stream header was found
    std::int64_t frames = 0;       // the last packet's first frame plus its duration
    std::int64_t frame_unit = 0;   // 100 ns units per frame
    std::vector<OgmAudio> audio;   // in the order the streams begin
    std::int64_t bytes = 0;

    double video_seconds() const { return static_cast<double>(frames) * static_cast<double>(frame_unit) / static_cast<double>(formats::kUnitsPerSecond); }
    // The longest stream's length.
    double seconds() const;
};

// The facts gathered page by page, for a walk that reads other facts of the
// same pages as well.
class OgmFactsReader {
public:
    OgmFactsReader();
    ~OgmFactsReader();
    OgmFactsReader(const OgmFactsReader&) = delete;
    OgmFactsReader& operator=(const OgmFactsReader&) = delete;

    // Each page of the file in turn, from its first.
    void take(formats::ogg::PageWalker& pages);
    // The facts of the pages taken, the file holding `bytes` of whole
    // pages; reads in `file` the duration bytes of the streams' last packets.
    void finish(std::FILE* file, std::int64_t bytes, OgmFacts& facts);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Walks every page of `name`; false when it cannot be read or holds no page.
bool read_ogm_facts(const std::string& name, OgmFacts& facts);

}  // namespace info

#endif
