// What outside tools make of an OGM file: ffprobe's and ffmpeg's
// complaints, the video packets as ffmpeg's framemd5 lists them, each
// Vorbis stream decoded by oggdec, the tracks ogminfo and mkvmerge see,
// and what mplayer and mpv find playing it.
#ifndef CONVKIT_TESTS_INTEROP_OGM_CHECKS_H
#define CONVKIT_TESTS_INTEROP_OGM_CHECKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

namespace ogm_checks {

// ffprobe -v warning and ffmpeg -v error decoding every stream: what they print.
std::string ffprobe_warnings(const std::string& file);
std::string ffmpeg_decode_errors(const std::string& file);

// Each stream's start time as ffprobe reports it, in stream order.
std::vector<std::string> start_times(const std::string& file);

// The packets of stream `stream` (ffprobe's specifier: "a:1") whose time
// ffprobe gives other than where the packets before them end; -1 when it
// lists none. ffmpeg takes an OGM audio page's granule for where its last
// packet begins, so a writer that puts its end there shifts the stream.
int packet_time_gaps(const std::string& file, const std::string& stream);

// One video packet: its size and MD5, and the time it is shown in seconds.
struct VideoPacket {
    std::string size_and_hash;
    double time = 0;
};
// The first video stream's packets, copied by ffmpeg (framemd5).
std::vector<VideoPacket> video_packets(const std::string& file);

// MD5s of the first video stream's pictures as ffmpeg decodes them, one
// per packet, with no frame dropped or repeated for timing.
std::vector<std::string> decoded_pictures(const std::string& file);

// `text` without the lines that hold `phrase`.
std::string without_lines(const std::string& text, const std::string& phrase);

// The serial numbers of the file's Vorbis streams, in the order they begin.
std::vector<std::uint32_t> vorbis_serials(const testing_support::Bytes& file);
// The pages of the logical stream `serial` alone, as a file of its own.
testing_support::Bytes stream_pages(const testing_support::Bytes& file, std::uint32_t serial);
// 16-bit PCM as oggdec decodes the Ogg file `file`; `scratch` names a
// folder for the temporary files.
testing_support::Bytes oggdec_pcm(const std::string& file, const std::string& scratch);
// The PCM of every Vorbis stream of `file`, extracted by serial.
std::vector<testing_support::Bytes> vorbis_pcm(const std::string& file, const std::string& scratch);

// Audio stream `index` of `file` as ffmpeg copies it out into a raw AC-3
// file; empty when it cannot.
testing_support::Bytes copied_ac3(const std::string& file, int index, const std::string& scratch);

// Tracks of each kind that `mkvmerge -J` lists, and ogminfo's report.
int mkvmerge_tracks(const std::string& file, const std::string& type);
std::string ogminfo(const std::string& file);

// What mplayer's own Ogg demuxer finds playing the file to its end, the
// pictures thrown away and the sound written as fast as it decodes into a
// file in the folder `scratch` (its null sound output would play in real
// time): the streams of each kind ("VIDEO", "AUDIO"), and whether it
// reached the end of the file. It plays audio stream `audio_stream` (from
// 0, in the file's order).
struct MplayerPlay {
    int video = 0;
    int audio = 0;
    bool to_the_end = false;
    std::string audio_codec;  // the decoder it chose ("ffvorbis", "ffac3", "mpg123"…)
    std::string report;       // everything it said
};
MplayerPlay mplayer_play(const std::string& file, const std::string& scratch, int audio_stream = 0);

// What mpv finds playing the file to its end, headless and as fast as it
// decodes (no display, a null sound output that keeps no time): the tracks
// of each kind it lists, whether it played to the end of the file (exit
// status 0, and where it stood at the end no more than a fifth of a second
// short of the duration it gave the file: its longest stream's, so the
// track played must be the longest), and what its demuxers, decoders and
// its own checks of the packets' times complained of. It plays audio track
// `audio_track` (from 1, as mpv counts them). With `subtitles` it shows the
// first subtitle track and lists every cue it shows as "START TEXT" (START
// in seconds to the millisecond, the text's lines joined by '|'). A small
// script in mpv's own Lua interface, written into `scratch`, reports the
// duration, the end and the cues.
struct MpvPlay {
    int video = 0;
    int audio = 0;
    int subtitles = 0;
    bool to_the_end = false;
    double duration = -1;  // as mpv gives the file, in seconds; -1 when it gave none
    double reached = -1;   // where it stood at the end
    std::string audio_codec;  // of the track it played, as mpv names it ("vorbis", "ac3"…; "none": no sound)
    std::vector<std::string> cues;
    std::string complaints;  // its demuxers' and decoders' lines, and lines of errors
    std::string report;      // everything it said
};
MpvPlay mpv_play(const std::string& file, const std::string& scratch, bool subtitles = false, int audio_track = 1);

}  // namespace ogm_checks

#endif
