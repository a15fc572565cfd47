/*
 * Walks the movi lists recursively and passes the stream chunks to a visitor, whose false return
 * ends the whole walk, not just the current list. Rebuilding an index is one such visitor: it
 * keeps a single stream's chunks and works out the key flags itself.
 */
#include "formats/riff/movi_walk.h"

#include <algorithm>
#include <vector>

#include "formats/riff/chunk.h"
#include "formats/riff/mpeg4_vop.h"

namespace formats::riff {

namespace {

// Walks the chunks of [begin, end); false once the walk must stop.
bool walk_range(RiffFile& file, std::int64_t begin, std::int64_t end, int depth, const MoviVisitor& visit) {
    ChunkWalker walker(file, begin, end);
    Chunk chunk;
    while (walker.next(chunk)) {
        if (chunk.id == fourcc("LIST")) {
            // The movi list's own chunks are at depth 0, so four nested levels are entered and a
            // fifth is passed over.
            if (depth < kMaxMoviDepth && !walk_range(file, chunk.data, chunk.end, depth + 1, visit)) return false;
            continue;
        }
        const int stream = stream_of_chunk(chunk.id);
        if (stream < 0) continue;
        // Tested after the stream check, so a damaged chunk that names no stream does not stop the
        // walk here.
        if (chunk.truncated || chunk.declared_size == kUnknownChunkSize) return false;
        if (!visit(MoviChunk{chunk.id, static_cast<std::size_t>(stream), chunk.data, chunk.declared_size})) {
            return false;
        }
    }
    return true;
}

}  // namespace

void walk_movi(RiffFile& file, const AviHeaders& headers, const MoviVisitor& visit) {
    for (const MoviList& movi : headers.movi) {
        if (!walk_range(file, movi.data, movi.end, 0, visit)) return;
    }
}

std::size_t rebuild_index(RiffFile& file, const AviHeaders& headers, std::size_t stream,
                          const IndexSink& sink) {
    if (stream >= headers.streams.size()) return 0;
    const StreamInfo& info = headers.streams[stream];
    const bool mpeg4 = info.is_video() && is_mpeg4_visual(info.compression(), info.header.fccHandler);
    std::vector<std::uint8_t> probe(kMpeg4ProbeBytes);
    // Lives outside the visitor because a frame without a VOL header is judged by the last one met
    // in earlier frames.
    Mpeg4StreamState mpeg4_state;
    std::size_t given = 0;
    walk_movi(file, headers, [&](const MoviChunk& chunk) {
        if (chunk.stream != stream || chunk_kind(chunk.id) == chunk_kind("pc")) return true;
        bool key = chunk.size > 0;
        if (mpeg4 && key) {
            const std::size_t count = std::min<std::size_t>(chunk.size, probe.size());
            // A failed probe read only clears the key flag; the frame is still given.
            key = file.read_at(chunk.data, probe.data(), count) && mpeg4_frame_is_key(probe.data(), count, mpeg4_state);
        }
        ++given;
        return sink(IndexEntry{chunk.data, chunk.size, key});
    });
    return given;
}

}  // namespace formats::riff
