// convkit mux beside ogmmerge (and ogmsplit for splits) on the same jobs
// and inputs — an ffmpeg-made XVID AVI, oggenc's Vorbis, an AC-3 file from
// ffmpeg's encoder and an MP3 from LAME — and what the checkers nobody here
// wrote say of every file each writes: ffprobe -v warning, ffmpeg -v error
// decoding to null, ogminfo, mkvmerge -J (its tracks, warnings and errors),
// mplayer and mpv playing to the end (and mpv's complaints). For each file
// also each stream's start and how far each audio stream's last packet ends
// from the video's; for size splits, how far the largest part misses the
// size and how much larger the parts are together than the whole file.
//
// Jobs: the whole file, a size split in parts of at most a third of the
// whole file, and a split every 10 s (ogmsplit -t 10), each with the Vorbis
// track alone, with the AC-3 file beside it and with the MP3 file. A job
// convkit refuses is reported as refused.
//
// The goal's figure: how many of convkit's files draw any complaint.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ogm_checks.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

const std::string kTool = CONVKIT_TOOL;

// The first line of `text`, at most 90 characters of it.
std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.size() > 90 ? line.substr(0, 87) + "..." : line;
}

int line_count(const std::string& text) {
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) ++lines;
    return lines;
}

// What one checker says of a file: a short cell, and when it complains,
// a line saying what.
struct Verdict {
    std::string cell;
    std::string complaint;  // empty when it has none
};

Verdict lines_verdict(const std::string& text) {
    if (text.empty()) return {"silent", ""};
    return {std::to_string(line_count(text)) + " lines", first_line(text)};
}

// The texts of a JSON array of strings named `key` in mkvmerge's output (a
// crude reader: its warnings and errors hold no brackets of their own).
std::vector<std::string> json_strings(const std::string& json, const std::string& key) {
    std::vector<std::string> texts;
    const std::size_t at = json.find("\"" + key + "\": [");
    if (at == std::string::npos) return texts;
    const std::size_t end = json.find(']', at);
    for (std::size_t open = json.find('"', json.find('[', at)); open < end; open = json.find('"', open)) {
        const std::size_t close = json.find('"', open + 1);
        if (close == std::string::npos || close > end) break;
        texts.push_back(json.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return texts;
}

Verdict mkvmerge_verdict(const std::string& file, int tracks) {
    const auto run = run_tool({"mkvmerge", "-J", file});
    const int listed = ogm_checks::mkvmerge_tracks(file, "video") + ogm_checks::mkvmerge_tracks(file, "audio");
    std::vector<std::string> said = json_strings(run.out, "errors");
    const std::vector<std::string> warnings = json_strings(run.out, "warnings");
    said.insert(said.end(), warnings.begin(), warnings.end());
    Verdict verdict{std::to_string(listed) + " tracks", ""};
    if (listed != tracks) verdict.complaint = "lists " + std::to_string(listed) + " of " + std::to_string(tracks) + " tracks";
    if (!said.empty()) {
        verdict.cell += ", " + std::to_string(said.size()) + " warnings";
        verdict.complaint += (verdict.complaint.empty() ? "" : "; ") + first_line(said[0]);
    }
    return verdict;
}

Verdict ogminfo_verdict(const std::string& file, int tracks) {
    const std::string said = ogm_checks::ogminfo(file);
    int streams = 0;
    std::string odd;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("(ogminfo.c) (v", 0) == 0 || line.rfind("(ogminfo.c) (a", 0) == 0) ++streams;
        else if (!line.empty() && odd.empty()) odd = line;
    }
    Verdict verdict{std::to_string(streams) + " streams", ""};
    if (streams != tracks) verdict.complaint = "lists " + std::to_string(streams) + " of " + std::to_string(tracks);
    if (!odd.empty()) verdict.complaint += (verdict.complaint.empty() ? "" : "; ") + first_line(odd);
    return verdict;
}

Verdict mplayer_verdict(const std::string& file, const std::string& scratch, int audio) {
    if (!testing_support::tool_available("mplayer")) return {"absent", ""};
    const auto play = ogm_checks::mplayer_play(file, scratch);
    if (play.to_the_end && play.video == 1 && play.audio == audio) return {"to the end", ""};
    return {"stopped", "video " + std::to_string(play.video) + ", audio " + std::to_string(play.audio) +
                           (play.to_the_end ? ", reached the end" : ", did not reach the end")};
}

Verdict mpv_verdict(const std::string& file, const std::string& scratch, int audio) {
    if (!testing_support::tool_available("mpv")) return {"absent", ""};
    const auto play = ogm_checks::mpv_play(file, scratch);
    char at[96];
    std::snprintf(at, sizeof at, "ended at %.3f of %.3f s", play.reached, play.duration);
    Verdict verdict{play.to_the_end ? "to the end" : at, ""};
    if (!play.to_the_end || play.video != 1 || play.audio != audio)
        verdict.complaint = std::string(at) + ", video " + std::to_string(play.video) + ", audio " +
                            std::to_string(play.audio);
    if (play.audio_codec == "none") {
        verdict.cell += ", no sound";
        verdict.complaint += (verdict.complaint.empty() ? "" : "; ") + std::string("decoded no sound");
    }
    if (!play.complaints.empty()) {
        verdict.cell += ", " + std::to_string(line_count(play.complaints)) + " complaints";
        verdict.complaint += (verdict.complaint.empty() ? "" : "; ") + first_line(play.complaints);
    }
    return verdict;
}

// Each stream's start, and how far each audio stream's last packet ends
// after the video's (ffprobe's packet times), e.g. "0/0/0" and "+0.000".
struct Timing {
    std::string starts;
    std::string audio_ends;
};

Timing timing(const std::string& file) {
    Timing result;
    for (const std::string& start : ogm_checks::start_times(file)) {
        std::string shown = start;
        if (shown.find('.') != std::string::npos) {
            while (shown.back() == '0') shown.pop_back();
            if (shown.back() == '.') shown.pop_back();
        }
        result.starts += (result.starts.empty() ? "" : "/") + shown;
    }
    const auto types = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file});
    std::vector<std::string> kinds;
    std::istringstream type_lines(types.out);
    for (std::string line; std::getline(type_lines, line);)
        if (!line.empty()) kinds.push_back(line);
    const auto packets = run_tool({"ffprobe", "-v", "error", "-show_entries", "packet=stream_index,pts_time,duration_time",
                                   "-of", "csv=p=0", file});
    std::map<int, double> ends;
    std::istringstream lines(packets.out);
    for (std::string line; std::getline(lines, line);) {
        int stream = 0;
        double pts = 0, duration = 0;
        if (std::sscanf(line.c_str(), "%d,%lf,%lf", &stream, &pts, &duration) == 3)
            ends[stream] = std::max(ends.count(stream) ? ends[stream] : 0.0, pts + duration);
    }
    double video_end = -1;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == "video" && ends.count(static_cast<int>(i))) video_end = ends[static_cast<int>(i)];
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != "audio") continue;
        char cell[32];
        if (video_end < 0 || !ends.count(static_cast<int>(i))) std::snprintf(cell, sizeof cell, "n/a");
        else std::snprintf(cell, sizeof cell, "%+.3f", ends[static_cast<int>(i)] - video_end);
        result.audio_ends += (result.audio_ends.empty() ? "" : "/") + std::string(cell);
    }
    return result;
}

// Checks one file, prints its row and each complaint under it; true when
// nothing complained.
bool check_file(const char* who, const std::string& label, const std::string& file, int audio,
                const std::string& scratch) {
    const int tracks = 1 + audio;
    const std::vector<std::pair<const char*, Verdict>> verdicts = {
        {"ffprobe", lines_verdict(ogm_checks::ffprobe_warnings(file))},
        {"ffmpeg", lines_verdict(ogm_checks::ffmpeg_decode_errors(file))},
        {"ogminfo", ogminfo_verdict(file, tracks)},
        {"mkvmerge", mkvmerge_verdict(file, tracks)},
        {"mplayer", mplayer_verdict(file, scratch, audio)},
        {"mpv", mpv_verdict(file, scratch, audio)},
    };
    const Timing times = timing(file);
    std::printf("  %-8s %-7s %9.3f MB", who, label.c_str(), static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    for (const auto& v : verdicts) std::printf(" | %s %s", v.first, v.second.cell.c_str());
    std::printf(" | starts %s | audio ends %s s after the video\n", times.starts.empty() ? "n/a" : times.starts.c_str(),
                times.audio_ends.empty() ? "n/a" : times.audio_ends.c_str());
    bool clean = true;
    for (const auto& v : verdicts)
        if (!v.second.complaint.empty()) {
            std::printf("      %s: %s\n", v.first, v.second.complaint.c_str());
            clean = false;
        }
    return clean;
}

// The files in `folder` whose names begin with `prefix`, by name.
std::vector<std::string> files_of(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

void remove_files(const std::string& folder, const std::string& prefix) {
    for (const std::string& file : files_of(folder, prefix)) std::filesystem::remove(file);
}

// How the largest of `parts` misses `size` and how much larger they are
// together than `whole`, in percent.
void print_fill(const char* who, const std::vector<std::string>& parts, std::uint64_t size, std::uint64_t whole) {
    std::uint64_t total = 0, largest = 0;
    for (const std::string& part : parts) {
        const std::uint64_t bytes = std::filesystem::file_size(part);
        total += bytes;
        largest = std::max(largest, bytes);
    }
    std::printf("  %-8s %zu parts: the largest %+.2f %% of the size, all together %+.2f %% of the whole file\n", who,
                parts.size(), 100.0 * (static_cast<double>(largest) / static_cast<double>(size) - 1),
                100.0 * (static_cast<double>(total) / static_cast<double>(whole) - 1));
}

struct Counts {
    int files = 0;
    int complained = 0;
};

enum class Split { none, size, every_10_s };

struct Job {
    const char* name;
    std::string audio;  // the AC-3 or MP3 file beside the Vorbis track, or none
    Split split;
};

}  // namespace

int main() {
    for (const char* tool : {"ffmpeg", "ffprobe", "oggenc", "ogmmerge", "ogmsplit", "ogminfo", "mkvmerge"})
        if (!testing_support::tool_available(tool)) {
            std::printf("bench_mux_peers: %s is not installed, skipped\n", tool);
            return 0;
        }
    testing_support::TempDir dir;
    const std::string folder = dir.path().string(), scratch = dir.file("scratch");
    std::filesystem::create_directory(scratch);
    const std::string avi = dir.file("film.avi"), wav = dir.file("film.wav"), ogg = dir.file("film.ogg"),
                      ac3 = dir.file("film.ac3"), mp3 = dir.file("film.mp3");
    const std::vector<std::vector<std::string>> makes = {
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "30",
         "-c:v", "mpeg4", "-vtag", "XVID", "-b:v", "800k", "-g", "30", avi},
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=30.5", "-ac", "2", wav},
        {"oggenc", "-Q", "-o", ogg, wav},
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=30",
         "-af", "aformat=channel_layouts=5.1", "-c:a", "ac3", "-b:a", "448k", ac3},
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=550:sample_rate=44100:duration=30",
         "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", mp3},
    };
    for (const auto& argv : makes) {
        const auto made = run_tool(argv);
        if (made.exit_status != 0) {
            std::printf("bench_mux_peers: %s failed: %s\n", argv[0].c_str(), made.err.c_str());
            return 1;
        }
    }
    const std::vector<Job> jobs = {
        {"Vorbis, whole", "", Split::none},          {"Vorbis + AC-3, whole", ac3, Split::none},
        {"Vorbis + MP3, whole", mp3, Split::none},   {"Vorbis, size split", "", Split::size},
        {"Vorbis + AC-3, size split", ac3, Split::size}, {"Vorbis + MP3, size split", mp3, Split::size},
        {"Vorbis, every 10 s", "", Split::every_10_s}, {"Vorbis + AC-3, every 10 s", ac3, Split::every_10_s},
        {"Vorbis + MP3, every 10 s", mp3, Split::every_10_s},
    };
    Counts ours, theirs;
    int refused = 0;
    for (const Job& job : jobs) {
        std::printf("== %s\n", job.name);
        const int audio = job.audio.empty() ? 1 : 2;
        std::vector<std::string> inputs = {avi, ogg};
        if (!job.audio.empty()) inputs.push_back(job.audio);
        // The whole files first: the size splits' size is a third of convkit's.
        const std::string our_whole = dir.file("whole.ogm"), their_whole = dir.file("merged.ogm");
        std::vector<std::string> mux = {kTool, "mux", avi, ogg, our_whole};
        if (!job.audio.empty()) mux.insert(mux.end(), {"--audio", job.audio});
        std::vector<std::string> merge = {"ogmmerge", "-q", "-o", their_whole};
        merge.insert(merge.end(), inputs.begin(), inputs.end());
        const auto our_run = run_tool(mux), their_run = run_tool(merge);
        if (our_run.exit_status != 0 || their_run.exit_status != 0) {
            std::printf("bench_mux_peers: a whole mux failed: %s%s\n", our_run.err.c_str(), their_run.err.c_str());
            return 1;
        }
        const std::uint64_t size = std::filesystem::file_size(our_whole) / 3;
        std::vector<std::string> our_files, their_files;
        if (job.split == Split::none) {
            our_files = {our_whole};
            their_files = {their_whole};
        } else {
            mux[4] = dir.file("part.ogm");
            if (job.split == Split::size) mux.insert(mux.end(), {"--split-size", std::to_string(size)});
            else mux.insert(mux.end(), {"--split-at", "10,20"});
            const auto split = run_tool(mux);
            if (split.exit_status != 0) {
                std::printf("  convkit  refused: %s", split.err.c_str());
                ++refused;
            } else {
                our_files = files_of(folder, "part");
            }
            std::vector<std::string> cut = {"ogmsplit", "-o", dir.file("cut.ogm")};
            if (job.split == Split::size) cut.insert(cut.end(), {"-s", std::to_string(size) + "B"});
            else cut.insert(cut.end(), {"-t", "10"});
            cut.push_back(their_whole);
            const auto cuts = run_tool(cut);
            if (cuts.exit_status != 0) {
                std::printf("bench_mux_peers: ogmsplit failed: %s\n", cuts.err.c_str());
                return 1;
            }
            their_files = files_of(folder, "cut");
        }
        for (std::size_t i = 0; i < our_files.size(); ++i) {
            ++ours.files;
            const std::string label = our_files.size() == 1 ? "whole" : "part " + std::to_string(i + 1);
            if (!check_file("convkit", label, our_files[i], audio, scratch)) ++ours.complained;
        }
        for (std::size_t i = 0; i < their_files.size(); ++i) {
            ++theirs.files;
            const std::string label = their_files.size() == 1 ? "whole" : "part " + std::to_string(i + 1);
            if (!check_file(job.split == Split::none ? "ogmmerge" : "ogmsplit", label, their_files[i], audio, scratch))
                ++theirs.complained;
        }
        if (job.split == Split::size) {
            if (!our_files.empty()) print_fill("convkit", our_files, size, std::filesystem::file_size(our_whole));
            print_fill("ogmsplit", their_files, size, std::filesystem::file_size(their_whole));
        }
        std::filesystem::remove(our_whole);
        std::filesystem::remove(their_whole);
        remove_files(folder, "part");
        remove_files(folder, "cut");
    }
    std::printf("convkit: %d of %d files drew a complaint (%d jobs refused); ogmmerge + ogmsplit: %d of %d\n",
                ours.complained, ours.files, refused, theirs.complained, theirs.files);
    std::printf("figure mux_checks_complaints %d of convkit's %d files; peer: ogmmerge + ogmsplit %d of %d\n",
                ours.complained, ours.files, theirs.complained, theirs.files);
    return 0;
}
