#include "Models/Audio/AudioPlayer.h"

#include "Testing/FakeSoundPlayer.h"
#include "Testing/FakeService.h"
#include "Testing/TaskRunner.h"
#include "Testing/TestMedia.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <sys/stat.h>

using namespace Zozodadi;

Q_DECLARE_METATYPE(SoundPlayer::Status)
Q_DECLARE_METATYPE(SoundPlayer::Halt)

using Zozodadi::Testing::FakeResponse;
using Zozodadi::Testing::FakeService;
using Zozodadi::Testing::runTask;
using Status = SoundPlayer::Status;

namespace {

const QString unavailable
    = QStringLiteral("O áudio desta produção não está disponível. Conecte-se ao serviço para baixá-lo.");
const QString unreadable = QStringLiteral("O arquivo de áudio desta produção não pôde ser lido.");
const QString outputTimedOut
    = QStringLiteral("A saída de áudio não respondeu a tempo. Verifique o dispositivo de som.");

ProductionDetail detail(const QString& id, const QString& format = QStringLiteral("podcast"))
{
    ProductionDetail production;
    production.id = id;
    production.format = format;
    production.duration = 12;
    production.chapters = { { .unitId = QStringLiteral("u1"),
        .title = QStringLiteral("Abertura"),
        .start = 0,
        .end = 30,
        .turns = { { .voice = QStringLiteral("host"), .start = 10, .end = 20 },
            { .voice = QStringLiteral("guest"), .start = 25, .end = 30 } } } };
    return production;
}

// Ten seconds of a loud sine as WAV bytes, as long as the fake player says
// its files are: a file a real player would play too.
QByteArray loudAudio()
{
    static const QByteArray bytes = [] {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("loud.wav"));
        TestMedia::writeWav(path, 44100, { TestMedia::sine(44100, 450, 1, 441000) });
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    return bytes;
}

// The audio, sent in two pieces 200 ms apart: a download that takes a while.
FakeResponse slowAudio()
{
    FakeResponse slow = FakeResponse::text(200, {}, "audio/mp4");
    slow.chunks = { loudAudio().left(1000), loudAudio().mid(1000) };
    slow.chunkDelayMs = 200;
    return slow;
}

const QByteArray garbage("this is no audio at all, just some text that no decoder can read");

// The bytes of TestMedia::makeDamagedAac(), made once. Empty when the
// encoder failed.
QByteArray damagedAudio()
{
    static const QByteArray bytes = [] {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("damaged.m4a"));
        if (!TestMedia::makeDamagedAac(path))
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

// The permission bits of a file or folder.
int mode(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

} // namespace

class AudioPlayerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakeService> m_service;
    FakeSoundPlayer::Script m_script;
    std::unique_ptr<AudioPlayer> m_player;

    QString directory() const { return m_folder->filePath(QStringLiteral("Produções")); }
    QString audioPath(const QString& id) const { return directory() + u'/' + id + QStringLiteral(".m4a"); }
    ServiceClient client() const
    {
        return ServiceClient(ServiceConfiguration { m_service->url(QStringLiteral("/api")), QStringLiteral("tok") });
    }
    static QByteArray audioRoute(const QString& id) { return "/api/v1/productions/" + id.toUtf8() + "/audio"; }
    void serve(const QString& id, const QByteArray& bytes)
    {
        m_service->route("GET", audioRoute(id), FakeResponse::text(200, bytes, "audio/mp4"));
    }
    void putLocal(const QString& id, const QByteArray& bytes)
    {
        QDir().mkpath(directory());
        QFile file(audioPath(id));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    int downloads(const QString& id) const
    {
        int count = 0;
        for (const auto& request : m_service->requests())
            count += request.path() == audioRoute(id);
        return count;
    }
    // Loads to the end.
    void load(const ProductionDetail& production, std::optional<ServiceClient> withClient = std::nullopt)
    {
        runTask(m_player->load(production, std::move(withClient)));
    }
    void loadReady(const QString& id)
    {
        putLocal(id, loudAudio());
        load(detail(id));
        QVERIFY(m_player->ready());
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<FakeService>();
        m_script = {};
        m_player = std::make_unique<AudioPlayer>(directory(), FakeSoundPlayer::factory(m_script));
        m_player->setOpenTimeout(std::chrono::milliseconds(300));
    }
    void cleanup()
    {
        m_player.reset();
        m_service.reset();
        m_folder.reset();
    }

    void initialState()
    {
        QVERIFY(!m_player->production());
        QCOMPARE(m_player->time(), 0.0);
        QCOMPARE(m_player->volume(), 0.8);
        QVERIFY(!m_player->loading() && !m_player->ready() && !m_player->isPlaying());
        QCOMPARE(m_player->duration(), 0.0);
        QVERIFY(m_player->error().isEmpty());
        QCOMPARE(m_player->meter()->needle(), 0.0);
        QVERIFY(AudioPlayer::localPath(QStringLiteral("prod_1"))
                    .endsWith(QStringLiteral("/Zozodadi/Produções/prod_1.m4a")));
        QVERIFY(AudioPlayer::localPath(QStringLiteral("../prod_1")).isEmpty());
    }

    // Downloaded into the folder, opened at the engine's volume, then
    // ready; duration moves from the declared one to the file's.
    void loadDownloadsOpensAndAnalyses()
    {
        serve(QStringLiteral("prod_1"), loudAudio());
        QSignalSpy loading(m_player.get(), &AudioPlayer::loadingChanged);
        m_player->setVolume(0.5);
        QCoro::Task<void> task = m_player->load(detail(QStringLiteral("prod_1")), client());
        QVERIFY(m_player->loading());
        QCOMPARE(m_player->production()->id, QStringLiteral("prod_1"));
        QCOMPARE(m_player->duration(), 12.0);
        runTask(std::move(task));

        QVERIFY(m_player->ready());
        QVERIFY(!m_player->loading());
        QVERIFY(m_player->error().isEmpty());
        QCOMPARE(loading.count(), 2);
        QCOMPARE(m_player->audioDuration(), 10.0);
        QCOMPARE(m_player->duration(), 10.0);
        QCOMPARE(downloads(QStringLiteral("prod_1")), 1);
        QCOMPARE(m_service->lastRequest().header("Authorization"), QByteArray("Bearer tok"));
        QVERIFY(QFile::exists(audioPath(QStringLiteral("prod_1"))));
        QCOMPARE(m_script.last().path(), audioPath(QStringLiteral("prod_1")));
        QCOMPARE(m_script.last().volume(), 0.5f);
    }

    void localFileNeedsNoClient()
    {
        loadReady(QStringLiteral("prod_1"));
        QCOMPARE(m_service->requestCount(), 0);
    }

    // A slide deck empties the engine and downloads nothing.
    void deckEmpties()
    {
        loadReady(QStringLiteral("prod_1"));
        load(detail(QStringLiteral("deck_1"), QStringLiteral("radedavu")), client());
        QVERIFY(!m_player->production());
        QVERIFY(!m_player->loading() && !m_player->ready());
        QCOMPARE(m_service->requestCount(), 0);
        QCOMPARE(m_script.stops, 1);
        QVERIFY(m_script.made.last().isNull());
    }

    // The production already ready, or still loading, is left alone.
    void sameProductionChangesNothing()
    {
        loadReady(QStringLiteral("prod_1"));
        m_player->seek(3);
        m_player->play();
        load(detail(QStringLiteral("prod_1")), client());
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_player->time(), 3.0);
        QCOMPARE(m_script.opens, 1);

        m_service->route("GET", audioRoute(QStringLiteral("prod_2")), slowAudio());
        QCoro::Task<void> first = m_player->load(detail(QStringLiteral("prod_2")), client());
        QVERIFY(m_player->loading());
        load(detail(QStringLiteral("prod_2")), client());
        QVERIFY(m_player->loading());
        runTask(std::move(first));
        QVERIFY(m_player->ready());
        QCOMPARE(downloads(QStringLiteral("prod_2")), 1);
    }

    // No file and no client: the production stays, with the text; loading it
    // again tries again.
    void missingWithoutClient()
    {
        load(detail(QStringLiteral("prod_1")));
        QCOMPARE(m_player->production()->id, QStringLiteral("prod_1"));
        QVERIFY(!m_player->loading() && !m_player->ready());
        QCOMPARE(m_player->error(), unavailable);
        QCOMPARE(m_script.opens, 0);

        putLocal(QStringLiteral("prod_1"), loudAudio());
        load(detail(QStringLiteral("prod_1")));
        QVERIFY(m_player->ready());
        QVERIFY(m_player->error().isEmpty());
    }

    // A stop, or a newer load, while a download runs: the download is
    // called off at once (the service sees the connection closed, nothing
    // of it stays on disk), its end is dropped and nothing is reported; the
    // newer load goes on as if the older had never been.
    void supersededDownloadsAreCalledOff_data()
    {
        QTest::addColumn<bool>("byStop");
        QTest::newRow("a stop") << true;
        QTest::newRow("another production") << false;
    }
    void supersededDownloadsAreCalledOff()
    {
        QFETCH(bool, byStop);
        // A byte now and then for a minute.
        FakeResponse trickle = FakeResponse::text(200, {}, "audio/mp4");
        trickle.chunks = QList<QByteArray>(600, QByteArray(1, 'a'));
        trickle.chunkDelayMs = 100;
        m_service->route("GET", audioRoute(QStringLiteral("prod_1")), trickle);
        QSignalSpy hungUp(m_service.get(), &FakeService::clientHungUp);
        QCoro::Task<void> older = m_player->load(detail(QStringLiteral("prod_1")), client());
        QVERIFY(m_service->waitForRequests(1));
        if (byStop)
            m_player->stop();
        else
            loadReady(QStringLiteral("prod_2"));
        QTRY_COMPARE(hungUp.count(), 1);
        QCOMPARE(hungUp.constFirst().constFirst().value<Zozodadi::Testing::RecordedRequest>().path(),
            audioRoute(QStringLiteral("prod_1")));
        runTask(std::move(older), 2000);
        QCOMPARE(downloads(QStringLiteral("prod_1")), 1);
        QVERIFY(m_player->error().isEmpty());
        QVERIFY(!QFile::exists(audioPath(QStringLiteral("prod_1"))));
        QCOMPARE(QDir(directory()).entryList(QDir::Files | QDir::Hidden),
            byStop ? QStringList() : QStringList { QStringLiteral("prod_2.m4a") });
        if (byStop) {
            QVERIFY(!m_player->production());
            QVERIFY(!m_player->loading() && !m_player->ready());
            QCOMPARE(m_script.opens, 0);
        } else {
            QCOMPARE(m_player->production()->id, QStringLiteral("prod_2"));
            QVERIFY(m_player->ready());
        }
    }

    // A download past its cap, or one that trickles, ends with the text that
    // says why under the deck, and leaves no file behind.
    void downloadsPastTheirLimitsSayWhy_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("endless") << FakeResponse::endless(200, QByteArray(64 * 1024, 'a'))
                                 << QStringLiteral("O arquivo do serviço passa de 1 MiB.");
        FakeResponse trickle = FakeResponse::text(200, {}, "audio/mp4");
        trickle.chunks = QList<QByteArray>(600, QByteArray(1, 'a'));
        trickle.chunkDelayMs = 100;
        QTest::newRow("trickling")
            << trickle
            << QStringLiteral("O serviço enviou a resposta devagar demais, e a transferência foi interrompida.");
    }
    void downloadsPastTheirLimitsSayWhy()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        m_service->route("GET", audioRoute(QStringLiteral("prod_1")), answer);
        // Windows of half a second, each to bring a kilobyte, and two seconds
        // of silence allowed: the trickle, ten bytes a second, falls two
        // seconds' worth behind in about two.
        const ServiceClient limited = client().withDownloadLimits(
            { 1024 * 1024, std::chrono::seconds(2), std::chrono::milliseconds(500), 1024 });
        load(detail(QStringLiteral("prod_1")), limited);
        QVERIFY(!m_player->loading() && !m_player->ready());
        QCOMPARE(m_player->error(), error);
        QVERIFY(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QDir(directory()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void downloadFailure()
    {
        m_service->route(
            "GET", audioRoute(QStringLiteral("prod_1")), FakeResponse::json(404, R"({"detail":"sem áudio"})"));
        load(detail(QStringLiteral("prod_1")), client());
        QVERIFY(!m_player->loading() && !m_player->ready());
        // The download's own failure, as the client describes it.
        QString expected;
        try {
            runTask(client().downloadAudio(QStringLiteral("prod_1"), audioPath(QStringLiteral("prod_1"))));
        } catch (const ServiceError& error) {
            expected = error.description();
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(m_player->error(), expected);
        QVERIFY(!QFile::exists(audioPath(QStringLiteral("prod_1"))));
    }

    // An id that cannot be a file name is refused before anything happens.
    void unsafeID()
    {
        load(detail(QStringLiteral("../escape")), client());
        QVERIFY(!m_player->loading() && !m_player->ready());
        QCOMPARE(m_player->error(), QStringLiteral("O identificador desta produção não serve como nome de arquivo."));
        QCOMPARE(m_service->requestCount(), 0);
        QVERIFY(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // An open that never ends is a failure after the time limit, and says
    // nothing about the file, which stays.
    void openThatNeverEnds()
    {
        putLocal(QStringLiteral("prod_1"), loudAudio());
        m_script.outcomes = { Status::Opening };
        QElapsedTimer clock;
        clock.start();
        load(detail(QStringLiteral("prod_1")), client());
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(!m_player->loading() && !m_player->ready());
        QCOMPARE(m_player->error(), outputTimedOut);
        QVERIFY(QFile::exists(audioPath(QStringLiteral("prod_1"))));
        QCOMPARE(m_service->requestCount(), 0);
    }

    // A local file that does not read as audio to its end, refused by the
    // player or found as the whole file is decoded at load, is deleted; with
    // a client it is downloaded once more.
    void unreadableLocalFile_data()
    {
        QTest::addColumn<QList<Status>>("outcomes");
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("error");
        const QList<Status> invalidFirst { Status::Invalid, Status::Ready };
        const QList<Status> invalid { Status::Invalid };
        const QList<Status> ready { Status::Ready };
        QTest::newRow("player refuses, downloaded again")
            << invalidFirst << garbage << true << loudAudio() << true << QString();
        QTest::newRow("player refuses, no client")
            << invalidFirst << garbage << false << QByteArray() << false << unreadable;
        QTest::newRow("downloaded again, still unreadable")
            << invalid << garbage << true << garbage << false << unreadable;
        // The player opens what it can start to play; the load reads on.
        QTest::newRow("no audio to the decoder, downloaded again")
            << ready << garbage << true << loudAudio() << true << QString();
        QTest::newRow("damaged past its first block, downloaded again")
            << ready << damagedAudio() << true << loudAudio() << true << QString();
        QTest::newRow("damaged past its first block, no client")
            << ready << damagedAudio() << false << QByteArray() << false << unreadable;
        QTest::newRow("downloaded again, still damaged")
            << ready << damagedAudio() << true << damagedAudio() << false << unreadable;
    }
    void unreadableLocalFile()
    {
        QFETCH(QList<Status>, outcomes);
        QFETCH(QByteArray, local);
        QFETCH(bool, withClient);
        QFETCH(QByteArray, served);
        QFETCH(bool, ready);
        QFETCH(QString, error);
        QVERIFY2(!local.isEmpty(), "the damaged audio could not be made");
        m_script.outcomes = outcomes;
        putLocal(QStringLiteral("prod_1"), local);
        if (withClient)
            serve(QStringLiteral("prod_1"), served);

        load(detail(QStringLiteral("prod_1")), withClient ? std::optional(client()) : std::nullopt);
        QCOMPARE(m_player->ready(), ready);
        QVERIFY(!m_player->loading());
        QCOMPARE(m_player->error(), error);
        QCOMPARE(downloads(QStringLiteral("prod_1")), withClient ? 1 : 0);
        // What is left on disk is a file that reads, or nothing.
        QCOMPARE(QFile::exists(audioPath(QStringLiteral("prod_1"))), ready);
    }

    // Downloaded audio is as private as every other local copy, whatever
    // the umask: the folders the download makes are 0700, the file 0600,
    // also when it replaces a copy that was readable by others.
    void downloadedAudioIsTheOwnersAlone_data()
    {
        QTest::addColumn<bool>("freshAccount");
        QTest::newRow("first download into a fresh account") << true;
        QTest::newRow("a damaged copy downloaded again") << false;
    }
    void downloadedAudioIsTheOwnersAlone()
    {
        QFETCH(bool, freshAccount);
        const QString root = m_folder->filePath(QStringLiteral("Zozodadi"));
        const QString account = root + QStringLiteral("/Contas/chave");
        const QString folder = freshAccount ? account + QStringLiteral("/Produções") : directory();
        AudioPlayer player(folder, FakeSoundPlayer::factory(m_script));
        const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
        if (freshAccount) {
            QVERIFY(QFile::setPermissions(m_folder->path(), shared));
        } else {
            // The player refuses the damaged copy, and reads the new one.
            m_script.outcomes = { Status::Invalid, Status::Ready };
            putLocal(QStringLiteral("prod_1"), garbage);
            QFile::setPermissions(audioPath(QStringLiteral("prod_1")),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        serve(QStringLiteral("prod_1"), loudAudio());

        const mode_t previous = ::umask(022);
        runTask(player.load(detail(QStringLiteral("prod_1")), client()));
        ::umask(previous);
        QVERIFY2(player.ready(), qPrintable(player.error()));
        QCOMPARE(downloads(QStringLiteral("prod_1")), 1);

        QCOMPARE(mode(folder + QStringLiteral("/prod_1.m4a")), 0600);
        if (freshAccount) {
            for (const QString& made : { root, root + QStringLiteral("/Contas"), account, folder })
                QVERIFY2(mode(made) == 0700, qPrintable(made + QStringLiteral(" %1").arg(mode(made), 0, 8)));
            // The folder that was there before keeps its own permissions.
            QCOMPARE(mode(m_folder->path()), 0755);
        }
    }

    void playPauseAndTheEnd()
    {
        m_player->play();
        QVERIFY(!m_player->isPlaying());

        loadReady(QStringLiteral("prod_1"));
        FakeSoundPlayer& platform = m_script.last();
        m_player->play();
        QVERIFY(m_player->isPlaying());
        // The loud first windows drive the needle while the position holds.
        QTRY_VERIFY(m_player->meter()->needle() > 0.9);
        platform.advance(1.5);
        QTRY_COMPARE(m_player->time(), 1.5);
        QCOMPARE(m_player->transportTime(), 1.5);

        m_player->pause();
        QVERIFY(!m_player->isPlaying() && !platform.isPlaying());
        QCOMPARE(m_player->time(), 1.5);
        QCOMPARE(m_player->meter()->needle(), 0.0);

        // At the end: not playing, time at the duration, needle at rest.
        m_player->toggle();
        platform.reachEnd();
        QTRY_VERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->time(), m_player->duration());
        QCOMPARE(m_player->meter()->needle(), 0.0);
    }

    // Playing after the end plays the file again, in a sound player of
    // its own: the finished one would be stopped by the late notice of its
    // end. A seek made after the end is where the new pass starts; a pause
    // while the file opens cancels the pass; a file that no longer opens
    // ends it with the failure's text.
    void playAfterTheEnd_data()
    {
        QTest::addColumn<double>("seekTo");
        QTest::addColumn<bool>("pauseWhileOpening");
        QTest::addColumn<SoundPlayer::Status>("reopened");
        QTest::addColumn<double>("startsAt"); // -1: no new pass plays
        QTest::addColumn<QString>("error");
        using S = SoundPlayer::Status;
        QTest::newRow("from the start") << -1.0 << false << S::Ready << 0.0 << QString();
        QTest::newRow("from a seek after the end") << 4.0 << false << S::Ready << 4.0 << QString();
        QTest::newRow("paused while opening") << -1.0 << true << S::Ready << -1.0 << QString();
        QTest::newRow("the file no longer opens")
            << -1.0 << false << S::Invalid << -1.0
            << QStringLiteral("O arquivo de áudio desta produção não pôde ser lido.");
    }
    void playAfterTheEnd()
    {
        QFETCH(double, seekTo);
        QFETCH(bool, pauseWhileOpening);
        QFETCH(SoundPlayer::Status, reopened);
        QFETCH(double, startsAt);
        QFETCH(QString, error);
        m_script.outcomes = { SoundPlayer::Status::Ready, reopened };
        loadReady(QStringLiteral("prod_1"));
        QPointer<FakeSoundPlayer> finished = &m_script.last();
        m_player->play();
        FakeSoundPlayer* playing = finished.data();
        if (!playing)
            QFAIL("the player let go of its pass as it started playing");
        playing->reachEnd();
        QTRY_VERIFY(!m_player->isPlaying());
        if (seekTo >= 0)
            m_player->seek(seekTo);

        m_player->toggle();
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_player->time(), std::max(seekTo, 0.0));
        QCOMPARE(m_player->transportTime(), std::max(seekTo, 0.0));
        const FakeSoundPlayer* ended = finished.data();
        QVERIFY(!ended || ended->plays() == 1);
        if (pauseWhileOpening)
            m_player->pause();
        QCOMPARE(m_script.made.size(), 2);
        // A pass that does not play is dropped once its open ends.
        const QPointer<FakeSoundPlayer> opening = m_script.made.last();
        const auto opened = [&opening] {
            const FakeSoundPlayer* pass = opening.data();
            return !pass || pass->status() != SoundPlayer::Status::Opening;
        };
        QTRY_VERIFY(opened());
        QCOMPARE(m_player->error(), error);
        if (startsAt < 0) {
            QVERIFY(!m_player->isPlaying());
            const FakeSoundPlayer* dropped = opening.data();
            QVERIFY(!dropped || dropped->plays() == 0);
            return;
        }
        FakeSoundPlayer& pass = m_script.last();
        QCOMPARE(pass.plays(), 1);
        QCOMPARE(pass.position(), startsAt);
        QCOMPARE(pass.volume(), 0.8f);
        QVERIFY(m_player->isPlaying());
        pass.advance(0.5);
        QTRY_COMPARE(m_player->time(), startsAt + 0.5);
        QVERIFY(m_player->isPlaying());
        // And it ends like the first.
        pass.reachEnd();
        QTRY_VERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->time(), m_player->duration());
    }

    void playNearTheEndStartsOver()
    {
        loadReady(QStringLiteral("prod_1"));
        m_player->seek(10 - 0.04);
        m_player->play();
        QCOMPARE(m_player->time(), 0.0);
        QCOMPARE(m_script.last().position(), 0.0);
        m_player->pause();
        m_player->seek(10 - 0.06);
        m_player->play();
        QCOMPARE(m_player->time(), 10 - 0.06);
    }

    void playRefused()
    {
        loadReady(QStringLiteral("prod_1"));
        m_script.refusesPlay = true;
        m_player->play();
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->error(), QStringLiteral("Não foi possível iniciar a reprodução."));
        // A later successful play leaves the text.
        m_script.refusesPlay = false;
        m_player->play();
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_player->error(), QStringLiteral("Não foi possível iniciar a reprodução."));
    }

    // The sound player stops by itself for want of a sound output. The
    // engine stops where the sound stopped and says why, each time anew
    // (the screen reader reads it again). A player whose output went away
    // never plays again: it is let go of, and the next play opens the file
    // in a new one from there. One that found no output is asked again by
    // the next play. An output lost while paused stopped nothing: nothing
    // is said, but the next play opens a new player all the same. Once the
    // sound plays again, what was said of its loss goes.
    void haltsForWantOfOutput_data()
    {
        QTest::addColumn<SoundPlayer::Halt>("halt");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("newPlayer");
        using H = SoundPlayer::Halt;
        const QString lost = QStringLiteral("A reprodução parou porque a saída de som foi perdida.");
        QTest::newRow("output lost while playing") << H::OutputLost << true << lost << true;
        QTest::newRow("output lost while paused") << H::OutputLost << false << QString() << true;
        QTest::newRow("no output for the play")
            << H::NoOutput << true << QStringLiteral("Não foi possível iniciar a reprodução.") << false;
    }
    void haltsForWantOfOutput()
    {
        QFETCH(SoundPlayer::Halt, halt);
        QFETCH(bool, playing);
        QFETCH(QString, error);
        QFETCH(bool, newPlayer);
        loadReady(QStringLiteral("prod_1"));
        FakeSoundPlayer& first = m_script.last();
        const QPointer<FakeSoundPlayer> watched = &first;
        m_player->play();
        first.advance(2.5);
        QTRY_COMPARE(m_player->time(), 2.5);
        if (!playing)
            m_player->pause();
        QSignalSpy errors(m_player.get(), &AudioPlayer::errorChanged);

        for (int time = 1; time <= 2; ++time) {
            first.halt(halt);
            QVERIFY(!m_player->isPlaying());
            QCOMPARE(m_player->time(), 2.5);
            QCOMPARE(m_player->transportTime(), 2.5);
            QCOMPARE(m_player->meter()->needle(), 0.0);
            QCOMPARE(m_player->error(), error);
            const auto said = std::count_if(errors.cbegin(), errors.cend(),
                [](const QList<QVariant>& arguments) { return !arguments.constFirst().toString().isEmpty(); });
            QCOMPARE(said, error.isEmpty() ? 0 : time);
            if (newPlayer)
                break;
        }
        // Let go of once its notice is over.
        if (newPlayer)
            QTRY_VERIFY(watched.isNull());

        m_player->play();
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_script.made.size(), newPlayer ? 2 : 1);
        if (newPlayer)
            QTRY_COMPARE(m_script.last().plays(), 1);
        QCOMPARE(m_script.last().position(), 2.5);
        m_script.last().advance(0.5);
        QTRY_COMPARE(m_player->time(), 3.0);
        // The sound back, what was said of its loss goes with it; a refused
        // play's text stays, as it does after any later play.
        QCOMPARE(m_player->error(), halt == SoundPlayer::Halt::OutputLost ? QString() : error);
    }

    void seekAndSkip_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("by");
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("playing");
        constexpr double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("seek 4") << 2.0 << "seek" << 4.0 << 4.0 << true;
        QTest::newRow("seek infinity: nothing") << 2.0 << "seek" << infinity << 2.0 << true;
        QTest::newRow("seek not a number: nothing")
            << 2.0 << "seek" << std::numeric_limits<double>::quiet_NaN() << 2.0 << true;
        QTest::newRow("seek -5: 0") << 2.0 << "seek" << -5.0 << 0.0 << true;
        QTest::newRow("seek past the end: paused there") << 2.0 << "seek" << 25.0 << 10.0 << false;
        QTest::newRow("skip +15 near the end") << 7.0 << "skip" << 15.0 << 10.0 << false;
        QTest::newRow("skip -15 near the start") << 7.0 << "skip" << -15.0 << 0.0 << true;
        QTest::newRow("skip +5") << 2.0 << "skip" << 5.0 << 7.0 << true;
        QTest::newRow("rewind") << 7.0 << "rewind" << 0.0 << 0.0 << false;
    }
    void seekAndSkip()
    {
        QFETCH(double, from);
        QFETCH(QString, operation);
        QFETCH(double, by);
        QFETCH(double, time);
        QFETCH(bool, playing);
        loadReady(QStringLiteral("prod_1"));
        m_player->play();
        m_player->seek(from);
        QTRY_VERIFY(m_player->meter()->needle() > 0);
        if (operation == u"seek")
            m_player->seek(by);
        else if (operation == u"skip")
            m_player->skip(by);
        else
            m_player->rewind();
        QCOMPARE(m_player->time(), time);
        QCOMPARE(m_script.last().position(), time);
        QCOMPARE(m_player->isPlaying(), playing);
        if (from != time)
            QCOMPARE(m_player->meter()->needle(), 0.0);
    }

    void currentTurn_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<qsizetype>("index");
        QTest::newRow("before any") << 5.0 << qsizetype(-1);
        QTest::newRow("9.96: early slack") << 9.96 << qsizetype(0);
        QTest::newRow("15") << 15.0 << qsizetype(0);
        QTest::newRow("20.04: late slack") << 20.04 << qsizetype(0);
        QTest::newRow("20.06: the gap") << 20.06 << qsizetype(-1);
        QTest::newRow("24.96") << 24.96 << qsizetype(1);
        QTest::newRow("30.04") << 30.04 << qsizetype(1);
        QTest::newRow("after all") << 31.0 << qsizetype(-1);
    }
    void currentTurn()
    {
        QFETCH(double, time);
        QFETCH(qsizetype, index);
        const QList<ProductionTurn> turns = detail(QStringLiteral("p")).turns();
        const std::optional<AudioPlayer::CurrentTurn> found = AudioPlayer::turnAt(turns, time);
        QCOMPARE(found ? found->index : -1, index);
        if (found)
            QCOMPARE(found->turn, turns[index]);
    }

    // The engine's current line follows its position; overlapping turns
    // give the one that started last.
    void currentTurnFollowsTime()
    {
        m_script.duration = 40;
        putLocal(QStringLiteral("prod_1"), loudAudio());
        ProductionDetail overlapping = detail(QStringLiteral("prod_1"));
        overlapping.chapters[0].turns[1].start = 18;
        load(overlapping);
        QSignalSpy changed(m_player.get(), &AudioPlayer::currentTurnChanged);
        QVERIFY(!m_player->currentTurn());
        m_player->seek(15);
        QCOMPARE(m_player->currentTurnIndex(), 0);
        m_player->seek(19);
        QCOMPARE(m_player->currentTurn()->index, 1);
        QCOMPARE(m_player->currentTurn()->turn.start, 18.0);
        m_player->seek(19.5);
        QCOMPARE(changed.count(), 2);
        m_player->stop();
        QCOMPARE(m_player->currentTurnIndex(), -1);
    }

    void volume()
    {
        QSignalSpy changed(m_player.get(), &AudioPlayer::volumeChanged);
        m_player->setVolume(1.5);
        QCOMPARE(m_player->volume(), 1.5);
        loadReady(QStringLiteral("prod_1"));
        QCOMPARE(m_script.last().volume(), 1.0f);
        m_player->setVolume(0.25);
        QCOMPARE(m_script.last().volume(), 0.25f);
        m_player->setVolume(-1);
        QCOMPARE(m_script.last().volume(), 0.0f);
        QCOMPARE(m_player->volume(), -1.0);
        QCOMPARE(changed.count(), 3);
        m_player->setVolume(-1);
        QCOMPARE(changed.count(), 3);
    }

    // Unloading another production keeps the engine; unloading its own or
    // stopping empties it and stops the sound player.
    void unloadAndStop()
    {
        loadReady(QStringLiteral("prod_1"));
        m_player->play();
        m_player->unload(QStringLiteral("prod_2"));
        QVERIFY(m_player->isPlaying());
        m_player->unload(QStringLiteral("prod_1"));
        QVERIFY(!m_player->production() && !m_player->isPlaying() && !m_player->ready());
        QCOMPARE(m_player->time(), 0.0);
        QCOMPARE(m_player->audioDuration(), 0.0);
        QCOMPARE(m_script.stops, 1);
        QVERIFY(m_script.made.last().isNull());
    }
};

QTEST_GUILESS_MAIN(AudioPlayerTest)
#include "AudioPlayerTest.moc"
