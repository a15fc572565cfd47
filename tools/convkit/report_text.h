// The forms of a report's values that are the same to the byte in the
// records of the C interface (check-api-host compares them): a string of
// any bytes as JSON text, and a time as h:mm:ss with its fraction. The
// tool, a client of the public header alone, writes them itself.
#ifndef CONVKIT_TOOL_REPORT_TEXT_H
#define CONVKIT_TOOL_REPORT_TEXT_H

#include <string>

namespace cli {

// `text` quoted as a JSON string, its bytes as valid_utf8 (cli.h) makes them.
std::string json_string(const std::string& text);

// `seconds` as [-]h:mm:ss with `decimals` places (none for 0 or 10 and
// more); "nan", "inf" or "-inf" for what is no number.
std::string format_time(double seconds, int decimals);

}  // namespace cli

#endif
