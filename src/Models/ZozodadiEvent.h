#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace Zozodadi {

// The maker's host, as the build names it once for the whole application
// (ZOZODADI_HOST). The default service address lies on it, an address on it
// counts as the hosted service in analytics, and the updater reads its feed
// there.
QString makerHost();

// The service address used while none is stored: the hosted service over
// HTTPS, under "/zozodadi-api" on the maker's host.
QString defaultServiceURL();

// The application's analytics events. An event is a snake-case name with at
// most one detail from a closed set: never free text, ids, titles, addresses,
// counts or durations. The telemetry facade (DazizivTelemetry::Telemetry)
// finds the names through the free functions rawValue() and detailKey().
enum class ZozodadiEvent {
    serviceConnected,
    serviceConnectionFailed,
    notebookCreated,
    sourceAdded,
    sourceAddFailed,
    questionAsked,
    questionFailed,
    productionStarted,
    productionCompleted,
    productionFailed,
    notebookSaved,
};

// Whether the connected service is the hosted one; detail "service".
enum class ZozodadiServiceMode { hosted, local };

// How a source was added; detail "source_kind".
enum class ZozodadiSourceKind { file, url };

// The format a production was asked in; detail "format". The first eight are
// the catalogue's format ids; "other" stands for any other text.
enum class ZozodadiFormat { podcast, palestra, monologo, aula, reflexao, discurso, sermao, radedavu, other };

QString rawValue(ZozodadiEvent event);
QString rawValue(ZozodadiServiceMode mode);
QString rawValue(ZozodadiSourceKind kind);
QString rawValue(ZozodadiFormat format);

QString detailKey(ZozodadiServiceMode);
QString detailKey(ZozodadiSourceKind);
QString detailKey(ZozodadiFormat);

// Every case of one of the four enumerations, in declaration order.
template <class E> const QList<E>& allCases();
template <> const QList<ZozodadiEvent>& allCases<ZozodadiEvent>();
template <> const QList<ZozodadiServiceMode>& allCases<ZozodadiServiceMode>();
template <> const QList<ZozodadiSourceKind>& allCases<ZozodadiSourceKind>();
template <> const QList<ZozodadiFormat>& allCases<ZozodadiFormat>();

// The case whose raw value is exactly `raw`, or none.
template <class E> std::optional<E> fromRawValue(QStringView raw)
{
    for (const E value : allCases<E>()) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

// `hosted` when the address parses and its host is the hosted service's;
// scheme, port, path and query play no part. Anything else is `local`.
ZozodadiServiceMode serviceModeFor(const QString& serviceURL);

// The format with exactly this id (letter case counts); any other text, the
// empty one included, is `other`.
ZozodadiFormat formatFor(QStringView formatID);

} // namespace Zozodadi
