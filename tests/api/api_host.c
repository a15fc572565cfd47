/* A front end of the C interface, compiled as C99: it writes what the
 * interface answers so that check-api-host compares it with the tool's
 * --json output on the same files.
 *
 *   api_host info RECORDS VALUES FILE...
 *       RECORDS: "[" the convkit_media_json records "]", as the tool's array;
 *       VALUES: the typed answers, one JSON object a file, built here.
 *   api_host fail FILE
 *       expects the read to fail; prints each sink message as "LEVEL: text"
 *       and then "last_error: text".
 *   api_host ac3 FILE
 *       prints the AC-3 record, then the typed values as a JSON object.
 *   api_host avi FILE
 *       prints the sink's messages as "fail" does, then the AVI timing
 *       record, then the typed values as a JSON object.
 *   api_host keyframe FILE SECONDS [true-rate]
 *       the same for the key frame at a time.
 *   api_host budget FILE SIZE AUDIO_KBPS [true-rate]
 *       the same for the size budget.
 *   api_host wav SOURCE OUTPUT [KBPS CHANNELS]
 *       wraps; prints the wrap's JSON record, then the typed values (the
 *       sink's messages as "fail" does when it fails, then exits 1).
 *   api_host wav-cancel callback|thread SOURCE OUTPUT
 *       wraps, stopped half way as "cancel" does.
 *   api_host codecs plain|graph
 *       prints the list's JSON record, then its names as a JSON array.
 *   api_host cut INPUT FIRST SECOND SAMPLES|@SECONDS
 *       cuts; prints the cut's JSON record (the sink's messages as "fail"
 *       does when it fails, then exits 1).
 *   api_host cancel callback|thread INPUT FIRST SECOND SAMPLES
 *       cuts, stopped half way through the input by the progress
 *       callback's answer or by convkit_cancel from another thread; expects
 *       CONVKIT_ERROR_CANCELLED, progress seen before, no message. *   api_host mux AVI OGG|- OUT [OPTION VALUE...]
 *       muxes as `convkit mux AVI [OGG] OUT` with the tool's options
 *       (--split-at seconds, --split-at-frame, --split-size bytes, --parts,
 *       --max-parts, --language, --title, --comment, --chapters, --subtitles
 *       and --subtitle-charset (one for all), --sync, --audio; --avi-audio
 *       takes the value 1; --chapter SECONDS=NAME adds one chapter); prints
 *       the sink's messages as "fail" does, then
 *       the record, then the typed values as a JSON object.
 *   api_host mux-plan AVI OGG|- OUT [OPTION VALUE...]
 *       plans the same job and prints its parts and notes as a JSON object.
 *   api_host mux-cancel callback|thread AVI OGG OUT [SPLIT_MS]
 *       muxes (into two parts split at SPLIT_MS when given), stopped half
 *       way through the video as "cancel" does, the progress checked to
 *       rise one frame a step. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <convkit/convkit_api.h>

#include "host_support.h"


/* Writes one member of a JSON object that is already open. The leading ", " means that another
   member must have been written before it. A value that is not known becomes null instead of being
   dropped, so the key is present either way and the comparison can tell "unknown" from
   "forgotten". */
static void print_integer(FILE* out, const char* key, int has, int64_t value) {
    if (has) fprintf(out, ", \"%s\": %lld", key, (long long)value);
    else fprintf(out, ", \"%s\": null", key);
}

/* The floating-point twin of print_integer, with the same leading comma and the same null.
   Seventeen significant digits are enough for a double to be read back as the very same double, so
   0.1 comes out as 0.10000000000000001 and no difference is hidden by rounding. */
static void print_number(FILE* out, const char* key, int has, double value) {
    if (has) fprintf(out, ", \"%s\": %.17g", key, value);
    else fprintf(out, ", \"%s\": null", key);
}

/* Reads the files one after another and fills two arrays side by side: the library's own record of
   each file, and an object built here from the typed accessors. Answers 0 when each read succeeded
   and left no error behind, 1 when one did not, and 2 when an output could not be opened or the
   interface broke one of the rules checked on the way. */
static int info(const char* records_name, const char* values_name, int count, char** files) {
    FILE* records = fopen(records_name, "w");
    FILE* values = fopen(values_name, "w");
    /* One context serves the whole list of files, so state left by one read would show up in the
       next; the check after each read relies on this. */
    convkit_context* ctx = convkit_context_new();
    int i, failed = 0;
    if (records == NULL || values == NULL || ctx == NULL) return 2;
    fputc('[', records);
    fputc('[', values);
    for (i = 0; i < count; ++i) {
        convkit_media* media = NULL;
        double seconds = 0;
        int has_seconds;
        size_t s;
        /* A file that cannot be read is reported on stdout and adds nothing to either array. The
           loop goes on to the remaining files, and the failure is remembered for the exit code. */
        if (convkit_media_read(ctx, files[i], &media) != CONVKIT_OK) {
            fprintf(stdout, "%s: %s\n", files[i], convkit_last_error(ctx));
            failed = 1;
            continue;
        }
        /* A read that succeeds must leave an empty last error and an OK status, even when the file
           before it failed in the same context. A stale message counts as a failure, but the
           record is still written. */
        if (strcmp(convkit_last_error(ctx), "") != 0 || convkit_last_status(ctx) != CONVKIT_OK) failed = 1;
        fputs(i ? ", " : "", records);
        fputs(convkit_media_json(media), records);
        fputs(i ? ", {" : "{", values);
        fputs("\"input\": ", values);
        print_text(values, files[i]);
        fputs(", \"format\": ", values);
        print_text(values, convkit_media_format(media));
        fprintf(values, ", \"size_bytes\": %lld", (long long)convkit_media_size_bytes(media));
        /* The call stands on its own line because it fills seconds through the pointer. Inside
           print_number's argument list the order of evaluation is not fixed, and the old value of
           seconds could be passed. */
        has_seconds = convkit_media_duration(media, &seconds);
        print_number(values, "duration_seconds", has_seconds, seconds);
        fputs(", \"streams\": [", values);
        /* The index s is declared outside the loop on purpose: when the loop ends it equals the
           stream count, which is the first index that must be refused below. */
        for (s = 0; s < convkit_media_stream_count(media); ++s) {
            convkit_stream_facts f;
            if (convkit_media_stream(media, s, &f) != CONVKIT_OK) return 2;
            fprintf(values, "%s{\"index\": %lu, \"kind\": ", s ? ", " : "", (unsigned long)s);
            print_text(values, f.kind);
            fputs(", \"codec\": ", values);
            print_text(values, f.codec);
            /* Each optional fact in the structure comes with a has_ flag, and the number is
               printed just where its flag is set. The keys follow one fixed order for each kind of
               stream, so a stream without frames still has "frame_count": null. */
            print_integer(values, "frame_count", f.has_frame_count, f.frame_count);
            print_integer(values, "packet_count", f.has_packet_count, f.packet_count);
            print_number(values, "duration_seconds", f.has_seconds, f.seconds);
            print_number(values, "frame_rate", f.has_frame_rate, f.frame_rate);
            /* Width and height share the single flag has_size: they are either both numbers or
               both null. */
            print_integer(values, "width", f.has_size, f.width);
            print_integer(values, "height", f.has_size, f.height);
            print_integer(values, "channels", f.has_channels, f.channels);
            print_integer(values, "samplerate_hz", f.has_samplerate, f.samplerate_hz);
            print_integer(values, "size_bytes", f.has_size_bytes, f.size_bytes);
            fputs(", \"language\": ", values);
            print_text(values, f.language);
            fputs(", \"title\": ", values);
            print_text(values, f.title);
            fputc('}', values);
        }
        {
            /* Asks for the stream one past the end, for example index 2 in a file with two
               streams. The interface must answer with an argument error, not with a made-up
               stream. */
            convkit_stream_facts unused;
            if (convkit_media_stream(media, s, &unused) != CONVKIT_ERROR_ARGUMENT) return 2;
        }
        fputs("], \"warnings\": [", values);
        for (s = 0; s < convkit_media_warning_count(media); ++s) {
            fputs(s ? ", " : "", values);
            print_text(values, convkit_media_warning(media, s));
        }
        fputs("]}", values);
        convkit_media_free(media);
    }
    fputs("]\n", records);
    fputs("]\n", values);
    convkit_context_free(ctx);
    fclose(records);
    fclose(values);
    return failed;
}



/* The exit code is turned round here: 0 means that the read failed in the proper way, and 2 that
   it succeeded or failed without keeping to the rules for failures. */
static int fail(const char* file) {
    convkit_context* ctx = convkit_context_new();
    /* The pointer starts as its own address, which is merely a value that is not NULL. It is not a
       media object and is not used as one. If it is NULL after the failed read, the library itself
       must have cleared it; starting from NULL would prove nothing. */
    convkit_media* media = (convkit_media*)&media;
    int messages = 0;
    convkit_status status;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    status = convkit_media_read(ctx, file, &media);
    /* A proper failure has four marks: a status other than OK, a cleared result, at least one
       message in the sink, and a last status in the context equal to the one returned. */
    if (status == CONVKIT_OK || media != NULL || messages == 0 || convkit_last_status(ctx) != status) return 2;
    printf("status: %d\nlast_error: %s\n", (int)status, convkit_last_error(ctx));
    convkit_context_free(ctx);
    return 0;
}

/* Answers 1 with the last error when the file cannot be read. After a good read the sink must have
   stayed silent, so a message beside a valid record gives 2 although the output has been printed. */
static int ac3(const char* file) {
    convkit_context* ctx = convkit_context_new();
    convkit_ac3* facts = NULL;
    int messages = 0;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_ac3_read(ctx, file, &facts) != CONVKIT_OK) {
        printf("last_error: %s\n", convkit_last_error(ctx));
        convkit_context_free(ctx);
        return 1;
    }
    /* Two lines go out: first the library's record, then the same facts taken through the typed
       accessors, so that the two can be compared. */
    printf("%s\n{\"bitrate_kbps\": %d, \"channels\": %d, \"samplerate_hz\": %d}\n", convkit_ac3_json(facts),
           convkit_ac3_bitrate_kbps(facts), convkit_ac3_channels(facts), convkit_ac3_samplerate_hz(facts));
    convkit_ac3_free(facts);
    convkit_context_free(ctx);
    return messages == 0 ? 0 : 2;
}

/* Checks both ways out of the read. On failure the result must still be NULL and the sink must
   have been told; on success the number of messages must match the warning found in the record. */
static int avi(const char* file) {
    convkit_context* ctx = convkit_context_new();
    convkit_avi* timing = NULL;
    int messages = 0, has;
    double value = 0;
    const char* warning;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_avi_read(ctx, file, &timing) != CONVKIT_OK) {
        if (timing != NULL || messages == 0) return 2;
        printf("last_error: %s\n", convkit_last_error(ctx));
        convkit_context_free(ctx);
        return 1;
    }
    printf("%s\n{\"input\": ", convkit_avi_json(timing));
    print_text(stdout, file);
    /* The accessor answers whether the rate is known and stores it in value. The same variable is
       used again for the duration below, so each call has to be followed by its own print before
       the next one. */
    has = convkit_avi_frame_rate(timing, &value);
    print_number(stdout, "frame_rate", has, value);
    printf(", \"frame_rate_whole\": %lld, \"frame_count\": %lld", (long long)convkit_avi_frame_rate_whole(timing),
           (long long)convkit_avi_frame_count(timing));
    has = convkit_avi_duration(timing, &value);
    print_number(stdout, "duration_seconds", has, value);
    printf(", \"duration_whole_seconds\": %lld, \"warnings\": [",
           (long long)convkit_avi_duration_whole_seconds(timing));
    /* There is at most one warning here, and NULL stands for none, so the JSON array has one entry
       or is empty. The comparison further down turns this into 1 or 0 and expects exactly that
       many messages. */
    warning = convkit_avi_warning(timing);
    if (warning != NULL) print_text(stdout, warning);
    fputs("]}\n", stdout);
    /* A warning reaches the sink as well as the record, and nothing else does. */
    if (messages != (warning != NULL)) return 2;
    convkit_avi_free(timing);
    convkit_context_free(ctx);
    return 0;
}

/* Puts zero in the place of a value that was not given, so that a number left in the caller's
   variable by an earlier accessor is not handed on. The output is then null, as print_integer
   decides by the flag. */
static void print_optional_integer(FILE* out, const char* key, int has, int64_t value) {
    print_integer(out, key, has, has ? value : 0);
}

/* Looks up the key frame for a time in whole seconds: atoll stops at the first character that is
   not a digit, so "12.7" asks for second 12. With true_rate set the library is also asked for the
   true-rate answers, each of which has its own flag and prints as null when it is absent. */
static int keyframe(const char* file, const char* seconds, int true_rate) {
    convkit_context* ctx = convkit_context_new();
    convkit_keyframe* answer = NULL;
    int messages = 0, has, warned;
    double value = 0;
    int64_t frame = 0;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_avi_keyframe(ctx, file, atoll(seconds), true_rate, &answer) != CONVKIT_OK) {
        if (answer != NULL || messages == 0) return 2;
        printf("last_error: %s\n", convkit_last_error(ctx));
        convkit_context_free(ctx);
        return 1;
    }
    /* Notes how many messages the lookup itself sent. The accessors that follow must not add to
       them, which the last line of the function checks by comparing the two counts. */
    warned = messages;
    printf("%s\n{\"target_frame\": %lld", convkit_keyframe_json(answer),
           (long long)convkit_keyframe_target_frame(answer));
    has = convkit_keyframe_frame_rate(answer, &value);
    print_number(stdout, "frame_rate", has, value);
    printf(", \"frame_rate_whole\": %lld, \"key_frame\": %lld", (long long)convkit_keyframe_frame_rate_whole(answer),
           (long long)convkit_keyframe_key_frame(answer));
    has = convkit_keyframe_key_frame_seconds(answer, &value);
    print_number(stdout, "key_frame_seconds", has, value);
    /* The variable frame is filled twice in a row, once for the target and once for the key frame,
       so the first answer must be printed before the second call. */
    has = convkit_keyframe_true_rate_target_frame(answer, &frame);
    print_optional_integer(stdout, "true_rate_target_frame", has, frame);
    has = convkit_keyframe_true_rate_key_frame(answer, &frame);
    print_optional_integer(stdout, "true_rate_key_frame", has, frame);
    has = convkit_keyframe_true_rate_key_frame_seconds(answer, &value);
    print_number(stdout, "true_rate_key_frame_seconds", has, value);
    fputs(", \"warnings\": [", stdout);
    if (convkit_keyframe_warning(answer) != NULL) print_text(stdout, convkit_keyframe_warning(answer));
    fputs("]}\n", stdout);
    convkit_keyframe_free(answer);
    convkit_context_free(ctx);
    return messages == warned ? 0 : 2;
}

/* Writes a JSON truth value, or null when it is not known. Any value other than zero counts as
   true, as in C. */
static void print_flag(FILE* out, const char* key, int has, int value) {
    if (has) fprintf(out, ", \"%s\": %s", key, value ? "true" : "false");
    else fprintf(out, ", \"%s\": null", key);
}

/* Asks which frame fits a size in bytes beside audio of the given bitrate. A failure must leave
   answer NULL and have reached the sink, otherwise the exit code is 2 instead of 1. */
static int budget(const char* file, const char* size, const char* kbps, int true_rate) {
    convkit_context* ctx = convkit_context_new();
    convkit_budget* answer = NULL;
    int messages = 0, has, fits = 0;
    double value = 0;
    int64_t frame = 0;
    size_t w;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_avi_size_to_frame(ctx, file, atoll(size), atoi(kbps), true_rate, &answer) != CONVKIT_OK) {
        if (answer != NULL || messages == 0) return 2;
        printf("last_error: %s\n", convkit_last_error(ctx));
        convkit_context_free(ctx);
        return 1;
    }
    printf("%s\n{\"frame_count\": %lld", convkit_budget_json(answer), (long long)convkit_budget_frame_count(answer));
    has = convkit_budget_frame_rate(answer, &value);
    print_number(stdout, "frame_rate", has, value);
    printf(", \"frame_rate_whole\": %lld", (long long)convkit_budget_frame_rate_whole(answer));
    /* The plain answer to "fits" is always there, hence the constant 1 as its flag. The true-rate
       answer further down can be absent and brings a flag of its own. */
    print_flag(stdout, "fits", 1, convkit_budget_fits(answer));
    has = convkit_budget_frame(answer, &frame);
    print_optional_integer(stdout, "frame", has, frame);
    has = convkit_budget_frame_seconds(answer, &value);
    print_number(stdout, "frame_seconds", has, value);
    has = convkit_budget_true_rate_fits(answer, &fits);
    print_flag(stdout, "true_rate_fits", has, fits);
    has = convkit_budget_true_rate_frame(answer, &frame);
    print_optional_integer(stdout, "true_rate_frame", has, frame);
    has = convkit_budget_true_rate_frame_seconds(answer, &value);
    print_number(stdout, "true_rate_frame_seconds", has, value);
    fputs(", \"warnings\": [", stdout);
    /* The index w is needed after the loop, where it equals the number of warnings. */
    for (w = 0; w < convkit_budget_warning_count(answer); ++w) {
        fputs(w ? ", " : "", stdout);
        print_text(stdout, convkit_budget_warning(answer, w));
    }
    fputs("]}\n", stdout);
    /* Two rules in one line: the warning one past the end must be NULL, and the sink must have
       received exactly as many messages as the record holds warnings. With two warnings, w is 2
       and messages has to be 2. */
    if (convkit_budget_warning(answer, w) != NULL || (size_t)messages != w) return 2;
    convkit_budget_free(answer);
    convkit_context_free(ctx);
    return 0;
}

/* Cuts one input into two files and checks that the result makes sense before its record is
   printed. The typed values are tested against their allowed ranges here and are not printed. */
static int cut(const char* input, const char* first, const char* second, const char* at) {
    convkit_context* ctx = convkit_context_new();
    convkit_cut* result = NULL;
    int messages = 0;
    convkit_status status;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    /* The first character chooses the unit: "@1.5" cuts at 1.5 seconds, with the sign skipped by
       at + 1, while "48000" cuts at sample 48000. */
    if (at[0] == '@') status = convkit_ogg_cut_at_time(ctx, input, first, second, atof(at + 1), &result);
    else status = convkit_ogg_cut(ctx, input, first, second, atoll(at), &result);
    if (status != CONVKIT_OK) {
        if (result != NULL || messages == 0) return 2;
        printf("status: %d\nlast_error: %s\n", (int)status, convkit_last_error(ctx));
        convkit_context_free(ctx);
        return 1;
    }
    /* The cut point and the sample rate must be at least 1. A size may be positive or exactly -1;
       zero and anything below -1 break the contract. */
    if (convkit_cut_point(result) < 1 || convkit_cut_samplerate(result) < 1 ||
        convkit_cut_first_size(result) < -1 || convkit_cut_second_size(result) < -1 ||
        convkit_cut_first_size(result) == 0 || convkit_cut_second_size(result) == 0)
        return 2;
    /* The count itself is the first index past the end of the list, and asking for it must give
       NULL. */
    if (convkit_cut_left_out(result, convkit_cut_left_out_count(result)) != NULL) return 2;
    printf("%s\n", convkit_cut_json(result));
    convkit_cut_free(result);
    convkit_context_free(ctx);
    return 0;
}

/* The other thread that cancels: it waits until the cut is half way, then
 * calls convkit_cancel while the cut waits for it, so that the stop falls
 * at the same step on every run. */
static int cancel(const char* how, const char* input, const char* first, const char* second, const char* at) {
    struct canceller c;
    /* Starts as something other than NULL so that the check after the cut can tell whether the
       library cleared the result when it was stopped. */
    convkit_cut* result = (convkit_cut*)&result;
    int messages = 0;
    convkit_status status;
    char again_first[420], again_second[420];
    /* The canceller owns the context used below. It has to be opened first and set to watch before
       the cut starts, since a cut that is already over could no longer be stopped half way. */
    if (canceller_open(&c, how, &messages) != 0) return 2;
    if (canceller_watch(&c) != 0) return 2;
    status = convkit_ogg_cut(c.ctx, input, first, second, atoll(at), &result);
    /* The canceller is joined before steps and stopped_at are read, so that the figures printed
       and checked are final. */
    canceller_join(&c);
    printf("status: %d, after %d steps, stopped at byte %lld\n", (int)status, c.steps, (long long)c.stopped_at);
    /* A proper stop gives the cancelled status, a NULL result, a position other than zero at which
       it happened, and no message: being stopped on request is not reported as an error. */
    if (status != CONVKIT_ERROR_CANCELLED || result != NULL || c.stopped_at == 0 || messages != 0) return 1;
    /* The request is spent: the same cut now runs to its end (into names
     * of its own, the caller's being checked as they were). */
    convkit_set_progress(c.ctx, NULL, NULL);
    /* Keeps sprintf inside the buffers: a name of 400 characters, the 6 of ".again" and the
       closing zero need 407 bytes, and each buffer has 420. A longer suffix or a higher limit must
       be weighed against that size. */
    if (strlen(first) > 400 || strlen(second) > 400) return 2;
    sprintf(again_first, "%s.again", first);
    sprintf(again_second, "%s.again", second);
    /* Runs in the same context that was just cancelled, which is the point of the test: a request
       still pending there would stop this cut too. The result is not wanted, so NULL is passed in
       its place. */
    if (convkit_ogg_cut(c.ctx, input, again_first, again_second, atoll(at), NULL) != CONVKIT_OK) return 1;
    /* The second run was just a check, so its two files are deleted again. */
    remove(again_first);
    remove(again_second);
    convkit_context_free(c.ctx);
    return 0;
}

/* Wraps an AC-3 file as WAV. A bitrate and channel count of -1 are what main passes when neither
   was given on the command line. Success also demands a silent sink; a message beside a good
   result gives 2. */
static int wav(const char* source, const char* output, int kbps, int channels) {
    convkit_context* ctx = convkit_context_new();
    convkit_wav* result = NULL;
    int messages = 0;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_ac3_to_wav(ctx, source, output, kbps, channels, &result) != CONVKIT_OK) {
        if (result != NULL || messages == 0) return 2;
        /* The status is taken from the context, not from the call's return value, so this output
           also shows that the context remembers it. */
        printf("status: %d\nlast_error: %s\n", (int)convkit_last_status(ctx), convkit_last_error(ctx));
        convkit_context_free(ctx);
        return 1;
    }
    printf("%s\n{\"channels\": %lld, \"bytes_per_second\": %lld, \"data_size_bytes\": %lld}\n",
           convkit_wav_json(result), (long long)convkit_wav_channels(result),
           (long long)convkit_wav_bytes_per_second(result), (long long)convkit_wav_data_size(result));
    convkit_wav_free(result);
    convkit_context_free(ctx);
    return messages == 0 ? 0 : 2;
}

/* Follows the same order as cancel: open, watch, run, join, then check. It ends with the stop and
   does not try a second run in the same context. */
static int wav_cancel(const char* how, const char* source, const char* output) {
    struct canceller c;
    convkit_wav* result = (convkit_wav*)&result;
    int messages = 0;
    convkit_status status;
    if (canceller_open(&c, how, &messages) != 0) return 2;
    if (canceller_watch(&c) != 0) return 2;
    /* Both values are -1, as in a plain wrap without bitrate and channels. */
    status = convkit_ac3_to_wav(c.ctx, source, output, -1, -1, &result);
    canceller_join(&c);
    printf("status: %d, after %d steps, stopped at byte %lld\n", (int)status, c.steps, (long long)c.stopped_at);
    if (status != CONVKIT_ERROR_CANCELLED || result != NULL || c.stopped_at == 0 || messages != 0) return 1;
    convkit_context_free(c.ctx);
    return 0;
}

/* Prints the list twice, as the library's record and as an array built from count and name, so
   that the two can be compared. */
static int codecs(int graph) {
    convkit_context* ctx = convkit_context_new();
    convkit_codecs* list = NULL;
    int messages = 0;
    size_t i;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_codecs_list(ctx, graph, &list) != CONVKIT_OK) return 1;
    printf("%s\n[", convkit_codecs_json(list));
    for (i = 0; i < convkit_codecs_count(list); ++i) {
        fputs(i ? ", " : "", stdout);
        print_text(stdout, convkit_codecs_name(list, i));
    }
    fputs("]\n", stdout);
    /* After the loop i equals the count, and the name at that index must be NULL. */
    if (convkit_codecs_name(list, i) != NULL) return 2;
    convkit_codecs_free(list);
    convkit_context_free(ctx);
    return messages == 0 ? 0 : 2;
}

/* Prints the library's record and then one flat object: version and licence first, followed by a
   member for each entry whose key is the entry's name and whose value is what was found for it. */
static int versions(void) {
    convkit_context* ctx = convkit_context_new();
    convkit_versions* found = NULL;
    int messages = 0;
    size_t i;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_versions_read(ctx, &found) != CONVKIT_OK) return 1;
    printf("%s\n{\"version\": ", convkit_versions_json(found));
    print_text(stdout, convkit_versions_library(found));
    fputs(", \"licence\": ", stdout);
    print_text(stdout, convkit_versions_licence(found));
    /* Version and licence have already been written, so each entry can start with a comma, the
       first one included. */
    for (i = 0; i < convkit_versions_count(found); ++i) {
        fputs(", ", stdout);
        print_text(stdout, convkit_versions_name(found, i));
        fputs(": ", stdout);
        print_text(stdout, convkit_versions_found(found, i));
    }
    fputs("}\n", stdout);
    /* Names and findings are read by the same index, so both must answer NULL one past the end. */
    if (convkit_versions_name(found, i) != NULL || convkit_versions_found(found, i) != NULL) return 2;
    convkit_versions_free(found);
    convkit_context_free(ctx);
    return messages == 0 ? 0 : 2;
}

/* Asks whether a name can be used for output, and prints status and last error in both cases. The
   exit code also checks the messages: accepted with none gives 0, refused with exactly one gives
   1, and any other pairing gives 2. */
static int check_output(const char* name) {
    convkit_context* ctx = convkit_context_new();
    int messages = 0;
    convkit_status status;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    status = convkit_check_output(ctx, name);
    printf("status: %d\nlast_error: %s\n", (int)status, convkit_last_error(ctx));
    convkit_context_free(ctx);
    return status == CONVKIT_OK ? (messages == 0 ? 0 : 2) : (messages == 1 ? 1 : 2);
}

/* Whether the first `count` bytes of `file` hold an AC-3 stream's start. */
static int ac3_head(const char* file, const char* count) {
    /* The buffer takes 8 << 20 = 8388608 bytes, which could overflow the stack as an ordinary
       local variable; static storage avoids that. */
    static unsigned char head[8 << 20];
    FILE* in = fopen(file, "rb");
    size_t got;
    if (in == NULL) return 2;
    /* Reads the smaller of the wanted count and the buffer size. The file may be shorter still:
       asking for 4096 bytes of a 1000-byte file leaves got at 1000, and that is the length passed
       on. */
    got = fread(head, 1, (size_t)atol(count) < sizeof head ? (size_t)atol(count) : sizeof head, in);
    fclose(in);
    /* The answer is the printed number. The exit code is 0 for either answer and says no more than
       that the file could be opened. */
    printf("%d\n", convkit_ac3_head_holds_stream(head, got));
    return 0;
}

/* Builds the job that `convkit mux` builds from the same words. */
static convkit_mux_job* mux_job(convkit_context* ctx, int argc, char** argv) {
    /* The words arrive as argv[0] the AVI, argv[1] the OGG or "-", argv[2] the output, and then
       pairs of option and value from index 3. The caller must supply the first three, as they are
       read without a check. A job that is returned belongs to the caller; on failure NULL is
       returned. */
    convkit_mux_job* job = NULL;
    const char* charset = NULL;
    int i;
    /* The charset is looked up in a pass of its own, because it applies to all subtitle files,
       including those named before it on the command line. If it is given more than once, the last
       one counts; if it is absent, charset stays NULL. */
    for (i = 3; i + 1 < argc; i += 2)
        if (strcmp(argv[i], "--subtitle-charset") == 0) charset = argv[i + 1];
    /* A "-" becomes NULL, which is how the library is told that there is no OGG file. */
    if (convkit_mux_job_new(ctx, argv[0], strcmp(argv[1], "-") == 0 ? NULL : argv[1], argv[2], &job) != CONVKIT_OK)
        return NULL;
    /* Steps through the pairs; the test on i + 1 keeps the value's index inside the array. */
    for (i = 3; i + 1 < argc; i += 2) {
        const char* option = argv[i];
        const char* value = argv[i + 1];
        /* Values such as "2=eng" are split without being copied: atol stops at the sign and gives
           track 2, and equals + 1 points at "eng". Both are worked out for each option but matter
           just to those that take this form. */
        const char* equals = strchr(value, '=');
        size_t track = (size_t)atol(value);
        convkit_status status = CONVKIT_OK;
        int64_t list[64];
        size_t count = 0;
        if (strcmp(option, "--split-at") == 0 || strcmp(option, "--split-at-frame") == 0) {
            const char* at = value;
            int frames = strcmp(option, "--split-at-frame") == 0;
            /* Each pass reads the number at the current place and moves behind the next comma.
               Times become milliseconds, rounded by the added half: "1.5,3" gives 1500 and 3000.
               Without the half, a product just below a whole number would lose a millisecond. The
               test on count keeps the writes inside list. */
            while (count < 64) {
                list[count++] = frames ? (int64_t)atoll(at) : (int64_t)(strtod(at, NULL) * 1000 + 0.5);
                at = strchr(at, ',');
                if (at == NULL) break;
                ++at;
            }
            status = frames ? convkit_mux_job_split_at_frames(ctx, job, list, count)
                            : convkit_mux_job_split_at_times(ctx, job, list, count);
        } else if (strcmp(option, "--split-size") == 0) {
            status = convkit_mux_job_split_by_size(ctx, job, (uint64_t)atoll(value));
        } else if (strcmp(option, "--parts") == 0) {
            status = convkit_mux_job_split_into_parts(ctx, job, atoi(value));
        } else if (strcmp(option, "--max-parts") == 0) {
            status = convkit_mux_job_set_max_parts(ctx, job, atoi(value));
        } else if (strcmp(option, "--language") == 0 && equals) {
            /* The test on equals also protects equals + 1 below. A value without the sign matches
               none of the branches and ends up in the last one, as an argument error. */
            status = convkit_mux_job_set_language(ctx, job, track, equals + 1);
        } else if (strcmp(option, "--title") == 0 && equals) {
            status = convkit_mux_job_set_title(ctx, job, track, equals + 1);
        } else if (strcmp(option, "--comment") == 0) {
            status = convkit_mux_job_add_comment(ctx, job, value);
        } else if (strcmp(option, "--chapters") == 0) {
            status = convkit_mux_job_read_chapters(ctx, job, value);
        } else if (strcmp(option, "--chapter") == 0 && equals) {
            /* The time may have a fraction, so it is read again with strtod instead of using
               track. From "90.5=Intro" come 90.5 seconds and the name "Intro". */
            status = convkit_mux_job_add_chapter(ctx, job, strtod(value, NULL), equals + 1);
        } else if (strcmp(option, "--subtitles") == 0) {
            status = convkit_mux_job_add_subtitles(ctx, job, value, charset);
        } else if (strcmp(option, "--sync") == 0 && equals) {
            /* The part after the sign may be negative: "1=-250" passes track 1 and -250. */
            status = convkit_mux_job_set_sync(ctx, job, track, (int64_t)atoll(equals + 1));
        } else if (strcmp(option, "--audio") == 0) {
            status = convkit_mux_job_add_audio(ctx, job, value);
        } else if (strcmp(option, "--avi-audio") == 0) {
            status = convkit_mux_job_keep_avi_audio(ctx, job, atoi(value));
        } else if (strcmp(option, "--subtitle-charset") != 0) {
            /* Reached by an unknown option and by one that lacks its "=". The charset option is
               excluded because the first pass has already dealt with it. The status is set here
               without a call to the library, so the sink hears nothing of it. */
            status = CONVKIT_ERROR_ARGUMENT;
        }
        /* The first option that fails ends the work, and the half-built job is freed here. The
           caller thus gets either a job with all its options or NULL. */
        if (status != CONVKIT_OK) {
            convkit_mux_job_free(job);
            return NULL;
        }
    }
    return job;
}

/* Serves both the finished mux and the plan. With written set it prints the real size, duration
   and audio stream count; without it, it prints most_bytes in their place. Both branches close the
   object. */
static void print_part(const convkit_mux_part* part, int written) {
    fputs("{\"file\": ", stdout);
    print_text(stdout, part->name);
    printf(", \"first_frame\": %lld, \"frame_count\": %lld, \"start_seconds\": %.17g, \"end_seconds\": %.17g",
           (long long)part->first_frame, (long long)part->frame_count, part->start_seconds, part->end_seconds);
    if (written)
        printf(", \"size_bytes\": %lld, \"duration_seconds\": %.17g, \"audio_stream_count\": %lld}",
               (long long)part->size_bytes, part->duration_seconds, (long long)part->audio_stream_count);
    else
        printf(", \"most_bytes\": %lld}", (long long)part->most_bytes);
}

/* Builds the job, runs it and prints the record followed by the typed values. A failure in either
   the building or the running must have sent a message and left no result; the exit code is then
   1, otherwise 2. */
static int mux(int argc, char** argv) {
    convkit_context* ctx = convkit_context_new();
    convkit_mux_job* job;
    convkit_mux* result = NULL;
    convkit_mux_part part;
    int messages = 0;
    size_t i;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    job = mux_job(ctx, argc, argv);
    /* The order matters: when no job could be built, the test stops there and the run is not
       started. */
    if (job == NULL || convkit_mux_run(ctx, job, &result) != CONVKIT_OK) {
        if (result != NULL || messages == 0) return 2;
        printf("status: %d\nlast_error: %s\n", (int)convkit_last_status(ctx), convkit_last_error(ctx));
        convkit_mux_job_free(job);
        convkit_context_free(ctx);
        return 1;
    }
    printf("%s\n{\"outputs\": [", convkit_mux_json(result));
    for (i = 0; i < convkit_mux_output_count(result); ++i) {
        if (convkit_mux_output(result, i, &part) != CONVKIT_OK) return 2;
        fputs(i ? ", " : "", stdout);
        print_part(&part, 1);
    }
    /* After the loop i equals the number of outputs. Asking for that one must be refused with an
       argument error; part is not printed again after this. */
    if (convkit_mux_output(result, i, &part) != CONVKIT_ERROR_ARGUMENT) return 2;
    fputs("], \"left_out_streams\": [", stdout);
    for (i = 0; i < convkit_mux_left_out_count(result); ++i) {
        fputs(i ? ", " : "", stdout);
        print_text(stdout, convkit_mux_left_out(result, i));
    }
    fputs("], \"warnings\": [", stdout);
    for (i = 0; i < convkit_mux_warning_count(result); ++i) {
        fputs(i ? ", " : "", stdout);
        print_text(stdout, convkit_mux_warning(result, i));
    }
    fputs("]}\n", stdout);
    convkit_mux_free(result);
    convkit_mux_job_free(job);
    convkit_context_free(ctx);
    return 0;
}

/* Takes the same words as mux and builds the job in the same way, but asks for a plan instead of
   running it. The parts printed here therefore carry most_bytes and no real sizes. */
static int mux_plan(int argc, char** argv) {
    convkit_context* ctx = convkit_context_new();
    convkit_mux_job* job;
    convkit_mux_plan* plan = NULL;
    convkit_mux_part part;
    int messages = 0;
    size_t i;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    job = mux_job(ctx, argc, argv);
    /* Building the job may have sent messages of its own. The count starts afresh so that the
       check at the end covers the planning alone. */
    messages = 0;
    if (job == NULL || convkit_mux_plan_job(ctx, job, &plan) != CONVKIT_OK) {
        printf("status: %d\nlast_error: %s\n", (int)convkit_last_status(ctx), convkit_last_error(ctx));
        return 1;
    }
    fputs("{\"parts\": [", stdout);
    for (i = 0; i < convkit_mux_plan_part_count(plan); ++i) {
        if (convkit_mux_plan_part(plan, i, &part) != CONVKIT_OK) return 2;
        fputs(i ? ", " : "", stdout);
        print_part(&part, 0);
    }
    fputs("], \"notes\": [", stdout);
    for (i = 0; i < convkit_mux_plan_note_count(plan); ++i) {
        fputs(i ? ", " : "", stdout);
        print_text(stdout, convkit_mux_plan_note(plan, i));
    }
    fputs("]}\n", stdout);
    convkit_mux_plan_free(plan);
    convkit_mux_job_free(job);
    convkit_context_free(ctx);
    /* Planning says nothing to the sink: its notes are the plan's. */
    return messages == 0 ? 0 : 2;
}

/* What on_mux_progress remembers between two calls, along with the canceller to which it passes
   each step. A total of 0 means that no step has been seen yet, and unsteady stays set once it has
   been set. */
struct frame_steps {
    struct canceller* c;
    int64_t last, total;
    int unsteady;
};

/* Each step one frame on from the one before, out of the same total. */
static int on_mux_progress(void* user, int64_t done, int64_t total) {
    struct frame_steps* s = (struct frame_steps*)user;
    /* With last starting at 0, the first step must be 1. The steps 1, 2, 3 of 100 pass; going from
       2 to 4, repeating 2, or changing the total to 99 marks the run as unsteady. The run is not
       stopped for it: mux_cancel looks at the mark afterwards. */
    if (done != s->last + 1 || (s->total != 0 && total != s->total)) s->unsteady = 1;
    s->last = done;
    s->total = total;
    /* The canceller's answer is returned unchanged, so a stop that it asks for reaches the library
       through this function. */
    return on_progress(s->c, done, total);
}

/* Like cancel, but for a mux, and with a check on each progress step. The three names are passed
   on as they stand, without the "-" that mux_job understands. */
static int mux_cancel(const char* how, char** names, const char* split_ms) {
    struct canceller c;
    struct frame_steps steps;
    convkit_mux_job* job = NULL;
    convkit_mux* result = (convkit_mux*)&result;
    int messages = 0;
    convkit_status status;
    /* The zeros are needed: on_mux_progress compares the first step with last and takes a total of
       0 as not yet known. */
    memset(&steps, 0, sizeof steps);
    steps.c = &c;
    if (canceller_open(&c, how, &messages) != 0) return 2;
    if (convkit_mux_job_new(c.ctx, names[0], names[1], names[2], &job) != CONVKIT_OK) return 2;
    /* One split time in milliseconds makes two parts, and the frames must go on counting across
       the border between them: a count that began again at 1 would be marked as unsteady. */
    if (split_ms != NULL) {
        const int64_t at = atoll(split_ms);
        if (convkit_mux_job_split_at_times(c.ctx, job, &at, 1) != CONVKIT_OK) return 2;
    }
    /* Puts the step check in front of the canceller's own on_progress. It has to be in place
       before the run, and steps must live until the run is over, since the library is given its
       address. */
    convkit_set_progress(c.ctx, on_mux_progress, &steps);
    if (canceller_watch(&c) != 0) return 2;
    status = convkit_mux_run(c.ctx, job, &result);
    canceller_join(&c);
    printf("status: %d, after %d steps, stopped at frame %lld of %lld\n", (int)status, c.steps,
           (long long)c.stopped_at, (long long)steps.total);
    /* Besides the marks of a proper stop that cancel checks, no step may have been out of order. */
    if (status != CONVKIT_ERROR_CANCELLED || result != NULL || c.stopped_at == 0 || messages != 0 || steps.unsteady)
        return 1;
    convkit_mux_job_free(job);
    convkit_context_free(c.ctx);
    return 0;
}

/* Chooses the command by its name together with the number of words. A known name with the wrong
   number of words matches nothing and ends at the usage text. */
int main(int argc, char** argv) {
    /* Checked before any other call into the library: with a different interface version the
       results below would mean nothing. */
    if (convkit_api_version() != 10000) return 2;
    /* The files start at argv[4]. With "info R V a.avi b.ogg" argc is 6, so the count passed is 2. */
    if (argc >= 5 && strcmp(argv[1], "info") == 0) return info(argv[2], argv[3], argc - 4, argv + 4);
    if (argc == 3 && strcmp(argv[1], "fail") == 0) return fail(argv[2]);
    if (argc == 3 && strcmp(argv[1], "ac3") == 0) return ac3(argv[2]);
    if (argc == 3 && strcmp(argv[1], "avi") == 0) return avi(argv[2]);
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "keyframe") == 0)
        return keyframe(argv[2], argv[3], argc == 5 && strcmp(argv[4], "true-rate") == 0);
    if ((argc == 5 || argc == 6) && strcmp(argv[1], "budget") == 0)
        return budget(argv[2], argv[3], argv[4], argc == 6 && strcmp(argv[5], "true-rate") == 0);
    /* Bitrate and channels come as a pair: four words mean neither, six mean both, and five are
       refused. Without them both are -1. */
    if ((argc == 4 || argc == 6) && strcmp(argv[1], "wav") == 0)
        return wav(argv[2], argv[3], argc == 6 ? atoi(argv[4]) : -1, argc == 6 ? atoi(argv[5]) : -1);
    if (argc == 5 && strcmp(argv[1], "wav-cancel") == 0) return wav_cancel(argv[2], argv[3], argv[4]);
    if (argc == 2 && strcmp(argv[1], "versions") == 0) return versions();
    if (argc == 3 && strcmp(argv[1], "check-output") == 0) return check_output(argv[2]);
    if (argc == 4 && strcmp(argv[1], "ac3-head") == 0) return ac3_head(argv[2], argv[3]);
    if (argc == 3 && strcmp(argv[1], "codecs") == 0) return codecs(strcmp(argv[2], "graph") == 0);
    if (argc == 6 && strcmp(argv[1], "cut") == 0) return cut(argv[2], argv[3], argv[4], argv[5]);
    /* At least five words leave at least three after the shift by two, which are the AVI, OGG and
       output names that mux_job reads unchecked. The same holds for mux-plan. */
    if (argc >= 5 && strcmp(argv[1], "mux") == 0) return mux(argc - 2, argv + 2);
    if (argc >= 5 && strcmp(argv[1], "mux-plan") == 0) return mux_plan(argc - 2, argv + 2);
    /* The names are argv[3] to argv[5]. The seventh word, when present, is the split time; NULL
       means a single part. */
    if ((argc == 6 || argc == 7) && strcmp(argv[1], "mux-cancel") == 0)
        return mux_cancel(argv[2], argv + 3, argc == 7 ? argv[6] : NULL);
    if (argc == 7 && strcmp(argv[1], "cancel") == 0) return cancel(argv[2], argv[3], argv[4], argv[5], argv[6]);
    /* Wrong usage goes to stderr, so that stdout holds nothing that could be taken for an answer,
       and shares the exit code 2 with a broken contract. A file that merely fails to read gives 1. */
    fputs("usage: api_host info RECORDS VALUES FILE... | fail FILE | ac3 FILE | avi FILE\n"
          "     | keyframe FILE S [true-rate] | budget FILE SIZE KBPS [true-rate]\n"
          "     | wav SRC OUT [KBPS CH] | wav-cancel HOW SRC OUT | codecs plain|graph | cut IN A B AT | cancel HOW IN A B AT\n",
          stderr);
    return 2;
}
