#include "library_messages.h"

namespace cli {

LibraryMessages::LibraryMessages(Report& report) : report_(report), scope_(this) {}

LibraryMessages::~LibraryMessages() {
    const std::lock_guard<std::mutex> lock(mutex_);
    report_.add_library_messages(text_);
}

void LibraryMessages::message(platform::MessageLevel, std::string_view text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    text_.append(text);
    text_ += '\n';
}

}  // namespace cli
