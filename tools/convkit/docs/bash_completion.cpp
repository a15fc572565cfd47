/*
 * Prints a bash completion script in three pieces: kHead, one case arm for each command in the
 * table, and kTail. The first piece finds the command word, the arm for it sets the variables
 * options, valued, files and max, and the last piece reads them to choose what to offer. The
 * pieces form a single shell function, so they must be written in this order, and the variable
 * names in the arms must match those in the two constants.
 */
#include "docs/bash_completion.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "help.h"

namespace docs {
namespace {

// The bash that does not depend on the table: finding the command, then
// what the word under the cursor may be. Each command's case sets
//   options  every option it takes, valued  those that take a value,
//   files    those whose value is a file name, max  its positional count.
const char* const kHead =
    "# bash completion for convkit; generated from the tool's command table.\n"
    "_convkit() {\n"
    "  local cur prev words cword\n"
    "  # Times such as 1:23 are one word, not the three that bash makes of them.\n"
    "  if declare -F _get_comp_words_by_ref >/dev/null; then\n"
    "    _get_comp_words_by_ref -n : cur prev words cword\n"
    "  else\n"
    "    local w\n"
    "    words=() cword=0\n"
    "    for ((w = 0; w < ${#COMP_WORDS[@]}; w++)); do\n"
    "      if ((w > 1)) && [[ ${COMP_WORDS[w]} == : || ${words[-1]} == *: ]]; then\n"
    "        words[-1]+=${COMP_WORDS[w]}\n"
    "      else\n"
    "        words+=(\"${COMP_WORDS[w]}\")\n"
    "      fi\n"
    "      ((w == COMP_CWORD)) && cword=$((${#words[@]} - 1))\n"
    "    done\n"
    "    cur=${words[cword]} prev=${words[cword - 1]}\n"
    "  fi\n"
    "  COMPREPLY=()\n"
    "  local cmd= at i\n"
    "  for ((at = 1; at < cword; at++)); do\n"
    "    case ${words[at]} in\n"
    "      -*) ;;\n"
    "      *) cmd=${words[at]}; break ;;\n"
    "    esac\n"
    "  done\n"
    "  local options= valued= files= max=0\n"
    "  case $cmd in\n"
    "    '')\n"
    "      mapfile -t COMPREPLY < <(compgen -W '%s' -- \"$cur\")\n"
    "      return ;;\n";

// Closes the case that kHead opens; an unknown command offers nothing. As an example of the count,
// take a command followed by a valued option, its value and one file name: the option sets skip,
// the value is passed over, and only the file name counts. With max=2 another file name is then
// offered, with max=1 none.
const char* const kTail =
    "    *) return ;;\n"
    "  esac\n"
    "  # The value of an option: a file name only where it is one.\n"
    "  if [[ \" $valued \" == *\" $prev \"* ]] && ((cword - 1 > at)); then\n"
    "    [[ \" $files \" == *\" $prev \"* ]] && mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
    "    return\n"
    "  fi\n"
    "  # The positional words so far: option values and options do not count,\n"
    "  # and after -- every word is one.\n"
    "  local count=0 rest= skip=\n"
    "  for ((i = at + 1; i < cword; i++)); do\n"
    "    if [[ $skip ]]; then skip=; continue; fi\n"
    "    if [[ ! $rest ]]; then\n"
    "      [[ ${words[i]} == -- ]] && { rest=1; continue; }\n"
    "      [[ \" $valued \" == *\" ${words[i]} \"* ]] && { skip=1; continue; }\n"
    "      [[ ${words[i]} == -* ]] && continue\n"
    "    fi\n"
    "    count=$((count + 1))\n"
    "  done\n"
    "  if [[ ! $rest && $cur == -* ]]; then\n"
    "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
    "  elif ((count < max)); then\n"
    "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
    "  fi\n"
    "}\n"
    "complete -o filenames -F _convkit convkit\n";

}  // namespace

void write_bash_completion(std::FILE* out) {
    // The words offered while no command has been typed: command names and global options.
    std::string first_words;
    for (const auto& command : cli::commands()) first_words += std::string(command.name) + " ";
    for (const auto& option : cli::global_options()) first_words += std::string(option.name) + " ";
    // Drops the last separator; the lists must not both be empty, since pop_back needs a
    // character.
    first_words.pop_back();
    // kHead is a format string: its one %s takes the words, and a literal percent sign added to it
    // would have to be doubled.
    std::fprintf(out, kHead, first_words.c_str());
    for (const auto& command : cli::commands()) {
        std::string options = "--help", valued, files;
        // --help already starts the list, so it is skipped here rather than offered twice.
        for (const auto& option : cli::global_options())
            if (option.after_command && std::strcmp(option.name, "--help") != 0) options += " " + std::string(option.name);
        for (const cli::OptionEntry* option : command.options) {
            // A command's options are stored without their dashes, whereas global option names
            // include them.
            const std::string name = std::string("--") + option->name;
            options += " " + name;
            if (option->takes_value()) valued += (valued.empty() ? "" : " ") + name;
            // kTail looks into files only after finding the option in valued, so an option listed
            // here has an effect only if it takes a value as well.
            if (option->value_is_file()) files += (files.empty() ? "" : " ") + name;
        }
        // A command of any number of files (info) has no most the table
        // can give; bash's arithmetic would read SIZE_MAX as -1.
        const std::size_t most = std::min<std::size_t>(command.max_positional, 1000000);
        // The lists stand in single quotes in the script, so a name must not contain one.
        std::fprintf(out, "    %s) options='%s' valued='%s' files='%s' max=%zu ;;\n", command.name, options.c_str(),
                     valued.c_str(), files.c_str(), most);
    }
    // Written as it stands, without format processing, unlike kHead.
    std::fputs(kTail, out);
}

}  // namespace docs
