// convkit_ogg_cut*: the Ogg Vorbis cut as `convkit ogg-cut` makes it, with
// the caller's progress and cancellation.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "api/context.h"
#include "api/json_text.h"
#include "convkit/convkit.h"
#include "formats/ogg/page_fields.h"
#include "formats/ogg/stream_codec.h"
#include "info/ogg_streams.h"
#include "ogg/cut_ogg_file.h"
#include "ogg/ogg_function_table.h"
#include "platform/byte_order.h"
#include "platform/file_kind.h"
#include "platform/file_names.h"
#include "platform/output_check.h"

// The record that cut() fills in and hands over only when the cut succeeded. The char pointers the
// accessors return point into left_out and json, so they hold until convkit_cut_free.
struct convkit_cut {
    std::int64_t rate = 0, cut_point = 0, first_size = 0, second_size = 0;
    std::vector<std::string> left_out;
    std::string json;
};

namespace {

// A failure as a status and its text. vorbis_rate and the checks in cut() throw it, while
// cut_failure returns it as a plain value. It has no base class, so the handler for Refusal in
// cut() must enclose each throw.
struct Refusal {
    convkit_status status;
    std::string message;
    bool told = false;  // the reason is in what the cutter said
};

// The first stream's rate from its identification header, which a Vorbis
// file's first page holds alone.
std::int64_t vorbis_rate(const std::string& name) {
    if (platform::path_kind(name.c_str()) == platform::FileKind::folder) throw Refusal{CONVKIT_ERROR_OPEN, "'" + name + "' is a folder"};
    // The bytes read here would be gone from a pipe by the time the cutter opens the same name for
    // itself.
    if (platform::path_kind(name.c_str()) == platform::FileKind::pipe)
        throw Refusal{CONVKIT_ERROR_OPEN, "'" + name + "' is a pipe: a file that can be read again is needed"};
    std::FILE* file = platform::open_for_reading(name.c_str(), "rb");
    if (file == nullptr) {
        // errno is taken first because building the message string may change it.
        const int error = errno;
        throw Refusal{CONVKIT_ERROR_OPEN, "cannot open '" + name + "': " + std::generic_category().message(error)};
    }
    // Room for the fixed page header, a segment table of at most 255 entries and 16 bytes of the
    // packet, just enough to reach the rate.
    unsigned char head[formats::ogg::kPageHeaderBytes + 255 + 16];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    const Refusal not_vorbis{CONVKIT_ERROR_FORMAT, "'" + name + "' is not an Ogg Vorbis file"};
    // The length test has to come first: past `got` the buffer holds no file data.
    if (got < formats::ogg::kPageHeaderBytes || !formats::ogg::has_capture_pattern(head)) throw not_vorbis;
    const std::size_t packet = formats::ogg::header_length(head);
    // At least one packet byte must be there. The subtraction below is unsigned and would wrap to
    // a huge length otherwise.
    if (got <= packet) throw not_vorbis;
    const formats::ogg::StreamCodec codec = formats::ogg::stream_codec(head + packet, got - packet);
    // A codec recognised as something else is named in the message. An unknown one falls through
    // to the plain refusal below.
    if (std::string(codec.id) != "vorbis" && std::string(codec.id) != "unknown")
        throw Refusal{CONVKIT_ERROR_FORMAT, "the first stream of '" + name + "' is " + codec.name +
                                                "; ogg-cut takes files whose first stream is Vorbis"};
    // The rate takes bytes 12 to 15 of the identification packet, after 1 type byte, the 6 letters
    // of "vorbis", 4 version bytes and 1 channel byte, hence the 16.
    if (got < packet + 16 || std::string(codec.id) != "vorbis") throw not_vorbis;
    const std::int64_t rate = static_cast<std::int64_t>(platform::read_le32(head + packet + 12));
    // cut() divides by the rate to give the cut's time, so 0 must not get through.
    if (rate <= 0) throw not_vorbis;
    return rate;
}

// The cutter's entry points, bound once for the process: binding and
// releasing them must not overlap a cut on another thread, and a bound
// table lets cuts run side by side.
bool bind_ogg() {
    // The outcome is kept for the life of the process: after a failed load call_once does not run
    // the binding again, and later calls return the same false. The handles are static so that
    // they outlive the call that filled them.
    static std::once_flag once;
    static bool bound = false;
    std::call_once(once, [] {
        static OggLibraryHandles handles{};
        bound = Kel_Init_Ogg_dll(&handles) == 0;
    });
    return bound;
}

// The caller's sink while the cut runs, quiet once the cut was stopped:
// what the stages make of an input that stops short is no diagnostic. The
// last error is kept for the failure's message.
class CutMessages : public platform::MessageSink {
public:
    // Both arguments are held by reference and must outlive this object. `stopped` is read anew at
    // each message, so the sink goes quiet from the moment watch_step sets it.
    CutMessages(platform::MessageSink& to, const bool& stopped) : to_(to), stopped_(stopped) {}
    void message(platform::MessageLevel level, std::string_view text) override {
        if (stopped_) return;
        // The text is copied, as a string_view does not own its characters. Messages of any level
        // are kept in order of arrival, which is the order cut_failure searches them in.
        said.emplace_back(text);
        to_.message(level, text);
    }
    std::vector<std::string> said;

private:
    platform::MessageSink& to_;
    const bool& stopped_;
};

// Shared by watch_step, which sets `stopped`, and CutMessages, which reads it.
struct Watch {
    convkit_context* ctx;
    bool stopped = false;
};

// The cutter's progress callback; `user` must point to a Watch. Returning false asks for a stop,
// and since `stopped` is never set back, later calls return false too, whatever the context then
// answers.
bool watch_step(void* user, std::int64_t done, std::int64_t total) {
    Watch& watch = *static_cast<Watch*>(user);
    if (!watch.ctx->step(done, total)) watch.stopped = true;
    return !watch.stopped;
}

// Why a cut failed, from the stages' messages on which file it was and
// errno (`error`) on why; an empty message when they name no file. Names
// that overlap are the caller's mistake, as the wrap's output that is its
// source; an output classed by the interface's one rule (an open that
// fails, or bytes that cannot be written, as a full disk's).
Refusal cut_failure(const std::vector<std::string>& said, const std::string& input, const std::string& first,
                    const std::string& second, int error) {
    const std::string reason = error != 0 ? ": " + std::generic_category().message(error) : "";
    // The first message that matches a test decides. Tests are by substring, so the order matters:
    // "is the input file" also contains "input" and would be reported as a read failure if the
    // last test came first.
    for (const std::string& message : said) {
        const convkit_status output_fault = api::output_status(
            message.find("Error opening") != std::string::npos ? api::OutputFault::unopened : api::OutputFault::unwritten);
        if (message.find("is the input file") != std::string::npos) {
            // The first output is compared with the input, then the second. If neither comparison
            // finds a match, the cutter's own words are used.
            const auto first_is_input = platform::output_is_input(first, input);
            return {CONVKIT_ERROR_ARGUMENT,
                    first_is_input ? *first_is_input : platform::output_is_input(second, input).value_or(message)};
        }
        if (message.find("same file") != std::string::npos)
            return {CONVKIT_ERROR_ARGUMENT, "'" + first + "' and '" + second + "' are the same file; nothing written"};
        if (message.find("first output") != std::string::npos)
            return {output_fault, "the cut failed: cannot write '" + first + "'" + reason};
        if (message.find("second output") != std::string::npos)
            return {output_fault, "the cut failed: cannot write '" + second + "'" + reason};
        if (message.find("output files") != std::string::npos)
            return {output_fault, "the cut failed: cannot put '" + first + "' and '" + second + "' in place" + reason};
        if (message.find("input") != std::string::npos)
            return {CONVKIT_ERROR_FORMAT, "the cut failed: cannot read '" + input + "'" + reason};
    }
    return {CONVKIT_ERROR_FORMAT, "the cut failed (the library's messages say why)", true};
}

// An output's size, -1 when it is no regular file (a device has no size
// that tells what went through it).
std::int64_t size_of(const char* name) { return platform::regular_file_size(name); }

// Turns the -1 of size_of into an absent value, which the JSON shows as null. The record itself
// keeps the -1.
std::optional<std::int64_t> known(std::int64_t size) { return size < 0 ? std::nullopt : std::optional<std::int64_t>(size); }

// Does the work of both entry points. Exactly one of `samples` and `seconds` must be non-null, as
// `seconds` is dereferenced whenever `samples` is null. `result` may be null: the cut is still
// made and its record is dropped.
convkit_status cut(convkit_context* ctx, const char* input, const char* first, const char* second,
                   const std::int64_t* samples, const double* seconds, convkit_cut** result) {
    // Cleared before anything can fail, so that a caller who frees it after a failure frees null
    // and not a stale pointer.
    if (result != nullptr) *result = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (input == nullptr || first == nullptr || second == nullptr)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no input or no output name");
        // The exchange takes the request and clears it in one step: a cancel made before this call
        // ends this call and not the next one as well.
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        auto answer = std::make_unique<convkit_cut>();
        try {
            for (const char* output : {first, second})
                if (const auto refusal = platform::output_refusal(output)) throw Refusal{CONVKIT_ERROR_OPEN, *refusal};
            // The rate must be known before a time can be turned into a sample number.
            answer->rate = vorbis_rate(input);
            if (samples != nullptr) {
                // The upper limit is the largest 32-bit signed value, so the later cast to long
                // fits even where long has 32 bits.
                if (*samples < 1 || *samples > 0x7fffffff)
                    throw Refusal{CONVKIT_ERROR_ARGUMENT, "the cut point " + std::to_string(*samples) +
                                                              " is outside 1 to 2147483647 samples"};
                answer->cut_point = *samples;
            } else {
                // To the nearest sample: 1.5 s at 44100 Hz is sample 66150, while 0.00001 s is
                // 0.441, which rounds to 0 and is refused.
                const double at = std::round(*seconds * static_cast<double>(answer->rate));
                // Written as a negation so that NaN is refused too, every ordered comparison with
                // NaN being false.
                if (!(at >= 1)) throw Refusal{CONVKIT_ERROR_ARGUMENT, "the cut time comes before sample 1, where a cut starts at the earliest"};
                // Must precede the cast below, since converting a double that does not fit the
                // integer type is undefined. Infinity ends here.
                if (at > 0x7fffffff)
                    throw Refusal{CONVKIT_ERROR_ARGUMENT, "the cut time is outside what a 32-bit sample position can hold"};
                answer->cut_point = static_cast<std::int64_t>(at);
            }
            for (const char* output : {first, second}) {
                if (platform::path_kind(output) == platform::FileKind::folder)
                    throw Refusal{CONVKIT_ERROR_OPEN, "cannot write '" + std::string(output) + "': " + std::generic_category().message(EISDIR)};
            }
            // Loading comes last of the checks, so a bad name or cut point is reported without it.
            if (!bind_ogg()) throw Refusal{CONVKIT_ERROR_INTERNAL, "cannot load libogg, libvorbis and libvorbisenc"};
        } catch (const Refusal& refusal) {
            return ctx->fail(refusal.status, refusal.message);
        }
        answer->left_out = info::streams_beside_first(input);
        const std::vector<std::string>& left_out = answer->left_out;
        // Declared before `messages`, which keeps a reference to watch.stopped.
        Watch watch{ctx};
        const ogg::CutWatch cut_watch{watch_step, &watch};
        CutMessages messages(ctx->sink, watch.stopped);
        ogg::CutOutcome outcome;
        int error = 0;
        {
            platform::MessageScope scope(&messages);
            // Successful calls need not reset errno, so an old value could pass for the reason of
            // this failure. It is read again inside the block, before the end of `scope` can
            // change it.
            errno = 0;
            outcome = ogg::cut_file_outcome(ogg::ogg_function_table(), input, first, second,
                                            static_cast<long>(answer->cut_point), ogg::PastTheEnd::keep_nothing,
                                            &cut_watch);
            error = errno;
        }
        if (outcome == ogg::CutOutcome::cancelled) {
            // The cut has answered the request, so it is cleared; left set, it would cancel the
            // next call on this context.
            ctx->cancel_requested.store(false);
            return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        }
        if (outcome == ogg::CutOutcome::nothing_past_the_end)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "the cut point " + std::to_string(answer->cut_point) +
                                                         " is at or past the stream's end, so the second half would "
                                                         "be empty; nothing written");
        if (outcome != ogg::CutOutcome::cut) {
            // Any other outcome is a failure, explained from the messages gathered during the cut
            // and the errno saved after it.
            const Refusal why = cut_failure(messages.said, input, first, second, error);
            return why.told ? ctx->fail_told(why.status, why.message) : ctx->fail(why.status, why.message);
        }
        answer->first_size = size_of(first);
        answer->second_size = size_of(second);
        std::vector<std::string> warnings;
        if (!left_out.empty()) {
            std::string names;
            // Joins the names with commas: "a" and "b" give "a, b".
            for (const std::string& codec : left_out) names += (names.empty() ? "" : ", ") + codec;
            warnings.push_back("only the first stream was cut; left out: " + names);
            // Sent straight to the caller's sink, the cut's message scope having ended, and
            // repeated in the record's warnings.
            ctx->sink.message(platform::MessageLevel::warning, warnings.back());
        }
        api::JsonObject out;
        out.text("input", std::string(input));
        out.integer("samplerate_hz", answer->rate);
        out.integer("cut_point_samples", answer->cut_point);
        // Worked back from the whole sample, not from the time asked for, so both entry points
        // give the same record for the same sample.
        out.time("cut", static_cast<double>(answer->cut_point) / static_cast<double>(answer->rate));
        out.text("first", std::string(first));
        out.integer("first_size_bytes", known(answer->first_size));
        out.text("second", std::string(second));
        out.integer("second_size_bytes", known(answer->second_size));
        out.texts("left_out_streams", left_out);
        out.texts("warnings", warnings);
        // Empty because the cutter's messages already went to the caller's sink as they came.
        out.texts("messages", {});
        answer->json = out.str();
        // From here the caller owns the record and must pass it to convkit_cut_free. With a null
        // `result` the unique_ptr deletes it.
        if (result != nullptr) *result = answer.release();
        return CONVKIT_OK;
    });
}

}  // namespace

extern "C" {

// The address of the parameter is enough, as cut() reads it only during the call.
convkit_status convkit_ogg_cut(convkit_context* ctx, const char* input, const char* first, const char* second,
                               int64_t cut_point, convkit_cut** result) {
    return cut(ctx, input, first, second, &cut_point, nullptr, result);
}

convkit_status convkit_ogg_cut_at_time(convkit_context* ctx, const char* input, const char* first,
                                       const char* second, double seconds, convkit_cut** result) {
    return cut(ctx, input, first, second, nullptr, &seconds, result);
}

// Null is allowed, as delete ignores it.
void convkit_cut_free(convkit_cut* cut) { delete cut; }
int64_t convkit_cut_samplerate(const convkit_cut* cut) { return cut ? cut->rate : 0; }
int64_t convkit_cut_point(const convkit_cut* cut) { return cut ? cut->cut_point : 0; }
int64_t convkit_cut_first_size(const convkit_cut* cut) { return cut ? cut->first_size : 0; }
// 0 for a null handle, but -1 when the output is no regular file; the same goes for the first
// size.
int64_t convkit_cut_second_size(const convkit_cut* cut) { return cut ? cut->second_size : 0; }
size_t convkit_cut_left_out_count(const convkit_cut* cut) { return cut ? cut->left_out.size() : 0; }
// An index past the end gives null, so a caller can also loop until null.
const char* convkit_cut_left_out(const convkit_cut* cut, size_t index) {
    return cut && index < cut->left_out.size() ? cut->left_out[index].c_str() : nullptr;
}
const char* convkit_cut_json(const convkit_cut* cut) { return cut ? cut->json.c_str() : ""; }

}  // extern "C"
