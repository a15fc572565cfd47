// The command table's option entries, which the parse, --help, the manual
// page and the completion are all written from, and the help's wrapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>

#include "cli.h"
#include "help.h"
#include "message.h"

namespace {

TEST(Options, HelpTextIsWrappedToTheWidthWithItsIndent) {
    struct Case {
        std::string text, first;
        std::size_t indent, width;
        std::string wrapped;
    };
    const Case cases[] = {
        {"one two three", "", 0, 80, "one two three\n"},
        {"one two three", "", 0, 7, "one two\nthree\n"},
        {"one  two", "", 0, 80, "one two\n"},
        {"aa bb cc", "  -x  ", 6, 11, "  -x  aa bb\n      cc\n"},
        // A word longer than a line stands on a line of its own.
        {"a verylongword b", "", 0, 6, "a\nverylongword\nb\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::wrap(c.text, c.first, c.indent, c.width), c.wrapped) << c.text;
}

// What a command's help lists is what its parse takes, and every option it
// takes is told of, in a list or by name in a paragraph.
TEST(Options, EveryCommandsHelpTellsTheOptionsItsParseTakes) {
    for (const cli::Command& command : cli::commands()) {
        std::set<std::string> names, listed;
        std::string paragraphs;
        for (const cli::OptionEntry* option : command.options)
            EXPECT_TRUE(names.insert(option->name).second) << command.name << " --" << option->name;
        for (const cli::HelpBlock& block : command.help) {
            if (block.paragraph != nullptr) paragraphs += std::string(block.paragraph) + " ";
            for (const cli::OptionEntry* option : block.options) {
                EXPECT_NE(std::find(command.options.begin(), command.options.end(), option), command.options.end())
                    << command.name << " lists --" << option->name << " but does not take it";
                EXPECT_FALSE(option->forms.empty()) << option->name;
                listed.insert(option->name);
            }
        }
        for (const cli::OptionEntry* option : command.options) {
            EXPECT_TRUE(listed.count(option->name) != 0 ||
                        paragraphs.find(std::string("--") + option->name) != std::string::npos)
                << command.name << " --" << option->name << " is in no help";
            for (const cli::OptionForm& form : option->forms) {
                EXPECT_EQ(*form.value_name == '\0', !option->takes_value()) << option->name;
                EXPECT_NE(*form.help, '\0') << option->name;
            }
        }
    }
}

TEST(Options, TypedValuesAreReadByTheUnitsParsers) {
    const cli::OptionEntry count{"count", cli::ValueKind::integer, {{"N", "a count"}}};
    const cli::OptionEntry size{"size", cli::ValueKind::size, {{"SIZE", "a size"}}};
    const cli::OptionEntry time{"time", cli::ValueKind::time, {{"TIME", "a time"}}};
    cli::Arguments args;
    EXPECT_FALSE(args.integer(count, 1, 10, "count"));
    EXPECT_FALSE(args.has(count));
    args.add(count, "7");
    args.add(size, "700MiB");
    args.add(time, "1:23.5");
    EXPECT_EQ(args.integer(count, 1, 10, "count"), 7);
    EXPECT_EQ(args.size(size), 700LL << 20);
    EXPECT_EQ(args.time(time), 83.5);
    EXPECT_THROW(args.integer(count, 1, 5, "count"), cli::UsageError);
    // Entries are told apart by which they are, not by their names.
    const cli::OptionEntry other_count{"count", cli::ValueKind::integer, {{"N", "another count"}}};
    EXPECT_FALSE(args.has(other_count));
}

}  // namespace

TEST(Messages, PatternsTakeTheirArgumentsInOrder) {
    EXPECT_EQ(cli::compose("cannot open '{}'", std::string("a b.avi")), "cannot open 'a b.avi'");
    EXPECT_EQ(cli::compose("{} of {}: {}", 3, std::int64_t{-7}, "x"), "3 of -7: x");
    EXPECT_EQ(cli::compose("no arguments"), "no arguments");
    // A name that holds "{}" is not a pattern.
    EXPECT_EQ(cli::compose("'{}' and '{}'", "{}", "b"), "'{}' and 'b'");
    EXPECT_THROW(cli::compose("'{}' and '{}'", "a"), std::logic_error);
    EXPECT_THROW(cli::compose("'{}'", "a", "b"), std::logic_error);
}
