#pragma once

// Shared by the contract tests: the JSON samples in tests/data/contracts/, an
// editor that changes one member of a sample, and reading by record name so
// that a test table can name the record a row is about.

#include "Models/Contracts/Contracts.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

namespace ContractFixtures {

using namespace Zozodadi;

inline QByteArray sample(const QString& name)
{
    QFile file(QStringLiteral(ZOZODADI_TEST_DATA "/contracts/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing contract sample %s", qPrintable(name));
    return file.readAll();
}

inline QJsonValue edited(const QJsonValue& value, QStringList path, const QByteArray& replacement)
{
    const QString step = path.takeFirst();
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        const qsizetype index = step.toLongLong();
        array[index] = edited(array.at(index), path, replacement);
        return array;
    }
    QJsonObject object = value.toObject();
    if (!path.isEmpty()) {
        object[step] = edited(object.value(step), path, replacement);
    } else if (replacement.isNull()) {
        object.remove(step);
    } else {
        // The replacement is a JSON text; wrapped in an array it may be a scalar.
        object[step] = QJsonDocument::fromJson("[" + replacement + "]").array().at(0);
    }
    return object;
}

// The sample with the member at `path` ("chapters/0/turns/1/passage_ids")
// replaced by the JSON text `replacement`, or removed when that is null. The
// result is written by QJsonDocument, which rewrites numbers in its own form
// ("4e2" becomes 400): tests of how a number is written edit the bytes instead.
inline QByteArray editedSample(const QString& name, const QString& path, const QByteArray& replacement)
{
    const QJsonDocument document = QJsonDocument::fromJson(sample(name));
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue result = edited(root, path.split(u'/'), replacement);
    return result.isArray() ? QJsonDocument(result.toArray()).toJson() : QJsonDocument(result.toObject()).toJson();
}

struct Codec {
    // Reads the text as the record (throws on failure) and writes it again.
    QByteArray (*rewrite)(const QByteArray& json);
    // Reads the text twice over a rewrite and tells whether both readings
    // are equal records.
    bool (*rereadsEqual)(const QByteArray& json);
    // Reads the text as a list of the record and writes the list again.
    QByteArray (*rewriteList)(const QByteArray& json);
};

template <class T> Codec codecOf()
{
    return {
        [](const QByteArray& json) {
            return ContractCoding::encoder().encode(ContractCoding::decoder().decode<T>(json));
        },
        [](const QByteArray& json) {
            const T first = ContractCoding::decoder().decode<T>(json);
            return ContractCoding::decoder().decode<T>(ContractCoding::encoder().encode(first)) == first;
        },
        [](const QByteArray& json) {
            return ContractCoding::encoder().encode(ContractCoding::decoder().decode<QList<T>>(json));
        },
    };
}

inline Codec codec(const QString& record)
{
    static const QHash<QString, Codec> codecs = {
        { QStringLiteral("ServiceInfo"), codecOf<ServiceInfo>() },
        { QStringLiteral("NotebookCreate"), codecOf<NotebookCreate>() },
        { QStringLiteral("Notebook"), codecOf<Notebook>() },
        { QStringLiteral("NotebookUpdate"), codecOf<NotebookUpdate>() },
        { QStringLiteral("BundleImport"), codecOf<BundleImport>() },
        { QStringLiteral("JobCreate"), codecOf<JobCreate>() },
        { QStringLiteral("Job"), codecOf<Job>() },
        { QStringLiteral("JobEvent"), codecOf<JobEvent>() },
        { QStringLiteral("Locator"), codecOf<Locator>() },
        { QStringLiteral("Source"), codecOf<Source>() },
        { QStringLiteral("UrlSourceCreate"), codecOf<UrlSourceCreate>() },
        { QStringLiteral("Passage"), codecOf<Passage>() },
        { QStringLiteral("PassageView"), codecOf<PassageView>() },
        { QStringLiteral("Citation"), codecOf<Citation>() },
        { QStringLiteral("Message"), codecOf<Message>() },
        { QStringLiteral("Conversation"), codecOf<Conversation>() },
        { QStringLiteral("MessageCreate"), codecOf<MessageCreate>() },
        { QStringLiteral("Exchange"), codecOf<Exchange>() },
        { QStringLiteral("RoleModel"), codecOf<RoleModel>() },
        { QStringLiteral("Voice"), codecOf<Voice>() },
        { QStringLiteral("VoiceCreate"), codecOf<VoiceCreate>() },
        { QStringLiteral("VoiceUpdate"), codecOf<VoiceUpdate>() },
        { QStringLiteral("ProviderKey"), codecOf<ProviderKey>() },
        { QStringLiteral("ProviderStatus"), codecOf<ProviderStatus>() },
        { QStringLiteral("AccountVoice"), codecOf<AccountVoice>() },
        { QStringLiteral("MissionCreate"), codecOf<MissionCreate>() },
        { QStringLiteral("ProductionVoice"), codecOf<ProductionVoice>() },
        { QStringLiteral("ProductionTurn"), codecOf<ProductionTurn>() },
        { QStringLiteral("ProductionChapter"), codecOf<ProductionChapter>() },
        { QStringLiteral("Production"), codecOf<Production>() },
        { QStringLiteral("ProductionDetail"), codecOf<ProductionDetail>() },
        { QStringLiteral("ProductionDeck"), codecOf<ProductionDeck>() },
        { QStringLiteral("DeckSlide"), codecOf<DeckSlide>() },
        { QStringLiteral("DeckColumn"), codecOf<DeckColumn>() },
    };
    if (!codecs.contains(record))
        qFatal("no codec for %s", qPrintable(record));
    return codecs.value(record);
}

} // namespace ContractFixtures
