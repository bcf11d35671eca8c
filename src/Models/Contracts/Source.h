#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Zozodadi {

enum class SourceKind { pdf, text, web, youtube, conversation };
BOOST_DESCRIBE_ENUM(SourceKind, pdf, text, web, youtube, conversation)

enum class SourceStatus { processing, ready, failed };
BOOST_DESCRIBE_ENUM(SourceStatus, processing, ready, failed)

// Where a passage lies in its source; the empty object is a valid locator.
struct Locator {
    std::optional<qint64> page {};
    std::optional<QString> section {};
    std::optional<double> startSeconds {};
    std::optional<QString> messageId {};

    bool operator==(const Locator&) const = default;
};
BOOST_DESCRIBE_STRUCT(Locator, (), (page, section, startSeconds, messageId))

inline size_t qHash(const Locator& locator, size_t seed = 0)
{
    return ContractCoding::hashRecord(locator, seed);
}

// One source of a notebook; identified by `id`.
struct Source {
    QString id {};
    QString notebookId {};
    SourceKind kind = SourceKind::pdf;
    QString title {};
    QString origin {};
    SourceStatus status = SourceStatus::processing;
    std::optional<QString> error {};
    qint64 passageCount = 0;
    std::optional<QString> jobId {};
    QDateTime createdAt {};

    bool operator==(const Source&) const = default;
};
BOOST_DESCRIBE_STRUCT(Source, (), (id, notebookId, kind, title, origin, status, error, passageCount, jobId, createdAt))

inline size_t qHash(const Source& source, size_t seed = 0)
{
    return ContractCoding::hashRecord(source, seed);
}

// Body of the add-link request.
struct UrlSourceCreate {
    QString url {};

    bool operator==(const UrlSourceCreate&) const = default;
};
BOOST_DESCRIBE_STRUCT(UrlSourceCreate, (), (url))

// One passage of a source; identified by `id`. `derived` marks a passage the
// service composed itself; it is required on the wire all the same.
struct Passage {
    QString id {};
    QString sourceId {};
    qint64 ordinal = 0;
    QString text {};
    Locator locator {};
    bool derived = false;

    bool operator==(const Passage&) const = default;
};
BOOST_DESCRIBE_STRUCT(Passage, (), (id, sourceId, ordinal, text, locator, derived))

inline size_t qHash(const Passage& passage, size_t seed = 0)
{
    return ContractCoding::hashRecord(passage, seed);
}

// A passage as shown for a citation: the passage's fields followed by its
// source's title and kind, in one flat object.
struct PassageView {
    QString id {};
    QString sourceId {};
    qint64 ordinal = 0;
    QString text {};
    Locator locator {};
    bool derived = false;
    QString sourceTitle {};
    SourceKind sourceKind = SourceKind::pdf;

    bool operator==(const PassageView&) const = default;
};
BOOST_DESCRIBE_STRUCT(PassageView, (), (id, sourceId, ordinal, text, locator, derived, sourceTitle, sourceKind))

inline size_t qHash(const PassageView& passage, size_t seed = 0)
{
    return ContractCoding::hashRecord(passage, seed);
}

} // namespace Zozodadi
