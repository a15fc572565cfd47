#include "avi/avi_facts.h"

namespace avi {

AviFileFacts facts_from_info(const AviFileInfo& info) {
    AviFileFacts facts;
    facts.frame_rate = info.dwScale == 0 ? 0.0 : static_cast<double>(info.dwRate / info.dwScale);
    facts.frame_count = info.dwLength;
    return facts;
}

AviFileFacts read_avi_file_facts(AviFileService& service, const char* name) {
    AviFileFacts facts;
    const ServiceScope scope(service);
    AviFileInfo info;
    {
        OpenedFile file(service);
        if (service.open_file(name, file.receive()) != 0) return facts;
        // A failed information query leaves the zeroed record, which reads
        // as a file of no frames at rate 0.
        service.file_info(file.get(), &info);
    }
    return facts_from_info(info);
}

}  // namespace avi
