/*
 * Gathers message lines under one mutex and hands them to the report as one text, a newline after
 * each, on destruction, so the report must outlive this object.
 */
#include "library_messages.h"

#include <algorithm>

namespace cli {

LibraryMessages::LibraryMessages(Report& report) : report_(report) {}

LibraryMessages::~LibraryMessages() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const std::string& line : lines_) text += line + '\n';
    report_.add_library_messages(text);
}

void LibraryMessages::add(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(text);
}

void LibraryMessages::take(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find(lines_.rbegin(), lines_.rend(), text);
    // A reverse iterator's base() points one element past it, so std::next comes first to erase
    // the match itself.
    if (found != lines_.rend()) lines_.erase(std::next(found).base());
}

}  // namespace cli
