/* A front end of the C interface's end credits, compiled as C99: it writes
 * what the interface answers so that check-api-credits compares it with
 * the tool's --json output on the same files.
 *
 *   api_credits_host credits FILE [fps F] [selector N] [log LOG] [plot SVG]
 *       tells a log from a film as the tool does, finds the credits; prints
 *       each sink message as "LEVEL: text", then the record, then the typed
 *       values as a JSON object with the record's keys. On a failure, the
 *       messages and then "status: N" and "last_error: text"; exits 1.
 *   api_credits_host cancel callback|thread FILM PLOT
 *       finds a film's credits with a plot, stopped half way through its
 *       pictures by the progress callback's answer or by convkit_cancel
 *       from another thread; expects CONVKIT_ERROR_CANCELLED, progress seen
 *       before, no message; then the same call runs to its end.
 *   api_credits_host keyframe-frame FILE FRAME
 *       prints the record of the key frame at a frame, then the typed
 *       values as a JSON object with its keys (the sink's messages and the
 *       error as "credits" does on a failure).
 *   api_credits_host filesize FILE
 *       the same for a file's size.
 *   api_credits_host version
 *       prints the version's record, then the version. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <convkit/convkit_api.h>

#include "host_support.h"


static void print_key_text(const char* key, const char* text) {
    printf(", \"%s\": ", key);
    print_text(stdout, text);
}

static void print_integer(const char* key, int has, int64_t value) {
    if (has) printf(", \"%s\": %lld", key, (long long)value);
    else printf(", \"%s\": null", key);
}

static void print_number(const char* key, int has, double value) {
    if (has) printf(", \"%s\": %.17g", key, value);
    else printf(", \"%s\": null", key);
}



/* The typed answer, under the keys of the record. */
static void print_values(const convkit_credits* credits) {
    convkit_credits_facts f;
    size_t i;
    const int film = convkit_credits_get_facts(credits, &f) == CONVKIT_OK && strcmp(f.source, "film") == 0;
    printf("{\"source\": ");
    print_text(stdout, f.source);
    print_number("frame_rate", f.has_frame_rate, f.frame_rate);
    print_integer("last_frame", 1, f.last_frame);
    printf(", \"credits_found\": %s", f.credits_found ? "true" : "false");
    print_integer("credits_start", f.has_credits_start, f.credits_start);
    if (!film) {
        print_key_text("log_format", f.log_format);
        print_key_text("credits_found_reason", f.credits_found_reason);
        print_integer("drop_block", f.has_drop, f.drop_block);
        print_integer("drop_frame", f.has_drop, f.drop_frame);
        print_number("drop_contrast", f.has_drop, f.drop_contrast);
        print_integer("run_length", 1, f.run_length);
        print_integer("block_count", 1, f.block_count);
        print_integer("threshold", f.has_threshold, f.threshold);
    } else {
        print_key_text("film_codec", f.film_codec);
        print_integer("width", 1, f.width);
        print_integer("height", 1, f.height);
        print_number("confidence", 1, f.confidence);
        print_key_text("credits_kind", f.credits_kind);
        print_integer("credits_end", f.has_credits_end, f.credits_end);
        print_number("searched_from_seconds", 1, f.searched_from_seconds);
        print_integer("pictures_read", 1, f.pictures_read);
        if (f.has_log_last_frame) {
            print_key_text("log_format", f.log_format);
            print_integer("log_last_frame", 1, f.log_last_frame);
            print_integer("log_credits_start", f.has_log_credits, f.log_credits_start);
            print_integer("log_credits_end", f.has_log_credits, f.log_credits_end);
            if (f.has_log_credits) {
                printf(", \"zones\": {\"x264\": ");
                print_text(stdout, f.zone_x264);
                print_key_text("x265", f.zone_x265);
                print_key_text("xvid", f.zone_xvid);
                print_key_text("ffmpeg", f.zone_ffmpeg);
                printf("}");
            } else {
                printf(", \"zones\": null");
            }
        }
    }
    print_key_text("plot", f.plot);
    printf(", \"warnings\": [");
    for (i = 0; i < convkit_credits_warning_count(credits); ++i) {
        if (i > 0) printf(", ");
        print_text(stdout, convkit_credits_warning(credits, i));
    }
    if (convkit_credits_warning(credits, i) != NULL) printf("\"a warning past the last\"");
    printf("]}\n");
}

static int find(int argc, char** argv) {
    convkit_context* ctx = convkit_context_new();
    convkit_credits_settings settings;
    convkit_credits* credits = (convkit_credits*)&credits;
    int messages = 0, film = 0, i;
    convkit_status status;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    convkit_credits_default_settings(&settings);
    for (i = 3; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "fps") == 0) settings.fps = atof(argv[i + 1]);
        else if (strcmp(argv[i], "selector") == 0) settings.run_selector = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "log") == 0) settings.log = argv[i + 1];
        else if (strcmp(argv[i], "plot") == 0) settings.plot = argv[i + 1];
        else return 2;
    }
    if (settings.log != NULL) film = 1;
    else if (convkit_credits_is_film(ctx, argv[2], &film) != CONVKIT_OK) return 2;
    status = film ? convkit_credits_from_film(ctx, argv[2], &settings, &credits)
                  : convkit_credits_from_log(ctx, argv[2], &settings, &credits);
    if (status != CONVKIT_OK) {
        if (credits != NULL || messages == 0 || convkit_last_status(ctx) != status) return 2;
        printf("status: %d\nlast_error: %s\n", (int)status, convkit_last_error(ctx));
        convkit_context_free(ctx);
        return 1;
    }
    printf("%s\n", convkit_credits_json(credits));
    print_values(credits);
    /* The warnings reached the sink as well as the record, and nothing else did. */
    if ((size_t)messages != convkit_credits_warning_count(credits)) return 2;
    convkit_credits_free(credits);
    convkit_context_free(ctx);
    return 0;
}

static int cancel(const char* how, const char* film, const char* plot) {
    struct canceller c;
    convkit_credits_settings settings;
    convkit_credits* credits = (convkit_credits*)&credits;
    int messages = 0;
    convkit_status status;
    if (canceller_open(&c, how, &messages) != 0) return 2;
    convkit_credits_default_settings(&settings);
    settings.plot = plot;
    if (canceller_watch(&c) != 0) return 2;
    status = convkit_credits_from_film(c.ctx, film, &settings, &credits);
    canceller_join(&c);
    printf("status: %d, after %d steps, stopped at picture %lld\n", (int)status, c.steps, (long long)c.stopped_at);
    if (status != CONVKIT_ERROR_CANCELLED || credits != NULL || c.stopped_at == 0 || messages != 0) return 1;
    /* The request is spent: the same call now runs to its end, without a plot. */
    convkit_set_progress(c.ctx, NULL, NULL);
    settings.plot = NULL;
    if (convkit_credits_from_film(c.ctx, film, &settings, &credits) != CONVKIT_OK) return 1;
    convkit_credits_free(credits);
    convkit_context_free(c.ctx);
    return 0;
}

static int failed(convkit_context* ctx, int messages) {
    if (messages == 0) return 2;
    printf("status: %d\nlast_error: %s\n", (int)convkit_last_status(ctx), convkit_last_error(ctx));
    convkit_context_free(ctx);
    return 1;
}

static int keyframe_at_frame(const char* file, const char* frame) {
    convkit_context* ctx = convkit_context_new();
    convkit_keyframe* answer = (convkit_keyframe*)&answer;
    int messages = 0, has;
    double value = 0;
    int64_t unused = 0;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_avi_keyframe_at_frame(ctx, file, atoll(frame), &answer) != CONVKIT_OK)
        return answer != NULL ? 2 : failed(ctx, messages);
    printf("%s\n{\"input\": ", convkit_keyframe_json(answer));
    print_text(stdout, file);
    print_integer("target_frame", 1, convkit_keyframe_target_frame(answer));
    has = convkit_keyframe_frame_rate(answer, &value);
    print_number("frame_rate", has, value);
    print_integer("frame_rate_whole", 1, convkit_keyframe_frame_rate_whole(answer));
    print_integer("key_frame", 1, convkit_keyframe_key_frame(answer));
    has = convkit_keyframe_key_frame_seconds(answer, &value);
    print_number("key_frame_seconds", has, value);
    fputs("}\n", stdout);
    /* Nothing at the true rate: a frame number is the same at any rate. */
    if (convkit_keyframe_true_rate_target_frame(answer, &unused) || convkit_keyframe_true_rate_key_frame(answer, &unused) ||
        convkit_keyframe_true_rate_key_frame_seconds(answer, &value) || messages != 0)
        return 2;
    convkit_keyframe_free(answer);
    convkit_context_free(ctx);
    return 0;
}

static int filesize(const char* file) {
    convkit_context* ctx = convkit_context_new();
    convkit_filesize* size = (convkit_filesize*)&size;
    int messages = 0;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    if (convkit_filesize_read(ctx, file, &size) != CONVKIT_OK) return size != NULL ? 2 : failed(ctx, messages);
    printf("%s\n{\"input\": ", convkit_filesize_json(size));
    print_text(stdout, file);
    print_integer("size_bytes", 1, convkit_filesize_bytes(size));
    fputs("}\n", stdout);
    convkit_filesize_free(size);
    convkit_context_free(ctx);
    return messages == 0 ? 0 : 2;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "keyframe-frame") == 0) return keyframe_at_frame(argv[2], argv[3]);
    if (argc == 3 && strcmp(argv[1], "filesize") == 0) return filesize(argv[2]);
    if (argc == 2 && strcmp(argv[1], "version") == 0) {
        printf("%s\n{\"version\": ", convkit_library_version_json());
        print_text(stdout, convkit_library_version());
        fputs("}\n", stdout);
        return 0;
    }
    if (argc >= 3 && argc % 2 == 1 && strcmp(argv[1], "credits") == 0) return find(argc, argv);
    if (argc == 5 && strcmp(argv[1], "cancel") == 0) return cancel(argv[2], argv[3], argv[4]);
    fprintf(stderr, "usage: api_credits_host credits FILE [fps F] [selector N] [log LOG] [plot SVG]\n"
                    "       api_credits_host cancel callback|thread FILM PLOT\n"
                    "       api_credits_host keyframe-frame FILE FRAME | filesize FILE | version\n");
    return 2;
}
