/*
 * convkit — media utilities for video-conversion front ends.
 * SPDX-License-Identifier: MIT
 *
 * The fourteen exported functions, each with its contract.
 *
 * Common to all:
 * - File names are 8-bit, zero-terminated strings: the ANSI code page on
 *   Windows, UTF-8 bytes elsewhere, passed to the C runtime as they are.
 *   On Windows keep them to at most 259 characters: its system calls take
 *   no more (MAX_PATH with its terminator), and the DLL's combine_avi_ogg
 *   refuses longer ones. POSIX builds take any length the system takes.
 * - Outputs (AddWaveHeaderToAc3, combine_avi_ogg, cut_ogg_file): a regular
 *   file is written under a temporary name beside it ("NAME.<pid>.part", or
 *   a short hidden name where that would be too long) and takes its name
 *   only when complete. Where no file can be made in its folder, it is not
 *   written at all, since a failure would destroy it; a link that another
 *   user planted in a shared sticky folder is not followed. Devices, pipes
 *   and POSIX's /dev/fd/N are written directly.
 * - Every pointer argument must be valid unless its function says otherwise;
 *   every out-parameter and record is allocated by the caller, and the
 *   library only writes into it. No function throws or keeps a file open
 *   between calls.
 * - Results are small integers chosen per function. get_avi_info,
 *   get_nearest_keyframe and get_endcredits_pos return 0 on every path, and
 *   filesize2frame mostly 0: they fail only in their out-parameters, so
 *   preset those to a value no answer has and compare after the call.
 * - Any function may run on several threads at once, except that
 *   Kel_Init_Ogg_dll and Kel_Close_Ogg_dll must not run while another of
 *   them or a cut_ogg_file runs: they write the one process-wide table of
 *   Ogg entry points that cuts read.
 *
 * On 32-bit Windows (convkit.dll) the functions are __cdecl and exported
 * under their decorated names; `long` is 32 bits there. The POSIX library
 * exports the same declarations under the platform's C++ names. Values that
 * the interface defines as 32-bit (sizes, frame numbers) keep their 32-bit
 * meaning in both builds even where `long` is wider.
 */
#ifndef CONVKIT_CONVKIT_H
#define CONVKIT_CONVKIT_H

#if defined(_WIN32)
#define CONVKIT_API
#define CONVKIT_CALL __cdecl /* exported through convkit.def, by decorated name */
#else
#define CONVKIT_API __attribute__((visibility("default")))
#define CONVKIT_CALL
#endif

/* Facts of a raw AC-3 stream: kbit/s, channel count, Hz. */
struct AC3_INFO {
    int bitrate;
    int channels;
    int samplerate;
};

/* Module handles of the Ogg and Vorbis libraries, owned by the host.
 * Null means "not loaded"; a handle placed here by the host is used as is. */
struct OggLibraryHandles {
    void* ogg;
    void* vorbis;
    void* vorbisenc;
};

/* ---- AC-3 ---------------------------------------------------------------- */

/* Probes the raw AC-3 stream (A/52 syncframes, no container) in `name` at its
 * third syncframe. 1: a stream was found and `info` is filled, its values
 * corrected into the ranges hosts expect: a bit rate outside 192..448 reads
 * 192 for 2 channels, else 384; the 4-channel modes and 0 channels read 5
 * (the LFE channel is never counted); a sample rate above 48000 reads 48000.
 * 0: no AC-3 stream, or the file cannot be opened; `info` is not written.
 * Only AC-3 is read: E-AC-3 is not told apart from other data. */
CONVKIT_API int CONVKIT_CALL GetAc3Info(char* name, AC3_INFO* info);

/* Writes `output`: a 48-byte RIFF/WAVE header (format 0x2000, 48000 Hz,
 * block alignment 16, the bit rate and channels of `info`), then the whole
 * of `source` unchanged. `info` may be null: `source` is then probed with
 * GetAc3Info, and a source without a stream gets zeros. No result: nothing
 * is written when `source` cannot be read or `output` is `source` under any
 * name; a regular file is written under a temporary name beside it and
 * takes its name only when complete, so a failed copy leaves a file named
 * `output` as it was. A source too long for the header's 32-bit sizes gets 0xFFFFFFFF in
 * both. */
CONVKIT_API void CONVKIT_CALL AddWaveHeaderToAc3(char* source, char* output, AC3_INFO* info);

/* ---- Video compressor lists ---------------------------------------------- */

/* Fill names[0..n-1] and return n; no other entry is touched. `names` must
 * have room for 4096 entries: no build ever lists more. Each name is a new
 * zero-terminated string of at most 127 bytes (a null entry when its copy
 * could not be made) that belongs to the caller; the library never frees
 * it. Free it with the C runtime's free: on POSIX the process's; in the DLL
 * msvcrt.dll's, whatever runtime the host uses (the kit's README.txt).
 * 0 for no compressor and on failure alike.
 * GetCodecs: the compressors that can compress here, by description (the
 * video compression manager on Windows; on POSIX the installed libavcodec's
 * encoders that make AVI video). GetCodecInfo: every entry of the video
 * compressor category (the system device enumerator on Windows; on POSIX
 * every libavcodec video encoder). Names as the platform delivers them,
 * converted to the ANSI code page on Windows. */
CONVKIT_API int CONVKIT_CALL GetCodecs(char** names);
CONVKIT_API int CONVKIT_CALL GetCodecInfo(char** names);

/* ---- AVI and Ogg muxing -------------------------------------------------- */

/* Joins the video of `avi_file` and the Vorbis streams of `ogg_file` into
 * the Ogg media file `out_file`, or, when `split_ms` lies strictly inside
 * the material, into two parts split at that time in milliseconds, named
 * with 0 and 1 in front of the last '.' of the file's own name (film.ogm:
 * film0.ogm, film1.ogm). Blocks until the graph has run.
 * Results: 0, one file written; 1, two parts written; negative, the first
 * failure as an HRESULT (0x800700CE a name the Windows DLL cannot convert
 * or that is longer than 259 characters there, or a part name too long for
 * the file system, 0x80070057 an output that is one of the inputs or a part
 * that leads to OUT or to the other part through a link, 0x80004004
 * the graph aborted, 0x80070052 a part could not be written or take its
 * name, 0x800700DE a split onto a device, pipe or folder, 0x8007000E out of
 * memory, or the platform's own); a file a failed call created is removed,
 * and an existing file of an output's name is replaced only by a complete
 * one, both parts at once or neither. Other positive values: the graph's answer to stopping.
 * POSIX runs convkit's own graph engine: MPEG-4 Part 2 or MS-MPEG-4 v3
 * video, Vorbis audio. Windows first builds a DirectShow graph from the
 * system's filters (an AVI splitter, a DivX decoder, an Ogg multiplexer
 * registered by its class id, the file writer) and, where they are all
 * there, answers as that graph does. Where building it fails, as on every
 * current Windows, the DLL muxes with the same engine as POSIX, writing the
 * same bytes, provided ogg.dll, vorbis.dll and vorbisenc.dll lie beside the
 * host's program (without them the DirectShow graph's failure stands). A
 * refusal (an output that is an input, a name too long, a split onto a
 * device) never falls back. */
CONVKIT_API int CONVKIT_CALL combine_avi_ogg(char* avi_file, char* ogg_file, char* out_file, long split_ms);

/* ---- Ogg Vorbis cutting -------------------------------------------------- */

/* Cuts the first logical stream of the Ogg Vorbis file `input` at
 * `cut_point`, a granule position (sample frames of the stream's own
 * count): `first_output` gets the audio before it, `second_output` the audio
 * from it on, each with the input's three headers and an end-of-stream
 * page. Needs a Kel_Init_Ogg_dll that returned 0.
 * 0: both halves written. 1: failed, after one diagnostic line on stderr
 * ("Input not ogg.", "Output file is the input file"...): files of the two
 * names are left as they were and none is created; both take their names
 * at once. The one exception is a
 * cut point at or past the stream's end ("Cutpoint not within stream.
 * Second file will be empty"): the first output holds the whole stream, the
 * second its headers only, both are kept, and the result is 1. */
CONVKIT_API int CONVKIT_CALL cut_ogg_file(char* input, char* first_output, char* second_output,
                              long cut_point);

/* ---- AVI analysis -------------------------------------------------------- */
/* Time counts in whole frames per second: the first video stream's rate
 * divided by its scale, remainder dropped (29.97 fps counts as 29).
 * Windows asks the system's AVIFile; POSIX reads the file with convkit's own
 * RIFF reader (AVI 1.0 and OpenDML, past 4 GiB, files without an index).
 * Their key frames may differ: AVIFile takes the index's key flags, and
 * Wine's AVIFile ignores them on files flagged AVIF_TRUSTCKTYPE. */

/* Returns 0 and writes all three, always: the whole-number rate, the frame
 * count and the running time in whole seconds (count / rate). A file that
 * does not open as an AVI reads as 1.0, 0, 0. (-1 only when memory
 * runs out.) */
CONVKIT_API int CONVKIT_CALL get_avi_info(char* file_name, double* frame_rate, long* frame_count,
                              long* duration);

/* Returns 0. The key frame nearest to `seconds` x the whole-number rate: the
 * nearer of those found searching back from one frame before it and forward
 * from one frame after it, the later on a tie (never the target itself).
 * `key_frame` is written only when the file's video stream opens: preset
 * it. `frame_rate` is written on every call, 1.0 when the file does not
 * open. */
CONVKIT_API int CONVKIT_CALL get_nearest_keyframe(char* file_name, int seconds, long* key_frame,
                                      double* frame_rate);

/* The key frame at or before the last frame at which the video frames'
 * stored sizes plus `audio_kbps` of audio (kbps / 8 whole KiB a second)
 * still fit 99.5 % of `size_limit` bytes, in `frame`. `frame` is left alone
 * when everything fits or the file does not open: preset it. Returns -1 for
 * a negative limit (nothing is opened); otherwise the platform's status of
 * its last frame read (0 when the reads succeeded, and when none was made),
 * or of opening the video stream when a file with frames refused that. */
CONVKIT_API int CONVKIT_CALL filesize2frame(char* file_name, long size_limit, int audio_kbps, long* frame);

/* ---- End credits --------------------------------------------------------- */

/* Finds where the end credits begin in a film's per-frame statistics log,
 * as an encoder's first pass writes it: eight header words, then one line
 * per frame of seven label/number pairs,
 *   frame 26: kind 0, quant 3, bytes 11842, stat 740, mv 806, header 58
 * (a label word, whitespace, a number; a colon after the first number, a
 * comma after the next five; the labels are not looked at; any other line
 * is skipped). The first number is the frame number, the fifth is averaged
 * over blocks of 25 frames. Going back from the 60th block before the end,
 * the first run of blocks above 3/4 of the mean block value is looked for
 * (3 blocks when `run_selector` is above 10, else 5); the credits begin 32
 * blocks after the run's last block. `extra` has no effect.
 * Returns 0 on every path. When the log can be read, `last_frame` is the
 * frame number of its last whole frame line (0 when there is none) and
 * `credits_start` the frame where the credits begin, `last_frame` when none
 * are found. When it cannot (missing, unreadable, a folder, a device, a
 * pipe: a log whose length cannot be read), neither is written: preset
 * them. */
CONVKIT_API int CONVKIT_CALL get_endcredits_pos(char* log_name, long* credits_start, long* last_frame,
                                    int run_selector, int extra);

/* ---- The library --------------------------------------------------------- */

/* The version text, "0.15": the same constant on every call, valid while
 * the library is loaded; neither change nor free it. */
CONVKIT_API char* CONVKIT_CALL get_version(void);

/* 0 and the file's length in `size` (-1 from 2 GiB on, or when the length
 * cannot be told); -1 when the file cannot be opened or is a folder, `size`
 * not written. */
CONVKIT_API int CONVKIT_CALL getfilesize(char* name, long* size);

/* ---- Run-time binding of libogg and libvorbis for cut_ogg_file ----------- */
extern "C" {
/* Loads "ogg.dll", "vorbis.dll" and "vorbisenc.dll" into the fields of
 * `handles` that are null (on POSIX, libogg.so.0, libvorbis.so.0 and
 * libvorbisenc.so.2; the DLL looks in the host program's folder and the
 * system folder, never the current directory) and binds the cutter's entry
 * points from the three. 0: bound. 1: a module cannot be loaded; the
 * modules loaded before it are released again but keep their handles in the
 * record, the failing field stays null.
 * A non-null field is taken as a loaded module, and is released by a
 * failing call and by Kel_Close_Ogg_dll like one loaded here. So before
 * passing a record again after Kel_Close_Ogg_dll or a failed call, set its
 * three fields to null. On POSIX a record that still holds a released
 * handle fails with 1 and nothing is loaded or released; the DLL passes such
 * handles on to GetProcAddress as Windows does. */
CONVKIT_API int CONVKIT_CALL Kel_Init_Ogg_dll(OggLibraryHandles* handles);

/* Releases vorbisenc, vorbis and ogg, whatever the fields hold (null and,
 * on POSIX, released handles are passed over), handles the host placed
 * there included. Returns 0; the record is not changed. Call it once per
 * Kel_Init_Ogg_dll that returned 0, after the last cut_ogg_file returned. */
CONVKIT_API int CONVKIT_CALL Kel_Close_Ogg_dll(OggLibraryHandles* handles);
}

#endif
