// Every record: a realistic sample of each reads, writes back and reads again;
// the members each record requires or leaves optional; the records' own
// computed members.

#include "ContractFixtures.h"

#include <QRegularExpression>
#include <QTest>

using namespace Zozodadi;
using namespace ContractFixtures;

namespace {

// Walks what was written beside what was read: every written key stands at the
// same place in the input (so keys are the wire keys, unknown keys are not
// written back, map keys are untouched), no null is written, and every date
// is in whole seconds with "Z".
void compareWritten(const QJsonValue& written, const QJsonValue& input, const QString& path)
{
    // Any string that begins like a date ("2024-05-01T") is held to the stricter pattern below; a
    // plain day such as "2024-05-01" has no "T" and is not checked. Both patterns are static, so
    // they are compiled once for the whole run.
    static const QRegularExpression dateLike(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT"));
    // Accepts "2024-05-01T12:00:00Z" and rejects "2024-05-01T12:00:00.250Z" and
    // "2024-05-01T12:00:00+00:00".
    static const QRegularExpression wholeSecondUtc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    // A QVERIFY2 that fails here returns only from this call, not from the test slot, so the
    // recursion in the caller goes on; roundTrip checks the failure state itself afterwards.
    QVERIFY2(!written.isNull(), qPrintable(path));
    if (written.isObject()) {
        const QJsonObject object = written.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // A key the input lacks at this place fails. That covers a key spelled differently
            // from the wire, a key invented by the writer, and a map key that was renamed. If the
            // input here is not an object, toObject() is empty, so every written key fails.
            QVERIFY2(input.toObject().contains(it.key()), qPrintable(path + u'/' + it.key()));
            // The walk goes down both trees at once, so the same rules hold at every depth.
            compareWritten(it.value(), input.toObject().value(it.key()), path + u'/' + it.key());
        }
    } else if (written.isArray()) {
        // The written array must have as many elements as the read one. A failing QCOMPARE returns
        // from this call and skips the element walk below.
        QCOMPARE(written.toArray().size(), input.toArray().size());
        for (qsizetype i = 0; i < written.toArray().size(); ++i)
            compareWritten(written.toArray().at(i), input.toArray().at(i), path + u'/' + QString::number(i));
    } else if (written.isString() && dateLike.match(written.toString()).hasMatch()) {
        // Only strings that matched the date prefix get here. The failure message is the offending
        // text, not its path.
        QVERIFY2(wholeSecondUtc.match(written.toString()).hasMatch(), qPrintable(written.toString()));
    }
}

// Follows a path such as "chapters/0/turns" from the root: numeric steps index arrays, other steps
// look up object members. A step that does not exist yields an undefined value, and further steps
// on it stay empty.
QJsonValue at(QJsonValue value, const QString& path)
{
    for (const QString& step : path.split(u'/'))
        value = value.isArray() ? value.toArray().at(step.toLongLong()) : value.toObject().value(step);
    return value;
}

// True only when reading throws ContractCoding::DecodingError. Any other exception passes through
// to QTest as an error, and the written bytes are thrown away.
bool rewriteFails(const QString& record, const QByteArray& json)
{
    try {
        codec(record).rewrite(json);
        return false;
    } catch (const ContractCoding::DecodingError&) {
        return true;
    }
}

// The same as rewriteFails, but the text is read as a list of the record.
bool listRewriteFails(const QString& record, const QByteArray& json)
{
    try {
        codec(record).rewriteList(json);
        return false;
    } catch (const ContractCoding::DecodingError&) {
        return true;
    }
}

// Columns of a table whose rows edit one member of a sample: the record to
// read, the sample, the member's path and its replacement (null: removed).
void addEditColumns()
{
    // The order of these columns is the order in which addEditRow streams its values into a row.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("sampleName");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("replacement");
}

// A default-constructed replacement is a null QByteArray, which edited() takes as removing the
// member. The text "null" is different: it writes a JSON null.
void addEditRow(
    const char* name, const char* record, const char* sampleName, const char* path, const QByteArray& replacement)
{
    QTest::newRow(name) << QString::fromLatin1(record) << QString::fromLatin1(sampleName) << QString::fromLatin1(path)
                        << replacement;
}

} // namespace

// Each slot with a _data partner runs once per row of that table, and QFETCH reads the row's
// columns by name.
class ContractRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sample name and the record differ only in the last row, where a second sample is read as
    // the same record.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("sampleName");
        QTest::addColumn<QString>("record");
        // False where the sample's dates carry fractions of a second, which
        // the written copy drops.
        QTest::addColumn<bool>("equalAfterRewrite");

        // Samples whose written copy reads back as a record equal to the first reading.
        const QStringList exact = {
            QStringLiteral("ServiceInfo"),
            QStringLiteral("NotebookCreate"),
            QStringLiteral("NotebookUpdate"),
            QStringLiteral("JobCreate"),
            QStringLiteral("Locator"),
            QStringLiteral("Source"),
            QStringLiteral("UrlSourceCreate"),
            QStringLiteral("Passage"),
            QStringLiteral("PassageView"),
            QStringLiteral("Citation"),
            QStringLiteral("Conversation"),
            QStringLiteral("MessageCreate"),
            QStringLiteral("Exchange"),
            QStringLiteral("RoleModel"),
            QStringLiteral("Voice"),
            QStringLiteral("VoiceCreate"),
            QStringLiteral("VoiceUpdate"),
            QStringLiteral("ProviderKey"),
            QStringLiteral("ProviderStatus"),
            QStringLiteral("AccountVoice"),
            QStringLiteral("MissionCreate"),
            QStringLiteral("ProductionVoice"),
            QStringLiteral("ProductionTurn"),
            QStringLiteral("ProductionChapter"),
            QStringLiteral("ProductionDetail"),
            QStringLiteral("ProductionDeck"),
            QStringLiteral("DeckSlide"),
            QStringLiteral("DeckColumn"),
        };
        // In these rows the sample file has the same name as the record.
        for (const QString& name : exact)
            QTest::newRow(qPrintable(name)) << name << name << true;
        // Samples whose dates carry fractions of a second.
        const QStringList fractional
            = { QStringLiteral("Notebook"), QStringLiteral("BundleImport"), QStringLiteral("Job"),
                  QStringLiteral("JobEvent"), QStringLiteral("Message"), QStringLiteral("Production") };
        for (const QString& name : fractional)
            QTest::newRow(qPrintable(name)) << name << name << false;
        // The same record read from a second sample, one that holds a deck.
        QTest::newRow("ProductionDetail with a deck")
            << QStringLiteral("ProductionDetailDeck") << QStringLiteral("ProductionDetail") << true;
    }

    void roundTrip()
    {
        QFETCH(QString, sampleName);
        QFETCH(QString, record);
        QFETCH(bool, equalAfterRewrite);
        // sample() stops the whole run with qFatal if the file is missing.
        const QByteArray input = sample(sampleName);
        const Codec recordCodec = codec(record);

        // Not guarded by rewriteFails: if the sample does not read, the DecodingError reaches
        // QTest as an error in this row.
        const QByteArray written = recordCodec.rewrite(input);
        // Both sides are parsed back to objects, and the walk starts at the root with an empty
        // path.
        compareWritten(QJsonDocument::fromJson(written).object(), QJsonDocument::fromJson(input).object(), {});
        // compareWritten's failures return only from inside the helper, so this check stops the
        // slot before the comparisons below would pile up more failures.
        if (QTest::currentTestFailed())
            return;
        // Writing is stable as bytes. A written copy read and written again gives the same key
        // order and the same number and date forms.
        QCOMPARE(recordCodec.rewrite(written), written);
        // Any written copy, fractional or not, reads back as an equal record.
        QCOMPARE(recordCodec.rereadsEqual(written), true);
        // For a fractional sample the first reading keeps the fraction and the rewrite drops it,
        // so the two readings differ and the flag is false.
        QCOMPARE(recordCodec.rereadsEqual(input), equalAfterRewrite);
    }

    // Each row changes one member of a sample that reads as it stands, so the edit alone must be
    // the reason the reading fails.
    void rejects_data()
    {
        addEditColumns();
        // row is a plain pointer to addEditRow, which keeps the rows short.
        const auto row = addEditRow;
        // Default-constructed, so isNull() is true, which means removal.
        const QByteArray removed; // null: member removed

        // A number given as a JSON string is rejected rather than converted.
        row("service info: schema_version as text", "ServiceInfo", "ServiceInfo", "schema_version", "\"7\"");
        row("service info: no status", "ServiceInfo", "ServiceInfo", "status", removed);
        row("notebook: no updated_at", "Notebook", "Notebook", "updated_at", removed);
        row("notebook: title null", "Notebook", "Notebook", "title", "null");
        row("bundle import: notebook null", "BundleImport", "BundleImport", "notebook", "null");
        row("bundle import: no notebook", "BundleImport", "BundleImport", "notebook", removed);
        row("bundle import: no created", "BundleImport", "BundleImport", "created", removed);
        // An edit two levels down: a date with no time inside the nested notebook fails the outer
        // record.
        row("bundle import: bad nested date", "BundleImport", "BundleImport", "notebook/created_at", "\"2024-06-10\"");
        // Enumerated members accept only their exact lowercase wire names.
        row("job: status cancelled", "Job", "Job", "status", "\"cancelled\"");
        row("job: kind in capitals", "Job", "Job", "kind", "\"Mission\"");
        row("job: last_seq as text", "Job", "Job", "last_seq", "\"4\"");
        row("job create: unknown kind", "JobCreate", "JobCreate", "kind", "\"export\"");
        row("job event: no summary", "JobEvent", "JobEvent", "summary", removed);
        row("job event: seq null", "JobEvent", "JobEvent", "seq", "null");
        row("source: kind PDF", "Source", "Source", "kind", "\"PDF\"");
        row("source: passage_count as text", "Source", "Source", "passage_count", "\"3\"");
        row("source: error as number", "Source", "Source", "error", "404");
        row("passage: no derived", "Passage", "Passage", "derived", removed);
        row("passage: derived null", "Passage", "Passage", "derived", "null");
        row("passage: no locator", "Passage", "Passage", "locator", removed);
        row("passage: locator null", "Passage", "Passage", "locator", "null");
        row("passage: page as text", "Passage", "Passage", "locator/page", "\"17\"");
        row("passage view: unknown source_kind", "PassageView", "PassageView", "source_kind", "\"audio\"");
        row("message: no citations", "Message", "Message", "citations", removed);
        row("message: citations null", "Message", "Message", "citations", "null");
        row("message: no status", "Message", "Message", "status", removed);
        row("message: role system", "Message", "Message", "role", "\"system\"");
        // Only the second citation is broken, and that is enough to fail the whole message.
        row("message: one bad citation", "Message", "Message", "citations/1/n", "\"2\"");
        // The assistant may be absent or null, as optionalLeftOut shows, but when present it must
        // read in full.
        row("exchange: assistant present but bad", "Exchange", "Exchange", "assistant/status", "\"pending\"");
        row("exchange: assistant empty object", "Exchange", "Exchange", "assistant", "{}");
        row("exchange: no user", "Exchange", "Exchange", "user", removed);
        row("role model: available as text", "RoleModel", "RoleModel", "available", "\"true\"");
        row("role model: no model", "RoleModel", "RoleModel", "model", removed);
        row("voice: no voice_id", "Voice", "Voice", "voice_id", removed);
        // A date and time with no zone is rejected, not taken as local or as UTC.
        row("voice: created_at without zone", "Voice", "Voice", "created_at", "\"2024-04-20T08:00:00\"");
        row("voice create: no provider", "VoiceCreate", "VoiceCreate", "provider", removed);
        row("voice update: name as number", "VoiceUpdate", "VoiceUpdate", "name", "1");
        row("provider status: no configured", "ProviderStatus", "ProviderStatus", "configured", removed);
        row("provider status: configured as number", "ProviderStatus", "ProviderStatus", "configured", "1");
        row("account voice: no labels", "AccountVoice", "AccountVoice", "labels", removed);
        row("account voice: labels null", "AccountVoice", "AccountVoice", "labels", "null");
        // The path steps into the labels map. Every label value must be text.
        row("account voice: label not text", "AccountVoice", "AccountVoice", "labels/age", "40");
        row("mission: no format", "MissionCreate", "MissionCreate", "format", removed);
        // Only the wire name "mesa_redonda" reads; the enumerator's C++ name and its display label
        // do not.
        row("mission: variant by case name", "MissionCreate", "MissionCreate", "variant", "\"mesaRedonda\"");
        row("mission: variant by label", "MissionCreate", "MissionCreate", "variant", "\"Debate\"");
        // A whole-number member rejects 12.5 rather than rounding it.
        row("mission: minutes with fraction", "MissionCreate", "MissionCreate", "minutes", "12.5");
        row("mission: slide_count with fraction", "MissionCreate", "MissionCreate", "slide_count", "8.5");
        row("mission: voice_ids not texts", "MissionCreate", "MissionCreate", "voice_ids", "[1, 2]");
        row("production: duration as text", "Production", "Production", "duration", "\"734.48\"");
        row("detail: no warnings", "ProductionDetail", "ProductionDetail", "warnings", removed);
        row("detail: voices null", "ProductionDetail", "ProductionDetail", "voices", "null");
        row("detail: no chapters", "ProductionDetail", "ProductionDetail", "chapters", removed);
        // The path goes through chapters and turns into the third chapter's first turn.
        row("detail: turn without passage_ids", "ProductionDetail", "ProductionDetail",
            "chapters/2/turns/0/passage_ids", removed);
        row("detail: passage_ids a single text", "ProductionDetail", "ProductionDetail",
            "chapters/0/turns/1/passage_ids", "\"psg_0042\"");
        // These rows read the deck sample; rows with a path under deck would find nothing to edit
        // in the plain detail sample.
        row("detail: deck without slides", "ProductionDetail", "ProductionDetailDeck", "deck/slides", removed);
        row("detail: deck without markdown", "ProductionDetail", "ProductionDetailDeck", "deck/markdown", removed);
        row("detail: slide notes null", "ProductionDetail", "ProductionDetailDeck", "deck/slides/0/notes", "null");
        row("detail: column without items", "ProductionDetail", "ProductionDetailDeck", "deck/slides/0/columns/0/items",
            removed);
        row("detail: body not texts", "ProductionDetail", "ProductionDetailDeck", "deck/slides/0/body", "[1]");
    }

    // The first check proves the unedited sample reads, so the second check's failure belongs to
    // the edit.
    void rejects()
    {
        QFETCH(QString, record);
        QFETCH(QString, sampleName);
        QFETCH(QString, path);
        QFETCH(QByteArray, replacement);
        QVERIFY(!rewriteFails(record, sample(sampleName)));
        QVERIFY(rewriteFails(record, editedSample(sampleName, path, replacement)));
    }

    // A count, a place in the service's numbering or a time in seconds that
    // cannot be (below 0, or beyond what any source or production holds)
    // fails the reading as any other invalid value; its bounds read.
    void numbersWithinTheirRange_data()
    {
        // The shared edit columns, plus whether the edited sample should still read.
        addEditColumns();
        QTest::addColumn<bool>("reads");
        // Unlike addEditRow, this row takes one name and uses it as both the record and the
        // sample.
        const auto row = [](const char* name, const char* record, const char* path, const QByteArray& value,
                             bool reads) {
            QTest::newRow(name) << QString::fromLatin1(record) << QString::fromLatin1(record)
                                << QString::fromLatin1(path) << value << reads;
        };
        // Zero and a billion read, while -1 and 1e18 fail: the bounds are inclusive at both ends.
        row("passage count -1", "Source", "passage_count", "-1", false);
        row("passage count 1e18", "Source", "passage_count", "1e18", false);
        row("passage count 0", "Source", "passage_count", "0", true);
        row("passage count a billion", "Source", "passage_count", "1000000000", true);
        row("message count -1", "Conversation", "message_count", "-1", false);
        row("ordinal -1", "Passage", "ordinal", "-1", false);
        row("passage view's ordinal -1", "PassageView", "ordinal", "-1", false);
        // 1000000001 fails. Together with the passage count row above that accepts 1000000000,
        // this places the top of the range at a billion.
        row("passage view's ordinal past a billion", "PassageView", "ordinal", "1000000001", false);
        row("page -3", "Locator", "page", "-3", false);
        row("citation number -2", "Citation", "n", "-2", false);
        // A time must not be negative, even by a fraction.
        row("place in a video -0.5", "Locator", "start_seconds", "-0.5", false);
        // A week is 7 × 24 × 3600 = 604800 seconds. That value reads in the next row, and half a
        // second more fails here.
        row("place in a video past a week", "Locator", "start_seconds", "604800.5", false);
        row("place in a video, a week", "Locator", "start_seconds", "604800", true);
        row("chapter start -100", "ProductionChapter", "start", "-100", false);
        // The path reaches into the first turn of the chapter sample; 1e300 is a finite double
        // that is still far out of range.
        row("turn end 1e300", "ProductionChapter", "turns/0/end", "1e300", false);
        row("duration -1", "Production", "duration", "-1", false);
        row("duration 1e300", "ProductionDetail", "duration", "1e300", false);
        // A zero duration is allowed.
        row("duration 0", "Production", "duration", "0", true);
    }
    // The expected outcome is a failure exactly when reads is false.
    void numbersWithinTheirRange()
    {
        QFETCH(QString, record);
        QFETCH(QString, sampleName);
        QFETCH(QString, path);
        QFETCH(QByteArray, replacement);
        QFETCH(bool, reads);
        QVERIFY(!rewriteFails(record, sample(sampleName)));
        // editedSample writes the document through QJsonDocument, so a value such as 1e18 reaches
        // the decoder in that writer's number form, not as typed in the row.
        QCOMPARE(rewriteFails(record, editedSample(sampleName, path, replacement)), !reads);
    }

    // Absent and null read as none, and none is left out of what is written.
    void optionalLeftOut_data()
    {
        // Every row here either removes a member or sets it to null. The record must still read,
        // and the member must not come back out.
        addEditColumns();
        const auto row = addEditRow;
        const QByteArray removed; // null: member removed

        // A null member and an absent member are tested as a pair, so both spellings of "none" are
        // covered.
        row("service info: hosted null", "ServiceInfo", "ServiceInfo", "hosted", "null");
        row("service info: no hosted", "ServiceInfo", "ServiceInfo", "hosted", removed);
        row("notebook update: external_processing null", "NotebookUpdate", "NotebookUpdate", "external_processing",
            "null");
        row("job event: decided_by null", "JobEvent", "JobEvent", "decided_by", "null");
        row("job event: no action", "JobEvent", "JobEvent", "action", removed);
        row("locator: page null", "Locator", "Locator", "page", "null");
        row("source: error null", "Source", "Source", "error", "null");
        row("source: no job_id", "Source", "Source", "job_id", removed);
        row("conversation: no sent_source_id", "Conversation", "Conversation", "sent_source_id", removed);
        row("message: error null", "Message", "Message", "error", "null");
        row("exchange: assistant null", "Exchange", "Exchange", "assistant", "null");
        row("exchange: no assistant", "Exchange", "Exchange", "assistant", removed);
        row("voice update: about null", "VoiceUpdate", "VoiceUpdate", "about", "null");
        row("provider status: source null", "ProviderStatus", "ProviderStatus", "source", "null");
        row("account voice: no preview_url", "AccountVoice", "AccountVoice", "preview_url", removed);
        row("mission: slide_count null", "MissionCreate", "MissionCreate", "slide_count", "null");
        // The deck is optional on the detail, so this row uses the sample that has one to remove.
        row("detail: deck null", "ProductionDetail", "ProductionDetailDeck", "deck", "null");
        row("detail: no deck", "ProductionDetail", "ProductionDetailDeck", "deck", removed);
        row("slide: visual null", "DeckSlide", "DeckSlide", "visual", "null");
    }

    // The rewrite is not guarded: if the edited sample does not read, the DecodingError is an
    // error for the row, not a pass.
    void optionalLeftOut()
    {
        QFETCH(QString, record);
        QFETCH(QString, sampleName);
        QFETCH(QString, path);
        QFETCH(QByteArray, replacement);
        const QByteArray written = codec(record).rewrite(editedSample(sampleName, path, replacement));
        // When the path has no slash this is -1, the parent is the root, and mid(0) is the whole
        // path. For example, "deck" checks that the root has no "deck" key.
        const qsizetype slash = path.lastIndexOf(u'/');
        const QJsonValue root = QJsonDocument::fromJson(written).object();
        // For a nested path such as "a/b", the parent is at(root, "a") and the key checked is "b".
        const QJsonValue parent = slash < 0 ? root : at(root, path.left(slash));
        // On failure the message prints the whole written document.
        QVERIFY2(!parent.toObject().contains(path.mid(slash + 1)), written.constData());
    }

    // Each row names a record whose own sample is used both unedited (good) and edited (bad).
    void listFailsAsWhole_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("replacement");

        QTest::newRow("notebook without updated_at") << "Notebook"
                                                     << "updated_at" << QByteArray();
        QTest::newRow("passage without derived") << "Passage"
                                                 << "derived" << QByteArray();
        QTest::newRow("message with role system") << "Message"
                                                  << "role" << QByteArray("\"system\"");
        QTest::newRow("voice with a date without zone") << "Voice"
                                                        << "created_at" << QByteArray("\"2024-04-20\"");
        QTest::newRow("role model without available") << "RoleModel"
                                                      << "available" << QByteArray();
        QTest::newRow("account voice with a label not text") << "AccountVoice"
                                                             << "labels/age" << QByteArray("40");
        QTest::newRow("production with variant null") << "Production"
                                                      << "variant" << QByteArray("null");
    }

    // A list reads entry by entry into one result: a single bad entry fails the whole list instead
    // of being skipped.
    void listFailsAsWhole()
    {
        QFETCH(QString, record);
        QFETCH(QString, path);
        QFETCH(QByteArray, replacement);
        const QByteArray good = sample(record);
        // The bad entry is built from the same sample, so the good and bad texts differ only at
        // the edited path.
        const QByteArray bad = editedSample(record, path, replacement);
        // A list of two good entries is written back with both entries.
        QCOMPARE(QJsonDocument::fromJson(codec(record).rewriteList("[" + good + "," + good + "]")).array().size(), 2);
        // The bad entry sits between two good ones, so it cannot pass by being first or last.
        QVERIFY(listRewriteFails(record, "[" + good + "," + bad + "," + good + "]"));
    }

    // What the application writes: only the members that hold a value, and
    // the construction defaults.
    void requestBodies_data()
    {
        // Bytes written by the application's encoder beside the JSON they must equal.
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");

        // A generic lambda, so one helper encodes every record type.
        const auto encode = [](const auto& record) { return ContractCoding::encoder().encode(record); };
        // A default-constructed update writes no members at all.
        QTest::newRow("empty notebook update") << encode(NotebookUpdate {}) << QByteArray("{}");
        // Positional order is title, then external_processing. false is a value and is written;
        // nullopt is left out.
        QTest::newRow("notebook update, permission off")
            << encode(NotebookUpdate { std::nullopt, false }) << QByteArray(R"({"external_processing":false})");
        // A present but null QString is still written, as "": whether a member is written depends
        // on the optional, not on the string.
        QTest::newRow("notebook update, empty title")
            << encode(NotebookUpdate { QString(), std::nullopt }) << QByteArray(R"({"title":""})");
        QTest::newRow("job create") << encode(JobCreate { JobKind::probe }) << QByteArray(R"({"kind":"probe"})");
        QTest::newRow("empty voice update") << encode(VoiceUpdate {}) << QByteArray("{}");
        QTest::newRow("voice update, empty name")
            << encode(VoiceUpdate { .name = QString() }) << QByteArray(R"({"name":""})");
        // The provider is not set here, and its construction default still appears in the written
        // body.
        QTest::newRow("voice create, default provider")
            << encode(
                   VoiceCreate { .name = QString(), .about = QString(), .delivery = QString(), .voiceId = QString() })
            << QByteArray(R"({"name":"","about":"","delivery":"","provider":"elevenlabs","voice_id":""})");
        QTest::newRow("provider key") << encode(ProviderKey { QStringLiteral("k") })
                                      << QByteArray(R"({"api_key":"k"})");
        // Only the member that was set is written; every other Locator member is left out.
        QTest::newRow("locator, start only")
            << encode(Locator { .startSeconds = 90.5 }) << QByteArray(R"({"start_seconds":90.5})");
        // format takes its construction default of "podcast", and the absent slide_count is not
        // written.
        QTest::newRow("mission, required members only")
            << encode(MissionCreate { .variant = PodcastVariant::mesaRedonda,
                   .voiceIds = { QStringLiteral("v1") },
                   .focus = QString(),
                   .audience = QString(),
                   .minutes = 10 })
            << QByteArray(
                   R"({"format":"podcast","variant":"mesa_redonda","voice_ids":["v1"],"focus":"","audience":"","minutes":10})");
        // Positional order is format, variant, voice ids, focus, audience, minutes, slide count.
        // An empty voice id list is still written as [].
        QTest::newRow("mission, slide deck")
            << encode(MissionCreate { QStringLiteral("radedavu"), PodcastVariant::conversa, {}, QStringLiteral("f"),
                   QStringLiteral("a"), 5, 12 })
            << QByteArray(
                   R"({"format":"radedavu","variant":"conversa","voice_ids":[],"focus":"f","audience":"a","minutes":5,"slide_count":12})");
        // Citations default to an empty list and status to "ok", and both are always written. The
        // UTC date is written in whole seconds with "Z".
        QTest::newRow("message built without citations or status")
            << encode(Message { .id = QStringLiteral("pendente"),
                   .conversationId = QString(),
                   .role = MessageRole::user,
                   .text = QStringLiteral("Oi?"),
                   .createdAt = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC) })
            << QByteArray(
                   R"({"id":"pendente","conversation_id":"","role":"user","text":"Oi?","citations":[],"status":"ok","created_at":"2024-05-01T12:00:00Z"})");
    }

    void requestBodies()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        // Comparing parsed documents rather than bytes ignores key order and whitespace.
        QCOMPARE(QJsonDocument::fromJson(written), QJsonDocument::fromJson(expected));
    }

    // A locator read from nulls and one read from "{}" both equal the default locator.
    void emptyLocator()
    {
        const auto fromNulls = ContractCoding::decoder().decode<Locator>(QByteArray(R"({"page":null,"section":null})"));
        QCOMPARE(fromNulls, Locator {});
        QCOMPARE(ContractCoding::decoder().decode<Locator>(QByteArray("{}")), Locator {});
        // A section that holds a null QString is still a value, so this locator differs from one
        // with no section.
        QVERIFY((Locator { .section = QString() }) != Locator {});
    }

    // Production's variant and ProductionDetail's format are kept as plain text, so a wire name,
    // an empty text and an unknown word all read unchanged.
    void plainTextFormatAndVariant_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("wire value") << QByteArray("\"mesa_redonda\"");
        QTest::newRow("empty") << QByteArray("\"\"");
        QTest::newRow("no variant") << QByteArray("\"sinfonia\"");
    }

    void plainTextFormatAndVariant()
    {
        QFETCH(QByteArray, text);
        // The expected string is decoded by the same array-wrapping step that edited() uses.
        const QString expected = QJsonDocument::fromJson("[" + text + "]").array().at(0).toString();
        const auto production = ContractCoding::decoder().decode<Production>(
            editedSample(QStringLiteral("Production"), QStringLiteral("variant"), text));
        QCOMPARE(production.variant, expected);
        const auto detail = ContractCoding::decoder().decode<ProductionDetail>(
            editedSample(QStringLiteral("ProductionDetail"), QStringLiteral("format"), text));
        QCOMPARE(detail.format, expected);
    }

    // A production's detail and its list entry carry the same fields: the
    // entry of a detail made from an entry is that entry, and a detail made
    // from a detail's entry is that detail without what only a detail holds.
    void aDetailAndItsListEntryAgree()
    {
        // Both directions are checked against the samples.
        const auto listed = ContractCoding::decoder().decode<Production>(sample(QStringLiteral("Production")));
        // Turning a list entry into a detail and back loses nothing.
        QCOMPARE(ProductionDetail::of(listed).listing(), listed);
        const auto detail
            = ContractCoding::decoder().decode<ProductionDetail>(sample(QStringLiteral("ProductionDetail")));
        // bare is the detail with every member that only a detail holds cleared.
        ProductionDetail bare = detail;
        bare.voices.clear();
        bare.chapters.clear();
        bare.warnings.clear();
        bare.deck.reset();
        // This guards the next check: it shows the sample really has detail-only content, so the
        // comparison cannot pass trivially.
        QVERIFY(bare != detail);
        QCOMPARE(ProductionDetail::of(detail.listing()), bare);
    }

    // Of the event types listed, only completed and failed end a job.
    void terminalTypes_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<bool>("terminal");

        QTest::newRow("started") << "started" << false;
        QTest::newRow("action_started") << "action_started" << false;
        QTest::newRow("action_completed") << "action_completed" << false;
        QTest::newRow("action_returned") << "action_returned" << false;
        QTest::newRow("waiting_for_user") << "waiting_for_user" << false;
        QTest::newRow("completed") << "completed" << true;
        QTest::newRow("failed") << "failed" << true;
    }

    void terminalTypes()
    {
        QFETCH(QString, wire);
        QFETCH(bool, terminal);
        // Dereferencing the result of fromWireName relies on every row being a known wire name.
        QCOMPARE(isTerminal(*ContractCoding::fromWireName<JobEventType>(wire)), terminal);
    }

    void terminalStatuses_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<bool>("terminal");

        QTest::newRow("queued") << "queued" << false;
        QTest::newRow("running") << "running" << false;
        QTest::newRow("completed") << "completed" << true;
        QTest::newRow("failed") << "failed" << true;
    }

    // The status is set by editing the Job sample and reading it, so each wire name is also
    // checked to read.
    void terminalStatuses()
    {
        QFETCH(QString, wire);
        QFETCH(bool, terminal);
        const auto job = ContractCoding::decoder().decode<Job>(
            editedSample(QStringLiteral("Job"), QStringLiteral("status"), "\"" + wire.toUtf8() + "\""));
        QCOMPARE(isTerminal(job.status), terminal);
    }

    // id() stays the same when other members change, while == compares every member.
    void identities()
    {
        const auto event = ContractCoding::decoder().decode<JobEvent>(sample(QStringLiteral("JobEvent")));
        JobEvent retold = event;
        retold.summary = QStringLiteral("Outro texto");
        QCOMPARE(retold.id(), event.id());
        // This is the identity that the JobEvent sample carries.
        QCOMPARE(event.id(), qint64(14));
        QVERIFY(retold != event);
        JobEvent emptyAction = event;
        emptyAction.action = QString();
        JobEvent noAction = event;
        noAction.action.reset();
        // An empty action and no action are different records.
        QVERIFY(emptyAction != noAction);

        const auto role = ContractCoding::decoder().decode<RoleModel>(sample(QStringLiteral("RoleModel")));
        RoleModel available = role;
        available.available = true;
        // The role's identity is the same with or without availability.
        QCOMPARE(available.id(), QStringLiteral("roteirista"));
        QCOMPARE(available.id(), role.id());
        QVERIFY(available != role);

        const auto voice = ContractCoding::decoder().decode<AccountVoice>(sample(QStringLiteral("AccountVoice")));
        QCOMPARE(voice.id(), QStringLiteral("pNInz6obpgDQGcFmaJgB"));
    }

    // Only five label keys count. From the rows below: accent comes before gender, gender before
    // age and language, and age before use_case, whatever the wire order. Values are joined with "
    // · ".
    void accountVoiceSummary_data()
    {
        QTest::addColumn<QByteArray>("labels");
        QTest::addColumn<QString>("summary");

        QTest::newRow("no labels") << QByteArray("{}") << QString();
        QTest::newRow("none of the five") << QByteArray(R"({"description":"calm","useCase":"x"})") << QString();
        // Underscores in a value become spaces: "middle_aged" gives "middle aged".
        QTest::newRow("three of five") << QByteArray(
            R"({"accent":"british","age":"middle_aged","use_case":"narrative_story"})")
                                       << QStringLiteral("british · middle aged · narrative story");
        QTest::newRow("fixed order, not wire order")
            << QByteArray(R"({"language":"pt","gender":"female","accent":"brazilian"})")
            << QStringLiteral("brazilian · female · pt");
        // An empty value still takes its slot, which leaves two spaces between the separators.
        QTest::newRow("empty label keeps its place")
            << QByteArray(R"({"accent":"us","gender":"","age":"young"})") << QStringLiteral("us ·  · young");
        // Keys are matched case-sensitively: "Use_Case", "useCase" and "USE_CASE" are ignored, so
        // only "old" remains.
        QTest::newRow("only the exact name")
            << QByteArray(R"({"Use_Case":"a_b","useCase":"c","USE_CASE":"d","age":"old"})") << QStringLiteral("old");
        // Every underscore becomes one space, with no trimming or merging: "_social__media-Short "
        // gives " social  media-Short ".
        QTest::newRow("each underscore a space")
            << QByteArray(R"({"use_case":"_social__media-Short "})") << QStringLiteral(" social  media-Short ");
    }

    void accountVoiceSummary()
    {
        QFETCH(QByteArray, labels);
        QFETCH(QString, summary);
        const auto voice = ContractCoding::decoder().decode<AccountVoice>(
            editedSample(QStringLiteral("AccountVoice"), QStringLiteral("labels"), labels));
        QCOMPARE(voice.summary(), summary);
    }

    // Each variant's wire name, display label and inclusive voice range; for example, debate
    // allows 2 to 4 voices and mesa redonda 3 to 4.
    void podcastVariants_data()
    {
        QTest::addColumn<PodcastVariant>("variant");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("fewest");
        QTest::addColumn<qint64>("most");

        QTest::newRow("conversa") << PodcastVariant::conversa << "conversa"
                                  << "Conversa" << qint64(2) << qint64(2);
        QTest::newRow("entrevista") << PodcastVariant::entrevista << "entrevista"
                                    << "Entrevista" << qint64(2) << qint64(2);
        QTest::newRow("debate") << PodcastVariant::debate << "debate"
                                << "Debate" << qint64(2) << qint64(4);
        QTest::newRow("mesaRedonda") << PodcastVariant::mesaRedonda << "mesa_redonda"
                                     << "Mesa redonda" << qint64(3) << qint64(4);
    }

    void podcastVariants()
    {
        QFETCH(PodcastVariant, variant);
        QFETCH(QString, wire);
        QFETCH(QString, label);
        QFETCH(qint64, fewest);
        QFETCH(qint64, most);
        QCOMPARE(ContractCoding::wireName(variant), wire);
        QVERIFY(ContractCoding::fromWireName<PodcastVariant>(wire) == variant);
        // The QFETCH above declares a local named label, so the global function must be qualified
        // with ::.
        QCOMPARE(::label(variant), label);
        QCOMPARE(voiceRange(variant), (VoiceRange { fewest, most }));
        // The range is inclusive at both ends: for debate, 2 and 4 are in.
        QVERIFY(voiceRange(variant).contains(fewest) && voiceRange(variant).contains(most));
        // ...and 1 and 5 are out.
        QVERIFY(!voiceRange(variant).contains(fewest - 1) && !voiceRange(variant).contains(most + 1));
    }

    // allCases lists the variants in declaration order.
    void podcastVariantOrderAndNames()
    {
        QCOMPARE(ContractCoding::allCases<PodcastVariant>(),
            (QList<PodcastVariant> { PodcastVariant::conversa, PodcastVariant::entrevista, PodcastVariant::debate,
                PodcastVariant::mesaRedonda }));
        // fromWireName is exact: labels, C++ names, changed capitals and surrounding spaces all
        // give no value.
        for (const char* text : { "", "Mesa redonda", "mesaRedonda", "Conversa", " debate", "debate " })
            QVERIFY2(!ContractCoding::fromWireName<PodcastVariant>(QString::fromUtf8(text)), text);
    }

    // The labels depend on the variant and the number of voices. Conversa and entrevista always
    // give their pair. Debate drops the moderator at 2 voices and stops at four labels. Mesa
    // redonda gives a moderator plus one "debatedor" per further voice: 6 voices give the
    // moderator and 5 debaters.
    void roleLabels_data()
    {
        QTest::addColumn<PodcastVariant>("variant");
        QTest::addColumn<qint64>("voices");
        QTest::addColumn<QStringList>("labels");

        const QStringList host = { QStringLiteral("anfitrião"), QStringLiteral("coapresentador") };
        const QStringList interview = { QStringLiteral("entrevistador"), QStringLiteral("entrevistado") };
        const QString moderator = QStringLiteral("moderador");
        const QString debater = QStringLiteral("debatedor");
        const QString a = QStringLiteral("tese A"), b = QStringLiteral("tese B"), c = QStringLiteral("tese C");

        QTest::newRow("conversa, 0") << PodcastVariant::conversa << qint64(0) << host;
        QTest::newRow("conversa, 3") << PodcastVariant::conversa << qint64(3) << host;
        QTest::newRow("entrevista, 5") << PodcastVariant::entrevista << qint64(5) << interview;
        QTest::newRow("debate, 1") << PodcastVariant::debate << qint64(1) << QStringList { moderator };
        QTest::newRow("debate, 2: no moderator") << PodcastVariant::debate << qint64(2) << QStringList { a, b };
        QTest::newRow("debate, 3") << PodcastVariant::debate << qint64(3) << QStringList { moderator, a, b };
        QTest::newRow("debate, 4") << PodcastVariant::debate << qint64(4) << QStringList { moderator, a, b, c };
        QTest::newRow("debate, 5: four labels")
            << PodcastVariant::debate << qint64(5) << QStringList { moderator, a, b, c };
        QTest::newRow("mesa redonda, 0") << PodcastVariant::mesaRedonda << qint64(0) << QStringList { moderator };
        QTest::newRow("mesa redonda, 1") << PodcastVariant::mesaRedonda << qint64(1) << QStringList { moderator };
        QTest::newRow("mesa redonda, 3") << PodcastVariant::mesaRedonda << qint64(3)
                                         << QStringList { moderator, debater, debater };
        QTest::newRow("mesa redonda, 6") << PodcastVariant::mesaRedonda << qint64(6)
                                         << QStringList { moderator, debater, debater, debater, debater, debater };
    }

    void roleLabels()
    {
        QFETCH(PodcastVariant, variant);
        QFETCH(qint64, voices);
        QFETCH(QStringList, labels);
        // Qualified with :: because this slot's own name would otherwise hide the free function.
        QCOMPARE(::roleLabels(variant, voices), labels);
    }

    // turns() flattens the chapters' turns in chapter order. In this sample the three turns come
    // from chapter 0 (two) and chapter 2 (one), so chapter 1 adds none.
    void productionTurns()
    {
        const auto detail
            = ContractCoding::decoder().decode<ProductionDetail>(sample(QStringLiteral("ProductionDetail")));
        const QList<ProductionTurn> turns = detail.turns();
        QCOMPARE(turns.size(), 3);
        QCOMPARE(turns.at(0), detail.chapters.at(0).turns.at(0));
        QCOMPARE(turns.at(1), detail.chapters.at(0).turns.at(1));
        QCOMPARE(turns.at(2), detail.chapters.at(2).turns.at(0));
        // A default detail has no turns.
        QVERIFY(ProductionDetail {}.turns().isEmpty());
    }

    // voiceIndex gives the position of the first voice with the role. With no match, or with no
    // voices at all, it gives 0.
    void voiceIndex_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("role");
        QTest::addColumn<qint64>("index");

        const QStringList roles = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A") };
        QTest::newRow("first of two") << roles << "A" << qint64(0);
        QTest::newRow("second") << roles << "B" << qint64(1);
        QTest::newRow("missing") << roles << "C" << qint64(0);
        QTest::newRow("no voices") << QStringList() << "A" << qint64(0);
    }

    // Each voice is built with the role text in all four of its members.
    void voiceIndex()
    {
        QFETCH(QStringList, roles);
        QFETCH(QString, role);
        QFETCH(qint64, index);
        ProductionDetail detail;
        for (const QString& voiceRole : roles)
            detail.voices.append({ voiceRole, voiceRole, voiceRole, voiceRole });
        QCOMPARE(detail.voiceIndex(role), index);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ContractRecordsTest)
#include "ContractRecordsTest.moc"
