/*
 * Writes synthetic AVI files from a plan and tells the caller at which offsets everything landed.
 * The plan's frames are first sorted into one time-ordered list of steps, which is then written
 * front to back as chunks. Sizes, frame totals and super indexes are known only later, so room is
 * left for them and patched once the data is out. The offsets noted while writing frames feed the
 * layout, the idx1 entries and the ix## indexes alike. Small helpers build frame lists, an MP3
 * track and MPEG-4 frame heads for such plans, and one edits the key flags of a finished file.
 */
#include "support/avi_fixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr std::uint32_t unknown_size = 0xFFFFFFFFu;
constexpr std::uint32_t kAviIndexList = 0x01;  // AVIIF_LIST
constexpr std::uint32_t kAviIndexKeyFrame = 0x10;  // AVIIF_KEYFRAME
constexpr std::uint32_t delta_frame_bit = 0x80000000u;
constexpr std::size_t super_index_room = 256;  // entries reserved in each indx, as ffmpeg does
constexpr std::size_t junk_before_movi = 13;   // odd on purpose: its pad byte must be skipped

Bytes le32_bytes(std::uint32_t v) {
    return Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

void append32(Bytes& bytes, std::uint32_t v) {
    const Bytes b = le32_bytes(v);
    bytes.insert(bytes.end(), b.begin(), b.end());
}

// Sequential writer that can leave holes and go back to fill sizes in.
class Emitter {
public:
    // Truncating drops what an earlier file at this path held, so holes left by skip() read as
    // zeros rather than as old data.
    explicit Emitter(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {
        if (!out_) throw std::runtime_error("cannot write " + path);
    }
    std::int64_t position() const { return position_; }
    void bytes(const std::uint8_t* data, std::size_t count) {
        out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count));
        position_ += static_cast<std::int64_t>(count);
    }
    void bytes(const Bytes& data) { bytes(data.data(), data.size()); }
    void le16(std::uint16_t v) { std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)}; bytes(b, 2); }
    void le32(std::uint32_t v) {
        std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        bytes(b, 4);
    }
    void le64(std::uint64_t v) { le32(std::uint32_t(v)); le32(std::uint32_t(v >> 32)); }
    // Writes exactly four bytes whatever the length: short codes are filled up with spaces and
    // longer ones cut, so the fields after it keep their offsets.
    void code(const std::string& fourcc) {
        std::uint8_t b[4] = {' ', ' ', ' ', ' '};
        for (std::size_t i = 0; i < 4 && i < fourcc.size(); ++i) b[i] = static_cast<std::uint8_t>(fourcc[i]);
        bytes(b, 4);
    }
    void zeros(std::size_t count) { bytes(Bytes(count, 0)); }
    // Moves forward without writing: a hole in the file.
    void skip(std::uint64_t count) {
        // Seeking past the end does not lengthen the file by itself; the gap becomes part of it
        // when a later write lands beyond it, or when write_avi resizes the file at the end.
        position_ += static_cast<std::int64_t>(count);
        out_.seekp(position_);
    }
    // Overwrites bytes already emitted and returns to the writing position. position_ stays as it
    // was, so patching in the middle of a chunk does not disturb the size worked out for it.
    void patch(std::int64_t at, const Bytes& data) {
        out_.seekp(at);
        out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out_.seekp(position_);
    }
    void patch32(std::int64_t at, std::uint32_t value) { patch(at, le32_bytes(value)); }
    // The writes above are not checked one by one. A failed stream stays failed, so this single
    // test after closing catches errors from any of them, the last flush included.
    void close() {
        out_.close();
        if (!out_) throw std::runtime_error("writing the AVI fixture failed");
    }

private:
    std::ofstream out_;
    std::int64_t position_ = 0;
};

// A chunk whose size is filled in when it ends.
struct Open {
    // Offset of the four-byte size field; the chunk's header starts 4 bytes before it and its data
    // 4 bytes after.
    std::int64_t size_at;
};

Open begin_chunk(Emitter& e, const std::string& id) {
    e.code(id);
    Open open{e.position()};
    e.le32(0);
    return open;
}

// The type is written after the size field and so counts towards the list's size, as RIFF
// requires.
Open begin_list(Emitter& e, const std::string& id, const std::string& type) {
    Open open = begin_chunk(e, id);
    e.code(type);
    return open;
}

// Fills in the size and pads the chunk to an even length.
void end_chunk(Emitter& e, Open open, bool unknown = false) {
    // The size leaves out the 8-byte header and the pad byte: 13 bytes of data give size 13 and
    // one zero after them. An enclosing list ends later and so counts that pad byte; nested chunks
    // must therefore be ended innermost first.
    const std::int64_t size = e.position() - open.size_at - 4;
    e.patch32(open.size_at, unknown ? unknown_size : static_cast<std::uint32_t>(size));
    if (size % 2 != 0) e.zeros(1);
}

// Holds for n below 100, which bounds the number of streams: 7 gives "07".
std::string two_digits(std::size_t n) {
    return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
}

std::string chunk_id(const AviPlan& plan, std::size_t stream) {
    return two_digits(stream) + plan.streams[stream].chunk_kind;
}

bool uses_odml(AviIndex index) { return index == AviIndex::opendml || index == AviIndex::opendml_and_idx1; }
bool uses_idx1(AviIndex index) { return index != AviIndex::none && index != AviIndex::opendml; }

struct Step {
    std::size_t stream;
    std::size_t frame;
};

// Every frame of every stream in time order; ties go to the lower stream.
std::vector<Step> interleave(const AviPlan& plan) {
    std::vector<Step> steps;
    for (std::size_t s = 0; s < plan.streams.size(); ++s) {
        for (std::size_t f = 0; f < plan.streams[s].frames.size(); ++f) steps.push_back({s, f});
    }
    // A stream with rate 0 would divide by zero, so all its frames count as time 0. Otherwise 25
    // fps video frame 1 falls at 0.040 s and MP3 chunk 1 at 1152 / 44100 = 0.026 s, which puts the
    // audio chunk first.
    auto time = [&](const Step& step) {
        const AviStreamPlan& st = plan.streams[step.stream];
        return st.rate == 0 ? 0.0 : double(step.frame) * st.scale / st.rate;
    };
    std::stable_sort(steps.begin(), steps.end(), [&](const Step& a, const Step& b) {
        const double ta = time(a), tb = time(b);
        return ta != tb ? ta < tb : a.stream < b.stream;
    });
    return steps;
}

// A written frame as the indexes need it: header is the offset from the start of the file, size
// leaves out the pad byte.
struct IndexedChunk {
    std::size_t stream;
    std::int64_t header;
    std::uint32_t size;
    bool key;
};

// Writes the header list of stream s and notes in indx_at[s] where its reserved index chunk
// starts, so that write_avi can fill it in at the end.
void write_strl(Emitter& e, const AviPlan& plan, std::size_t s, std::vector<std::int64_t>& indx_at) {
    const AviStreamPlan& st = plan.streams[s];
    const bool video = st.type == "vids";
    Open strl = begin_list(e, "LIST", "strl");
    Open strh = begin_chunk(e, "strh");
    e.code(st.type);
    e.code(st.handler);
    e.le32(0);  // flags
    e.le16(0);  // priority
    e.le16(0);  // language
    e.le32(0);  // initial frames
    e.le32(st.scale);
    e.le32(st.rate);
    e.le32(0);  // start
    // A length set in the plan changes only this field, not the frames written, so a header can be
    // made to disagree with the data.
    e.le32(st.length ? *st.length : static_cast<std::uint32_t>(st.frames.size()));
    e.le32(0);            // suggested buffer size
    e.le32(0xFFFFFFFFu);  // quality
    e.le32(0);            // sample size
    e.le16(0); e.le16(0); e.le16(video ? 320 : 0); e.le16(video ? 240 : 0);
    end_chunk(e, strh);
    Open strf = begin_chunk(e, "strf");
    if (video) {
        // A 40-byte BITMAPINFOHEADER for 320x240 at 24 bits, matching the frame size in strh and
        // avih.
        e.le32(40); e.le32(320); e.le32(240); e.le16(1); e.le16(24);
        e.code(st.compression);
        e.le32(320 * 240 * 3); e.le32(0); e.le32(0); e.le32(0); e.le32(0);
    } else {
        // An 18-byte WAVEFORMATEX: format tag 0x55 is MP3, here stereo at 44.1 kHz and 16000 bytes
        // per second. Every stream type other than "vids" gets it.
        e.le16(0x55); e.le16(2); e.le32(44100); e.le32(16000); e.le16(1); e.le16(0); e.le16(0);
    }
    end_chunk(e, strf);
    if (!st.name.empty()) {
        Open strn = begin_chunk(e, "strn");
        e.bytes(Bytes(st.name.begin(), st.name.end()));
        e.zeros(1);
        end_chunk(e, strn);
    }
    // ffmpeg reserves the room of a super index in every file and leaves it
    // as JUNK when the file needs none.
    Open indx = begin_chunk(e, uses_odml(plan.index) ? "indx" : "JUNK");
    indx_at[s] = indx.size_at - 4;
    // 24 bytes of index header and 256 entries of 16 bytes, 4120 in all. The room has to be taken
    // now, because data written after it cannot be moved later.
    e.zeros(24 + super_index_room * 16);
    end_chunk(e, indx);
    end_chunk(e, strl);
}

}  // namespace

AviLayout write_avi(const std::string& path, const AviPlan& plan) {
    AviLayout layout;
    layout.chunk_offsets.resize(plan.streams.size());
    const bool odml = uses_odml(plan.index);
    Emitter e(path);
    std::vector<std::int64_t> indx_at(plan.streams.size(), -1);

    layout.riff_offsets.push_back(e.position());
    Open riff = begin_list(e, "RIFF", "AVI ");
    Open hdrl = begin_list(e, "LIST", "hdrl");
    Open avih = begin_chunk(e, "avih");
    const AviStreamPlan* first = plan.streams.empty() ? nullptr : &plan.streams.front();
    // Microseconds per frame of the first stream, rounded down: 25 / 1 gives 40000, 30000 / 1001
    // gives 33366. Without streams or with rate 0 it is 0.
    e.le32(first && first->rate ? std::uint32_t(1000000.0 * first->scale / first->rate) : 0);
    e.le32(0);
    e.le32(0);
    e.le32(plan.avih_flags);
    const std::int64_t total_frames_at = e.position();
    e.le32(0);
    e.le32(0);
    e.le32(static_cast<std::uint32_t>(plan.streams.size()));
    e.le32(0);
    e.le32(320);
    e.le32(240);
    e.zeros(16);
    end_chunk(e, avih);
    for (std::size_t s = 0; s < plan.streams.size(); ++s) write_strl(e, plan, s, indx_at);
    // A total set in the plan brings this list into files without OpenDML indexes too. When unset,
    // it is the first stream's frame count over all RIFF chunks, whereas avih gets the count of
    // the first RIFF only.
    if (odml || plan.dmlh_total_frames) {
        Open list = begin_list(e, "LIST", "odml");
        Open dmlh = begin_chunk(e, "dmlh");
        e.le32(plan.dmlh_total_frames ? *plan.dmlh_total_frames
                                      : static_cast<std::uint32_t>(first ? first->frames.size() : 0));
        e.zeros(244);
        end_chunk(e, dmlh);
        end_chunk(e, list);
    }
    end_chunk(e, hdrl);
    Open junk = begin_chunk(e, "JUNK");
    e.zeros(junk_before_movi);
    end_chunk(e, junk);

    // Per stream: the super index entries (ix## offset, size, duration).
    struct SuperEntry { std::int64_t offset; std::uint32_t size; std::uint32_t duration; };
    std::vector<std::vector<SuperEntry>> super(plan.streams.size());
    std::vector<IndexedChunk> first_riff_chunks;
    std::vector<std::int64_t> rec_headers;  // LIST rec headers of the first RIFF, for idx1
    std::int64_t riff_start = layout.riff_offsets.back();

    const std::vector<Step> steps = interleave(plan);
    std::size_t next = 0;
    bool leading = true;
    Open current_riff = riff;
    // Each pass writes one RIFF chunk's movi list and indexes. The test for the end comes last, so
    // a plan without frames still gets an empty movi list.
    while (true) {
        layout.movi_offsets.push_back(e.position());
        Open movi = begin_list(e, "LIST", "movi");
        const std::int64_t movi_data = e.position();
        std::vector<std::vector<IndexedChunk>> segment(plan.streams.size());
        while (next < steps.size()) {
            // Checked before a step, not within it, so a movi list can exceed the limit by up to
            // one step. With a limit above 0 an empty list takes at least one step, which keeps
            // the outer loop moving on.
            if (odml && e.position() - movi_data >= static_cast<std::int64_t>(plan.riff_limit)) break;
            // One interleave step: the frames at the same time, optionally in a rec list.
            std::size_t group_end = next + 1;
            // Groups neighbouring steps with equal frame numbers. With 25 fps video (v) and MP3
            // (a) the order v0 a0 a1 v1 a2 a3 v2 gives the lists v0 a0 and a1 v1, then one each
            // for a2, a3 and v2.
            if (plan.rec_lists) {
                while (group_end < steps.size() && steps[group_end].frame == steps[next].frame) ++group_end;
            }
            Open rec{};
            if (plan.rec_lists) {
                if (leading) rec_headers.push_back(e.position());
                rec = begin_list(e, "LIST", "rec ");
            }
            for (; next < group_end; ++next) {
                const Step& step = steps[next];
                const AviFrame& frame = plan.streams[step.stream].frames[step.frame];
                const std::int64_t header = e.position();
                layout.chunk_offsets[step.stream].push_back(header);
                e.code(chunk_id(plan, step.stream));
                e.le32(frame.size);
                if (plan.sparse) {
                    // The hole includes the pad byte, so a 301-byte frame moves on by 302. The
                    // frame's head is not written in a sparse file.
                    e.skip(frame.size + (frame.size & 1));
                } else {
                    Bytes data(frame.size + (frame.size & 1), 0);
                    // A head longer than the frame is cut to the frame's size, so it cannot run
                    // into the pad byte or beyond the buffer.
                    std::copy_n(frame.head.begin(), std::min<std::size_t>(frame.head.size(), frame.size), data.begin());
                    e.bytes(data);
                }
                const IndexedChunk chunk{step.stream, header, frame.size, frame.key};
                segment[step.stream].push_back(chunk);
                if (leading) first_riff_chunks.push_back(chunk);
            }
            if (plan.rec_lists) end_chunk(e, rec);
        }
        if (odml) {
            for (std::size_t s = 0; s < plan.streams.size(); ++s) {
                // A stream without frames in this RIFF gets neither an ix## chunk nor a super
                // index entry for it.
                if (segment[s].empty()) continue;
                layout.index_offsets.push_back(e.position());
                const std::int64_t ix_at = e.position();
                Open ix = begin_chunk(e, "ix" + two_digits(s));
                e.le16(2);
                e.bytes(Bytes{0, 1});  // sub type 0, AVI_INDEX_OF_CHUNKS
                e.le32(static_cast<std::uint32_t>(segment[s].size()));
                e.code(chunk_id(plan, s));
                e.le64(static_cast<std::uint64_t>(riff_start));
                e.le32(0);
                for (const IndexedChunk& c : segment[s]) {
                    // Entries point at the frame's data, 8 bytes past its header, and count from
                    // the RIFF's start given as the base above. This keeps them within 32 bits in
                    // files past 4 GiB, as long as each RIFF stays below that.
                    e.le32(static_cast<std::uint32_t>(c.header + 8 - riff_start));
                    // The top bit marks a frame that is not a key frame: a 300-byte delta frame is
                    // stored as 0x8000012C. Frame sizes must therefore stay below 2^31.
                    e.le32(c.size | (c.key ? 0 : delta_frame_bit));
                }
                end_chunk(e, ix);
                // The size here includes the 8-byte chunk header: three frames make 24 + 3 * 8 + 8
                // = 56 bytes. The duration is the number of frames indexed.
                super[s].push_back({ix_at, static_cast<std::uint32_t>(e.position() - ix_at),
                                    static_cast<std::uint32_t>(segment[s].size())});
            }
        }
        end_chunk(e, movi, plan.unknown_sizes);
        if (leading && uses_idx1(plan.index)) {
            layout.idx1_offset = e.position();
            Open idx1 = begin_chunk(e, "idx1");
            // Eight bytes past the list's header stands the "movi" type itself, so the first chunk
            // after it has offset 4.
            const std::int64_t base = plan.index == AviIndex::idx1_absolute ? 0 : layout.movi_offsets.front() + 8;
            std::size_t rec = 0;
            for (const IndexedChunk& c : first_riff_chunks) {
                // A rec list's entry precedes the entries of its chunks.
                if (rec < rec_headers.size() && rec_headers[rec] < c.header) {
                    e.code("rec ");
                    e.le32(kAviIndexList);
                    e.le32(static_cast<std::uint32_t>(rec_headers[rec] - base));
                    e.le32(0);
                    ++rec;
                }
                e.code(chunk_id(plan, c.stream));
                e.le32(c.key ? kAviIndexKeyFrame : 0);
                e.le32(static_cast<std::uint32_t>(c.header - base));
                e.le32(c.size);
            }
            end_chunk(e, idx1);
        }
        if (leading) e.patch32(total_frames_at, static_cast<std::uint32_t>(segment.empty() ? 0 : segment[0].size()));
        // The RIFF is closed after idx1 so that its size covers the index as well.
        end_chunk(e, current_riff, plan.unknown_sizes);
        leading = false;
        if (next >= steps.size()) break;
        // Taken before the new header is written, since the ix## offsets of this RIFF count from
        // that header.
        riff_start = e.position();
        layout.riff_offsets.push_back(riff_start);
        current_riff = begin_list(e, "RIFF", "AVIX");
    }

    if (odml) {
        for (std::size_t s = 0; s < plan.streams.size(); ++s) {
            // More entries than the reserved room holds would overwrite the chunks that follow it.
            if (super[s].size() > super_index_room) throw std::runtime_error("AVI fixture: too many RIFF chunks");
            Bytes table;
            append32(table, 4);  // wLongsPerEntry 4, sub type 0, AVI_INDEX_OF_INDEXES
            append32(table, static_cast<std::uint32_t>(super[s].size()));
            const std::string id = chunk_id(plan, s);
            table.insert(table.end(), id.begin(), id.end());
            for (int i = 0; i < 3; ++i) append32(table, 0);
            for (const SuperEntry& entry : super[s]) {
                append32(table, static_cast<std::uint32_t>(entry.offset));
                append32(table, static_cast<std::uint32_t>(static_cast<std::uint64_t>(entry.offset) >> 32));
                append32(table, entry.size);
                append32(table, entry.duration);
            }
            // Skips the chunk's id and size, which already cover the whole room; entries not used
            // remain zero.
            e.patch(indx_at[s] + 8, table);
        }
    }
    layout.file_size = static_cast<std::uint64_t>(e.position());
    e.close();
    // A trailing hole is only a hole once the file reaches past it.
    std::filesystem::resize_file(path, layout.file_size);
    return layout;
}

std::vector<AviFrame> frames_with_gop(std::size_t count, std::size_t gop, std::uint32_t size) {
    std::vector<AviFrame> frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        frames[i].size = size;
        // The case of gop 0 is split off because i % 0 is undefined. With gop 12 the key frames
        // are 0, 12, 24 and so on.
        frames[i].key = gop == 0 ? i == 0 : i % gop == 0;
    }
    return frames;
}

AviStreamPlan mp3_audio(std::size_t count, std::uint32_t size) {
    AviStreamPlan audio;
    audio.type = "auds";
    audio.handler = "";
    audio.chunk_kind = "wb";
    audio.scale = 1152;
    audio.rate = 44100;
    // A gop of 1 makes every chunk a key frame, as each MP3 chunk is indexed as one.
    audio.frames = frames_with_gop(count, 1, size);
    return audio;
}

std::size_t flag_every_frame_key(const std::string& path, std::size_t stream) {
    Bytes bytes = read_file(path);
    // Looks for the letters anywhere in the bytes instead of walking the chunks, so frame data in
    // the file must not contain "indx" or "idx1".
    const auto find = [&](const std::string& id, std::size_t from) {
        return std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), id.begin(), id.end());
    };
    if (find("indx", 0) != bytes.end()) throw std::runtime_error(path + " has an OpenDML index");
    const auto idx1 = find("idx1", 0);
    if (idx1 == bytes.end() || bytes.end() - idx1 < 8) throw std::runtime_error(path + " has no idx1");
    const std::size_t at = static_cast<std::size_t>(idx1 - bytes.begin()) + 8;
    // The size stored in the idx1 header is cut to the bytes really present, so a truncated file
    // is not read past its end.
    const std::size_t size = std::min<std::size_t>(bytes.size() - at, bytes[at - 4] | bytes[at - 3] << 8 |
                                                                          bytes[at - 2] << 16 |
                                                                          static_cast<std::size_t>(bytes[at - 1]) << 24);
    const std::string id = two_digits(stream);
    std::size_t flagged = 0;
    for (std::size_t entry = at; entry + 16 <= at + size; entry += 16) {
        // Compares only the stream digits, so "00dc" and "00db" both match stream 0 while "rec "
        // entries are passed over.
        if (bytes[entry] != id[0] || bytes[entry + 1] != id[1]) continue;
        // The flags follow the four-byte id in little-endian order, so bit 0x10 lies in their
        // first byte; the other flags are kept. Entries already flagged are counted too.
        bytes[entry + 4] |= 0x10;  // AVIIF_KEYFRAME
        ++flagged;
    }
    write_file(path, bytes);
    return flagged;
}

Bytes mpeg4_frame_head(int vop_coding_type, bool with_vol) {
    // visual_object_sequence_start_code with a profile, a VO, then a VOL
    // start code and a few bytes of it.
    static const Bytes sequence_headers = {0x00, 0x00, 0x01, 0xB0, 0xF5, 0x00, 0x00, 0x01, 0xB5, 0x09, 0x00,
                                           0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x20, 0x00, 0x84, 0x5D, 0x4C};
    Bytes head = with_vol ? sequence_headers : Bytes{};
    for (const std::uint8_t byte : {0x00, 0x00, 0x01, 0xB6}) head.push_back(byte);
    head.push_back(static_cast<std::uint8_t>(vop_coding_type << 6 | 0x10));
    head.push_back(0x42);
    return head;
}

}  // namespace testing_support
