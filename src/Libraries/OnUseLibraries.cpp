#include "Libraries/OnUseLibraries.h"

#include "Libraries/FFmpegLog.h"

#include <dlfcn.h>
#include <string>

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/log.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
}

namespace Zozodadi::OnUseLibraries {

namespace {

std::string ffmpegFile(const char* stem, int major)
{
    return std::string("lib") + stem + ".so." + std::to_string(major);
}

OnUseLibrary& libraryOf(Library library)
{
    static OnUseLibrary util(ffmpegFile("avutil", LIBAVUTIL_VERSION_MAJOR), [](void* handle) {
        // Before any of the FFmpeg libraries can say anything.
        if (auto* setLevel = reinterpret_cast<decltype(&av_log_set_level)>(dlsym(handle, "av_log_set_level")))
            setLevel(FFmpegLog::level);
    });
    static OnUseLibrary codec(ffmpegFile("avcodec", LIBAVCODEC_VERSION_MAJOR));
    static OnUseLibrary format(ffmpegFile("avformat", LIBAVFORMAT_VERSION_MAJOR));
    static OnUseLibrary resample(ffmpegFile("swresample", LIBSWRESAMPLE_VERSION_MAJOR));
    switch (library) {
    case Library::util:
        return util;
    case Library::codec:
        return codec;
    case Library::format:
        return format;
    case Library::resample:
        break;
    }
    return resample;
}

bool isFFmpeg(Library library)
{
    return library == Library::codec || library == Library::format || library == Library::resample;
}

} // namespace

void* symbol(Library library, const char* name)
{
    // The other FFmpeg libraries need libavutil, and it takes the log level
    // first.
    if (isFFmpeg(library))
        libraryOf(Library::util).handle();
    return libraryOf(library).symbol(name);
}

bool isLoaded(Library library)
{
    return libraryOf(library).isLoaded();
}

} // namespace Zozodadi::OnUseLibraries

