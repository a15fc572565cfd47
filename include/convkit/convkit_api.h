/* convkit's C interface, version 1.0: the library libconvkitapi (pkg-config
 * convkitapi, CMake convkit::convkitapi) that a front end links.
 *
 * It stands beside libconvkit, whose fourteen exports (convkit.h) keep the
 * declarations and the stderr lines that older hosts were built against.
 * This interface is plain C99 (it compiles as C and as C++), every name has
 * the convkit_ prefix, and what it hands out are opaque handles and plain C
 * types.
 *
 * Contexts. Every call takes a convkit_context, which holds the caller's
 * message sink and the last error of the calls made with it. Contexts are
 * independent: calls on different contexts may run on any threads at once.
 * One context is used by one thread at a time. The process-wide state is
 * the Ogg libraries the first cut loads (convkit_ogg_cut) and the
 * compressor lists' libavcodec with what it lists, read by the first
 * convkit_codecs_list. The library
 * prints nothing: each
 * diagnostic goes to the context's sink (or nowhere when none is set).
 *
 * Errors. A call that fails returns a convkit_status other than
 * CONVKIT_OK; convkit_last_error() then reads its message until the next
 * call on the context; the sink has received it as an error as well,
 * except for CONVKIT_ERROR_CANCELLED ("cancelled"), which the caller asked for.
 *
 * Names are UTF-8 and passed to the system as they are (POSIX).
 *
 * Outputs. A call that writes a file writes it under a temporary name beside
 * it and gives it its name once it is complete; a device, a pipe or a
 * descriptor's name (/dev/fd/3) is written directly. Before it reads
 * anything it refuses (CONVKIT_ERROR_OPEN) a link that the kernel's rule
 * for shared folders forbids to follow, and an existing file in a folder
 * where no file can be made, which a failure would destroy; the message
 * names the way to write over it in place on purpose (/dev/fd/3 3>NAME).
 *
 * Strings the library returns stay valid while the handle they came from
 * lives; the caller never frees them. */
#ifndef CONVKIT_CONVKIT_API_H
#define CONVKIT_CONVKIT_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define CONVKIT_API __attribute__((visibility("default")))
#else
#define CONVKIT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call ended with. */
typedef enum convkit_status {
    CONVKIT_OK = 0,
    CONVKIT_ERROR_ARGUMENT = 1, /* a null handle or name, an index out of range */
    CONVKIT_ERROR_OPEN = 2,     /* the file cannot be opened: missing, a folder, a pipe, no rights */
    CONVKIT_ERROR_FORMAT = 3,   /* the file is not of a format the call reads */
    CONVKIT_ERROR_MEMORY = 4,   /* memory ran out */
    CONVKIT_ERROR_INTERNAL = 5, /* anything else the library met */
    CONVKIT_ERROR_CANCELLED = 6 /* stopped by the progress callback or convkit_cancel: no file changed */
} convkit_status;

/* The level of a diagnostic handed to a message sink. */
typedef enum convkit_level {
    CONVKIT_LEVEL_ERROR = 0,
    CONVKIT_LEVEL_WARNING = 1,
    CONVKIT_LEVEL_INFO = 2
} convkit_level;

/* Receives each diagnostic of a call: one message, UTF-8, without a final
 * line break, valid for the duration of the callback. Called on the thread
 * that made the call, before the call returns. */
typedef void (*convkit_message_fn)(void* user, convkit_level level, const char* message);

/* Told of a call's progress as it reads or writes media: `done` out of
 * `total` (bytes of the input; total is 0 when not known). Called on the
 * thread that made the call. A non-zero return stops the call, which
 * returns CONVKIT_ERROR_CANCELLED and leaves every file as it was. */
typedef int (*convkit_progress_fn)(void* user, int64_t done, int64_t total);

typedef struct convkit_context convkit_context;

/* The interface's version as major * 10000 + minor * 100 + patch (10000 for
 * 1.0.0). Callable without a context, on any thread. */
CONVKIT_API int convkit_api_version(void);

/* A new context without a sink; null only when memory runs out. */
CONVKIT_API convkit_context* convkit_context_new(void);

/* Frees `ctx` (null is allowed). No call may be running on it. */
CONVKIT_API void convkit_context_free(convkit_context* ctx);

/* Sets the sink that receives the diagnostics of the calls made with `ctx`
 * from now on; a null `fn` drops them. */
CONVKIT_API void convkit_set_message_sink(convkit_context* ctx, convkit_message_fn fn, void* user);

/* Sets the progress callback of the calls made with `ctx` from now on; a
 * null `fn` removes it. */
CONVKIT_API void convkit_set_progress(convkit_context* ctx, convkit_progress_fn fn, void* user);

/* Stops the call running on `ctx`, or the next one made with it when none
 * is running: it returns CONVKIT_ERROR_CANCELLED, leaving every file as it
 * was, and the request is then spent. The one call that may be made on any
 * thread while another uses `ctx`. */
CONVKIT_API void convkit_cancel(convkit_context* ctx);

/* The message of the last call on `ctx` that failed, "" after one that
 * succeeded (and before any call). Valid until the next call on `ctx`. A
 * null `ctx` gives "". */
CONVKIT_API const char* convkit_last_error(const convkit_context* ctx);

/* The status of the last call on `ctx` (CONVKIT_OK before any). */
CONVKIT_API convkit_status convkit_last_status(const convkit_context* ctx);

/* ---- What a media file holds (convkit info) ---------------------------- */

typedef struct convkit_media convkit_media;

/* Reads what the AVI, Ogg or OGM file `path` holds, from its headers, its
 * index and its page headers, without decoding. On CONVKIT_OK, *media is a
 * new handle to free with convkit_media_free; on failure *media is null and
 * the error names the file. Each warning of the read (a damaged index, a
 * stream cut short) also goes to the sink at CONVKIT_LEVEL_WARNING, prefixed
 * with the quoted name, as the tool prints it. The read is of headers
 * and page headers, quick even for a long film: it reports no progress and
 * is cancelled only before it begins. */
CONVKIT_API convkit_status convkit_media_read(convkit_context* ctx, const char* path, convkit_media** media);

CONVKIT_API void convkit_media_free(convkit_media* media);

/* "avi", "ogg", or "ogm" (an Ogg file with OGM streams). */
CONVKIT_API const char* convkit_media_format(const convkit_media* media);
/* The file's size in bytes. */
CONVKIT_API int64_t convkit_media_size_bytes(const convkit_media* media);
/* The longest stream's length in seconds (in a chained Ogg file the sum of
 * its links'); returns 0 and leaves *seconds when no stream tells one. */
CONVKIT_API int convkit_media_duration(const convkit_media* media, double* seconds);
CONVKIT_API size_t convkit_media_stream_count(const convkit_media* media);
CONVKIT_API size_t convkit_media_warning_count(const convkit_media* media);
/* The warning at `index`, null past the last. */
CONVKIT_API const char* convkit_media_warning(const convkit_media* media, size_t index);

/* One stream's figures. A figure the stream does not have is marked absent
 * by its has_ flag (0) and its value is 0. */
typedef struct convkit_stream_facts {
    const char* kind;  /* "video", "audio", "text" or "data" */
    const char* codec; /* an AVI video's fourcc, an audio format ("mp3"), an Ogg codec ("vorbis") */
    int has_frame_count;
    int64_t frame_count; /* video frames, dropped ones included */
    int has_packet_count;
    int64_t packet_count; /* data packets or chunks that hold bytes */
    int has_seconds;
    double seconds;
    int has_frame_rate;
    double frame_rate;
    int has_size; /* width and height */
    int64_t width, height;
    int has_channels;
    int64_t channels;
    int has_samplerate;
    int64_t samplerate_hz;
    int has_size_bytes;
    int64_t size_bytes; /* of the data packets */
    const char* language; /* null when the stream has no such tag */
    const char* title;    /* null when the stream has no such tag */
    int link;             /* the link of a chained Ogg file it belongs to, from 0 */
} convkit_stream_facts;

/* Fills *facts with the stream at `index` (its strings live as long as
 * `media`). CONVKIT_ERROR_ARGUMENT past the last stream. */
CONVKIT_API convkit_status convkit_media_stream(const convkit_media* media, size_t index, convkit_stream_facts* facts);

/* The file's record as `convkit --json info` writes it (schema 1.0,
 * info.schema.json): one object, "input" being `path` as given to
 * convkit_media_read. */
CONVKIT_API const char* convkit_media_json(const convkit_media* media);

/* ---- AC-3 facts (convkit ac3-info) ------------------------------------- */

typedef struct convkit_ac3 convkit_ac3;

/* Probes the raw AC-3 file `path` for its first stream, as GetAc3Info and
 * `convkit ac3-info` do: bit rate, channels and sample rate, with the
 * values forced into the ranges hosts expect (GetAc3Info's). An E-AC-3
 * stream and a file without an AC-3 stream are CONVKIT_ERROR_FORMAT. Reads
 * at most the file's first syncframes: no progress; cancelled only before
 * it begins. On CONVKIT_OK, *ac3 is a new handle to free with
 * convkit_ac3_free. */
CONVKIT_API convkit_status convkit_ac3_read(convkit_context* ctx, const char* path, convkit_ac3** ac3);
CONVKIT_API void convkit_ac3_free(convkit_ac3* ac3);
CONVKIT_API int convkit_ac3_bitrate_kbps(const convkit_ac3* ac3);
CONVKIT_API int convkit_ac3_channels(const convkit_ac3* ac3);
CONVKIT_API int convkit_ac3_samplerate_hz(const convkit_ac3* ac3);
/* The record as `convkit --json ac3-info` writes it (schema 1.0). */
CONVKIT_API const char* convkit_ac3_json(const convkit_ac3* ac3);

/* ---- The WAVE wrap of AC-3 (convkit ac3-to-wav) ----------------------- */

typedef struct convkit_wav convkit_wav;

/* Writes `output`: a RIFF/WAVE header (format 0x2000) and behind it the
 * whole raw AC-3 file `source`, as AddWaveHeaderToAc3 and `convkit
 * ac3-to-wav` do. With `bitrate_kbps` and `channels` both -1 the header takes
 * them from the source as convkit_ac3_read reports them, and a source without
 * an AC-3 stream is refused (CONVKIT_ERROR_FORMAT) before `output` is
 * touched; otherwise both are written as given (bit rate 0 or more, channels
 * 0 to 65535; one given alone is CONVKIT_ERROR_ARGUMENT). A source too long
 * for the header's 32-bit sizes gets 0xFFFFFFFF ("unknown") in both.
 * `output` may not name the source (CONVKIT_ERROR_ARGUMENT), and is refused
 * before anything is read (CONVKIT_ERROR_OPEN) where it could not be written
 * whole first: see "Outputs" above. Reports
 * progress after the header and after each MiB copied (bytes of the source)
 * and honours cancellation. `output` takes its name only when it is written
 * whole: a failed or cancelled wrap leaves a file of that name as it was and
 * creates none. On CONVKIT_OK, *wav (when `wav` is not null) is a new handle
 * to free with convkit_wav_free. */
CONVKIT_API convkit_status convkit_ac3_to_wav(convkit_context* ctx, const char* source, const char* output,
                                              int bitrate_kbps, int channels, convkit_wav** wav);
CONVKIT_API void convkit_wav_free(convkit_wav* wav);
/* The header's channel count, bytes a second and data size in bytes. */
CONVKIT_API int64_t convkit_wav_channels(const convkit_wav* wav);
CONVKIT_API int64_t convkit_wav_bytes_per_second(const convkit_wav* wav);
CONVKIT_API int64_t convkit_wav_data_size(const convkit_wav* wav);
/* The record as `convkit --json ac3-to-wav` writes it (schema 1.0), with
 * `input` and `output` as given. */
CONVKIT_API const char* convkit_wav_json(const convkit_wav* wav);

/* ---- Cutting Ogg Vorbis (convkit ogg-cut) ----------------------------- */

typedef struct convkit_cut convkit_cut;

/* Cuts the first logical stream of the Ogg Vorbis file `input` in two at
 * the sample position `cut_point` (1 to 2^31 - 1): `first` gets the audio
 * before it, `second` the audio from it on, both with the input's headers,
 * decoding sample-exact. The outputs take their names only when both are
 * written: a failed, refused or cancelled cut leaves files of those names as
 * they were and creates none. Each output is checked as "Outputs" above
 * says before the input is read. A cut point at or past the stream's end is a
 * failure (CONVKIT_ERROR_ARGUMENT), as it is in the tool. Reports progress
 * and honours cancellation. libogg, libvorbis and libvorbisenc are loaded
 * by the first cut of the process and stay loaded until it ends, so that
 * cuts on several threads share them (CONVKIT_ERROR_INTERNAL without them). On CONVKIT_OK, *cut
 * (when `cut` is not null) is a new handle to free with convkit_cut_free. */
CONVKIT_API convkit_status convkit_ogg_cut(convkit_context* ctx, const char* input, const char* first,
                                           const char* second, int64_t cut_point, convkit_cut** cut);

/* The same at `seconds`, rounded to the nearest sample at the stream's
 * rate (0.35 s at 44100 Hz is sample 15435). */
CONVKIT_API convkit_status convkit_ogg_cut_at_time(convkit_context* ctx, const char* input, const char* first,
                                                   const char* second, double seconds, convkit_cut** cut);

CONVKIT_API void convkit_cut_free(convkit_cut* cut);
/* The stream's sample rate and the cut point in samples. */
CONVKIT_API int64_t convkit_cut_samplerate(const convkit_cut* cut);
CONVKIT_API int64_t convkit_cut_point(const convkit_cut* cut);
/* The sizes of the two halves in bytes; -1 for an output that is no
 * regular file (a device), whose size tells nothing. */
CONVKIT_API int64_t convkit_cut_first_size(const convkit_cut* cut);
CONVKIT_API int64_t convkit_cut_second_size(const convkit_cut* cut);
/* The streams beside the first that neither half holds (the video of a
 * film), by codec name ("theora"), in the file's order; a warning naming
 * them has gone to the sink. The name at `index` is null past the last. */
CONVKIT_API size_t convkit_cut_left_out_count(const convkit_cut* cut);
CONVKIT_API const char* convkit_cut_left_out(const convkit_cut* cut, size_t index);
/* The cut's record as `convkit --json ogg-cut` writes it (schema 1.0),
 * with `input`, `first` and `second` as given. */
CONVKIT_API const char* convkit_cut_json(const convkit_cut* cut);

/* ---- AVI timing at the true rate (convkit avi-info) ------------------ */

typedef struct convkit_avi convkit_avi;

/* Reads the first video stream's timing from the AVI file `path`'s headers:
 * the true frame rate (the stream's rate/scale, 30000/1001 giving
 * 29.970030) and the running time counted at it, beside get_avi_info's
 * figures, the whole number of frames a second (29) and the running time in
 * whole seconds counted at that number. A file cut short (its header counts
 * more frames than it holds) is counted with the frames it holds, and a
 * warning naming the file goes to the sink at CONVKIT_LEVEL_WARNING. A file
 * that is no AVI, or has no video, is CONVKIT_ERROR_FORMAT. Reads headers
 * and, in a file cut short, its index: no progress; cancelled only before it
 * begins. On CONVKIT_OK, *avi is a new handle to free with convkit_avi_free. */
CONVKIT_API convkit_status convkit_avi_read(convkit_context* ctx, const char* path, convkit_avi** avi);
CONVKIT_API void convkit_avi_free(convkit_avi* avi);
/* The true frame rate; returns 0 and leaves *fps when the stream's rate or
 * scale is 0. */
CONVKIT_API int convkit_avi_frame_rate(const convkit_avi* avi, double* fps);
/* get_avi_info's whole number of frames a second. */
CONVKIT_API int64_t convkit_avi_frame_rate_whole(const convkit_avi* avi);
/* The frames the file holds. */
CONVKIT_API int64_t convkit_avi_frame_count(const convkit_avi* avi);
/* The running time at the true rate; returns 0 and leaves *seconds without one. */
CONVKIT_API int convkit_avi_duration(const convkit_avi* avi, double* seconds);
/* The running time in whole seconds at the whole-number rate, as get_avi_info. */
CONVKIT_API int64_t convkit_avi_duration_whole_seconds(const convkit_avi* avi);
/* The warning of a file cut short; null when there is none. */
CONVKIT_API const char* convkit_avi_warning(const convkit_avi* avi);
/* The record as `convkit --json avi-info` writes it (schema 1.0), "input"
 * being `path` as given. */
CONVKIT_API const char* convkit_avi_json(const convkit_avi* avi);

/* ---- The key frame at a time (convkit keyframe) ----------------------- */

typedef struct convkit_keyframe convkit_keyframe;

/* The key frame of the AVI file `path` nearest to `seconds` (whole seconds,
 * 0 to 2147483647), as get_nearest_keyframe and `convkit keyframe` answer
 * it: the seconds become the target frame at the whole-number rate (on
 * 24000/1001 video, 23 frames a second), and the answer is the nearer of the
 * key frames before and after that frame (never the frame itself), the later
 * one on a tie; at the start, where there is none before, the first key
 * frame. Its time is counted at the true rate. With `true_rate` non-zero the
 * answer is also given at the true rate: the frame shown at `seconds` and its
 * nearest key frame by the same rule (a stream without a true rate gives a
 * warning to the sink instead). A time whose target frame passes 32 bits is
 * CONVKIT_ERROR_ARGUMENT; a file that is no AVI, has no video or no key
 * frame, CONVKIT_ERROR_FORMAT. Reads headers and the index: no progress;
 * cancelled only before it begins. On CONVKIT_OK, *keyframe is a new handle
 * to free with convkit_keyframe_free. */
CONVKIT_API convkit_status convkit_avi_keyframe(convkit_context* ctx, const char* path, int64_t seconds, int true_rate,
                                                convkit_keyframe** keyframe);
CONVKIT_API void convkit_keyframe_free(convkit_keyframe* keyframe);
/* The frame the library searches from: the seconds at the whole-number rate. */
CONVKIT_API int64_t convkit_keyframe_target_frame(const convkit_keyframe* keyframe);
/* The true frame rate; returns 0 and leaves *fps without one. */
CONVKIT_API int convkit_keyframe_frame_rate(const convkit_keyframe* keyframe, double* fps);
CONVKIT_API int64_t convkit_keyframe_frame_rate_whole(const convkit_keyframe* keyframe);
/* The library's answer, and where that frame begins at the true rate, in
 * milliseconds rounded up (a time within the frame); the time's call
 * returns 0 and leaves *seconds without a true rate. */
CONVKIT_API int64_t convkit_keyframe_key_frame(const convkit_keyframe* keyframe);
CONVKIT_API int convkit_keyframe_key_frame_seconds(const convkit_keyframe* keyframe, double* seconds);
/* The answers at the true rate; each returns 0 and leaves its result when
 * `true_rate` was 0, the stream has no true rate, or (for the key frame and
 * its time) the stream has no key frame near the target. */
CONVKIT_API int convkit_keyframe_true_rate_target_frame(const convkit_keyframe* keyframe, int64_t* frame);
CONVKIT_API int convkit_keyframe_true_rate_key_frame(const convkit_keyframe* keyframe, int64_t* frame);
CONVKIT_API int convkit_keyframe_true_rate_key_frame_seconds(const convkit_keyframe* keyframe, double* seconds);
/* The warning of a stream without a true rate when `true_rate` was
 * non-zero (it has gone to the sink as well); null when there is none. */
CONVKIT_API const char* convkit_keyframe_warning(const convkit_keyframe* keyframe);
/* The record as `convkit --json keyframe` writes it (schema 1.0; with
 * --true-rate when `true_rate` was non-zero), "input" being `path` as given. */
CONVKIT_API const char* convkit_keyframe_json(const convkit_keyframe* keyframe);

/* ---- The size budget (convkit size-to-frame) -------------------------- */

typedef struct convkit_budget convkit_budget;

/* Where the AVI file `path`'s video plus `audio_kbps` of audio reach
 * `size_bytes`, as filesize2frame and `convkit size-to-frame` answer it: the
 * video frames are walked from the start, adding each frame's stored size
 * and audio_kbps/8 KiB of audio per second at the whole-number rate, until
 * the total passes 99.5 % of the size; the answer is the key frame at or
 * before the last frame that still fitted, with its time at the true rate.
 * When the whole video fits, convkit_budget_fits is 1 and there is no frame;
 * when not even the first frame fits, there is no frame either and a
 * warning goes to the sink. With `true_rate` non-zero the same walk is also
 * made at the true rate with the audio at audio_kbps × 1000 bits a second
 * (a stream without a true rate gives a warning instead). A negative size or
 * bit rate is CONVKIT_ERROR_ARGUMENT; a file that is no AVI, has no video,
 * or whose frame sizes cannot be read (a file cut short before the limit is
 * reached) CONVKIT_ERROR_FORMAT. Reads the index: no progress; cancelled
 * only before it begins. On CONVKIT_OK, *budget is a new handle to free with
 * convkit_budget_free. */
CONVKIT_API convkit_status convkit_avi_size_to_frame(convkit_context* ctx, const char* path, int64_t size_bytes,
                                                     int audio_kbps, int true_rate, convkit_budget** budget);
CONVKIT_API void convkit_budget_free(convkit_budget* budget);
/* The true frame rate; returns 0 and leaves *fps without one. */
CONVKIT_API int convkit_budget_frame_rate(const convkit_budget* budget, double* fps);
CONVKIT_API int64_t convkit_budget_frame_rate_whole(const convkit_budget* budget);
/* The video frames the header counts. */
CONVKIT_API int64_t convkit_budget_frame_count(const convkit_budget* budget);
/* 1 when the whole video fits in the size. */
CONVKIT_API int convkit_budget_fits(const convkit_budget* budget);
/* The key frame, and where it begins at the true rate (milliseconds rounded
 * up); each returns 0 and leaves its result when there is none. */
CONVKIT_API int convkit_budget_frame(const convkit_budget* budget, int64_t* frame);
CONVKIT_API int convkit_budget_frame_seconds(const convkit_budget* budget, double* seconds);
/* The answers at the true rate; each returns 0 and leaves its result when
 * `true_rate` was 0, the stream has no true rate, or there is no frame. */
CONVKIT_API int convkit_budget_true_rate_fits(const convkit_budget* budget, int* fits);
CONVKIT_API int convkit_budget_true_rate_frame(const convkit_budget* budget, int64_t* frame);
CONVKIT_API int convkit_budget_true_rate_frame_seconds(const convkit_budget* budget, double* seconds);
CONVKIT_API size_t convkit_budget_warning_count(const convkit_budget* budget);
/* The warning at `index`, null past the last. */
CONVKIT_API const char* convkit_budget_warning(const convkit_budget* budget, size_t index);
/* The record as `convkit --json size-to-frame` writes it (schema 1.0; with
 * --true-rate when `true_rate` was non-zero), "input" being `path` as given
 * and the size quoted in the messages in bytes. */
CONVKIT_API const char* convkit_budget_json(const convkit_budget* budget);

/* ---- The compressor lists (convkit codecs) ---------------------------- */

typedef struct convkit_codecs convkit_codecs;

/* The installed video compressors as `convkit codecs` lists them: with
 * `graph` 0, the descriptions of those that open for compression
 * (GetCodecs; on POSIX the video encoders of the installed libavcodec that
 * AVI can carry, that compress and that can run on this machine, well-known
 * codecs first); otherwise the friendly names of the media-graph service's
 * video-compressor category (GetCodecInfo; on POSIX every video encoder).
 * The first list of the process loads libavcodec and reads what it holds;
 * both stay for the process, shared by every thread (an empty list without
 * it). No progress; cancelled only before it begins. On CONVKIT_OK, *codecs
 * is a new handle to free with convkit_codecs_free. */
CONVKIT_API convkit_status convkit_codecs_list(convkit_context* ctx, int graph, convkit_codecs** codecs);
CONVKIT_API void convkit_codecs_free(convkit_codecs* codecs);
CONVKIT_API size_t convkit_codecs_count(const convkit_codecs* codecs);
/* The name at `index`, in the list's order; null past the last. */
CONVKIT_API const char* convkit_codecs_name(const convkit_codecs* codecs, size_t index);
/* The record as `convkit --json codecs` writes it (schema 1.0; with
 * --graph when `graph` was non-zero). */
CONVKIT_API const char* convkit_codecs_json(const convkit_codecs* codecs);

/* ---- Versions (convkit --version) ------------------------------------- */

typedef struct convkit_versions convkit_versions;

/* The library's version and licence and the libraries it loads at run time
 * (libogg, libvorbis, libavcodec, in that order) as this machine resolves
 * them: each is loaded, asked its version and released again, as `convkit
 * --version` reports them. Reads no media: no progress; cancelled only
 * before it begins. On CONVKIT_OK, *versions is a new handle to free with
 * convkit_versions_free. */
CONVKIT_API convkit_status convkit_versions_read(convkit_context* ctx, convkit_versions** versions);
CONVKIT_API void convkit_versions_free(convkit_versions* versions);
/* The library's version as get_version gives it ("0.15"). */
CONVKIT_API const char* convkit_versions_library(const convkit_versions* versions);
/* Its licence as an SPDX name ("MIT"). */
CONVKIT_API const char* convkit_versions_licence(const convkit_versions* versions);
/* The run-time libraries. */
CONVKIT_API size_t convkit_versions_count(const convkit_versions* versions);
/* The name of the one at `index` ("libvorbis"); null past the last. */
CONVKIT_API const char* convkit_versions_name(const convkit_versions* versions, size_t index);
/* What was found of it: the version it reports and the file it was loaded
 * from ("Xiph.Org libVorbis 1.3.7 (/usr/lib/.../libvorbis.so.0.4.9)"),
 * "found" for one that reports none, "not found", or "not used by this
 * build"; null past the last. */
CONVKIT_API const char* convkit_versions_found(const convkit_versions* versions, size_t index);
/* The record as `convkit --json --version` writes it (schema 1.0). */
CONVKIT_API const char* convkit_versions_json(const convkit_versions* versions);

#ifdef __cplusplus
}
#endif

#endif
