#pragma once

// What the tests of the application state share: the records and answers of
// the session tests, settings and a token store of their own, and a model
// made over a temporary base archive whose stored address is the fake
// service's.

#include "Models/AppModel.h"
#include "Models/SessionFixture.h"
#include "Testing/Gate.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QSignalSpy>

namespace AppModelFixture {

using namespace SessionFixture;

inline const QString token = u"token"_s;

inline Notebook notebook(const QString& id, const QString& title = {})
{
    return { .id = id,
        .title = title.isEmpty() ? u"Caderno "_s + id : title,
        .externalProcessing = false,
        .createdAt = may1,
        .updatedAt = may1 };
}

inline Voice voice(const QString& id, const QString& name = {})
{
    return { .id = id,
        .name = name.isEmpty() ? u"Voz "_s + id : name,
        .about = u"sobre"_s,
        .delivery = u"calma"_s,
        .provider = u"elevenlabs"_s,
        .voiceId = u"el-"_s + id,
        .createdAt = may1 };
}

inline RoleModel roleModel(const QString& role)
{
    return { .role = role, .label = role, .provider = u"openai"_s, .model = u"m"_s, .available = true };
}

inline ProviderStatus provider(const QString& name, bool configured = true)
{
    return { .provider = name, .configured = configured, .source = u"env"_s };
}

inline ServiceInfo serviceInfo(std::optional<bool> hosted = false, const QString& version = u"1.0"_s)
{
    return { .status = u"ok"_s, .service = u"daziziv"_s, .version = version, .schemaVersion = 3, .hosted = hosted };
}

inline Job probeJob(const QString& id)
{
    Job made = job(id);
    made.kind = JobKind::probe;
    return made;
}

template <class T> QStringList idsOf(const QList<T>& records)
{
    QStringList ids;
    for (const T& record : records)
        ids << record.id;
    return ids;
}

// A token store that counts its reads. Told to hold its saves, it answers
// them, in the order they were asked, only when the test lets it, as a
// keyring over D-Bus answers later.
class CountingTokenStore : public MemoryTokenStore {
public:
    explicit CountingTokenStore(std::optional<QString> code = std::nullopt)
        : MemoryTokenStore(std::move(code))
    {
    }

    int reads = 0;
    bool holdsSaves = false;

    std::optional<QString> read() override
    {
        ++reads;
        return MemoryTokenStore::read();
    }
    QCoro::Task<bool> save(QString code) override
    {
        if (holdsSaves)
            co_await qCoro(&m_answer, &Gate::opened);
        co_return write(code);
    }
    // Answers every save held until now.
    void answerSaves() { m_answer.open(); }

private:
    Gate m_answer;
};

// A store that cannot answer at once, like a keyring over D-Bus: its first
// look answers only when the test lets it.
class SlowTokenStore : public TokenStore {
public:
    explicit SlowTokenStore(TokenLookup answer)
        : m_answer(std::move(answer))
    {
    }

    void answer() { m_gate.open(); }
    int syncReadsBeforeAnswer = 0;

    std::optional<QString> read() override
    {
        const TokenLookup found = lookup();
        return found.outcome == TokenLookup::Outcome::found ? std::optional(found.token) : std::nullopt;
    }
    TokenLookup lookup() override
    {
        // What a keyring read on the spot would cost: the test counts it.
        if (!m_answered)
            ++syncReadsBeforeAnswer;
        return m_answer;
    }
    std::optional<TokenLookup> known() override
    {
        return m_answered ? std::optional(m_answer) : std::nullopt;
    }
    QCoro::Task<TokenLookup> load() override
    {
        if (!m_answered)
            co_await qCoro(&m_gate, &Gate::opened);
        m_answered = true;
        // A copy: a member handed to co_return would be moved from.
        TokenLookup answer = m_answer;
        co_return answer;
    }
    bool write(const QString& saved) override
    {
        m_answer = saved.isEmpty() ? TokenLookup::absent() : TokenLookup::found(saved);
        return true;
    }

private:
    TokenLookup m_answer;
    bool m_answered = false;
    Gate m_gate;
};

struct ModelFixture : Fixture {
    TelemetryTesting::TemporarySettings stored;
    std::shared_ptr<CountingTokenStore> tokens = std::make_shared<CountingTokenStore>(token);
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    bool serviceEnabled = true;
    std::unique_ptr<AppModel> model;

    ModelFixture() { stored.settings->setValue(u"serviceURL"_s, address()); }
    ~ModelFixture()
    {
        model.reset();
        QCoreApplication::processEvents();
    }

    QString address() const { return service.url().toString(); }
    // The account folder of an address and a token under the base archive.
    LocalArchive account(const QString& url, const QString& code) const { return archive.scoped(url, code); }
    LocalArchive account() const { return account(address(), token); }

    AppModel& make() { return make(tokens); }
    // A model whose code comes from `store`.
    AppModel& make(std::shared_ptr<TokenStore> store)
    {
        model = std::make_unique<AppModel>(
            archive, serviceEnabled, stored.settings, std::move(store), telemetry, network, quickRetries());
        return *model;
    }

    // Answers for a whole connection check.
    void routeCheck(const QList<Notebook>& notebooks, const QList<Voice>& voices = {},
        const QList<ProviderStatus>& providers = { provider(u"elevenlabs"_s) })
    {
        service.route("GET", "/v1/access", answer(serviceInfo()));
        service.route("GET", "/v1/notebooks", answer(notebooks));
        service.route("GET", "/v1/models", answer(QList { roleModel(u"roteirista"_s) }));
        service.route("GET", "/v1/voices", answer(voices));
        service.route("GET", "/v1/settings/providers", answer(providers));
    }

    // Answers for a whole connection check, given only to `accepted`: any
    // other token is refused with 401.
    void routeCheckFor(const QString& accepted, const QList<Notebook>& notebooks, const QList<Voice>& voices = {})
    {
        const auto gate = [accepted](FakeResponse response) {
            return [accepted, response](const RecordedRequest& request) {
                return request.header("authorization") == "Bearer " + accepted.toUtf8() ? response
                                                                                        : FakeResponse::empty(401);
            };
        };
        service.route("GET", "/v1/access", gate(answer(serviceInfo())));
        service.route("GET", "/v1/notebooks", gate(answer(notebooks)));
        service.route("GET", "/v1/models", gate(answer(QList { roleModel(u"roteirista"_s) })));
        service.route("GET", "/v1/voices", gate(answer(voices)));
        service.route("GET", "/v1/settings/providers", gate(answer(QList { provider(u"elevenlabs"_s) })));
    }

    // A model connected to a service that lists `notebooks`, `voices` and an
    // ElevenLabs key; the requests of the check are forgotten.
    AppModel& connected(const QList<Notebook>& notebooks, const QList<Voice>& voices = {})
    {
        routeCheck(notebooks, voices);
        AppModel& made = make();
        runTask(made.refresh());
        // The session the check opened asks on after it: its questions
        // are not the test's.
        [&] { QVERIFY(service.waitForQuiet()); }();
        service.clearRequests();
        transport->bodies.clear();
        return made;
    }
};

} // namespace AppModelFixture
