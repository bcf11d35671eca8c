#pragma once

#include "Models/Contracts/ContractCoding.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Zozodadi {

// The service's self-description, answered by the health and access checks.
// Only a `hosted` of true counts as a hosted service.
struct ServiceInfo {
    QString status {};
    QString service {};
    QString version {};
    qint64 schemaVersion = 0;
    std::optional<bool> hosted {};

    bool operator==(const ServiceInfo&) const = default;
};
BOOST_DESCRIBE_STRUCT(ServiceInfo, (), (status, service, version, schemaVersion, hosted))

// Body of a notebook creation.
struct NotebookCreate {
    QString title {};

    bool operator==(const NotebookCreate&) const = default;
};
BOOST_DESCRIBE_STRUCT(NotebookCreate, (), (title))

// One notebook; identified by `id`.
struct Notebook {
    QString id {};
    QString title {};
    bool externalProcessing = false;
    QDateTime createdAt {};
    QDateTime updatedAt {};

    bool operator==(const Notebook&) const = default;
};
BOOST_DESCRIBE_STRUCT(Notebook, (), (id, title, externalProcessing, createdAt, updatedAt))

inline size_t qHash(const Notebook& notebook, size_t seed = 0)
{
    return ContractCoding::hashRecord(notebook, seed);
}

// Body of a partial notebook update: only the members that hold a value are
// sent, false and the empty text included.
struct NotebookUpdate {
    std::optional<QString> title {};
    std::optional<bool> externalProcessing {};

    bool operator==(const NotebookUpdate&) const = default;
};
BOOST_DESCRIBE_STRUCT(NotebookUpdate, (), (title, externalProcessing))

// Answer to the import of a notebook bundle.
struct BundleImport {
    Notebook notebook {};
    bool created = false;

    bool operator==(const BundleImport&) const = default;
};
BOOST_DESCRIBE_STRUCT(BundleImport, (), (notebook, created))

} // namespace Zozodadi
