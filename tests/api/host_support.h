/* What the C hosts of the interface share: JSON text out, a sink that
 * prints each message, and a canceller that stops a call half way, by the
 * progress callback's answer or by convkit_cancel from another thread. */
#ifndef CONVKIT_TESTS_API_HOST_SUPPORT_H
#define CONVKIT_TESTS_API_HOST_SUPPORT_H

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>

#include <convkit/convkit_api.h>

/* `text` as a JSON string, or null. */
void print_text(FILE* out, const char* text);

const char* level_name(convkit_level level);

/* A message sink: prints "LEVEL: message" on standard output and counts
 * the messages in the int `user` points to. */
void to_stdout(void* user, convkit_level level, const char* message);

struct canceller {
    convkit_context* ctx;
    int by_thread; /* stop by convkit_cancel from cancel_thread, else by the callback */
    int steps;
    int64_t stopped_at; /* the step's `done` at which the stop was asked */
    pthread_mutex_t lock;
    pthread_cond_t changed;
    int half_way, cancelled;
    pthread_t thread;
};

/* A canceller on a new context that stops "thread" by convkit_cancel and
 * anything else by the callback: its sink to_stdout counting into
 * `messages`, its progress on_progress. 0, or 2 when there is no context. */
int canceller_open(struct canceller* c, const char* how, int* messages);

/* Starts cancel_thread when the stop is by a thread: 0, or 2 when it
 * cannot start. canceller_join waits for it once the call has returned. */
int canceller_watch(struct canceller* c);
void canceller_join(struct canceller* c);

/* Run on a thread of its own: cancels c->ctx once the callback is half way,
 * while the callback waits for it. */
void* cancel_thread(void* user);

/* A progress callback over a struct canceller: counts the steps and stops
 * the call at the first step half way through (a step past its total, or
 * without one, stops it at once). */
int on_progress(void* user, int64_t done, int64_t total);

#endif
