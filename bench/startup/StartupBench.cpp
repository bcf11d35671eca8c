// The application's start-up as the user waits for it: from the start of a
// new process of the application's own program to the end of the turn of
// the event loop that painted the open notebook's page in the main window
// (the program writes a line then, asked to by ZOZODADI_STARTUP_MARK), with
// 500 notebooks in the local copy, the access code in the keyring and the
// fake service answering at the address in the user's settings. The notebook
// that opens is one as a user has it (userNotebook): 40 sources, 30
// conversations and 6 productions, the one it opens on a slide deck, sent
// by the service and kept in the local copy as a last session left them.
// Against it,
// a bare Qt Widgets program of its own (StartupBareWindow: a window of the
// same size with one line of text, linked with Qt Widgets alone), started
// the same way and timed to the end of the turn that painted its text. Both
// run on a virtual X display (Xvfb) of the benchmark's own, in one home,
// inside one private D-Bus session whose keyring is unlocked and holds the
// code; they take turns, several times each, after one start of each that
// is not counted (the application's first start, with the user's cache
// empty, is printed apart; it is left running a few seconds after it has
// drawn, so that what it makes in the background is in the cache and the
// starts that follow are warm ones, as a user's second start is). Each run
// is also timed until the process is idle after drawing (its threads' CPU
// time read from outside, every millisecond), since what it still does then
// holds the machine as much. A third series takes neither program's word
// for it: the display's screen is read from outside (ScreenMemory), and each
// start is timed to the first frame the display shows that equals the one
// it comes to rest on, the slides' citations named by their passages
// included. Minimum and median of each are printed; the three ratios of the
// medians must be at most 2.
//
// The display is a real one on purpose (common/VirtualDisplay.h): offscreen,
// the bare program would take a fraction of what a user ever waits for it,
// and the ratio would weigh only what lies beyond a bare program that no one
// sees.
//
// Run: build/bench/startup/StartupBench [runs]
// It starts its own display, session bus and keyring (Xvfb, dbus-run-session
// and gnome-keyring-daemon must be installed).

#include "Models/AppModel.h"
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
#include <QEventLoop>
#include <QFile>
#include <QHashFunctions>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace Zozodadi;
using namespace Zozodadi::Testing;

namespace {

const char sessionMode[] = "--bench-session";
const QString code = QStringLiteral("codigo-de-acesso");
const QString application = QStringLiteral(ZOZODADI_APP_DIR "/bin/zozodadi");
const QString bareWindow = QStringLiteral(STARTUP_BARE_WINDOW);
constexpr double goal = 2;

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

UserNotebook userNotebook(const QString& notebookID, const QDateTime& now)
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
            slide.artPrompt = QStringLiteral("Ilustração em aquarela de uma praça com moradores conversando sobre %1")
                                  .arg(topic);
        slide.passageIds = { QStringLiteral("p-%1").arg(i * 3), QStringLiteral("p-%1").arg(i * 3 + 1) };
        const QString body = slide.body.isEmpty() ? QString() : QStringLiteral("- ") + slide.body.join(QStringLiteral("\n- "));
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
        made.productions.append(listed(i, spoken.at(i - 1),
            QStringLiteral("Conversa sobre %1").arg(topics.at(i % topics.size())), 600 + 60 * i));
    for (const Production& production : std::as_const(made.productions)) {
        ProductionDetail detail = ProductionDetail::of(production);
        if (production.format == u"radedavu") {
            detail.deck = ProductionDeck { .markdown = markdown, .slides = slides };
        } else {
            detail.voices = { { .role = QStringLiteral("host"), .roleLabel = QStringLiteral("Apresentadora"),
                                  .name = QStringLiteral("Ana"), .voiceId = QStringLiteral("v-1") },
                { .role = QStringLiteral("guest"), .roleLabel = QStringLiteral("Convidado"),
                    .name = QStringLiteral("Bruno"), .voiceId = QStringLiteral("v-2") } };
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

struct Figures {
    QList<double> ms;
    double min() const { return *std::min_element(ms.cbegin(), ms.cend()); }
    double median() const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
};

// CPU time all threads of process `pid` have used so far, in nanoseconds;
// -1 once it cannot be read.
qint64 cpuNanoseconds(qint64 pid)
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

struct Run {
    // From the start of the program to its line: the content drawn.
    double drawn = -1;
    // From the start to the moment it has been idle since: drawn and done.
    double idle = -1;
};

// Times `program` from its start to its line (-1 when it ended or stayed
// silent) and then, its CPU time read every millisecond, to the moment
// from which it stays idle (-1 when it did not settle within a few
// seconds). The process is ended once it is idle, or `linger` after its
// line: a first start left to finish what it does in the background (the
// pictures it keeps in the user's cache) makes the next starts warm ones.
Run timeRun(const QString& program, const QProcessEnvironment& environment,
    std::chrono::milliseconds linger = std::chrono::milliseconds(0))
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    Run run;
    QElapsedTimer clock;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (!child.readAllStandardOutput().contains("desenhado"))
            return;
        run.drawn = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    child.start(program, {});
    loop.exec();
    if (run.drawn >= 0 && linger.count() > 0) {
        QTimer::singleShot(linger, &loop, &QEventLoop::quit);
        loop.exec();
    } else if (run.drawn >= 0) {
        // (moment, CPU used) from the line on, until a whole window passes
        // nearly without work.
        QList<std::pair<qint64, qint64>> samples;
        while (clock.nsecsElapsed() < qint64(run.drawn * 1e6) + 5'000'000'000) {
            const qint64 used = cpuNanoseconds(child.processId());
            if (used < 0)
                break;
            const qint64 now = clock.nsecsElapsed();
            samples.append({ now, used });
            // The first sample a window before the newest: idle since then?
            const auto start = std::find_if(samples.cbegin(), samples.cend(),
                [&](const auto& sample) { return sample.first >= now - idleWindowNs; });
            if (start != samples.cbegin() && now - samples.constFirst().first >= idleWindowNs
                && used - start->second < idleCpuNs) {
                // The moment of the last work before that window.
                qint64 since = start->first;
                for (auto sample = start; sample != samples.cbegin(); --sample) {
                    if (std::prev(sample)->second != sample->second)
                        break;
                    since = std::prev(sample)->first;
                }
                run.idle = double(since) / 1e6;
                break;
            }
            QThread::usleep(1000);
        }
    }
    child.kill();
    child.waitForFinished(10000);
    if (run.drawn < 0)
        std::fprintf(stderr, "StartupBench: %s did not draw\n", qPrintable(program));
    else if (linger.count() == 0 && run.idle < 0)
        std::fprintf(stderr, "StartupBench: %s did not come to rest\n", qPrintable(program));
    return run;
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
void waitForStill(const ScreenMemory& screen, qint64 quietNs)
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

// The start as its user sees it: from the start of the process to the
// first time the screen shows what it comes to rest on (the same for
// `restNs`), read from the display's memory about every millisecond. Any
// frame after it counts: a page drawn at once and then drawn again
// differently is not there until the second frame. -1 when the screen
// never came to rest.
double timeSeen(const QString& program, const QProcessEnvironment& environment, const ScreenMemory& screen)
{
    // The last program's window gone first.
    waitForStill(screen, 200'000'000);
    QProcess child;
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
    child.kill();
    child.waitForFinished(10000);
    if (changed < 0 || clock.nsecsElapsed() >= followedNs)
        return -1;
    const auto first = std::find_if(
        shown.cbegin(), shown.cend(), [&](const std::pair<qint64, size_t>& frame) { return frame.second == last; });
    return double(first->first) / 1e6;
}

// Inside the private session: the display, the keyring unlocked and holding
// the code, the service, then the runs.
int measure(int runs)
{
    QTemporaryDir root;
    const QString screenFolder = root.filePath(QStringLiteral("screen"));
    QDir().mkpath(screenFolder);
    QProcess display;
    const QString displayName
        = BenchDisplay::start(display, QStringLiteral("1920x1200"), { QStringLiteral("-fbdir"), screenFolder });
    if (displayName.isEmpty()) {
        std::fprintf(stderr, "StartupBench: the virtual display did not start\n");
        return 1;
    }
    const auto stopDisplay = qScopeGuard([&] { BenchDisplay::stop(display); });
    const ScreenMemory screen(screenFolder);
    if (!screen.ready()) {
        std::fprintf(stderr, "StartupBench: the display's screen cannot be read\n");
        return 1;
    }

    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Unlocked as the tests' keyring is (scripts/run-tests.sh).
    QProcess keyring;
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    keyring.write("pw");
    keyring.closeWriteChannel();
    if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) {
        std::fprintf(stderr, "StartupBench: the keyring did not start\n");
        return 1;
    }
    // The daemon answers before it holds its name on the bus; a question
    // asked before that would start another one, which has no keyring yet.
    QElapsedTimer registering;
    registering.start();
    while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
        && registering.elapsed() < 10000)
        QThread::msleep(20);
    if (!TokenKeychain().write(code)) {
        std::fprintf(stderr, "StartupBench: the keyring did not take the code\n");
        return 1;
    }

    // 500 notebooks, in the local copy of the account the start will use
    // and in the service's answer; the first, which opens, holds what a
    // user's notebook does.
    QList<Notebook> notebooks;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 500; ++i) {
        notebooks.append({ .id = QStringLiteral("nb-%1").arg(i),
            .title = QStringLiteral("Caderno de pesquisa número %1").arg(i),
            .externalProcessing = i % 2 == 0,
            .createdAt = now,
            .updatedAt = now });
    }
    const UserNotebook opened = userNotebook(notebooks.constFirst().id, now);
    // On a thread of its own: it answers while this thread reads the
    // programs' CPU time and the screen, as a service would.
    FakeServiceThread served;
    served.on([&](FakeService& service) {
        service.route("GET", "/v1/access",
            answer(ServiceInfo { .status = QStringLiteral("ok"),
                .service = QStringLiteral("zozodadi"),
                .version = QStringLiteral("1.0"),
                .schemaVersion = 1 }));
        service.route("GET", "/v1/notebooks", answer(notebooks));
        const QByteArray notebookPath = "/v1/notebooks/" + opened.productions.constFirst().notebookId.toUtf8();
        service.route("GET", notebookPath + "/sources", answer(opened.sources));
        service.route("GET", notebookPath + "/conversations", answer(opened.conversations));
        service.route("GET", notebookPath + "/productions", answer(opened.productions));
        for (const ProductionDetail& detail : opened.details)
            service.route("GET", "/v1/productions/" + detail.id.toUtf8(), answer(detail));
        // The slides' citations name passages of the notebook's sources; their
        // chips ask for them as they come into sight.
        for (const ProductionDetail& detail : opened.details) {
            if (!detail.deck)
                continue;
            for (const DeckSlide& slide : detail.deck->slides) {
                for (const QString& passageID : slide.passageIds) {
                    const Source& source = opened.sources.at(qsizetype(qHash(passageID) % size_t(opened.sources.size())));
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
    });
    const QString address = served.url().toString();
    // The local copy holds what the user's last session kept of the
    // notebook: its list of productions and their details.
    const LocalArchive archive
        = LocalArchive(home + QStringLiteral("/.local/share/Zozodadi")).scoped(address, code);
    archive.saveNotebooks(notebooks);
    archive.saveProductions(opened.productions, opened.productions.constFirst().notebookId);
    for (const ProductionDetail& detail : opened.details)
        archive.saveProduction(detail);
    const QString settings = home + QStringLiteral("/.config/studio.daziziv/zozodadi.conf");
    QDir().mkpath(QFileInfo(settings).path());
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("[General]\nserviceURL=" + address.toUtf8() + "\n") < 0 || !file.flush()) {
        std::fprintf(stderr, "StartupBench: could not write the settings\n");
        return 1;
    }
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("ZOZODADI_STARTUP_MARK"), QStringLiteral("1"));
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.remove(QString::fromLatin1(name));

    // The first start finds the user's cache empty and fills it; the bare
    // program's first start is not counted either.
    const Run first = timeRun(application, environment, std::chrono::seconds(5));
    const Run bareFirst = timeRun(bareWindow, environment);
    Figures app, bare, appIdle, bareIdle;
    for (int i = 0; i < runs; ++i) {
        const Run bareRun = timeRun(bareWindow, environment);
        const Run appRun = timeRun(application, environment);
        bare.ms.append(bareRun.drawn);
        bareIdle.ms.append(bareRun.idle);
        app.ms.append(appRun.drawn);
        appIdle.ms.append(appRun.idle);
    }
    Figures appSeen, bareSeen;
    for (int i = 0; i < runs; ++i) {
        bareSeen.ms.append(timeSeen(bareWindow, environment, screen));
        appSeen.ms.append(timeSeen(application, environment, screen));
    }
    if (first.drawn < 0 || bareFirst.drawn < 0 || app.ms.contains(-1) || bare.ms.contains(-1)
        || appIdle.ms.contains(-1) || bareIdle.ms.contains(-1) || appSeen.ms.contains(-1) || bareSeen.ms.contains(-1))
        return 1;
    std::printf("first start (empty cache): application %.1f ms\n", first.drawn);
    std::printf("start-up to the content drawn, %d runs each:\n", runs);
    std::printf("  application (the open notebook's page) min %.1f ms, median %.1f ms\n", app.min(), app.median());
    std::printf("  bare Qt Widgets program (its text)     min %.1f ms, median %.1f ms\n", bare.min(), bare.median());
    const double ratio = app.median() / bare.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", ratio,
        app.min() / bare.min(), goal);
    std::printf("start-up to the content drawn and the process idle (under 1 %% of a core over %lld ms):\n",
        qlonglong(idleWindowNs / 1'000'000));
    std::printf("  application min %.1f ms, median %.1f ms\n", appIdle.min(), appIdle.median());
    std::printf("  bare program min %.1f ms, median %.1f ms\n", bareIdle.min(), bareIdle.median());
    const double idleRatio = appIdle.median() / bareIdle.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", idleRatio,
        appIdle.min() / bareIdle.min(), goal);
    std::printf("seen from outside: to the first frame on the display equal to the one the start comes to rest on:\n");
    std::printf("  application min %.1f ms, median %.1f ms\n", appSeen.min(), appSeen.median());
    std::printf("  bare program min %.1f ms, median %.1f ms\n", bareSeen.min(), bareSeen.median());
    const double seenRatio = appSeen.median() / bareSeen.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", seenRatio,
        appSeen.min() / bareSeen.min(), goal);
    return ratio <= goal && idleRatio <= goal && seenRatio <= goal ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication instance(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == sessionMode)
        return measure(argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 15);

    // Everything runs again inside a session bus of its own.
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (session.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()
        || !BenchDisplay::available()) {
        std::fprintf(stderr, "StartupBench: needs Xvfb, dbus-run-session and gnome-keyring-daemon\n");
        return 1;
    }
    // The session's keyring keeps its files in a home of its own, whether
    // it is started by us or by the bus on the first question: a keyring
    // left in the user's home by another run could have another password.
    QTemporaryDir keyringHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), keyringHome.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(session,
        { QStringLiteral("--"), QCoreApplication::applicationFilePath(), QString::fromLatin1(sessionMode),
            mode.isEmpty() ? QStringLiteral("15") : QString::fromLocal8Bit(mode) });
    if (!inside.waitForFinished(-1))
        return 1;
    return inside.exitCode();
}
