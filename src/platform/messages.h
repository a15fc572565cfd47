// Where the library's diagnostics go. A call's messages belong to whoever
// made the call: the exports' callers read them on standard error, as the
// hosts always have; the tool puts them in its report. The sink is chosen
// where the call enters the library (MessageScope) and is this thread's
// until the scope ends; work handed to another thread takes the sink along
// (current_sink() there, then a MessageScope on the new thread).
#ifndef CONVKIT_PLATFORM_MESSAGES_H
#define CONVKIT_PLATFORM_MESSAGES_H

#include <string_view>

namespace platform {

enum class MessageLevel { error, warning, info };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // One message: a line without its line break (a message of several
    // lines holds the breaks between them). Called on whichever thread the
    // call's work runs; a sink shared by threads locks for itself.
    virtual void message(MessageLevel level, std::string_view text) = 0;
};

// The exports' sink: each message and its line break as one write to
// standard error, so that lines of calls on other threads do not interleave
// within one. Every level is written alike, as the hosts have read them. A
// short message is written without asking for memory, so that running out
// of it can still be said.
MessageSink& standard_error_sink();

// This thread's sink, or null outside every scope.
MessageSink* current_sink();

// To this thread's sink; outside every scope, to standard error.
void say(MessageLevel level, std::string_view text);

// `sink` is this thread's sink from construction to destruction; the one
// before it comes back after.
class MessageScope {
public:
    explicit MessageScope(MessageSink* sink);
    ~MessageScope();
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

private:
    MessageSink* previous_;
};

// An export's scope: the caller's sink when the caller set one (the tool
// does, around the exports it calls), else standard error.
class ExportMessages {
public:
    ExportMessages() : scope_(current_sink() != nullptr ? current_sink() : &standard_error_sink()) {}

private:
    MessageScope scope_;
};

}  // namespace platform

#endif
