/*
 * convkit — media utilities for video-conversion front ends.
 *
 * The fourteen exported functions. File names are 8-bit, zero-terminated
 * strings (the ANSI code page on Windows, UTF-8 bytes elsewhere); every
 * out-parameter is allocated by the caller. No function throws.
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

/* AC-3: probe a raw stream; wrap it behind a RIFF/WAVE header. */
CONVKIT_API int CONVKIT_CALL GetAc3Info(char* name, AC3_INFO* info);
CONVKIT_API void CONVKIT_CALL AddWaveHeaderToAc3(char* source, char* output, AC3_INFO* info);

/* Video compressor lists: fill `names` with new strings, return the count.
 * The caller supplies room for every compressor the system may list. */
CONVKIT_API int CONVKIT_CALL GetCodecs(char** names);
CONVKIT_API int CONVKIT_CALL GetCodecInfo(char** names);

/* AVI video with Ogg audio into one Ogg media file, optionally split. */
CONVKIT_API int CONVKIT_CALL combine_avi_ogg(char* avi_file, char* ogg_file, char* out_file, long split_ms);

/* Cut an Ogg Vorbis file in two at a granule position (sample frames). */
CONVKIT_API int CONVKIT_CALL cut_ogg_file(char* input, char* first_output, char* second_output,
                              long cut_point);

/* AVI analysis. */
CONVKIT_API int CONVKIT_CALL get_avi_info(char* file_name, double* frame_rate, long* frame_count,
                              long* duration);
CONVKIT_API int CONVKIT_CALL get_nearest_keyframe(char* file_name, int seconds, long* key_frame,
                                      double* frame_rate);
CONVKIT_API int CONVKIT_CALL filesize2frame(char* file_name, long size_limit, int audio_kbps, long* frame);

/* End credits from an encoder's per-frame statistics log. */
CONVKIT_API int CONVKIT_CALL get_endcredits_pos(char* log_name, long* credits_start, long* last_frame,
                                    int run_selector, int extra);

/* The library: its version text, and a file's size. */
CONVKIT_API char* CONVKIT_CALL get_version(void);
CONVKIT_API int CONVKIT_CALL getfilesize(char* name, long* size);

/* Run-time binding of libogg and libvorbis for the cutter. */
extern "C" {
CONVKIT_API int CONVKIT_CALL Kel_Init_Ogg_dll(OggLibraryHandles* handles);
CONVKIT_API int CONVKIT_CALL Kel_Close_Ogg_dll(OggLibraryHandles* handles);
}

#endif
