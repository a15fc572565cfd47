// convkit info against ffprobe, on files that ffmpeg, mencoder, GStreamer,
// oggenc and convkit's own muxer wrote: every stream's kind, codec, packets,
// frames, duration, rate, picture size, channels, sample rate and tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;
using testing_support::tool_available;

namespace {

// Media files are made in a temporary folder by outside programs and by the tool itself, then the
// tool's info command is run on them and its output checked. The first test pairs each JSON record
// with ffprobe's reading through the Python script kCompare. The second measures an audio track by
// the samples ffmpeg decodes from it, and the third mixes good, unreadable and halved inputs and
// looks at messages, records and exit status. The programs hand data on through files in that
// folder, so each output is saved before the script that loads it runs. A script reports a
// mismatch by its exit status.
const std::string kTool = CONVKIT_TOOL;
// File names are appended to this with no separator, so the macro's value has to end in a slash.
const std::string kSamples = CONVKIT_SAMPLES_DIR;

// Compares one file's record (argv[1], JSON) with ffprobe's reading of it
// (argv[2]); prints each difference and exits 1 when there is one.
const char* const kCompare = R"(
import json, sys
ours = json.load(open(sys.argv[1]))
probe = json.load(open(sys.argv[2]))['streams']
bad = []
def differ(what, mine, theirs):
    bad.append('%s: convkit %r, ffprobe %r' % (what, mine, theirs))
if len(ours['streams']) != len(probe):
    differ('streams', len(ours['streams']), len(probe))
kinds = {'video': 'video', 'audio': 'audio', 'text': 'subtitle', 'data': 'data'}
for s, p in zip(ours['streams'], probe):
    i = 'stream %d ' % s['index']
    if kinds[s['kind']] != p['codec_type']: differ(i + 'kind', s['kind'], p['codec_type'])
    tag = p.get('codec_tag_string', '')
    codec = tag if s['kind'] == 'video' and '[' not in tag else p['codec_name']
    if s['codec'] != codec: differ(i + 'codec', s['codec'], codec)
    if s['packet_count'] != int(p['nb_read_packets']): differ(i + 'packets', s['packet_count'], p['nb_read_packets'])
    frame = 0.0
    if s['kind'] == 'video':
        num, den = (int(x) for x in p['r_frame_rate'].split('/'))
        frame = den / num
        if abs(s['frame_rate'] - num / den) > 1e-3: differ(i + 'frame rate', s['frame_rate'], p['r_frame_rate'])
        frames = int(p['nb_frames']) if p.get('nb_frames', 'N/A') != 'N/A' else int(p['nb_read_packets'])
        if s['frame_count'] != frames: differ(i + 'frames', s['frame_count'], frames)
        for key in ('width', 'height'):
            if s[key] != p[key]: differ(i + key, s[key], p[key])
    if s['kind'] == 'audio':
        if s['channels'] != p['channels']: differ(i + 'channels', s['channels'], p['channels'])
        if s['samplerate_hz'] != int(p['sample_rate']): differ(i + 'sample rate', s['samplerate_hz'], p['sample_rate'])
    # ffprobe gives an Ogg stream's last packet's start, or an Opus stream's
    # length with its pre-skip: a frame or a few milliseconds apart.
    if 'duration' in p and abs(s['duration_seconds'] - float(p['duration'])) > max(0.03, 1.01 * frame):
        differ(i + 'duration', s['duration_seconds'], p['duration'])
    tags = {k.lower(): v for k, v in p.get('tags', {}).items()}
    for key in ('title', 'language'):
        if s[key] != tags.get(key): differ(i + key, s[key], tags.get(key))
print('\n'.join(bad))
sys.exit(1 if bad else 0)
)";

class InfoCli : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running at all.
    void SetUp() override {
        if (!tool_available("ffmpeg") || !tool_available("ffprobe")) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    }
    // ASSERT_EQ returns only from this function, so after a failure here the test is marked failed
    // but its body goes on. Fatal assertions also need a function that returns void.
    void make(const std::vector<std::string>& argv) {
        const auto result = run_tool(argv);
        ASSERT_EQ(result.exit_status, 0) << argv[0] << ": " << result.err;
    }
    // The arguments are taken by value because the common options are inserted in front of them.
    // -nostdin keeps ffmpeg from reading the terminal, and -y lets it overwrite without asking.
    void ffmpeg(std::vector<std::string> args) {
        args.insert(args.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
        make(args);
    }
    // GoogleTest builds a new fixture object for each test, so tests can reuse a name such as
    // tone.wav.
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(InfoCli, AgreesWithFfprobeOnEveryWritersFiles) {
    const std::string tone = dir.file("tone.wav"), pictures = dir.file("in.y4m");
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "2", tone});
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25", "-t", "3", "-pix_fmt", "yuv420p", pictures});
    std::vector<std::string> files;
    const auto add = [&](const std::string& name) { return files.emplace_back(dir.file(name)); };

    // ffmpeg: XviD at 24000/1001 with MP3 and a stream title (strn); Theora
    // first and tagged Vorbis in an .ogv; Opus; FLAC and Speex in Ogg.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=24000/1001:duration=3", "-i", tone, "-c:v", "mpeg4",
            "-vtag", "XVID", "-c:a", "libmp3lame", "-metadata:s:v:0", "title=Picture", add("ffmpeg.avi")});
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=128x96:rate=30000/1001:duration=3", "-i", tone, "-map", "0:v", "-map",
            "1:a", "-c:v", "libtheora", "-c:a", "libvorbis", "-metadata:s:a:0", "language=deu", "-metadata:s:a:0",
            "title=Ton", add("ffmpeg.ogv")});
    // ffmpeg's 5.1 AC-3 and 24-bit PCM: WAVE_FORMAT_EXTENSIBLE, the codec in the SubFormat.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
            "sine=sample_rate=48000:duration=3", "-map", "0", "-map", "1", "-map", "1", "-c:v", "mpeg4", "-c:a:0",
            "ac3", "-c:a:1", "pcm_s24le", "-ac", "6", add("surround.avi")});
    ffmpeg({"-i", tone, "-c:a", "libopus", add("ffmpeg.opus")});
    ffmpeg({"-i", tone, "-c:a", "flac", add("ffmpeg.oga")});
    ffmpeg({"-i", tone, "-ar", "32000", "-ac", "1", "-c:a", "libspeex", add("ffmpeg.spx")});
    // oggenc, with its own title and a language comment.
    make({"oggenc", "-Q", "-t", "Tune", "-c", "LANGUAGE=eng", "-o", add("oggenc.ogg"), tone});
    if (tool_available("mencoder")) {
        std::vector<std::string> args = {"mencoder", "-really-quiet", pictures, "-ovc", "lavc", "-lavcopts",
                                         "vcodec=mpeg4:keyint=30", "-ffourcc", "DX50", "-audiofile", tone,
                                         "-oac", "mp3lame", "-o", add("mencoder.avi")};
        make(args);
    }
    if (tool_available("gst-launch-1.0")) {
        // GStreamer's flacenc counts two metadata packets and writes one.
        make({"gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=100", "!", "audio/x-raw,rate=44100,channels=2", "!",
              "flacenc", "!", "oggmux", "!", "filesink", "location=" + add("gstreamer.oga")});
        make({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=90", "!",
              "video/x-raw,width=176,height=144,framerate=30000/1001", "!", "avenc_mpeg4", "!", "avimux", "name=mux",
              "!", "filesink", "location=" + add("gstreamer.avi"), "audiotestsrc", "num-buffers=100", "!",
              "audioconvert", "!", "audio/x-raw,rate=48000,channels=2", "!", "avenc_ac3", "!", "mux."});
    }
    // convkit's own OGM output.
    make({kTool, "mux", kSamples + "film.avi", kSamples + "film.ogg", add("convkit.ogm")});

    // Every file in one call: one object each, in order.
    std::vector<std::string> argv = {kTool, "--json", "info"};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto result = run_tool(argv);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string all = dir.file("all.json"), one = dir.file("one.json"), probe = dir.file("probe.json");
    testing_support::write_file(all, result.out);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const auto record = run_tool({"python3", "-c",
                                      "import json, sys; d = json.load(open(sys.argv[1]))[int(sys.argv[2])]; "
                                      "assert d['input'] == sys.argv[3]; print(json.dumps(d))",
                                      all, std::to_string(i), files[i]});
        ASSERT_EQ(record.exit_status, 0) << record.err;
        testing_support::write_file(one, record.out);
        const auto probed = run_tool({"ffprobe", "-v", "error", "-count_packets", "-show_streams", "-of", "json",
                                      files[i]});
        ASSERT_EQ(probed.exit_status, 0) << probed.err;
        testing_support::write_file(probe, probed.out);
        const auto compared = run_tool({"python3", "-c", kCompare, one, probe});
        EXPECT_EQ(compared.exit_status, 0) << compared.out << compared.err << record.out;
    }
}

// An OGM audio track lasts to the end of its last packet, as ffmpeg decodes
// it: its pages' granules are where their last packets begin, and each
// packet says how many samples it holds (AC-3: 32 ms, PCM: 62.5 ms).
TEST_F(InfoCli, OgmAudioTracksLastAsLongAsTheyDecode) {
    const std::string wave = dir.file("tone.wav"), ac3 = dir.file("tone.ac3"), ogm = dir.file("film.ogm");
    // 3.01 s is no whole number of packets of either kind: 94.06 of AC-3's 32 ms and 48.16 of
    // PCM's 62.5 ms. The end of the last packet therefore matters.
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3.01", "-ac", "2", wave});
    ffmpeg({"-i", wave, "-c:a", "ac3", "-b:a", "192k", ac3});
    make({kTool, "mux", kSamples + "film.avi", kSamples + "film.ogg", ogm, "--audio", ac3, "--audio", wave});
    const auto info = run_tool({kTool, "--json", "info", ogm});
    ASSERT_EQ(info.exit_status, 0) << info.err;
    const std::string saved = dir.file("info.json");
    testing_support::write_file(saved, info.out);
    // Audio track 0 is film.ogg's, so the two added with --audio are 1 and 2.
    for (const int track : {1, 2}) {
        SCOPED_TRACE("audio track " + std::to_string(track));
        const auto decoded = run_tool({"sh", "-c",
                                       "ffmpeg -nostdin -v error -i \"$0\" -map 0:a:$1 -ac 1 -ar 48000 -f s16le - | wc -c",
                                       ogm, std::to_string(track)});
        ASSERT_EQ(decoded.exit_status, 0) << decoded.err;
        // Mono 16-bit samples take two bytes each at 48000 a second. 95 AC-3 packets of 1536
        // samples, for example, make 291840 bytes, which is 3.04 s.
        const double seconds = std::stod(decoded.out) / 2 / 48000;
        // The video is stream 0, so audio track 1 is streams[2], hence the track + 1. The 1.5 ms
        // allowed is far less than a packet, so a duration that stopped where the last AC-3 packet
        // begins would fail.
        const auto checked = run_tool({"python3", "-c",
                                       "import json, sys; s = json.load(open(sys.argv[1]))[0]['streams'][int(sys.argv[2])]; "
                                       "assert abs(s['duration_seconds'] - float(sys.argv[3])) < 0.0015, s",
                                       saved, std::to_string(track + 1), std::to_string(seconds)});
        EXPECT_EQ(checked.exit_status, 0) << checked.err;
    }
}

// A chained Ogg file lasts as long as its links one after another, as
// ffmpeg decodes it, and its bit rate is over that time. ffmpeg's AVI
// written to a pipe has a header that could not be finished, and is
// complete all the same, as avi-info finds it.
TEST_F(InfoCli, ChainedOggLastsItsLinksAndAPipedAviIsComplete) {
    const std::string first = dir.file("a.ogg"), second = dir.file("b.ogg"), chained = dir.file("chained.ogg");
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=12", "-c:a", "libvorbis", first});
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=7", "-c:a", "libvorbis", second});
    make({"sh", "-c", "cat \"$0\" \"$1\" > \"$2\"", first, second, chained});
    const auto decoded = run_tool({"sh", "-c", "ffmpeg -nostdin -v error -i \"$0\" -f s16le -ac 1 - | wc -c", chained});
    ASSERT_EQ(decoded.exit_status, 0) << decoded.err;
    const double seconds = std::stod(decoded.out) / 2 / 44100;
    EXPECT_NEAR(seconds, 19, 0.01);
    const auto info = run_tool({kTool, "--json", "info", chained});
    ASSERT_EQ(info.exit_status, 0) << info.err;
    const std::string saved = dir.file("chained.json");
    testing_support::write_file(saved, info.out);
    const auto checked = run_tool(
        {"python3", "-c",
         "import json, os, sys; d = json.load(open(sys.argv[1]))[0]; t = float(sys.argv[2]); "
         "assert abs(d['duration_seconds'] - t) < 0.005, d; "
         "assert abs(d['bitrate_kbps'] - os.path.getsize(sys.argv[3]) * 8 / t / 1000) < 0.01, d; "
         "assert [s['duration_seconds'] for s in d['streams']] == [12, 7], d",
         saved, std::to_string(seconds), chained});
    EXPECT_EQ(checked.exit_status, 0) << checked.err << info.out;
    // The same file twice: its links share their serial number.
    const std::string twice = dir.file("twice.ogg");
    make({"sh", "-c", "cat \"$0\" \"$0\" > \"$1\"", first, twice});
    const auto repeated = run_tool({kTool, "info", twice});
    ASSERT_EQ(repeated.exit_status, 0) << repeated.err;
    EXPECT_NE(repeated.out.find("\nduration_seconds: 24.000\n"), std::string::npos) << repeated.out;
    EXPECT_NE(repeated.out.find("\nstreams[1].duration_seconds: 12.000\n"), std::string::npos) << repeated.out;

    const std::string piped = dir.file("piped.avi");
    make({"sh", "-c",
          "ffmpeg -nostdin -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=4 -f lavfi -i "
          "sine=duration=4 -c:v mpeg4 -c:a libmp3lame -f avi - > \"$0\"",
          piped});
    const auto avi_info = run_tool({kTool, "avi-info", piped});
    ASSERT_EQ(avi_info.exit_status, 0) << avi_info.err;
    EXPECT_EQ(avi_info.err, "");
    const auto lines = run_tool({kTool, "info", piped});
    ASSERT_EQ(lines.exit_status, 0) << lines.err;
    EXPECT_EQ(lines.err, "");
    const std::size_t count = avi_info.out.find("\nframe_count: ");
    ASSERT_NE(count, std::string::npos) << avi_info.out;
    EXPECT_NE(lines.out.find("streams[0].frame_count: " + avi_info.out.substr(count + 14, avi_info.out.find('\n', count + 1) - count - 14) + "\n"),
              std::string::npos)
        << lines.out << avi_info.out;
}

// Files it cannot read are named with the reason, the others still
// reported; the run fails. A file cut short is reported with a warning.
TEST_F(InfoCli, NamesWhatItCannotReadAndWarnsOfIncompleteFiles) {
    const std::string text = dir.file("notes.txt"), avi = kSamples + "film.avi", part = dir.file("part.avi");
    testing_support::write_file(text, std::string("not a film\n"));
    testing_support::Bytes bytes = testing_support::read_file(avi);
    // The header at the front survives the cut and still claims all 200 frames, more than the
    // remaining half holds.
    bytes.resize(bytes.size() / 2);
    testing_support::write_file(part, bytes);

    // The unreadable files stand between two that can be reported, which shows that a failure does
    // not end the run early.
    auto r = run_tool({kTool, "--json", "info", avi, text, dir.file("absent.avi"), part});
    EXPECT_EQ(r.exit_status, 1);
    // With --json all of it is in the records; the lines name it on stderr.
    EXPECT_EQ(r.err, "");
    const auto lines = run_tool({kTool, "info", avi, text, dir.file("absent.avi"), part});
    EXPECT_EQ(lines.exit_status, 1);
    EXPECT_NE(lines.err.find("'" + text + "' is neither an AVI nor an Ogg file"), std::string::npos) << lines.err;
    EXPECT_NE(lines.err.find("cannot open '" + dir.file("absent.avi") + "'"), std::string::npos) << lines.err;
    // Matched only as far as "only": how many frames were found depends on where the cut fell. The
    // script below bounds that number between 0 and 200.
    EXPECT_NE(lines.err.find("warning: '" + part + "': the header of stream 0 counts 200 frames, only"),
              std::string::npos)
        << lines.err;
    const std::string saved = dir.file("out.json");
    testing_support::write_file(saved, r.out);
    // A file that failed still has a record, with an error in place of streams, so positions in
    // the array match the order of the arguments.
    const auto checked = run_tool(
        {"python3", "-c",
         "import json, sys; d = json.load(open(sys.argv[1])); "
         "assert [x['input'] for x in d] == sys.argv[2:6], d; "
         "assert d[0]['streams'][0]['frame_count'] == 200 and d[0]['warnings'] == [], d[0]; "
         "assert 'neither' in d[1]['error']['message'] and 'streams' not in d[1], d[1]; "
         "assert 'cannot open' in d[2]['error']['message'], d[2]; "
         "assert 0 < d[3]['streams'][0]['frame_count'] < 200 and len(d[3]['warnings']) == 1, d[3]",
         saved, avi, text, dir.file("absent.avi"), part});
    EXPECT_EQ(checked.exit_status, 0) << checked.err << r.out;

    // In lines, each file's record after a blank line, each stream's fields indexed.
    r = run_tool({kTool, "info", avi, kSamples + "film.ogg"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("streams[0].codec: XVID\n"), std::string::npos) << r.out;
    // The first newline ends the previous record's last line and the second is the blank line
    // between records.
    EXPECT_NE(r.out.find("\n\ninput: " + kSamples + "film.ogg\nformat: ogg\n"), std::string::npos) << r.out;
    // Stream numbers start again at 0 with each file. This line is for film.ogg, whose first
    // stream is audio and has no frame rate.
    EXPECT_NE(r.out.find("streams[0].frame_rate: N/A\n"), std::string::npos) << r.out;
}

// An idx1 entry whose chunk would lie past the file's end ends the index
// there (one byte of its offset set, in a copy of the film): ffprobe still
// finds the 200 frames, info counts the 15 before it and the mux writes
// those, each saying so of the file instead of answering short in silence.
TEST_F(InfoCli, AnIndexThatEndsShortOfItsHeaderIsWarnedOf) {
    const std::string damaged = dir.file("damaged.avi");
    testing_support::Bytes bytes = testing_support::read_file(kSamples + "film.avi");
    ASSERT_GT(bytes.size(), 71793u);
    ASSERT_EQ(bytes[71793], 0x00);
    bytes[71793] = 0x20;
    testing_support::write_file(damaged, bytes);
    const auto probe = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                                 "stream=nb_read_packets", "-of", "csv=p=0", damaged});
    ASSERT_EQ(probe.exit_status, 0) << probe.err;
    EXPECT_EQ(probe.out, "200\n");

    const std::string said = "the header of stream 0 counts 200 frames, the index";
    const std::string why = " gives only 15: the frames past them are not read (is the index damaged?)";
    const auto info = run_tool({kTool, "info", damaged});
    EXPECT_EQ(info.exit_status, 0) << info.err;
    EXPECT_NE(info.out.find("streams[0].frame_count: 15\n"), std::string::npos) << info.out;
    EXPECT_EQ(info.err, "convkit info: warning: '" + damaged + "': " + said + why + "\n");

    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--title", "1=x"}}) {
        std::vector<std::string> argv{kTool, "mux", damaged, kSamples + "tones.ogg", dir.file("film.ogm")};
        argv.insert(argv.end(), options.begin(), options.end());
        const auto mux = run_tool(argv);
        EXPECT_EQ(mux.exit_status, 0) << mux.err;
        EXPECT_NE(mux.out.find("outputs[0].frame_count: 15\n"), std::string::npos) << mux.out;
        EXPECT_EQ(mux.err, "convkit mux: warning: " + said + " of '" + damaged + "'" + why + "\n");
    }
    // The file whole gives no such warning.
    const auto whole = run_tool({kTool, "info", kSamples + "film.avi"});
    EXPECT_EQ(whole.err, "");
}
