// The checks a writer makes on an output's name before it writes anything,
// in the words the user reads: the C interface's writing calls make them,
// and the tool relies on theirs.
#ifndef CONVKIT_PLATFORM_OUTPUT_CHECK_H
#define CONVKIT_PLATFORM_OUTPUT_CHECK_H

#include <optional>
#include <string>

namespace platform {

// Why SafeOutput's writers cannot write `name` as they mean to (a device,
// a pipe or a descriptor's name such as /dev/fd/3 directly, anything else
// under a temporary name beside it that takes the name once complete);
// none when they can. Refused: a link that the kernel's rule for shared
// folders forbids to follow, and an existing file in a folder where no file
// can be made, which a failed write would destroy; that message names the
// way to write over it in place on purpose, through a descriptor of the
// shell's (/dev/fd/3 3>NAME).
std::optional<std::string> output_refusal(const std::string& name);

// "'OUTPUT' is the input 'INPUT' itself; nothing written" when `output`
// (its links followed) is the file `input`; none otherwise.
std::optional<std::string> output_is_input(const std::string& output, const std::string& input);

}  // namespace platform

#endif
