// What the library says during a test: a sink that keeps each message with
// its level, and a watch on descriptor 2 for what reaches it meanwhile.
#ifndef CONVKIT_TESTS_SUPPORT_MESSAGE_CAPTURE_H
#define CONVKIT_TESTS_SUPPORT_MESSAGE_CAPTURE_H

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"

namespace testing_support {

class CollectingSink final : public platform::MessageSink {
public:
    using Message = std::pair<platform::MessageLevel, std::string>;

    void message(platform::MessageLevel level, std::string_view text) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        messages_.emplace_back(level, std::string(text));
    }
    std::vector<Message> messages() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::vector<Message> messages_;
};

// From construction until written() (or destruction), descriptor 2 leads to
// an unnamed temporary file; written() gives back descriptor 2 and what the
// process wrote on it, through any stream or none.
class Descriptor2Watch {
public:
    Descriptor2Watch();
    ~Descriptor2Watch();
    Descriptor2Watch(const Descriptor2Watch&) = delete;
    Descriptor2Watch& operator=(const Descriptor2Watch&) = delete;
    std::string written();

private:
    int saved_ = -1;
    int file_ = -1;
};

}  // namespace testing_support

#endif
