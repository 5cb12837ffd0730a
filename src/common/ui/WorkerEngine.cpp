/*
 * Makes a new engine that carries over only the five display settings of `like`, shared with the
 * caller through a shared pointer.
 */
#include "common/ui/WorkerEngine.h"

#include "exif/ExifInfo.h"

namespace kx::common {

std::shared_ptr<kx::exif::CExifInfo> WorkerEngineLike(const kx::exif::CExifInfo& like)
{
    auto engine = std::make_shared<kx::exif::CExifInfo>();
    engine->NotDefHL = like.NotDefHL;
    engine->DispAllItem = like.DispAllItem;
    engine->ChangeHighlight = like.ChangeHighlight;
    engine->NameLang = like.NameLang;
    engine->ValueLang = like.ValueLang;
    return engine;
}

} // namespace kx::common
