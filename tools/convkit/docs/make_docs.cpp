// Writes the manual page or the bash completion of convkit to stdout:
//   convkit_docs man DATE | bash
// DATE (YYYY-MM-DD) is the manual page's date.
#include <cstdio>
#include <cstring>

#include "docs/bash_completion.h"
#include "docs/manual_page.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "man") == 0) {
        docs::write_manual_page(stdout, CONVKIT_DOCS_VERSION, argv[2]);
    } else if (argc == 2 && std::strcmp(argv[1], "bash") == 0) {
        docs::write_bash_completion(stdout);
    } else {
        std::fprintf(stderr, "usage: convkit_docs man DATE | convkit_docs bash\n");
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
