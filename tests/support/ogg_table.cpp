/*
 * Binds libogg and libvorbis through the default module loader on the first call and hands out
 * that same table from then on.
 */
#include "support/ogg_table.h"

#include <cstdlib>

#include "convkit/convkit.h"
#include "platform/module_loader.h"

namespace testing_support {

const ogg::OggFunctionTable& installed_ogg_table() {
    static const ogg::OggFunctionTable table = [] {
        ogg::OggFunctionTable bound{};
        OggLibraryHandles handles{};
        if (ogg::bind_ogg_libraries(platform::default_module_loader(), &handles, bound) != 0) std::abort();
        return bound;
    }();
    return table;
}

}  // namespace testing_support
