// Text files in a named character set, converted to UTF-8 with iconv.
#ifndef CONVKIT_TOOL_TEXT_CHARSET_H
#define CONVKIT_TOOL_TEXT_CHARSET_H

#include <string>

namespace cli {

// `bytes` in `charset` (as iconv names it: CP1252, ISO-8859-2, UTF-16…) as
// UTF-8. Throws UsageError for a charset iconv does not know and
// OperationFailed when the bytes are not text in it; `what` names them.
std::string utf8_from_charset(const std::string& bytes, const std::string& charset, const std::string& what);

// A text file's bytes as UTF-8: by its byte order mark when it begins with
// one (UTF-8, UTF-16 or UTF-32, either byte order; the mark left out),
// which wins over `charset`; else converted from `charset`, when given;
// else as they are. Throws as utf8_from_charset does.
std::string utf8_text(const std::string& bytes, const std::string* charset, const std::string& what);

// The whole file, at most `limit` bytes; throws OperationFailed otherwise.
std::string read_text_file(const std::string& name, std::size_t limit);

}  // namespace cli

#endif
