#pragma once

// What packing and unpacking a notebook package share: the archiver's
// failures told as the user reads them, and names in UTF-8 whatever the
// process's locale says. Only PackageArchive's own files include it.

#include "Models/NotebookFileError.h"
#include "Text/SystemReason.h"

#include <QDir>
#include <QString>
#include <archive.h>
#include <cerrno>
#include <clocale>
#include <filesystem>
#include <memory>

namespace Zozodadi::PackageArchiveHelpers {

using Archive = std::unique_ptr<archive, int (*)(archive*)>;

// Names in the archive are UTF-8, as are our file names; the library reads
// and writes them through the locale's character set, so for the time of
// one call this thread works in UTF-8 whatever the process's locale says (in
// the "C" locale a name outside ASCII would otherwise be lost).
class Utf8Locale {
public:
    Utf8Locale()
        : m_utf8(newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr)))
        , m_previous(m_utf8 ? uselocale(m_utf8) : locale_t(nullptr))
    {
    }
    ~Utf8Locale()
    {
        if (m_utf8) {
            uselocale(m_previous);
            freelocale(m_utf8);
        }
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t m_utf8;
    locale_t m_previous;
};

// What the archiver was doing: writing a package onto the disk (unpacking
// the service's bundle) or reading one from it (packing it for the service).
// The user is told which.
enum class Doing { writing, reading };

[[noreturn]] inline void fail(const QString& text, Doing doing = Doing::writing)
{
    if (doing == Doing::reading)
        throw NotebookFileError::readFailed(text);
    throw NotebookFileError::toolFailed(text);
}

// The library words its failures in English: the user reads the reason of
// its error number, the log its own text.
[[noreturn]] inline void failArchive(archive* handle, Doing doing = Doing::writing)
{
    const char* text = archive_error_string(handle);
    SystemReason::note(QStringLiteral("arquivador"), text ? QString::fromUtf8(text) : QString());
    const int number = archive_errno(handle);
    // The library's number for a format it cannot read, on this platform.
    if (number == EILSEQ && doing == Doing::writing)
        fail(QStringLiteral("o pacote recebido não é um arquivo zip válido"));
    if (number > 0)
        fail(SystemReason::ofError(number), doing);
    fail(QStringLiteral("erro desconhecido do arquivador"), doing);
}

// Links followed while checking where one link leads; more means a loop.
inline constexpr int maximumLinkHops = 40;

// Whether the link at `relative` (below `root`) leads to a place inside
// `root`, following every link on the way as the system would. A part that
// does not exist is taken by its name: nothing can turn it elsewhere.
bool leadsInside(const std::filesystem::path& root, const QString& relative);

inline QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

inline QString systemReason()
{
    return SystemReason::ofLastError();
}

} // namespace Zozodadi::PackageArchiveHelpers
