// convkit_mux_job_*: an OGM authoring job built call by call, each value
// checked as the tool checks its options; the text files (chapters,
// subtitles) read as they are named, so that a refusal names the call.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "api/context.h"
#include "api/mux_job.h"
#include "api/text_charset.h"
#include "formats/reference_time.h"
#include "formats/text/chapter_file.h"
#include "formats/text/srt_reader.h"
#include "platform/owned_file.h"
#include "platform/utf16.h"

namespace {

using Kind = mux::graph::SplitRequest::Kind;

// Thrown by the helpers and bodies below, which need no context to refuse a value; change()
// catches it and turns it into the call's status and message.
struct Refusal {
    convkit_status status;
    std::string message;
};

// `bytes` in `charset` (as iconv names it) as UTF-8.
std::string utf8_from_charset(const std::string& bytes, const std::string& charset, const std::string& what) {
    const api::CharsetText converted = api::utf8_from_charset(bytes, charset);
    // The two failures get different statuses: a name that cannot be used is the caller's
    // argument, while bytes that do not fit the set are the file's fault.
    if (!converted.known) throw Refusal{CONVKIT_ERROR_ARGUMENT, "unknown character set '" + charset + "'"};
    if (!converted.converted)
        throw Refusal{CONVKIT_ERROR_FORMAT,
                      what + " is not text in " + charset +
                          (converted.bad_at ? " (byte " + std::to_string(*converted.bad_at) + ")" : std::string())};
    return converted.text;
}

// A text file's bytes as UTF-8: by its byte order mark when it begins with
// one (UTF-8, UTF-16 or UTF-32, either byte order; the mark left out),
// which wins over `charset`; else converted from `charset`, when given.
std::string utf8_text(const std::string& bytes, const char* charset, const std::string& what) {
    // The size is stored because the UTF-32 marks hold zero bytes, at which a C string would end.
    struct Mark {
        const char* bytes;
        std::size_t size;
        const char* charset;
    };
    // UTF-32LE's mark begins as UTF-16LE's does: the longer first.
    static const Mark marks[] = {{"\xEF\xBB\xBF", 3, "UTF-8"},
                                 {"\xFF\xFE\x00\x00", 4, "UTF-32LE"},
                                 {"\x00\x00\xFE\xFF", 4, "UTF-32BE"},
                                 {"\xFF\xFE", 2, "UTF-16LE"},
                                 {"\xFE\xFF", 2, "UTF-16BE"}};
    for (const Mark& mark : marks) {
        // compare() cuts its range to what `bytes` has, so a file shorter than the mark, even an
        // empty one, just does not match.
        if (bytes.compare(0, mark.size, mark.bytes, mark.size) != 0) continue;
        const std::string text = bytes.substr(mark.size);
        // Of the marks only UTF-8's is 3 bytes long, and what follows it is passed on unconverted
        // and unchecked; the others go through the converter under the set the mark names.
        return mark.size == 3 ? text : utf8_from_charset(text, mark.charset, what);
    }
    return charset != nullptr ? utf8_from_charset(bytes, charset, what) : bytes;
}

// The whole file, at most `limit` bytes.
std::string read_text_file(convkit_context* ctx, const std::string& name, std::size_t limit) {
    // The message is taken from the context, where require_readable left it, so that change() can
    // recognise it and not record it again.
    if (const convkit_status status = ctx->require_readable(name); status != CONVKIT_OK)
        throw Refusal{status, ctx->error};
    const platform::OwnedFile file = platform::open_file(name.c_str(), "rb");
    std::string text;
    char block[4096];
    std::size_t count;
    // A file that did not open skips the loop and is refused below, together with one whose
    // reading broke off.
    while (file != nullptr && (count = std::fread(block, 1, sizeof block, file.get())) > 0) {
        text.append(block, count);
        // Checked after each block, so memory stays within one block of the limit however large
        // the file is. A file of exactly `limit` bytes passes.
        if (text.size() > limit)
            throw Refusal{CONVKIT_ERROR_FORMAT, "'" + name + "' is larger than " + std::to_string(limit) + " bytes"};
    }
    // fread gives 0 both at the end of the file and on an error; without ferror a half-read file
    // would pass as whole.
    if (file == nullptr || std::ferror(file.get())) throw Refusal{CONVKIT_ERROR_OPEN, "'" + name + "' cannot be read"};
    return text;
}

// One call on a job: its arguments there, its refusals recorded.
template <typename Change>
convkit_status change(convkit_context* ctx, convkit_mux_job* job, Change&& body) {
    // Without a context there is nowhere to record a message, so the status alone is returned.
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (job == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no mux job");
        try {
            // The body runs on the job itself and nothing is rolled back here, so a body that must
            // leave the job as it was has to make its checks before its first change.
            body(*job);
        } catch (const Refusal& refusal) {
            // require_readable has recorded its own refusal; it is said once.
            if (ctx->status == refusal.status && ctx->error == refusal.message) return refusal.status;
            return ctx->fail(refusal.status, refusal.message);
        }
        return CONVKIT_OK;
    });
}

// Refuses null and text that is not UTF-8, and returns a copy. An empty string passes; a caller
// that needs content checks for it, as the language call does.
std::string given_text(const char* text, const char* what) {
    if (text == nullptr) throw Refusal{CONVKIT_ERROR_ARGUMENT, std::string("no ") + what};
    const std::string value = text;
    if (!platform::well_formed_utf8(value)) throw Refusal{CONVKIT_ERROR_ARGUMENT, std::string(what) + " is not UTF-8"};
    return value;
}

// Adds an entry without looking for an earlier one, so two titles set on one track leave two TITLE
// entries, in call order. The track is unsigned: a caller's -1 arrives as a huge number and is
// refused by the same test.
void add_tag(convkit_mux_job& job, std::size_t track, const char* key, std::string value) {
    if (track > 1000) throw Refusal{CONVKIT_ERROR_ARGUMENT, "the track number " + std::to_string(track) + " is past 1000"};
    job.job.tags.push_back({track, {key, std::move(value)}});
}

// Puts a new split in place of the former one but keeps max_parts, which the split calls leave
// unset in their request. So the two may be called in either order: set_max_parts(5) and then
// split_by_size(700000000) gives a split by size with max_parts still 5.
void set_split(convkit_mux_job& job, mux::graph::SplitRequest request) {
    request.max_parts = job.job.split.max_parts;
    job.job.split = std::move(request);
}

}  // namespace

extern "C" {

convkit_status convkit_mux_job_new(convkit_context* ctx, const char* avi, const char* ogg, const char* output,
                                   convkit_mux_job** job) {
    // Cleared before any check, so a failed call leaves the caller with null and not an old
    // pointer.
    if (job != nullptr) *job = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (job == nullptr || avi == nullptr || output == nullptr)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no AVI or no output name");
        // Held by a unique_ptr until the names are copied, so an exception on the way frees the
        // job; release() then hands it to the caller, who gives it back to convkit_mux_job_free.
        auto made = std::make_unique<convkit_mux_job>();
        made->job.avi = avi;
        // Recorded apart from the name, because a missing OGG and an empty name both leave job.ogg
        // empty.
        made->has_ogg = ogg != nullptr;
        made->job.ogg = ogg != nullptr ? ogg : "";
        made->job.out = output;
        *job = made.release();
        return CONVKIT_OK;
    });
}

// Deleting null does nothing, so the result of a failed convkit_mux_job_new may be passed here.
void convkit_mux_job_free(convkit_mux_job* job) { delete job; }

convkit_status convkit_mux_job_add_audio(convkit_context* ctx, convkit_mux_job* job, const char* path) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (path == nullptr) throw Refusal{CONVKIT_ERROR_ARGUMENT, "no audio file name"};
        j.job.audio.push_back(path);
    });
}

convkit_status convkit_mux_job_keep_avi_audio(convkit_context* ctx, convkit_mux_job* job, int keep) {
    return change(ctx, job, [&](convkit_mux_job& j) { j.job.avi_audio = keep != 0; });
}

convkit_status convkit_mux_job_set_language(convkit_context* ctx, convkit_mux_job* job, size_t track,
                                            const char* language) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        const std::string code = given_text(language, "the language");
        // all_of is true for an empty string, hence the separate test. Only the form is checked:
        // letters, digits and hyphens pass, so "pt-BR" does and "pt_BR" does not, but no list of
        // languages is consulted.
        const bool word = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
            // The cast is needed because isalnum is undefined for negative values, which the bytes
            // of non-ASCII UTF-8 are where char is signed.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
        });
        if (!word) throw Refusal{CONVKIT_ERROR_ARGUMENT, "'" + code + "' is no language code (eng, de, pt-BR…)"};
        add_tag(j, track, "LANGUAGE", code);
    });
}

convkit_status convkit_mux_job_set_title(convkit_context* ctx, convkit_mux_job* job, size_t track, const char* title) {
    return change(ctx, job, [&](convkit_mux_job& j) { add_tag(j, track, "TITLE", given_text(title, "the title")); });
}

convkit_status convkit_mux_job_add_comment(convkit_context* ctx, convkit_mux_job* job, const char* text) {
    // Comments are filed under track 0, with no track of the caller's choosing.
    return change(ctx, job, [&](convkit_mux_job& j) { add_tag(j, 0, "COMMENT", given_text(text, "the comment")); });
}

// The range test is written as a negated "within" so that NaN, for which every comparison is
// false, is refused too. Times from 0 up to, but not including, 10,000,000 seconds pass.
convkit_status convkit_mux_job_add_chapter(convkit_context* ctx, convkit_mux_job* job, double seconds,
                                           const char* name) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        const std::string text = given_text(name, "the chapter's name");
        // A day is far past any film; the clock's range is no limit then.
        if (!(seconds >= 0 && seconds < 1e7))
            throw Refusal{CONVKIT_ERROR_ARGUMENT, "a chapter's time must be 0 or more seconds, within the clock's range"};
        // Rounded to whole milliseconds before scaling: 12.3456 s becomes 12345.6, then 12346 ms,
        // then that many times kUnitsPerMs. The range checked above keeps the rounded value below
        // or at 10,000,000,000, well inside 64 bits.
        const formats::text::Chapter chapter{
            static_cast<std::int64_t>(std::llround(seconds * 1000)) * formats::kUnitsPerMs, text};
        auto& chapters = j.job.chapters;
        // Keeps the list sorted by time, which upper_bound itself relies on. It finds the place
        // after equal times, so chapters at the same time stay in call order: with chapters at 0,
        // 60 and 120 s, another at 60 goes between the old 60 and 120.
        chapters.insert(std::upper_bound(chapters.begin(), chapters.end(), chapter,
                                         [](const auto& a, const auto& b) { return a.time < b.time; }),
                        chapter);
    });
}

convkit_status convkit_mux_job_read_chapters(convkit_context* ctx, convkit_mux_job* job, const char* path) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (path == nullptr) throw Refusal{CONVKIT_ERROR_ARGUMENT, "no chapter file name"};
        std::vector<formats::text::Chapter> read;
        std::string error;
        // Parsed into a list of its own, so a file that is refused adds no chapter to the job. The
        // limit is 16 MiB, 16,777,216 bytes.
        if (!formats::text::parse_chapters(read_text_file(ctx, path, 16u << 20), read, error))
            throw Refusal{CONVKIT_ERROR_FORMAT, "'" + std::string(path) + "': " + error};
        auto& chapters = j.job.chapters;
        // Merged one at a time into the sorted list, so the file need not be in order and its
        // chapters may fall between those already there.
        for (const formats::text::Chapter& chapter : read)
            chapters.insert(std::upper_bound(chapters.begin(), chapters.end(), chapter,
                                             [](const auto& a, const auto& b) { return a.time < b.time; }),
                            chapter);
        // Listed only once the chapters are in, so a refused file is not named among the inputs.
        j.job.other_inputs.push_back(path);
    });
}

convkit_status convkit_mux_job_add_subtitles(convkit_context* ctx, convkit_mux_job* job, const char* path,
                                             const char* charset) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (path == nullptr) throw Refusal{CONVKIT_ERROR_ARGUMENT, "no subtitle file name"};
        const std::string name = path;
        j.job.other_inputs.push_back(name);
        // The limit of 64 MiB, 67,108,864 bytes, counts the file's own bytes, before any
        // conversion.
        const std::string bytes = read_text_file(ctx, name, 64u << 20);
        const std::string text = utf8_text(bytes, charset, "'" + name + "'");
        std::vector<formats::text::Cue> cues;
        std::vector<std::string> skipped;
        std::string error;
        if (!formats::text::read_srt(text, cues, error, &skipped)) {
            j.job.other_inputs.pop_back();
            // Only text that is not UTF-8 may be in another character set.
            const bool other_charset = charset == nullptr && text == bytes && !platform::well_formed_utf8(text);
            // The hint is given only when no set was named and the text is the file's bytes
            // unchanged; a file whose mark was cut off has already told its encoding.
            throw Refusal{CONVKIT_ERROR_FORMAT,
                          "'" + name + "': " + error +
                              (other_charset ? "; another character set can be named with --subtitle-charset" : "")};
        }
        // What the reader skipped does not refuse the file. Each reason is kept on the job and
        // sent to the sink with the file's name before it, in the same order.
        for (const std::string& why : skipped) {
            j.warnings.push_back("'" + name + "': " + why);
            ctx->sink.message(platform::MessageLevel::warning, j.warnings.back());
        }
        // One entry per file, in call order, even when several files are added.
        j.job.subtitles.push_back(std::move(cues));
    });
}

convkit_status convkit_mux_job_set_sync(convkit_context* ctx, convkit_mux_job* job, size_t track, int64_t ms) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (track > 1000) throw Refusal{CONVKIT_ERROR_ARGUMENT, "the track number " + std::to_string(track) + " is past 1000"};
        // A day is 24 * 60 * 60 * 1000 = 86,400,000 ms, and exactly a day either way is allowed.
        // Both ends are compared directly, since negating the lowest 64-bit value to get its size
        // would overflow.
        if (ms < -86400000 || ms > 86400000)
            throw Refusal{CONVKIT_ERROR_ARGUMENT, "a delay of " + std::to_string(ms) + " ms is more than a day"};
        j.job.syncs.push_back({track, ms});
    });
}

convkit_status convkit_mux_job_split_at_times(convkit_context* ctx, convkit_mux_job* job, const int64_t* ms,
                                              size_t count) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (count == 0 || ms == nullptr) throw Refusal{CONVKIT_ERROR_ARGUMENT, "no split time"};
        mux::graph::SplitRequest request;
        request.kind = Kind::times;
        // The request is filled apart from the job, so one bad time among good ones leaves the
        // job's earlier split untouched. Times are taken in the order given, neither sorted nor
        // cleared of duplicates here.
        for (size_t i = 0; i < count; ++i) {
            if (ms[i] <= 0 || ms[i] > INT32_MAX)
                throw Refusal{CONVKIT_ERROR_ARGUMENT, "a split time must lie after 0 and at most 2147483647 ms"};
            request.times.push_back(ms[i] * formats::kUnitsPerMs);
        }
        set_split(j, std::move(request));
    });
}

convkit_status convkit_mux_job_split_at_frames(convkit_context* ctx, convkit_mux_job* job, const int64_t* frames,
                                               size_t count) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (count == 0 || frames == nullptr) throw Refusal{CONVKIT_ERROR_ARGUMENT, "no split frame"};
        mux::graph::SplitRequest request;
        request.kind = Kind::frames;
        for (size_t i = 0; i < count; ++i) {
            if (frames[i] < 1 || frames[i] > INT32_MAX)
                throw Refusal{CONVKIT_ERROR_ARGUMENT, "a split frame must lie from 1 to 2147483647"};
            // The cast loses nothing, as the test above has held the value to 1 to 2147483647.
            request.frames.push_back(static_cast<std::int32_t>(frames[i]));
        }
        set_split(j, std::move(request));
    });
}

convkit_status convkit_mux_job_split_by_size(convkit_context* ctx, convkit_mux_job* job, uint64_t bytes) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (bytes == 0) throw Refusal{CONVKIT_ERROR_ARGUMENT, "a part of 0 bytes holds nothing"};
        mux::graph::SplitRequest request;
        request.kind = Kind::size;
        request.size = bytes;
        set_split(j, std::move(request));
    });
}

convkit_status convkit_mux_job_split_into_parts(convkit_context* ctx, convkit_mux_job* job, int parts) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (parts < 1 || parts > 100000) throw Refusal{CONVKIT_ERROR_ARGUMENT, "parts must lie from 1 to 100000"};
        mux::graph::SplitRequest request;
        request.kind = Kind::parts;
        request.parts = parts;
        set_split(j, std::move(request));
    });
}

convkit_status convkit_mux_job_set_max_parts(convkit_context* ctx, convkit_mux_job* job, int parts) {
    return change(ctx, job, [&](convkit_mux_job& j) {
        if (parts < 0 || parts > 100000) throw Refusal{CONVKIT_ERROR_ARGUMENT, "parts must lie from 1 to 100000"};
        // Changes this one field in place, so the kind of split and its values stay as set.
        j.job.split.max_parts = parts;
    });
}

}  // extern "C"
