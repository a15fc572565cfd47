#include "docs/bash_completion.h"

#include <string>

#include "help.h"

namespace docs {

void write_bash_completion(std::FILE* out) {
    std::string commands, global;
    for (const auto& command : cli::commands()) commands += std::string(" ") + command.name;
    for (const auto& option : cli::global_options()) global += std::string(" ") + option.name;
    std::fprintf(out,
                 "# bash completion for convkit; generated from the tool's command table.\n"
                 "_convkit() {\n"
                 "  local cur=${COMP_WORDS[COMP_CWORD]} cmd= i\n"
                 "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
                 "    case ${COMP_WORDS[i]} in\n"
                 "      -*) ;;\n"
                 "      *) cmd=${COMP_WORDS[i]}; break ;;\n"
                 "    esac\n"
                 "  done\n"
                 "  local options\n"
                 "  case $cmd in\n"
                 "    '')\n"
                 "      mapfile -t COMPREPLY < <(compgen -W '%s%s' -- \"$cur\")\n"
                 "      return ;;\n",
                 commands.c_str() + 1, global.c_str());
    for (const auto& command : cli::commands()) {
        std::string options = "--help --json --quiet";
        for (const auto& option : command.options) options += std::string(" --") + option.name;
        std::fprintf(out, "    %s) options='%s' ;;\n", command.name, options.c_str());
    }
    std::fprintf(out,
                 "    *) return ;;\n"
                 "  esac\n"
                 "  if [[ $cur == -* ]]; then\n"
                 "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
                 "  else\n"
                 "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
                 "  fi\n"
                 "}\n"
                 "complete -o filenames -F _convkit convkit\n");
}

}  // namespace docs
