/*
 * Runs outside media tools on a file and boils their text output down to counts, lists and
 * strings. Most functions build an argument list, hand it to run_tool and pick lines out of what
 * comes back, so they depend on the exact wording and column order those tools print. The Vorbis
 * path differs: a small Ogg page walker finds the streams, copies one at a time into a file and
 * lets oggdec decode it. Functions that take a scratch folder use fixed file names in it, so a
 * later call overwrites an earlier one's files and simultaneous calls need separate folders.
 */
#include "ogm_checks.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "support/run_tool.h"

namespace ogm_checks {

using testing_support::Bytes;
using testing_support::run_tool;

std::string ffprobe_warnings(const std::string& file) {
    const auto result = run_tool({"ffprobe", "-v", "warning", "-i", file});
    return result.out + result.err;
}

// The null muxer discards what is decoded, so at this log level a file that decodes without errors
// gives an empty string.
std::string ffmpeg_decode_errors(const std::string& file) {
    const auto result = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"});
    return result.out + result.err;
}

// Times stay as text, so a value that is not a number still takes its place in the list.
std::vector<std::string> start_times(const std::string& file) {
    const auto result = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream=start_time", "-of", "csv=p=0", file});
    std::vector<std::string> times;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) times.push_back(line);
    return times;
}

// Each packet's pts is compared with the pts plus duration of the one before. Rows "0,1024",
// "1024,1024", "3072,1024" give 1: the third should begin at 2048. The expectation then restarts
// from the packet just read, so one jump counts once rather than for every packet after it.
int packet_time_gaps(const std::string& file, const std::string& stream) {
    const auto result = run_tool({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                  "packet=pts,duration", "-of", "csv=p=0", file});
    int gaps = 0;
    long long expected = -1;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        long long pts = 0, duration = 0;
        // A row without two numbers is skipped and leaves the expectation as it was, so the next
        // readable packet is measured against the last readable one.
        if (std::sscanf(line.c_str(), "%lld,%lld", &pts, &duration) != 2) continue;
        if (expected >= 0 && pts != expected) ++gaps;
        expected = pts + duration;
    }
    return expected >= 0 ? gaps : -1;
}

std::vector<VideoPacket> video_packets(const std::string& file) {
    const auto result =
        run_tool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-"});
    std::vector<VideoPacket> packets;
    std::istringstream lines(result.out);
    std::string line;
    long num = 1, den = 1;
    while (std::getline(lines, line)) {
        // Has to come before the test for '#', which would drop this line too. With a time base of
        // 1/25, a pts of 50 becomes 50 * 1 / 25 = 2 seconds.
        if (std::sscanf(line.c_str(), "#tb 0: %ld/%ld", &num, &den) == 2) continue;
        if (line.empty() || line[0] == '#') continue;
        // stream, dts, pts, duration, size, hash
        std::vector<std::string> fields;
        // The columns are padded with spaces; stripping them keeps size_and_hash independent of
        // the column widths.
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, ',')) fields.push_back(field.substr(field.find_first_not_of(' ')));
        if (fields.size() != 6) continue;
        VideoPacket packet;
        packet.size_and_hash = fields[4] + " " + fields[5];
        packet.time = std::stod(fields[2]) * static_cast<double>(num) / static_cast<double>(den);
        packets.push_back(packet);
    }
    return packets;
}

std::vector<std::string> decoded_pictures(const std::string& file) {
    const auto result = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:v", "-fps_mode",
                                  "passthrough", "-f", "framemd5", "-"});
    std::vector<std::string> pictures;
    std::istringstream lines(result.out);
    std::string line;
    // The hash is whatever follows the last comma, including any space before it, so compare these
    // strings with each other and not with a bare MD5.
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#') pictures.push_back(line.substr(line.rfind(',') + 1));
    return pictures;
}

// Every kept line ends in a newline, even if the text's last line had none. An empty phrase
// matches every line and leaves nothing.
std::string without_lines(const std::string& text, const std::string& phrase) {
    std::istringstream lines(text);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.find(phrase) == std::string::npos) kept += line + "\n";
    return kept;
}

namespace {

// Positions are offsets into the buffer given to pages_of and mean nothing for another one. The
// length covers header, segment table and body.
struct PageView {
    std::size_t offset, length;
    std::uint32_t serial;
    bool bos;
    std::size_t body;  // offset of the body
};

// Walks from page to page by computed length: 27 header bytes, a table of as many bytes as byte 26
// says, then a body as long as the table's sum. Segments of 255 and 45 make a page of 27 + 2 + 300
// = 329 bytes. The walk ends at the first place that holds no complete page, and checksums are not
// looked at.
std::vector<PageView> pages_of(const Bytes& b) {
    std::vector<PageView> pages;
    std::size_t at = 0;
    while (at + 27 <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0) {
        const std::size_t segments = b[at + 26];
        // The table must lie within the buffer before its entries are summed.
        if (at + 27 + segments > b.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        const std::size_t length = 27 + segments + body;
        // A page cut short is left out, so every view returned lies wholly inside the buffer;
        // stream_pages copies by these bounds without checking again.
        if (at + length > b.size()) break;
        // Byte 14 starts the serial number; bit 2 of byte 5 marks the first page of a logical
        // stream.
        pages.push_back({at, length, testing_support::le32_at(b, at + 14), (b[at + 5] & 2) != 0, at + 27 + segments});
        at += length;
    }
    return pages;
}

}  // namespace

std::vector<std::uint32_t> vorbis_serials(const Bytes& file) {
    std::vector<std::uint32_t> serials;
    for (const PageView& page : pages_of(file))
        if (page.bos && page.body + 7 <= file.size() && std::memcmp(&file[page.body], "\x01vorbis", 7) == 0)
            serials.push_back(page.serial);
    return serials;
}

// Pages are copied unaltered and in file order, so their checksums and sequence numbers still
// hold.
Bytes stream_pages(const Bytes& file, std::uint32_t serial) {
    Bytes out;
    for (const PageView& page : pages_of(file))
        if (page.serial == serial) out.insert(out.end(), file.begin() + page.offset, file.begin() + page.offset + page.length);
    return out;
}

Bytes oggdec_pcm(const std::string& file, const std::string& scratch) {
    const std::string raw = scratch + "/decoded.raw";
    const auto result = run_tool({"oggdec", "-Q", "-R", "-o", raw, file});
    // Returning here keeps a decoded.raw left by an earlier call from passing as this file's
    // sound.
    if (result.exit_status != 0) return {};
    return testing_support::read_file(raw);
}

// Each stream is decoded before the next overwrites the same stream.ogg. One that fails adds an
// empty entry, so positions keep matching vorbis_serials.
std::vector<Bytes> vorbis_pcm(const std::string& file, const std::string& scratch) {
    const Bytes bytes = testing_support::read_file(file);
    std::vector<Bytes> pcm;
    for (std::uint32_t serial : vorbis_serials(bytes)) {
        const std::string alone = scratch + "/stream.ogg";
        testing_support::write_file(alone, stream_pages(bytes, serial));
        pcm.push_back(oggdec_pcm(alone, scratch));
    }
    return pcm;
}

Bytes copied_ac3(const std::string& file, int index, const std::string& scratch) {
    const std::string out = scratch + "/copied.ac3";
    // The output name is fixed, so -y is needed for a second call in the same folder to replace
    // the file.
    const auto run = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-map",
                               "0:a:" + std::to_string(index), "-c", "copy", "-f", "ac3", out});
    if (run.exit_status != 0) return {};
    return testing_support::read_file(out);
}

int mkvmerge_tracks(const std::string& file, const std::string& type) {
    const auto result = run_tool({"mkvmerge", "-J", file});
    // This is a plain text search, not JSON parsing, so the space after the colon matters. A run
    // that prints no such text counts as 0.
    const std::string needle = "\"type\": \"" + type + "\"";
    int count = 0;
    for (std::size_t at = result.out.find(needle); at != std::string::npos; at = result.out.find(needle, at + 1)) ++count;
    return count;
}

MplayerPlay mplayer_play(const std::string& file, const std::string& scratch, int audio_stream) {
    // %length% quotes the name, whatever it holds, for mplayer's option parser.
    const std::string sound = scratch + "/mplayer.wav";
    // For "/tmp/s/mplayer.wav" this gives "%18%/tmp/s/mplayer.wav"; the count keeps a colon or
    // comma in the path from ending the value.
    const std::string output = "pcm:fast:file=%" + std::to_string(sound.size()) + "%" + sound;
    std::vector<std::string> argv = {"mplayer", "-really-quiet", "-identify", "-noconfig", "all", "-nolirc", "-demuxer",
                                     "ogg", "-vo", "null", "-ao", output, "-benchmark"};
    // Stream 0 is not requested explicitly but left to mplayer's own choice.
    if (audio_stream > 0) argv.insert(argv.end(), {"-aid", std::to_string(audio_stream)});
    argv.push_back(file);
    const auto result = run_tool(argv);
    MplayerPlay play;
    play.report = result.out + result.err;
    std::istringstream lines(play.report);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ID_VIDEO_ID=", 0) == 0) ++play.video;
        if (line.rfind("ID_AUDIO_ID=", 0) == 0) ++play.audio;
        if (line == "ID_EXIT=EOF") play.to_the_end = true;
        if (line.rfind("ID_AUDIO_CODEC=", 0) == 0) play.audio_codec = line.substr(15);
    }
    return play;
}

namespace {

// Prints, prefixed "[mpv_play]" by mpv: the duration once the file is
// loaded, every subtitle shown, once (read at each new position, since mpv
// announces no change of it; on a busy machine mpv may show a cue again
// as it catches up, which is no second cue of the file — ffmpeg's reading
// counts those), and where playback stood when it reached
// the end of the file. With --keep-open mpv holds the end instead of
// unloading the file, so the position there can still be read (playing as
// fast as it decodes, it stops updating the position it reports as it
// plays once the video has ended), and the script then quits.
const char kMpvScript[] = R"lua(local shown, printed = "", {}
mp.register_event("file-loaded", function()
  print(string.format("duration %.6f", mp.get_property_number("duration", -1)))
end)
mp.observe_property("playback-time", "number", function()
  local text = mp.get_property("sub-text") or ""
  if text ~= shown then
    shown = text
    local cue = string.format("cue %.3f %s", mp.get_property_number("sub-start", -1), (text:gsub("\n", "|")))
    if text ~= "" and not printed[cue] then
      printed[cue] = true
      print(cue)
    end
  end
end)
mp.observe_property("eof-reached", "bool", function(_, eof)
  if eof then
    print(string.format("end %.6f %s", mp.get_property_number("playback-time", -1),
                        mp.get_property("audio-codec-name", "none")))
    mp.command("quit")
  end
end)
)lua";

}  // namespace

// The Lua script and the parser below share a line format, "duration N", "end N CODEC" and "cue
// START TEXT", so a change to one needs the same change in the other. If mpv hangs, timeout ends
// it after 120 seconds and the nonzero exit status leaves to_the_end false.
MpvPlay mpv_play(const std::string& file, const std::string& scratch, bool subtitles, int audio_track) {
    const std::string script = scratch + "/mpv_play.lua";
    testing_support::write_file(script, std::string(kMpvScript));
    // A script that did not load would leave mpv holding the end for ever.
    std::vector<std::string> argv = {"timeout", "-k", "5", "120", "mpv", "--no-config", "--quiet",
                                     "--input-terminal=no", "--osc=no", "--ytdl=no", "--load-stats-overlay=no",
                                     "--load-osd-console=no", "--load-auto-profiles=no", "--vo=null", "--ao=null",
                                     "--ao-null-untimed", "--untimed", "--keep-open=yes", "--script=" + script};
    argv.push_back(subtitles ? "--sid=1" : "--sid=no");
    if (audio_track > 1) argv.push_back("--aid=" + std::to_string(audio_track));
    argv.insert(argv.end(), {"--", file});
    const auto result = run_tool(argv);
    MpvPlay play;
    play.report = result.out + result.err;
    const std::string own = "[mpv_play] ";
    bool ended = false;
    std::istringstream lines(play.report);
    for (std::string line; std::getline(lines, line);) {
        // The script's lines are consumed here, before the bracket test further down would count
        // them as complaints.
        if (line.rfind(own, 0) == 0) {
            std::istringstream words(line.substr(own.size()));
            std::string word;
            words >> word;
            if (word == "duration") words >> play.duration;
            // True only if both the position and the codec name could be read.
            if (word == "end") ended = static_cast<bool>(words >> play.reached >> play.audio_codec);
            if (word == "cue") {
                std::string rest;
                std::getline(words, rest);
                while (!rest.empty() && rest.back() == ' ') rest.pop_back();  // mpv pads its lines
                play.cues.push_back(rest.substr(rest.find_first_not_of(' ')));
            }
            continue;
        }
        if (line.find("Video --vid=") != std::string::npos) ++play.video;
        if (line.find("Audio --aid=") != std::string::npos) ++play.audio;
        if (line.find("Subs  --sid=") != std::string::npos) ++play.subtitles;
        // Its modules' messages come with their names in brackets; the
        // player's own of a broken file are these. (Its "Audio/Video
        // desynchronisation detected!" is not one: playing as fast as it
        // decodes, it says so whenever the machine is busy.)
        if (line.rfind("[", 0) == 0 || line.find("rror") != std::string::npos ||
            line.find("Invalid") != std::string::npos)
            play.complaints += line + "\n";
    }
    // With a duration of 10.0, stopping at 9.85 passes and 9.7 does not. The default of -1 fails
    // the test for a positive duration.
    play.to_the_end = result.exit_status == 0 && ended && play.duration > 0 && play.reached >= play.duration - 0.2;
    return play;
}

std::string ogminfo(const std::string& file) {
    const auto result = run_tool({"ogminfo", file});
    // The added line makes a failed run visible even when ogminfo printed nothing.
    return result.out + result.err + (result.exit_status == 0 ? "" : "\n(exit status not 0)");
}

}  // namespace ogm_checks
