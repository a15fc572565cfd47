// Outside Windows every call reads AVIs with convkit's own reader.
#include "avi/riff/riff_avi_file_service.h"

namespace avi {

AviFileService& default_file_service() { return riff_file_service(); }

}  // namespace avi
