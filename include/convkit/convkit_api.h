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
 * convkit_codecs_list (libavcodec alone stays loaded by the first
 * convkit_versions_read too), and libavformat, which the first film read for
 * its credits loads (convkit_credits_from_film); while any call reads a
 * film or probes the compressors' devices, FFmpeg's log level is held at
 * AV_LOG_QUIET for the process, the host's level given back when the last
 * such call ends. The library
 * prints nothing: each
 * diagnostic goes to the context's sink (or nowhere when none is set).
 *
 * Errors. A call that fails returns a convkit_status other than
 * CONVKIT_OK; convkit_last_error() then reads its message until the next
 * call on the context; the sink has received it as an error as well,
 * except for CONVKIT_ERROR_CANCELLED ("cancelled"), which the caller asked for.
 * Where that message says only that the library's messages say why, the
 * last error carries the first error the call reported after ": ", so that
 * a caller that reads nothing else learns the reason; the sink received
 * each message once, the failure's as the message before the ": ".
 *
 * Write failures are classed alike by every call that writes: an output
 * refused before anything is read, or that cannot be opened, is
 * CONVKIT_ERROR_OPEN; one whose bytes then cannot be written, flushed or
 * put in place (a full disk, a device that takes none, a file size limit)
 * is CONVKIT_ERROR_INTERNAL, no fault of the input's format.
 *
 * Names are UTF-8 on every platform. On POSIX they pass to the system as
 * they are; on Windows (convkitapi-1.dll) they are converted to UTF-16 and
 * opened with the wide calls, so any name opens, absolute paths past 259
 * characters included.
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

#if defined(_WIN32)
#define CONVKIT_API /* exported through convkitapi.def, by name */
#elif defined(__GNUC__)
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
 * that made the call, before the call returns. It may call into the
 * library, on that call's context too; the call still reports its own
 * status and message. */
typedef void (*convkit_message_fn)(void* user, convkit_level level, const char* message);

/* Told of a call's progress as it reads or writes media: `done` out of
 * `total` (bytes of the input, or what the call names: a mux's video
 * frames, a film's pictures; total is 0 when not known). Called on the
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

/* Refuses `name` as every call that writes refuses an output before it
 * reads anything ("Outputs" above), and a folder, which they refuse as
 * well: CONVKIT_OK when it can be written, else CONVKIT_ERROR_OPEN with the
 * refusal in the tool's words. Leaves
 * nothing behind, for a caller that asks before it begins. */
CONVKIT_API convkit_status convkit_check_output(convkit_context* ctx, const char* name);

/* ---- The library's version and a file's size (convkit version, filesize) */

/* get_version's text ("0.15"), the version of the library of the fourteen
 * exports this interface is built with. No context; any thread. */
CONVKIT_API const char* convkit_library_version(void);
/* The record as `convkit --json version` writes it (schema 1.0). */
CONVKIT_API const char* convkit_library_version_json(void);

typedef struct convkit_filesize convkit_filesize;

/* The size of the file `path` as getfilesize and `convkit filesize` answer
 * it: its length in bytes, -1 for a file of 2 GiB or more, which 32 bits do
 * not hold. A pipe, which has no size, a folder and a file that does not
 * open are CONVKIT_ERROR_OPEN. No progress; cancelled only before it begins.
 * On CONVKIT_OK, *size is a new handle to free with convkit_filesize_free. */
CONVKIT_API convkit_status convkit_filesize_read(convkit_context* ctx, const char* path, convkit_filesize** size);
CONVKIT_API void convkit_filesize_free(convkit_filesize* size);
CONVKIT_API int64_t convkit_filesize_bytes(const convkit_filesize* size);
/* The record as `convkit --json filesize` writes it (schema 1.0), "input"
 * being `path` as given. */
CONVKIT_API const char* convkit_filesize_json(const convkit_filesize* size);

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

/* How far past where it begins convkit_ac3_read's search looks for a
 * syncframe (a stream holds one every 3840 bytes at most), and the bytes
 * that a syncframe and the sync word after it take at most, with one for a
 * sync word that begins within a byte. */
enum { CONVKIT_AC3_SEARCH_BYTES = 4 << 20, CONVKIT_AC3_FRAME_REACH = 1920 * 2 + 2 + 1 };

/* 1 when the first `size` bytes of a stream hold a syncframe where
 * convkit_ac3_read's search takes one (within its first 4 MiB), with the
 * whole frame and the sync word after it among them; else 0. For a caller
 * that reads a pipe and judges its first bytes before it keeps more of it
 * (`yes | convkit ac3-info -` copies next to nothing). No context: it
 * reads only `head`, on any thread. */
CONVKIT_API int convkit_ac3_head_holds_stream(const void* head, size_t size);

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
 * and honours cancellation. A source that is a device is copied for as long
 * as it gives bytes: a front end must not hand it an endless one (/dev/zero)
 * unless it cancels the wrap. `output` takes its name only when it is written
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
 * failure (CONVKIT_ERROR_ARGUMENT), as it is in the tool, and so is an output
 * that names the input or two outputs that name one file; an output that
 * cannot be written (a full disk) is CONVKIT_ERROR_INTERNAL, as "Write
 * failures" above says. Reports progress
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

/* The key frame at or before `frame` (counted from 0) of the AVI file
 * `path`: where a split at that frame lands (`convkit mux --split-at-frame`),
 * or, for a frame before the first key frame, the first key frame. The
 * answer comes in a convkit_keyframe: convkit_keyframe_target_frame gives
 * `frame`, convkit_keyframe_key_frame the key frame and
 * convkit_keyframe_key_frame_seconds where it begins at the true rate; the
 * answers at the true rate are absent, a frame number being the same at any
 * rate. Its record has the keyframe record's fields without target_seconds
 * and those at the true rate. A negative frame, or one past the frames the
 * file holds, is CONVKIT_ERROR_ARGUMENT; a file that is no AVI, has no
 * video or no key frame, CONVKIT_ERROR_FORMAT. Reads headers and the index:
 * no progress; cancelled only before it begins. */
CONVKIT_API convkit_status convkit_avi_keyframe_at_frame(convkit_context* ctx, const char* path, int64_t frame,
                                                         convkit_keyframe** keyframe);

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

/* ---- End credits (convkit credits) ----------------------------------- */

typedef struct convkit_credits convkit_credits;

/* What a credits call is given beside its input. Filled with the defaults
 * by convkit_credits_default_settings; a null settings pointer stands for
 * them. */
typedef struct convkit_credits_settings {
    /* A log's: above 10, runs of 3 blocks; 10 or less, runs of 5 (default 10). */
    int32_t run_selector;
    /* A log's: frames a second, to give its frames as times too (0.01 to
     * 1000); 0 (default) for none. A film's rate is its own. */
    double fps;
    /* A film's: its first-pass log, to give the answer in the log's frame
     * numbers and as second-pass zones; null (default) for none. */
    const char* log;
    /* The SVG plot to write: a log's block values, the threshold and the
     * credits start, or the text a film's pictures showed and thumbnails of
     * the answer; null (default) for none. Written under a temporary name
     * that takes `plot` once complete (a device or pipe is written
     * directly): a failed or cancelled call leaves a file of that name as it
     * was and creates none. It may not name the input or the log
     * (CONVKIT_ERROR_ARGUMENT); a link that the rule for shared folders
     * forbids to follow, or an existing file in a folder where no file can
     * be made, is refused before anything is read (CONVKIT_ERROR_OPEN); one
     * whose bytes cannot be written (a full disk) is CONVKIT_ERROR_INTERNAL. */
    const char* plot;
    /* How the messages, the record and the plot's title name the input, the
     * log and the plot (a front end that hands over a copy of a pipe names
     * what the user gave); null (default): as given. */
    const char* input_name;
    const char* log_name;
    const char* plot_name;
} convkit_credits_settings;

CONVKIT_API void convkit_credits_default_settings(convkit_credits_settings* settings);

/* Whether `path` is read as a film's pictures (*film 1) or as a first-pass
 * log (*film 0), as `convkit credits` tells them: a file whose first 4 KiB
 * are text is a log; any other a film when libavformat opens it (or when
 * the build or the machine lacks it, so that the film's call says so), else
 * a log, maybe a damaged one. A file that cannot be opened is a log, whose
 * call then says why. Reads the file's start: no progress. */
CONVKIT_API convkit_status convkit_credits_is_film(convkit_context* ctx, const char* path, int* film);

/* Where end credits begin, from the first-pass log `log` (a regular file):
 * the statistics log that get_endcredits_pos reads, or the first-pass log
 * of ffmpeg's own encoders, x264, x265 or Xvid, told apart by their
 * content. The frames are summed in blocks of 25 and scanned back as
 * get_endcredits_pos does (credits_start); beside it, the drop: where the
 * quiet ending begins, its contrast with the film before, and whether that
 * makes credits (credits_found, with its reason). A log without a frame
 * line is CONVKIT_ERROR_FORMAT; settings with a log of their own are
 * CONVKIT_ERROR_ARGUMENT. The read is quick: no progress; cancelled only
 * before it begins. On CONVKIT_OK, *credits is a new handle to free with
 * convkit_credits_free. */
CONVKIT_API convkit_status convkit_credits_from_log(convkit_context* ctx, const char* log,
                                                    const convkit_credits_settings* settings,
                                                    convkit_credits** credits);

/* Where end credits begin and end, from the pictures of the film `film`
 * (any file libavformat opens), read from the end backwards at reduced
 * size: the last long run of light text lines on a dark ground. With a log
 * in the settings, the answer in the log's frame numbers too, and the zones
 * that give the credits fewer bits in a second pass. libavformat,
 * libavcodec and libavutil are loaded by the first film of the process and
 * stay loaded (CONVKIT_ERROR_INTERNAL without them, and in a build without
 * them). A file that is no film, or has no video that decodes, is
 * CONVKIT_ERROR_FORMAT; settings with an fps or a run selector other than
 * the defaults CONVKIT_ERROR_ARGUMENT. Reports progress after each picture
 * read, in pictures out of those of the longest search (the last 20 minutes,
 * or the whole of a shorter film), and when it stops sooner, having found
 * the credits, once more with done equal to total; honours cancellation. On
 * CONVKIT_OK, *credits is a new handle to free with convkit_credits_free. */
CONVKIT_API convkit_status convkit_credits_from_film(convkit_context* ctx, const char* film,
                                                     const convkit_credits_settings* settings,
                                                     convkit_credits** credits);

CONVKIT_API void convkit_credits_free(convkit_credits* credits);

/* An answer's figures, as the record names them. A figure the answer does
 * not have is marked absent by its has_ flag (0) and its value is 0; a text
 * it does not have is null. */
typedef struct convkit_credits_facts {
    const char* source;     /* "log" or "film" */
    const char* log_format; /* "statistics", "ffmpeg", "x264", "x265" or "xvid"; null for a film without a log */
    int has_frame_rate;
    double frame_rate; /* the film's, or a log's fps as given */
    int64_t last_frame;
    int credits_found;
    int has_credits_start;
    int64_t credits_start; /* a log's always: its last frame where the scan finds no credits */
    /* A log's: */
    const char* credits_found_reason; /* "no_drop", "too_short", "not_clear", "calm_scene",
                                         "credits_texture" or "cannot_tell" */
    int has_drop;
    int64_t drop_block, drop_frame;
    double drop_contrast;
    int64_t run_length, block_count;
    int has_threshold;
    int64_t threshold;
    /* A film's: */
    const char* film_codec; /* the decoder's short name */
    int64_t width, height;
    double confidence;        /* 0 to 1 */
    const char* credits_kind; /* "rolling", "cards" or "unknown"; null without credits */
    int has_credits_end;
    int64_t credits_end;
    double searched_from_seconds; /* the pictures read lie after this time */
    int64_t pictures_read;
    /* A film's with a log: */
    int has_log_last_frame;
    int64_t log_last_frame;
    int has_log_credits;
    int64_t log_credits_start, log_credits_end;
    const char* zone_x264; /* the second pass's options; null without credits */
    const char* zone_x265;
    const char* zone_xvid;
    const char* zone_ffmpeg;
    const char* plot; /* the plot written, as named; null without one */
} convkit_credits_facts;

/* Fills *facts (its strings live as long as `credits`). */
CONVKIT_API convkit_status convkit_credits_get_facts(const convkit_credits* credits, convkit_credits_facts* facts);
CONVKIT_API size_t convkit_credits_warning_count(const convkit_credits* credits);
/* The warning at `index`, null past the last; each went to the sink too. */
CONVKIT_API const char* convkit_credits_warning(const convkit_credits* credits, size_t index);
/* The record as `convkit --json credits` writes it (schema 1.0), the input,
 * log and plot named as the settings name them. */
CONVKIT_API const char* convkit_credits_json(const convkit_credits* credits);

/* ---- OGM authoring (convkit mux) ------------------------------------- */

typedef struct convkit_mux_job convkit_mux_job;
typedef struct convkit_mux_plan convkit_mux_plan;
typedef struct convkit_mux convkit_mux;

/* A new job that muxes the AVI file `avi`'s video (MPEG-4 Part 2 or
 * MS-MPEG-4 v3, its packets as stored) and the Vorbis streams of the Ogg
 * file `ogg` into the OGM file `output`. `ogg` may be null: the audio is then
 * all from convkit_mux_job_add_audio and convkit_mux_job_keep_avi_audio,
 * one of which a run then needs. A split writes parts named after `output`
 * with the part's number before its extension (film.ogm: film0.ogm,
 * film1.ogm...). Nothing is read until a plan or a run. On CONVKIT_OK, *job
 * is a new handle to free with convkit_mux_job_free; a job may be planned and
 * run any number of times, on one thread at a time. */
CONVKIT_API convkit_status convkit_mux_job_new(convkit_context* ctx, const char* avi, const char* ogg,
                                               const char* output, convkit_mux_job** job);
CONVKIT_API void convkit_mux_job_free(convkit_mux_job* job);

/* Tracks count in the output's order: 0 the video, then the Ogg file's
 * Vorbis streams, then the AVI's own audio kept, then the audio files'
 * streams, then the subtitle tracks. A track number past the output's is
 * refused by the plan and the run. */

/* More audio: another Ogg file's Vorbis streams, or a raw AC-3, MP3 or
 * WAVE (PCM) file as an OGM audio stream, its kind told by its first bytes.
 * A file that is none of them is refused by the plan and the run. */
CONVKIT_API convkit_status convkit_mux_job_add_audio(convkit_context* ctx, convkit_mux_job* job, const char* path);
/* With `keep` non-zero, the AVI's own MP3, AC-3 and PCM audio streams as
 * audio tracks after the Ogg file's (a start the AVI gives one delays it);
 * those of other codecs are left out with a warning. */
CONVKIT_API convkit_status convkit_mux_job_keep_avi_audio(convkit_context* ctx, convkit_mux_job* job, int keep);

/* Tags in a track's comment header: its language (LANGUAGE=, letters,
 * digits and '-': "eng", "pt-BR"), its title (TITLE=), a comment for the
 * file (COMMENT=, with the video), all UTF-8 (CONVKIT_ERROR_ARGUMENT
 * otherwise). Each call adds one tag. */
CONVKIT_API convkit_status convkit_mux_job_set_language(convkit_context* ctx, convkit_mux_job* job, size_t track,
                                                        const char* language);
CONVKIT_API convkit_status convkit_mux_job_set_title(convkit_context* ctx, convkit_mux_job* job, size_t track,
                                                     const char* title);
CONVKIT_API convkit_status convkit_mux_job_add_comment(convkit_context* ctx, convkit_mux_job* job, const char* text);

/* Chapters, as CHAPTERnn= and CHAPTERnnNAME= in the video's comments, each
 * part getting those within it timed from its start; those at or after the
 * film's end are left out with a warning. A chapter at `seconds` (0 or
 * more) named `name` (UTF-8), or those of an OGM chapter file
 * (CHAPTER01=00:00:00.000, CHAPTER01NAME=Opening; read now, refused with
 * the line that is not one). They are kept in time order. */
CONVKIT_API convkit_status convkit_mux_job_add_chapter(convkit_context* ctx, convkit_mux_job* job, double seconds,
                                                       const char* name);
CONVKIT_API convkit_status convkit_mux_job_read_chapters(convkit_context* ctx, convkit_mux_job* job, const char* path);

/* A SubRip file as a text track after the audio, read now: in `charset`
 * as iconv names it (CP1252, ISO-8859-2, UTF-16...; null: UTF-8), a byte
 * order mark winning over it; an unknown charset is CONVKIT_ERROR_ARGUMENT,
 * text that is not in it or no SubRip CONVKIT_ERROR_FORMAT. A block that is
 * no cue is left out with a warning to the sink naming its line, which the
 * run's record keeps. */
CONVKIT_API convkit_status convkit_mux_job_add_subtitles(convkit_context* ctx, convkit_mux_job* job, const char* path,
                                                         const char* charset);

/* Delays audio or subtitle track `track` by `ms` milliseconds (-86400000 to
 * 86400000), as ogmmerge's sync: positive, it starts later; negative, its
 * first ms are cut off (audio to the sample). */
CONVKIT_API convkit_status convkit_mux_job_set_sync(convkit_context* ctx, convkit_mux_job* job, size_t track,
                                                    int64_t ms);

/* The split; each call replaces the one before, and none is no split.
 * Every part begins at a key frame and at time 0, its audio cut at the same
 * instant to the sample. At times (milliseconds, 1 to 2147483647 each) or
 * at frames (from 0; 1 to 2147483647): at the last key frame at or before
 * each, one past the end or on a split already made splitting nothing (a
 * note says so; but a single time or frame past the end, in a job of no
 * tags, chapters, subtitles, syncs or more audio, writes the output whole
 * without a warning, as the tool's one split does). By size: as many parts as needed, each file at most
 * `bytes` (1 or more) with every header and page counted. By parts: `parts`
 * (1 to 100000) of about equal size. */
CONVKIT_API convkit_status convkit_mux_job_split_at_times(convkit_context* ctx, convkit_mux_job* job,
                                                          const int64_t* ms, size_t count);
CONVKIT_API convkit_status convkit_mux_job_split_at_frames(convkit_context* ctx, convkit_mux_job* job,
                                                           const int64_t* frames, size_t count);
CONVKIT_API convkit_status convkit_mux_job_split_by_size(convkit_context* ctx, convkit_mux_job* job, uint64_t bytes);
CONVKIT_API convkit_status convkit_mux_job_split_into_parts(convkit_context* ctx, convkit_mux_job* job, int parts);
/* No more than `parts` parts (1 to 100000; 0: any): with times or frames the
 * last part holds the rest; by size a film that so many cannot hold is
 * refused. Without a split it changes nothing (a warning says so). */
CONVKIT_API convkit_status convkit_mux_job_set_max_parts(convkit_context* ctx, convkit_mux_job* job, int parts);

/* Plans the job as a run would, reading the inputs' headers, the AVI's
 * index and the audio's packets, and writing nothing: the parts with their
 * names, frames, times and most bytes, and the notes and warnings. It
 * refuses what the run refuses before writing (an input that cannot be
 * muxed, an output that is an input or a folder, a split that cannot be
 * made), with the same message. Reports no progress; cancelled only before
 * it begins. On CONVKIT_OK, *plan is a new handle to free with
 * convkit_mux_plan_free. */
CONVKIT_API convkit_status convkit_mux_plan_job(convkit_context* ctx, const convkit_mux_job* job,
                                                convkit_mux_plan** plan);
CONVKIT_API void convkit_mux_plan_free(convkit_mux_plan* plan);
CONVKIT_API size_t convkit_mux_plan_part_count(const convkit_mux_plan* plan);

/* One part, planned or written. The figures a part lacks are 0. */
typedef struct convkit_mux_part {
    const char* name;         /* the file it is written to */
    int64_t first_frame;      /* of the AVI's video */
    int64_t frame_count;      /* video frames, dropped ones included (written: as its pages hold them) */
    double start_seconds;     /* where it begins and ends in the film */
    double end_seconds;
    int64_t most_bytes;       /* planned: at most the bytes of its file */
    int64_t size_bytes;       /* written: its size, -1 for a device or standard output */
    double duration_seconds;  /* written: its longest stream, as its pages hold it */
    int64_t audio_stream_count;
} convkit_mux_part;

/* Fills *part with the planned part `index` (its name lives as long as the
 * plan); CONVKIT_ERROR_ARGUMENT past the last. */
CONVKIT_API convkit_status convkit_mux_plan_part(const convkit_mux_plan* plan, size_t index, convkit_mux_part* part);
/* Where the split does not go as asked (a time past the end), then the
 * warnings (chapters or cues past the film's end, AVI streams left out). */
CONVKIT_API size_t convkit_mux_plan_note_count(const convkit_mux_plan* plan);
CONVKIT_API const char* convkit_mux_plan_note(const convkit_mux_plan* plan, size_t index);

/* Runs the job: every part written in one pass over the inputs under a
 * temporary name of its own, all put in place together once every one is
 * complete, in the parts the plan gives. Refuses as the plan does. Reports
 * progress in video frames (done out of the film's) and honours
 * cancellation: a failed or cancelled run leaves every file of the outputs'
 * names as it was and creates none (an output that is a device or standard
 * output is written directly). A job of the export's shape (an Ogg file,
 * at most one split time or frame, nothing else asked) is written by the
 * muxer of combine_avi_ogg, as the export writes it (its bytes, its
 * temporary names, "the mux failed: ..." for what it cannot write), its
 * progress given on the calling thread as its frames are written. An
 * output that cannot be written is CONVKIT_ERROR_INTERNAL ("Write failures"
 * above; the export's muxer tells an output it cannot open from one it
 * cannot write to by no sign, so that is CONVKIT_ERROR_INTERNAL there too),
 * an input the muxer cannot read CONVKIT_ERROR_FORMAT. Each
 * warning goes to the sink at CONVKIT_LEVEL_WARNING as it arises and into
 * the record. On CONVKIT_OK,
 * *mux (when `mux` is not null) is a new handle to free with convkit_mux_free. */
CONVKIT_API convkit_status convkit_mux_run(convkit_context* ctx, const convkit_mux_job* job, convkit_mux** mux);
CONVKIT_API void convkit_mux_free(convkit_mux* mux);
CONVKIT_API size_t convkit_mux_output_count(const convkit_mux* mux);
/* Fills *part with the written part `index`: the plan's figures and those read
 * back from the file. CONVKIT_ERROR_ARGUMENT past the last. */
CONVKIT_API convkit_status convkit_mux_output(const convkit_mux* mux, size_t index, convkit_mux_part* part);
/* The streams of the inputs left out, by codec ("opus", "theora"), as the
 * record's left_out_streams. */
CONVKIT_API size_t convkit_mux_left_out_count(const convkit_mux* mux);
CONVKIT_API const char* convkit_mux_left_out(const convkit_mux* mux, size_t index);
/* Every warning of the job and the run, in the order the sink got them. */
CONVKIT_API size_t convkit_mux_warning_count(const convkit_mux* mux);
CONVKIT_API const char* convkit_mux_warning(const convkit_mux* mux, size_t index);
/* Where the export's one split was asked for (a job of an Ogg file, one
 * split time or frame, nothing else: the record's split_at and
 * split_at_frame): the time in seconds (a frame's where it begins at the
 * true rate, in milliseconds rounded up) and the frame asked for. Each
 * returns 0 and leaves its result for any other job. */
CONVKIT_API int convkit_mux_split_at(const convkit_mux* mux, double* seconds);
CONVKIT_API int convkit_mux_split_at_frame(const convkit_mux* mux, int64_t* frame);
/* The record as `convkit --json mux` writes it for the same inputs and
 * options (schema 1.0), "input", "ogg" and the outputs' "file" being the
 * names as given to convkit_mux_job_new. */
CONVKIT_API const char* convkit_mux_json(const convkit_mux* mux);

/* ---- Versions (convkit --version) ------------------------------------- */

typedef struct convkit_versions convkit_versions;

/* The library's version and licence and the libraries it loads at run time
 * (libogg, libvorbis, libavcodec, in that order) as this machine resolves
 * them: each is loaded and asked its version, as `convkit --version`
 * reports them; libogg and libvorbis are released again, libavcodec stays
 * loaded for the process, as the compressor lists keep it. Reads no media: no progress; cancelled only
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
