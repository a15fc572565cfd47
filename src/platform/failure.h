// How work inside the library fails: a Failure is thrown where the failure
// is found, carrying the message for the user, and caught where the call
// entered — an export's guard, a port's operation, a thread's body — which
// sends the message to the call's sink and turns the failure into that
// boundary's own result.
#ifndef CONVKIT_PLATFORM_FAILURE_H
#define CONVKIT_PLATFORM_FAILURE_H

#include <stdexcept>
#include <string>

namespace platform {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform

#endif
