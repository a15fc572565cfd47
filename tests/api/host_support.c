/*
 * Writes escaped text and messages, and stops a running call at a fixed point. The progress
 * callback and the second thread hand over through half_way and cancelled, both set under lock and
 * signalled on changed. canceller_open must come first, since the others read by_thread, and
 * canceller_watch before the call, or the callback would wait with no thread to answer.
 */
#include "host_support.h"

#include <string.h>

void print_text(FILE* out, const char* text) {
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

const char* level_name(convkit_level level) {
    switch (level) {
        case CONVKIT_LEVEL_ERROR: return "error";
        case CONVKIT_LEVEL_WARNING: return "warning";
        case CONVKIT_LEVEL_INFO: return "info";
    }
    return "?";
}

void to_stdout(void* user, convkit_level level, const char* message) {
    int* count = (int*)user;
    ++*count;
    printf("%s: %s\n", level_name(level), message);
}

void* cancel_thread(void* user) {
    struct canceller* c = (struct canceller*)user;
    pthread_mutex_lock(&c->lock);
    while (!c->half_way) pthread_cond_wait(&c->changed, &c->lock);
    /* Cancelling before cancelled is set keeps the callback waiting until the request has been
       made. */
    convkit_cancel(c->ctx);
    c->cancelled = 1;
    pthread_cond_broadcast(&c->changed);
    pthread_mutex_unlock(&c->lock);
    return NULL;
}

int on_progress(void* user, int64_t done, int64_t total) {
    struct canceller* c = (struct canceller*)user;
    ++c->steps;
    if (total <= 0 || done > total) return 1;
    /* With a total of 5, done 2 goes on (4 < 5) and done 3 stops (6); once half_way is set, later
       steps pass. */
    if (c->half_way || done * 2 < total) return 0;
    c->stopped_at = done;
    if (!c->by_thread) return 1;
    pthread_mutex_lock(&c->lock);
    c->half_way = 1;
    pthread_cond_broadcast(&c->changed);
    while (!c->cancelled) pthread_cond_wait(&c->changed, &c->lock);
    pthread_mutex_unlock(&c->lock);
    /* Zero here leaves the stop to convkit_cancel alone. */
    return 0;
}

int canceller_open(struct canceller* c, const char* how, int* messages) {
    memset(c, 0, sizeof *c);
    c->by_thread = strcmp(how, "thread") == 0;
    pthread_mutex_init(&c->lock, NULL);
    pthread_cond_init(&c->changed, NULL);
    c->ctx = convkit_context_new();
    if (c->ctx == NULL) return 2;
    convkit_set_message_sink(c->ctx, to_stdout, messages);
    convkit_set_progress(c->ctx, on_progress, c);
    return 0;
}

int canceller_watch(struct canceller* c) {
    return c->by_thread && pthread_create(&c->thread, NULL, cancel_thread, c) != 0 ? 2 : 0;
}

void canceller_join(struct canceller* c) {
    if (c->by_thread) pthread_join(c->thread, NULL);
}
