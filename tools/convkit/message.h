// The tool's messages are written as one pattern each, "{}" where each
// argument goes in turn: "cannot open '{}'". A message reads whole in the
// source, as the user sees it, instead of in pieces between concatenations.
#ifndef CONVKIT_TOOL_MESSAGE_H
#define CONVKIT_TOOL_MESSAGE_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace cli {
namespace detail {

inline std::string message_piece(const std::string& text) { return text; }
inline std::string message_piece(std::string_view text) { return std::string(text); }
inline std::string message_piece(const char* text) { return text; }
inline std::string message_piece(char c) { return std::string(1, c); }
template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char>, int> = 0>
std::string message_piece(T number) {
    return std::to_string(number);
}

// `pattern` with its "{}"s replaced by `pieces` in order; a count that does
// not match is a fault of the code, not of the user's input.
inline std::string fill_pattern(std::string_view pattern, const std::string* pieces, std::size_t count) {
    std::string text;
    std::size_t used = 0, from = 0;
    for (;;) {
        const std::size_t at = pattern.find("{}", from);
        text += pattern.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (at == std::string_view::npos) break;
        if (used == count)
            throw std::logic_error("message pattern with more {} than arguments: " + std::string(pattern));
        text += pieces[used++];
        from = at + 2;
    }
    if (used != count) throw std::logic_error("message pattern with fewer {} than arguments: " + std::string(pattern));
    return text;
}

}  // namespace detail

// The message `pattern` with its "{}"s replaced by `args`: texts as they
// are, whole numbers in decimal.
template <typename... Args>
std::string compose(std::string_view pattern, const Args&... args) {
    const std::string pieces[] = {std::string(), detail::message_piece(args)...};
    return detail::fill_pattern(pattern, pieces + 1, sizeof...(Args));
}

}  // namespace cli

#endif
