#include "Services/LocalArchive.h"

#include "Desktop/SafeFileName.h"
#include "Services/AnswerLimits.h"
#include "Services/PrivateFolders.h"
#include "Services/WholeFile.h"
#include "Text/SystemReason.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Zozodadi {

namespace {

QString describe(ArchiveError::Kind kind, const QString& path, const QString& reason)
{
    QString text;
    switch (kind) {
    case ArchiveError::Kind::UnsafeName:
        text = QStringLiteral("Identificador impróprio para nome de arquivo: “%1”").arg(path);
        break;
    case ArchiveError::Kind::Folder:
        text = QStringLiteral("Não foi possível criar a pasta %1").arg(path);
        break;
    case ArchiveError::Kind::Write:
        text = QStringLiteral("Não foi possível gravar %1").arg(path);
        break;
    }
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

// Makes `folder` and every missing parent with 0700.
void makeFolders(const QString& folder)
{
    if (const std::optional<PrivateFolders::Failure> failure = PrivateFolders::make(folder))
        throw ArchiveError(ArchiveError::Kind::Folder, failure->path, Zozodadi::SystemReason::ofError(failure->error));
}

// The whole file, or none when it cannot be read for any reason or holds
// more than `maximumBytes`.
std::optional<QByteArray> readFile(const QString& path, qint64 maximumBytes)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumBytes)
        return std::nullopt;
    QByteArray bytes = file.read(maximumBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maximumBytes)
        return std::nullopt;
    return bytes;
}

// The copy decoded whole, or none when it is missing or anything in it does
// not read: a list with one bad element is no list. A copy larger than the
// service's answer of its kind may be (Services/AnswerLimits.h) is none
// either: it was not written from one.
template <class T> std::optional<T> load(const QString& path)
{
    const std::optional<QByteArray> bytes = readFile(path, AnswerLimits::of<T>());
    if (!bytes)
        return std::nullopt;
    try {
        return ContractCoding::decoder().decode<T>(*bytes);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

ArchiveError::ArchiveError(Kind kind, QString path, QString reason)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_description(describe(kind, m_path, reason))
    , m_utf8(m_description.toUtf8())
{
}

LocalArchive::LocalArchive(QString directory)
    : m_directory(std::move(directory))
{
}

const LocalArchive& LocalArchive::standard()
{
    static const LocalArchive archive(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zozodadi"));
    return archive;
}

QString LocalArchive::accountKey(const QString& serviceURL, const QString& token)
{
    qsizetype first = 0;
    qsizetype last = serviceURL.size();
    while (first < last && serviceURL.at(first) == u'/')
        ++first;
    while (last > first && serviceURL.at(last - 1) == u'/')
        --last;
    const QString text = serviceURL.mid(first, last - first) + u'\n' + token;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

LocalArchive LocalArchive::scoped(const QString& serviceURL, const QString& token) const
{
    return LocalArchive(m_directory + QStringLiteral("/Contas/") + accountKey(serviceURL, token));
}

QString LocalArchive::productionsDirectory() const
{
    // Written with escapes so the name stays precomposed (NFC) whatever the
    // editor does to this file.
    return m_directory + QStringLiteral("/Produ\u00e7\u00f5es");
}

QString LocalArchive::notebooksPath() const
{
    return m_directory + QStringLiteral("/notebooks.json");
}

QString LocalArchive::productionListPath(const QString& notebookID) const
{
    return safeFilePath(m_directory + QStringLiteral("/Cadernos"), notebookID, QStringLiteral("-producoes.json"));
}

QString LocalArchive::productionPath(const QString& id) const
{
    return safeFilePath(productionsDirectory(), id, QStringLiteral(".json"));
}

QList<Notebook> LocalArchive::loadNotebooks() const
{
    return load<QList<Notebook>>(notebooksPath()).value_or(QList<Notebook>());
}

void LocalArchive::saveNotebooks(const QList<Notebook>& notebooks) const
{
    save(notebooks, notebooksPath());
}

QList<Production> LocalArchive::loadProductions(const QString& notebookID) const
{
    return load<QList<Production>>(productionListPath(notebookID)).value_or(QList<Production>());
}

void LocalArchive::saveProductions(const QList<Production>& productions, const QString& notebookID) const
{
    const QString path = productionListPath(notebookID);
    if (path.isEmpty())
        throw ArchiveError(ArchiveError::Kind::UnsafeName, notebookID);
    save(productions, path);
}

std::optional<ProductionDetail> LocalArchive::loadProduction(const QString& id) const
{
    return load<ProductionDetail>(productionPath(id));
}

void LocalArchive::saveProduction(const ProductionDetail& detail) const
{
    const QString path = productionPath(detail.id);
    if (path.isEmpty())
        throw ArchiveError(ArchiveError::Kind::UnsafeName, detail.id);
    save(detail, path);
}

void LocalArchive::removeProduction(const QString& id) const
{
    const QString path = productionPath(id);
    if (path.isEmpty())
        throw ArchiveError(ArchiveError::Kind::UnsafeName, id);
    QFile::remove(path);
}

void LocalArchive::writeAtomically(const QString& path, const QByteArray& bytes, Zozodadi::WholeFile::Access access)
{
    makeFolders(QFileInfo(path).path());

    // A reader sees either the whole old file or the whole new one, and a
    // disk that fails on the way leaves the old one.
    if (const std::optional<Zozodadi::WholeFile::Failure> failed = Zozodadi::WholeFile::replace(path, bytes, access))
        throw ArchiveError(ArchiveError::Kind::Write, path, Zozodadi::SystemReason::ofWriting(failed->error));
}

template <class T> void LocalArchive::save(const T& value, const QString& path) const
{
    // Encoding first: a value JSON cannot carry touches no folder.
    const QByteArray bytes = ContractCoding::encoder().encode(value);
    // The new file is the owner's alone from the start.
    writeAtomically(path, bytes);
}

} // namespace Zozodadi
