#pragma once

// What the benchmarks that start the application's own program share: a
// user's account as the fake service sends it (500 notebooks, the first of
// them one as a user has it), the access code in an unlocked keyring of a
// private D-Bus session, a virtual X display whose screen is read from
// outside, and a home for the program's user. Each benchmark runs its
// measure inside the private session (inPrivateSession()), which it starts
// again around itself.

#include "Models/Contracts/ContractCoding.h"
#include "Services/LocalArchive.h"
#include "Services/TokenKeychain.h"
#include "Testing/FakeService.h"
#include "Testing/FakeServiceThread.h"
#include "common/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHashFunctions>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace StartScene {

using namespace Zozodadi;
using namespace Zozodadi::Testing;

inline const QString code = QStringLiteral("codigo-de-acesso");
inline const QString application = QStringLiteral(ZOZODADI_APP_DIR "/bin/zozodadi");

template <class T> FakeResponse answer(const T& value)
{
    return FakeResponse::json(200, ContractCoding::encoder().encode(value));
}

// The notebook a user opens, as the service sends it: 40 sources, 30
// conversations and 6 productions, the newest of them (the one the notebook
// opens on) a slide deck of 12 slides with bullets, columns, diagrams,
// image prompts, speaker notes and citations; the others spoken pieces of
// a few chapters.
struct UserNotebook {
    QList<Source> sources;
    QList<Conversation> conversations;
    QList<Production> productions;
    QList<ProductionDetail> details;
};

inline UserNotebook userNotebook(const QString& notebookID, const QDateTime& now)
{
    UserNotebook made;
    const QStringList topics { QStringLiteral("orçamento participativo"), QStringLiteral("mobilidade urbana"),
        QStringLiteral("saneamento básico"), QStringLiteral("habitação social"), QStringLiteral("merenda escolar"),
        QStringLiteral("transporte coletivo"), QStringLiteral("arborização"), QStringLiteral("coleta seletiva") };
    constexpr SourceKind kinds[] = { SourceKind::pdf, SourceKind::web, SourceKind::text, SourceKind::youtube };
    for (int i = 0; i < 40; ++i) {
        const QString topic = topics.at(i % topics.size());
        made.sources.append({ .id = QStringLiteral("src-%1").arg(i),
            .notebookId = notebookID,
            .kind = kinds[i % 4],
            .title = QStringLiteral("Relatório %1 sobre %2 na região metropolitana").arg(i + 1).arg(topic),
            .origin = QStringLiteral("https://exemplo.org/documentos/%1-%2.pdf").arg(i + 1).arg(i * 37),
            .status = SourceStatus::ready,
            .passageCount = 20 + (i * 13) % 180,
            .createdAt = now.addDays(-i) });
    }
    for (int i = 0; i < 30; ++i) {
        made.conversations.append({ .id = QStringLiteral("conv-%1").arg(i),
            .notebookId = notebookID,
            .title = QStringLiteral("O que os documentos dizem sobre %1?").arg(topics.at(i % topics.size())),
            .messageCount = 2 + (i * 5) % 30,
            .createdAt = now.addDays(-i - 1),
            .updatedAt = now.addSecs(-3600 * i) });
    }

    // The deck.
    QList<DeckSlide> slides;
    QString markdown;
    for (int i = 0; i < 12; ++i) {
        const QString topic = topics.at(i % topics.size());
        DeckSlide slide { .id = QStringLiteral("s%1").arg(i + 1),
            .layout = i % 3 == 1 ? QStringLiteral("columns") : QStringLiteral("bullets"),
            .title = QStringLiteral("%1. O que muda com o plano de %2").arg(i + 1).arg(topic),
            .notes = QStringLiteral("Começar lembrando a plateia do que foi dito sobre %1 na audiência anterior; "
                                    "mostrar os números do relatório e abrir para perguntas antes de seguir.")
                         .arg(topic) };
        if (slide.layout == u"bullets") {
            slide.body = { QStringLiteral("Metas para %1 revistas a cada semestre, com relatório público").arg(topic),
                QStringLiteral("Recursos divididos entre as regiões pelo número de moradores atendidos"),
                QStringLiteral("Conselho com representantes eleitos em cada bairro e mandato de dois anos"),
                QStringLiteral("Prazo de noventa dias para responder a cada pedido feito na audiência") };
        } else {
            slide.columns = { { QStringLiteral("A favor"),
                                  { QStringLiteral("Menos custo por morador"), QStringLiteral("Transição rápida"),
                                      QStringLiteral("Equipe já conhecida") } },
                { QStringLiteral("Contra"),
                    { QStringLiteral("Pouca renovação"), QStringLiteral("Dependência de um só fornecedor") } } };
        }
        if (i % 4 == 2)
            slide.visual = QStringLiteral("+---------+      +-----------+      +----------+      +---------+\n"
                                          "| Pauta   | ---> | Discussão | ---> | Votação  | ---> | Ata     |\n"
                                          "+---------+      +-----------+      +----------+      +---------+");
        if (i % 2 == 0)
            slide.artPrompt
                = QStringLiteral("Ilustração em aquarela de uma praça com moradores conversando sobre %1").arg(topic);
        slide.passageIds = { QStringLiteral("p-%1").arg(i * 3), QStringLiteral("p-%1").arg(i * 3 + 1) };
        const QString body
            = slide.body.isEmpty() ? QString() : QStringLiteral("- ") + slide.body.join(QStringLiteral("\n- "));
        markdown += QStringLiteral("# %1\n\n%2\n\n").arg(slide.title, body);
        slides.append(slide);
    }
    const auto listed = [&](int i, const QString& format, const QString& title, double duration) {
        return Production { .id = QStringLiteral("prod-%1").arg(i),
            .notebookId = notebookID,
            .missionId = QStringLiteral("mission-%1").arg(i),
            .format = format,
            .variant = QStringLiteral("padrao"),
            .title = title,
            .duration = duration,
            .createdAt = now.addDays(-i) };
    };
    made.productions.append(listed(0, QStringLiteral("radedavu"), QStringLiteral("Plano de obras em doze slides"), 0));
    const QStringList spoken { QStringLiteral("podcast"), QStringLiteral("aula"), QStringLiteral("palestra"),
        QStringLiteral("reflexao"), QStringLiteral("podcast") };
    for (int i = 1; i < 6; ++i)
        made.productions.append(listed(
            i, spoken.at(i - 1), QStringLiteral("Conversa sobre %1").arg(topics.at(i % topics.size())), 600 + 60 * i));
    for (const Production& production : std::as_const(made.productions)) {
        ProductionDetail detail = ProductionDetail::of(production);
        if (production.format == u"radedavu") {
            detail.deck = ProductionDeck { .markdown = markdown, .slides = slides };
        } else {
            detail.voices = { { .role = QStringLiteral("host"),
                                  .roleLabel = QStringLiteral("Apresentadora"),
                                  .name = QStringLiteral("Ana"),
                                  .voiceId = QStringLiteral("v-1") },
                { .role = QStringLiteral("guest"),
                    .roleLabel = QStringLiteral("Convidado"),
                    .name = QStringLiteral("Bruno"),
                    .voiceId = QStringLiteral("v-2") } };
            const double chapterLength = production.duration / 4;
            for (int c = 0; c < 4; ++c) {
                ProductionChapter chapter { .unitId = QStringLiteral("u%1").arg(c),
                    .title = QStringLiteral("Parte %1").arg(c + 1),
                    .start = c * chapterLength,
                    .end = (c + 1) * chapterLength };
                for (int t = 0; t < 10; ++t)
                    chapter.turns.append({ .voice = t % 2 == 0 ? QStringLiteral("host") : QStringLiteral("guest"),
                        .kind = QStringLiteral("fala"),
                        .text = QStringLiteral("O relatório mostra que a cidade avançou, mas ainda falta ouvir "
                                               "quem mora longe do centro antes de decidir a próxima etapa."),
                        .start = chapter.start + t * chapterLength / 10,
                        .end = chapter.start + (t + 1) * chapterLength / 10,
                        .passageIds = { QStringLiteral("p-%1").arg(t) } });
                detail.chapters.append(chapter);
            }
        }
        made.details.append(detail);
    }
    return made;
}

// CPU time all threads of process `pid` have used so far, in nanoseconds;
// -1 once it cannot be read.
inline qint64 cpuNanoseconds(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return -1;
    qint64 total = 0;
    for (const QString& thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readLine().split(' ').value(0).toLongLong();
    }
    return total;
}

// A process is idle from the first moment after which it uses less than a
// hundredth of a core over a tenth of a second.
constexpr qint64 idleWindowNs = 100'000'000;
constexpr qint64 idleCpuNs = idleWindowNs / 100;

// Waits, reading its CPU time every millisecond, until process `pid` has
// been idle for a whole window, at most `limitNs`; whether it was.
inline bool waitForIdle(qint64 pid, qint64 limitNs = 10'000'000'000)
{
    QElapsedTimer clock;
    clock.start();
    QList<std::pair<qint64, qint64>> samples;
    while (clock.nsecsElapsed() < limitNs) {
        const qint64 used = cpuNanoseconds(pid);
        if (used < 0)
            return false;
        const qint64 now = clock.nsecsElapsed();
        samples.append({ now, used });
        const auto start = std::find_if(
            samples.cbegin(), samples.cend(), [&](const auto& sample) { return sample.first >= now - idleWindowNs; });
        if (start != samples.cbegin() && now - samples.constFirst().first >= idleWindowNs
            && used - start->second < idleCpuNs)
            return true;
        QThread::usleep(1000);
    }
    return false;
}

// The process's anonymous memory (its heap, its threads' arenas, its
// pictures; not the files it maps), in megabytes, as the kernel counts it
// (smaps_rollup); -1 when it cannot be read.
inline double anonymousMegabytes(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Anonymous:"))
            return line.mid(10).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// The screen as the virtual display holds it: Xvfb keeps it in a file of
// its folder (-fbdir), which is read from outside every program, as a
// camera would: what was drawn counts once the display has it.
class ScreenMemory {
public:
    explicit ScreenMemory(const QString& folder)
        : m_file(folder + QStringLiteral("/Xvfb_screen0"))
    {
        if (m_file.open(QIODevice::ReadOnly)) {
            m_length = m_file.size();
            m_bytes = m_length > 0 ? m_file.map(0, m_length) : nullptr;
        }
    }
    bool ready() const { return m_bytes != nullptr; }
    // One number for the whole screen as it is now: the bytes mapped, never
    // more, whatever the file's size has become since.
    size_t look() const { return qHashBits(m_bytes, size_t(m_length), 0); }

private:
    QFile m_file;
    qint64 m_length = 0;
    uchar* m_bytes = nullptr;
};

// How long a screen must stay the same to be the one a start comes to rest
// on, and the longest a start is followed.
constexpr qint64 restNs = 1'500'000'000;
constexpr qint64 followedNs = 15'000'000'000;

// Waits until the screen has not changed for `quiet`.
inline void waitForStill(const ScreenMemory& screen, qint64 quietNs)
{
    QElapsedTimer clock;
    clock.start();
    size_t last = screen.look();
    qint64 since = 0;
    while (clock.nsecsElapsed() - since < quietNs && clock.nsecsElapsed() < followedNs) {
        QThread::usleep(500);
        const size_t now = screen.look();
        if (now != last) {
            last = now;
            since = clock.nsecsElapsed();
        }
    }
}

// A start followed on the screen: its process, still running, and the
// moment from its start to the first time the screen showed what it came
// to rest on (the same for `restNs`), read from the display's memory about
// every 0.2 ms; any frame after it counts: a page drawn at once and then
// drawn again differently is not there until the second frame. -1 when the
// screen never came to rest.
struct Seen {
    std::unique_ptr<QProcess> process;
    double ms = -1;
};

inline Seen follow(const QString& program, const QProcessEnvironment& environment, const ScreenMemory& screen)
{
    // The last program's window gone first.
    waitForStill(screen, 200'000'000);
    Seen seen { std::make_unique<QProcess>() };
    QProcess& child = *seen.process;
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QList<std::pair<qint64, size_t>> shown;
    size_t last = screen.look();
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    qint64 changed = -1;
    while (clock.nsecsElapsed() < followedNs) {
        const size_t now = screen.look();
        const qint64 at = clock.nsecsElapsed();
        if (now != last) {
            last = now;
            changed = at;
            shown.append({ at, now });
        } else if (changed >= 0 && at - changed >= restNs) {
            break;
        }
        QThread::usleep(200);
    }
    if (changed < 0 || clock.nsecsElapsed() >= followedNs)
        return seen;
    const auto first = std::find_if(
        shown.cbegin(), shown.cend(), [&](const std::pair<qint64, size_t>& frame) { return frame.second == last; });
    seen.ms = double(first->first) / 1e6;
    return seen;
}

// Ends a program a benchmark started.
inline void end(QProcess& process)
{
    process.kill();
    process.waitForFinished(10000);
}

// The set-up every start is measured in: the display (its screen read from
// outside), the keyring unlocked and holding the code, and the service
// answering the user's account. Made inside the private session.
class Scene {
public:
    // Starts it all, `screenSize` the display's ("1920x1200"); says on
    // stderr under `benchmark`'s name what did not start.
    bool start(const char* benchmark, const QString& screenSize = QStringLiteral("1920x1200"))
    {
        const QString screenFolder = m_root.filePath(QStringLiteral("screen"));
        QDir().mkpath(screenFolder);
        m_displayName = BenchDisplay::start(m_display, screenSize, { QStringLiteral("-fbdir"), screenFolder });
        if (m_displayName.isEmpty()) {
            std::fprintf(stderr, "%s: the virtual display did not start\n", benchmark);
            return false;
        }
        m_screen = std::make_unique<ScreenMemory>(screenFolder);
        if (!m_screen->ready()) {
            std::fprintf(stderr, "%s: the display's screen cannot be read\n", benchmark);
            return false;
        }
        m_runtime = m_root.filePath(QStringLiteral("run"));
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // Unlocked as the tests' keyring is (scripts/run-tests.sh).
        QProcess keyring;
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
        keyring.write("pw");
        keyring.closeWriteChannel();
        if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) {
            std::fprintf(stderr, "%s: the keyring did not start\n", benchmark);
            return false;
        }
        // The daemon answers before it holds its name on the bus; a question
        // asked before that would start another one, which has no keyring yet.
        QElapsedTimer registering;
        registering.start();
        while (
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
            && registering.elapsed() < 10000)
            QThread::msleep(20);
        if (!TokenKeychain().write(code)) {
            std::fprintf(stderr, "%s: the keyring did not take the code\n", benchmark);
            return false;
        }

        // 500 notebooks; the first, which opens, holds what a user's
        // notebook does.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 500; ++i) {
            m_notebooks.append({ .id = QStringLiteral("nb-%1").arg(i),
                .title = QStringLiteral("Caderno de pesquisa número %1").arg(i),
                .externalProcessing = i % 2 == 0,
                .createdAt = now,
                .updatedAt = now });
        }
        m_opened = userNotebook(m_notebooks.constFirst().id, now);
        // On a thread of its own: it answers while this thread reads the
        // programs' CPU time and the screen, as a service would.
        m_served.on([this](FakeService& service) { serve(service); });
        m_address = m_served.url().toString();
        return true;
    }

    // A home of the program's user under the scene's folder, named `name`,
    // new: the service's address in the user's settings and, with
    // `lastSession`, the local copy holding what the user's last session
    // kept of the notebook that opens (its list of productions and their
    // details) and the 500 notebooks. Empty when it could not be written.
    QString makeHome(const QString& name, bool lastSession)
    {
        const QString home = m_root.filePath(QStringLiteral("homes/") + name);
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        if (lastSession) {
            const LocalArchive archive
                = LocalArchive(home + QStringLiteral("/.local/share/Zozodadi")).scoped(m_address, code);
            archive.saveNotebooks(m_notebooks);
            archive.saveProductions(m_opened.productions, m_opened.productions.constFirst().notebookId);
            for (const ProductionDetail& detail : m_opened.details)
                archive.saveProduction(detail);
        }
        const QString settings = home + QStringLiteral("/.config/studio.daziziv/zozodadi.conf");
        QDir().mkpath(QFileInfo(settings).path());
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly) || file.write("[General]\nserviceURL=" + m_address.toUtf8() + "\n") < 0
            || !file.flush())
            return {};
        return home;
    }

    // The environment of a program of the user of `home` on the display.
    QProcessEnvironment environment(const QString& home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        environment.insert(QStringLiteral("DISPLAY"), m_displayName);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                 "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR" })
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    const ScreenMemory& screen() const { return *m_screen; }
    const QString& displayName() const { return m_displayName; }

    ~Scene()
    {
        if (!m_displayName.isEmpty())
            BenchDisplay::stop(m_display);
    }

private:
    void serve(FakeService& service)
    {
        service.route("GET", "/v1/access",
            answer(ServiceInfo { .status = QStringLiteral("ok"),
                .service = QStringLiteral("zozodadi"),
                .version = QStringLiteral("1.0"),
                .schemaVersion = 1 }));
        service.route("GET", "/v1/notebooks", answer(m_notebooks));
        const QByteArray notebookPath = "/v1/notebooks/" + m_opened.productions.constFirst().notebookId.toUtf8();
        service.route("GET", notebookPath + "/sources", answer(m_opened.sources));
        service.route("GET", notebookPath + "/conversations", answer(m_opened.conversations));
        service.route("GET", notebookPath + "/productions", answer(m_opened.productions));
        for (const ProductionDetail& detail : m_opened.details)
            service.route("GET", "/v1/productions/" + detail.id.toUtf8(), answer(detail));
        // The slides' citations name passages of the notebook's sources; their
        // chips ask for them as they come into sight.
        for (const ProductionDetail& detail : m_opened.details) {
            if (!detail.deck)
                continue;
            for (const DeckSlide& slide : detail.deck->slides) {
                for (const QString& passageID : slide.passageIds) {
                    const Source& source
                        = m_opened.sources.at(qsizetype(qHash(passageID) % size_t(m_opened.sources.size())));
                    service.route("GET", "/v1/passages/" + passageID.toUtf8(),
                        answer(PassageView { .id = passageID,
                            .sourceId = source.id,
                            .ordinal = 3,
                            .text = QStringLiteral("O conselho aprovou o plano depois de ouvir as regiões."),
                            .locator = { .page = 12 },
                            .sourceTitle = source.title,
                            .sourceKind = source.kind }));
                }
            }
        }
        // Every other list the start asks for is empty.
        service.setFallback([](const RecordedRequest&) { return FakeResponse::json(200, "[]"); });
    }

    QTemporaryDir m_root;
    QProcess m_display;
    QString m_displayName;
    std::unique_ptr<ScreenMemory> m_screen;
    QString m_runtime;
    QList<Notebook> m_notebooks;
    UserNotebook m_opened;
    FakeServiceThread m_served;
    QString m_address;
};

// The argument that marks the run inside the private session.
inline constexpr char sessionMode[] = "--bench-session";

// Runs `measure` with the program's arguments (its own name and the marker
// left out) inside a private D-Bus session of its own: main() calls it, and
// it starts the program again in the session, where it calls `measure`.
// The session's keyring keeps its files in a home of its own, whether it
// is started by us or by the bus on the first question: a keyring left in
// the user's home by another run could have another password.
inline int inPrivateSession(
    const char* benchmark, int argc, char** argv, const std::function<int(const QStringList&)>& measure)
{
    QCoreApplication instance(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == QLatin1String(sessionMode))
        return measure(arguments.mid(1));

    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (session.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()
        || !BenchDisplay::available()) {
        std::fprintf(stderr, "%s: needs Xvfb, dbus-run-session and gnome-keyring-daemon\n", benchmark);
        return 1;
    }
    QTemporaryDir keyringHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), keyringHome.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(session,
        QStringList { QStringLiteral("--"), QCoreApplication::applicationFilePath(), QString::fromLatin1(sessionMode) }
            + arguments);
    if (!inside.waitForFinished(-1))
        return 1;
    return inside.exitCode();
}

// Busy loops beside a benchmark, one process each, for as long as this
// lives: a machine others use too.
class BusyLoops {
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto loop = std::make_unique<QProcess>();
            loop->start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("while :; do :; done") });
            if (loop->waitForStarted(5000))
                m_loops.push_back(std::move(loop));
        }
    }
    ~BusyLoops()
    {
        for (const auto& loop : m_loops)
            end(*loop);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

    int count() const { return int(m_loops.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

// The number after `name` in `arguments` ("--busy 4"), or `otherwise`.
inline int option(const QStringList& arguments, const QString& name, int otherwise)
{
    const qsizetype at = arguments.indexOf(name);
    bool ok = false;
    const int value = at >= 0 ? arguments.value(at + 1).toInt(&ok) : 0;
    return ok ? value : otherwise;
}

// The first of `arguments` when it is a number ("7 --busy 4"), or `otherwise`.
inline int count(const QStringList& arguments, int otherwise)
{
    bool ok = false;
    const int value = arguments.value(0).toInt(&ok);
    return ok ? value : otherwise;
}

// The program to start: the one after "--program" (another build of it, to
// set against this one), or this build's.
inline QString program(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--program"));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : application;
}

// The middle of a run of figures, and the smallest.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace StartScene
