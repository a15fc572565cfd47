/* A front end of the C interface, compiled as C99: it writes what the
 * interface answers so that check-api-host compares it with the tool's
 * --json output on the same files.
 *
 *   api_host info RECORDS VALUES FILE...
 *       RECORDS: "[" the convkit_media_json records "]", as the tool's array;
 *       VALUES: the typed answers, one JSON object a file, built here.
 *   api_host fail FILE
 *       expects the read to fail; prints each sink message as "LEVEL: text"
 *       and then "last_error: text". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <convkit/convkit_api.h>

static void print_text(FILE* out, const char* text) {
    const unsigned char* c;
    if (text == NULL) {
        fputs("null", out);
        return;
    }
    fputc('"', out);
    for (c = (const unsigned char*)text; *c; ++c) {
        if (*c == '"' || *c == '\\') fprintf(out, "\\%c", *c);
        else if (*c < 0x20) fprintf(out, "\\u%04x", *c);
        else fputc(*c, out);
    }
    fputc('"', out);
}

static void print_integer(FILE* out, const char* key, int has, int64_t value) {
    if (has) fprintf(out, ", \"%s\": %lld", key, (long long)value);
    else fprintf(out, ", \"%s\": null", key);
}

static void print_number(FILE* out, const char* key, int has, double value) {
    if (has) fprintf(out, ", \"%s\": %.17g", key, value);
    else fprintf(out, ", \"%s\": null", key);
}

static int info(const char* records_name, const char* values_name, int count, char** files) {
    FILE* records = fopen(records_name, "w");
    FILE* values = fopen(values_name, "w");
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
        if (convkit_media_read(ctx, files[i], &media) != CONVKIT_OK) {
            fprintf(stdout, "%s: %s\n", files[i], convkit_last_error(ctx));
            failed = 1;
            continue;
        }
        if (strcmp(convkit_last_error(ctx), "") != 0 || convkit_last_status(ctx) != CONVKIT_OK) failed = 1;
        fputs(i ? ", " : "", records);
        fputs(convkit_media_json(media), records);
        fputs(i ? ", {" : "{", values);
        fputs("\"input\": ", values);
        print_text(values, files[i]);
        fputs(", \"format\": ", values);
        print_text(values, convkit_media_format(media));
        fprintf(values, ", \"size_bytes\": %lld", (long long)convkit_media_size_bytes(media));
        has_seconds = convkit_media_duration(media, &seconds);
        print_number(values, "duration_seconds", has_seconds, seconds);
        fputs(", \"streams\": [", values);
        for (s = 0; s < convkit_media_stream_count(media); ++s) {
            convkit_stream_facts f;
            if (convkit_media_stream(media, s, &f) != CONVKIT_OK) return 2;
            fprintf(values, "%s{\"index\": %lu, \"kind\": ", s ? ", " : "", (unsigned long)s);
            print_text(values, f.kind);
            fputs(", \"codec\": ", values);
            print_text(values, f.codec);
            print_integer(values, "frame_count", f.has_frame_count, f.frame_count);
            print_integer(values, "packet_count", f.has_packet_count, f.packet_count);
            print_number(values, "duration_seconds", f.has_seconds, f.seconds);
            print_number(values, "frame_rate", f.has_frame_rate, f.frame_rate);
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

static const char* level_name(convkit_level level) {
    switch (level) {
        case CONVKIT_LEVEL_ERROR: return "error";
        case CONVKIT_LEVEL_WARNING: return "warning";
        case CONVKIT_LEVEL_INFO: return "info";
    }
    return "?";
}

static void to_stdout(void* user, convkit_level level, const char* message) {
    int* count = (int*)user;
    ++*count;
    printf("%s: %s\n", level_name(level), message);
}

static int fail(const char* file) {
    convkit_context* ctx = convkit_context_new();
    convkit_media* media = (convkit_media*)&media;
    int messages = 0;
    convkit_status status;
    if (ctx == NULL) return 2;
    convkit_set_message_sink(ctx, to_stdout, &messages);
    status = convkit_media_read(ctx, file, &media);
    if (status == CONVKIT_OK || media != NULL || messages == 0 || convkit_last_status(ctx) != status) return 2;
    printf("status: %d\nlast_error: %s\n", (int)status, convkit_last_error(ctx));
    convkit_context_free(ctx);
    return 0;
}

int main(int argc, char** argv) {
    if (convkit_api_version() != 10000) return 2;
    if (argc >= 5 && strcmp(argv[1], "info") == 0) return info(argv[2], argv[3], argc - 4, argv + 4);
    if (argc == 3 && strcmp(argv[1], "fail") == 0) return fail(argv[2]);
    fputs("usage: api_host info RECORDS VALUES FILE... | api_host fail FILE\n", stderr);
    return 2;
}
