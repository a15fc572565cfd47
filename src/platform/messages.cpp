#include "platform/messages.h"

#include <cstdio>
#include <string>

namespace platform {
namespace {

thread_local MessageSink* this_thread_sink = nullptr;

class StandardErrorSink final : public MessageSink {
public:
    void message(MessageLevel, std::string_view text) override {
        char line[512];
        if (text.size() < sizeof line) {
            text.copy(line, text.size());
            line[text.size()] = '\n';
            std::fwrite(line, 1, text.size() + 1, stderr);
        } else {
            const std::string copy = std::string(text) + "\n";
            std::fwrite(copy.data(), 1, copy.size(), stderr);
        }
    }
};

}  // namespace

MessageSink& standard_error_sink() {
    static StandardErrorSink sink;
    return sink;
}

MessageSink* current_sink() { return this_thread_sink; }

void say(MessageLevel level, std::string_view text) {
    MessageSink* const sink = this_thread_sink;
    (sink != nullptr ? *sink : standard_error_sink()).message(level, text);
}

MessageScope::MessageScope(MessageSink* sink) : previous_(this_thread_sink) { this_thread_sink = sink; }

MessageScope::~MessageScope() { this_thread_sink = previous_; }

}  // namespace platform
