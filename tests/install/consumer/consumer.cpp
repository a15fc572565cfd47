// A program built against an installed convkit, outside its source tree.
#include <convkit/convkit.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    long size = -1;
    if (argc < 2 || getfilesize(argv[1], &size) != 0 || size <= 0) {
        std::fprintf(stderr, "getfilesize failed\n");
        return 1;
    }
    std::printf("convkit %s\n", get_version());
    return std::strcmp(get_version(), CONVKIT_EXPECTED_VERSION) == 0 ? 0 : 1;
}
