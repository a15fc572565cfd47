// A log's lines from an offset to its end, parsed in stretches of 256 KiB
// on a few threads and handed on in order: reading a log's lines is what
// a detection spends its time on, and a log has no line whose meaning
// depends on the lines before it (the sums over them are made afterwards,
// in order, by the caller).
//
// Stretch i holds the lines that begin in [from + i S, from + (i + 1) S),
// S being kStretchBytes:
// it begins after the first line end at or after its first byte's place
// less one (the first stretch at `from` itself) and each of its readers
// stops before the first line that begins at or past its end, so that every
// line is read by exactly one, under the rules of a single reader.
#ifndef CONVKIT_CREDITS_LOG_STRETCHES_H
#define CONVKIT_CREDITS_LOG_STRETCHES_H

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "credits/log_reader.h"
#include "platform/ordered_tasks.h"

namespace credits {

constexpr std::int64_t kStretchBytes = std::int64_t{256} << 10;
constexpr unsigned kStretchThreads = 5;
constexpr std::size_t kStretchesAhead = 16;

// Whether the lines from `from` to `length` are worth parsing in stretches
// on threads: more than one stretch of them, on a platform whose streams
// read a log's bytes as they are stored (Windows reads a log opened as text
// with its line ends translated, which reading by position would not do).
inline bool worth_stretches(std::int64_t from, std::int64_t length) {
#if defined(_WIN32)
    (void)from;
    (void)length;
    return false;
#else
    return length - from > kStretchBytes && platform::OrderedTasks::spare_cores(kStretchThreads) > 0;
#endif
}

// Parses the lines of `log` from `from` to `length` stretch by stretch:
// parse(reader, items) reads one stretch's lines with `reader` (by
// position, stopping before the next stretch) into `items`, at most
// `most_items` (room for them is made here, once, so that the threads
// allocate nothing), and take_all(items) is given each stretch's items in
// the order of the lines; once it returns false no more are given. A
// stretch whose parse threw on a thread (memory) is parsed again on the
// caller's, where its exception goes on.
template <typename Item, typename Parse, typename TakeAll>
void for_each_stretch(std::FILE* log, std::int64_t from, std::int64_t length, std::size_t most_items, Parse parse,
                      TakeAll take_all) {
    // A line of the cache each: each thread grows its own stretch's items,
    // and stretches that shared a line would pass it between the cores at
    // every item.
    struct alignas(64) Stretch {
        std::vector<Item> items;
        bool failed = false;
    };
    const std::size_t count = static_cast<std::size_t>((length - from + kStretchBytes - 1) / kStretchBytes);
    const auto read_stretch = [&](std::size_t index, Stretch& stretch) {
        const std::int64_t begin = from + static_cast<std::int64_t>(index) * kStretchBytes;
        LogReader reader(log, begin > from ? begin - 1 : begin);
        if (begin > from) reader.skip_past_line_end();
        reader.stop_before(begin + kStretchBytes);
        stretch.items.clear();
        parse(reader, stretch.items);
    };
    std::vector<Stretch> stretches(kStretchesAhead);
    for (Stretch& stretch : stretches) stretch.items.reserve(most_items);
    platform::OrderedTasks tasks(count, kStretchesAhead, platform::OrderedTasks::spare_cores(kStretchThreads),
                                 [&](std::size_t index, std::size_t slot) {
                                     Stretch& stretch = stretches[slot];
                                     try {
                                         stretch.failed = false;
                                         read_stretch(index, stretch);
                                     } catch (...) {
                                         stretch.failed = true;
                                     }
                                 });
    for (std::size_t index = 0; index < count; ++index) {
        tasks.wait(index);
        Stretch& stretch = stretches[index % kStretchesAhead];
        if (stretch.failed) read_stretch(index, stretch);
        if (!take_all(static_cast<const std::vector<Item>&>(stretch.items))) return;
        tasks.release_below(index + 1);
    }
}

// The same with take(item) given every item in the order of the lines.
template <typename Item, typename Parse, typename Take>
void for_each_in_stretches(std::FILE* log, std::int64_t from, std::int64_t length, std::size_t most_items, Parse parse,
                           Take take) {
    for_each_stretch<Item>(log, from, length, most_items, parse, [&](const std::vector<Item>& items) {
        for (const Item& item : items)
            if (!take(item)) return false;
        return true;
    });
}

}  // namespace credits

#endif
