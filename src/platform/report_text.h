// The forms of a report's values that the tool and the C interface both
// write, so that their JSON is the same to the byte: a string of any bytes
// as JSON text, and a time as h:mm:ss with its fraction.
#ifndef CONVKIT_PLATFORM_REPORT_TEXT_H
#define CONVKIT_PLATFORM_REPORT_TEXT_H

#include <string>

namespace platform {

// `text` quoted as a JSON string; bytes that are no UTF-8 become U+FFFD.
std::string json_string(const std::string& text);

// `seconds` as [-]h:mm:ss with `decimals` places (none for 0 or 10 and
// more); "nan", "inf" or "-inf" for what is no number.
std::string format_time(double seconds, int decimals);

}  // namespace platform

#endif
