/* A front end of the C interface that passes file names as they come, in
 * UTF-8, compiled as C99 for both builds: the POSIX one against
 * libconvkitapi, the Windows one against the kit's header and import
 * library, so that api-names-match-posix runs one list of calls in each
 * and compares what they answer and write.
 *
 *   api_names_host BASE CALLS
 *
 * CALLS is a UTF-8 text file of calls, one a line, fields split by tabs,
 * every name relative to the folder BASE (joined with '/'):
 *   media NAME | avi NAME | ac3 NAME | wav SOURCE OUTPUT
 *   cut INPUT FIRST SECOND SAMPLES | versions | filesize NAME
 *   credits LOG PLOT (the record and the plot name both as given here,
 *   without BASE, so that the plot's bytes do not hold the folder)
 *   mux AVI OGG OUT AUDIO SUBTITLES CHARSET SPLIT_MS (an empty field: none)
 * For each call the host prints "CALL STATUS" and then the call's JSON
 * record, or its last error when it fails (for versions, each library's
 * "NAME: FOUND" line instead), and each message of the sink as
 * "message LEVEL text". Its first line tells the ANSI code page that names
 * would have been read in ("code page 1252"; "code page none" on POSIX). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <convkit/convkit_api.h>

#if defined(_WIN32)
#include <windows.h>
#endif

enum { kFields = 8, kLine = 8192 };

static void print_message(void* user, convkit_level level, const char* message) {
    (void)user;
    printf("message %d %s\n", (int)level, message);
}

/* BASE "/" NAME, in `out` of kLine bytes. */
static const char* joined(const char* base, const char* name, char* out) {
    snprintf(out, kLine, "%s/%s", base, name);
    return out;
}

static void print_answer(convkit_context* ctx, const char* call, convkit_status status, const char* json) {
    printf("%s %d\n%s\n", call, (int)status, status == CONVKIT_OK ? json : convkit_last_error(ctx));
}

/* The mux of one line: the job built from its fields, then run. */
static convkit_status mux(convkit_context* ctx, const char* base, char** field, convkit_mux** result) {
    static char a[kLine], b[kLine], c[kLine];
    convkit_mux_job* job = NULL;
    convkit_status status = convkit_mux_job_new(ctx, joined(base, field[1], a), field[2][0] ? joined(base, field[2], b) : NULL,
                                                joined(base, field[3], c), &job);
    if (status == CONVKIT_OK && field[4][0]) status = convkit_mux_job_add_audio(ctx, job, joined(base, field[4], a));
    if (status == CONVKIT_OK && field[5][0])
        status = convkit_mux_job_add_subtitles(ctx, job, joined(base, field[5], a), field[6][0] ? field[6] : NULL);
    if (status == CONVKIT_OK && field[7][0]) {
        const int64_t ms = strtoll(field[7], NULL, 10);
        status = convkit_mux_job_split_at_times(ctx, job, &ms, 1);
    }
    if (status == CONVKIT_OK) status = convkit_mux_run(ctx, job, result);
    convkit_mux_job_free(job);
    return status;
}

static int run(convkit_context* ctx, const char* base, char** field, int count) {
    static char a[kLine], b[kLine], c[kLine];
    const char* call = field[0];
    convkit_status status;
    if (strcmp(call, "media") == 0 && count == 2) {
        convkit_media* media = NULL;
        status = convkit_media_read(ctx, joined(base, field[1], a), &media);
        print_answer(ctx, call, status, convkit_media_json(media));
        convkit_media_free(media);
    } else if (strcmp(call, "avi") == 0 && count == 2) {
        convkit_avi* avi = NULL;
        status = convkit_avi_read(ctx, joined(base, field[1], a), &avi);
        print_answer(ctx, call, status, convkit_avi_json(avi));
        convkit_avi_free(avi);
    } else if (strcmp(call, "ac3") == 0 && count == 2) {
        convkit_ac3* ac3 = NULL;
        status = convkit_ac3_read(ctx, joined(base, field[1], a), &ac3);
        print_answer(ctx, call, status, convkit_ac3_json(ac3));
        convkit_ac3_free(ac3);
    } else if (strcmp(call, "wav") == 0 && count == 3) {
        convkit_wav* wav = NULL;
        status = convkit_ac3_to_wav(ctx, joined(base, field[1], a), joined(base, field[2], b), -1, -1, &wav);
        print_answer(ctx, call, status, convkit_wav_json(wav));
        convkit_wav_free(wav);
    } else if (strcmp(call, "cut") == 0 && count == 5) {
        convkit_cut* cut = NULL;
        status = convkit_ogg_cut(ctx, joined(base, field[1], a), joined(base, field[2], b), joined(base, field[3], c),
                                 strtoll(field[4], NULL, 10), &cut);
        print_answer(ctx, call, status, convkit_cut_json(cut));
        convkit_cut_free(cut);
    } else if (strcmp(call, "filesize") == 0 && count == 2) {
        convkit_filesize* size = NULL;
        status = convkit_filesize_read(ctx, joined(base, field[1], a), &size);
        print_answer(ctx, call, status, convkit_filesize_json(size));
        convkit_filesize_free(size);
    } else if (strcmp(call, "credits") == 0 && count == 3) {
        convkit_credits_settings settings;
        convkit_credits* credits = NULL;
        convkit_credits_default_settings(&settings);
        settings.plot = joined(base, field[2], b);
        settings.input_name = field[1];
        settings.plot_name = field[2];
        status = convkit_credits_from_log(ctx, joined(base, field[1], a), &settings, &credits);
        print_answer(ctx, call, status, convkit_credits_json(credits));
        convkit_credits_free(credits);
    } else if (strcmp(call, "mux") == 0 && count == 8) {
        convkit_mux* result = NULL;
        status = mux(ctx, base, field, &result);
        print_answer(ctx, call, status, convkit_mux_json(result));
        convkit_mux_free(result);
    } else if (strcmp(call, "versions") == 0 && count == 1) {
        convkit_versions* versions = NULL;
        size_t i;
        status = convkit_versions_read(ctx, &versions);
        printf("%s %d\n", call, (int)status);
        for (i = 0; i < convkit_versions_count(versions); ++i)
            printf("%s: %s\n", convkit_versions_name(versions, i), convkit_versions_found(versions, i));
        convkit_versions_free(versions);
    } else {
        fprintf(stderr, "api_names_host: no call '%s' of %d fields\n", call, count);
        return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    static char line[kLine];
    FILE* calls;
    convkit_context* ctx;
    int ok = 1;
    if (argc != 3) {
        fprintf(stderr, "usage: api_names_host BASE CALLS\n");
        return 2;
    }
#if defined(_WIN32)
    printf("code page %u\n", (unsigned)GetACP());
#else
    printf("code page none\n");
#endif
    calls = fopen(argv[2], "rb");
    ctx = convkit_context_new();
    if (calls == NULL || ctx == NULL) {
        fprintf(stderr, "api_names_host: cannot read %s\n", argv[2]);
        return 2;
    }
    convkit_set_message_sink(ctx, print_message, NULL);
    while (fgets(line, sizeof line, calls) != NULL) {
        char* field[kFields];
        int count = 0;
        char* at = line;
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0') continue;
        while (count < kFields) {
            field[count++] = at;
            at = strchr(at, '\t');
            if (at == NULL) break;
            *at++ = '\0';
        }
        ok = run(ctx, argv[1], field, count) && ok;
    }
    fclose(calls);
    convkit_context_free(ctx);
    return ok ? 0 : 1;
}
