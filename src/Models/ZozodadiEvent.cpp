/*
 * Maps each enumeration to its raw text by indexing a table of names in declaration order. Each
 * table must therefore list its enum's cases in the same order, and the table's size is the case
 * count that allCases uses. allCases builds each list once, on its first call. serviceModeFor
 * reads a service address as hosted only when its host is the maker's host, and as local in every
 * other case.
 */
#include "Models/ZozodadiEvent.h"

#include <QUrl>
#include <array>

namespace Zozodadi {

namespace {

// Raw values by case, in declaration order.
constexpr std::array<const char16_t*, 11> eventNames { u"service_connected", u"service_connection_failed",
    u"notebook_created", u"source_added", u"source_add_failed", u"question_asked", u"question_failed",
    u"production_started", u"production_completed", u"production_failed", u"notebook_saved" };
// These tables follow the same order rule as eventNames.
constexpr std::array<const char16_t*, 2> serviceModes { u"hosted", u"local" };
constexpr std::array<const char16_t*, 2> sourceKinds { u"file", u"url" };
constexpr std::array<const char16_t*, 9> formats { u"podcast", u"palestra", u"monologo", u"aula", u"reflexao",
    u"discurso", u"sermao", u"radedavu", u"other" };

template <class E, std::size_t N> QString nameOf(const std::array<const char16_t*, N>& names, E value)
{
    // std::array::at throws std::out_of_range for a value past the table instead of reading beyond
    // it.
    return QString::fromUtf16(names.at(std::size_t(value)));
}

// Only the table's size N is used: every index below it becomes a case.
template <class E, std::size_t N> QList<E> casesOf(const std::array<const char16_t*, N>&)
{
    QList<E> cases;
    for (std::size_t i = 0; i < N; ++i)
        cases.append(E(i));
    return cases;
}

} // namespace

QString makerHost()
{
    return QStringLiteral(ZOZODADI_HOST);
}

QString defaultServiceURL()
{
    return QStringLiteral("https://") + makerHost() + QStringLiteral("/zozodadi-api");
}

QString rawValue(ZozodadiEvent event)
{
    return nameOf(eventNames, event);
}

QString rawValue(ZozodadiServiceMode mode)
{
    return nameOf(serviceModes, mode);
}

QString rawValue(ZozodadiSourceKind kind)
{
    return nameOf(sourceKinds, kind);
}

QString rawValue(ZozodadiFormat format)
{
    return nameOf(formats, format);
}

// The argument only selects the overload, because each type has one fixed key.
QString detailKey(ZozodadiServiceMode)
{
    return QStringLiteral("service");
}

QString detailKey(ZozodadiSourceKind)
{
    return QStringLiteral("source_kind");
}

QString detailKey(ZozodadiFormat)
{
    return QStringLiteral("format");
}

template <> const QList<ZozodadiEvent>& allCases<ZozodadiEvent>()
{
    // A function-local static is initialised once, and C++ makes that first initialisation
    // thread-safe.
    static const QList<ZozodadiEvent> cases = casesOf<ZozodadiEvent>(eventNames);
    return cases;
}

template <> const QList<ZozodadiServiceMode>& allCases<ZozodadiServiceMode>()
{
    static const QList<ZozodadiServiceMode> cases = casesOf<ZozodadiServiceMode>(serviceModes);
    return cases;
}

template <> const QList<ZozodadiSourceKind>& allCases<ZozodadiSourceKind>()
{
    static const QList<ZozodadiSourceKind> cases = casesOf<ZozodadiSourceKind>(sourceKinds);
    return cases;
}

template <> const QList<ZozodadiFormat>& allCases<ZozodadiFormat>()
{
    static const QList<ZozodadiFormat> cases = casesOf<ZozodadiFormat>(formats);
    return cases;
}

ZozodadiServiceMode serviceModeFor(const QString& serviceURL)
{
    const QUrl url(serviceURL, QUrl::StrictMode);
    // An address that is invalid or has no host, such as a bare path, counts as local.
    if (!url.isValid() || url.host().isEmpty())
        return ZozodadiServiceMode::local;
    // Only the host is compared, so the scheme, port and path play no part.
    return url.host() == makerHost() ? ZozodadiServiceMode::hosted : ZozodadiServiceMode::local;
}

ZozodadiFormat formatFor(QStringView formatID)
{
    // An unknown or empty format id falls back to other.
    return fromRawValue<ZozodadiFormat>(formatID).value_or(ZozodadiFormat::other);
}

} // namespace Zozodadi
