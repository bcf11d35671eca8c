#include "App/ReviewSnapshots.h"

#include "Models/AudioPlayer.h"
#include "Support/ReporterReview.h"
#include "Testing/TaskRunner.h"
#include "Views/ViewFixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Zozodadi;
using namespace Zozodadi::Testing;
using namespace ViewFixture;

// The review's snapshots on the sample model, taken in process.
class ReviewSnapshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The main window's script page may load the sample before the run does:
    // the run then waits for that load, so its seek to 6 s reaches the opened
    // audio and the playing snapshot plays on from there.
    void aLoadAlreadyUnderWayIsAwaited()
    {
        ViewsFixture f;
        QTemporaryDir folder;
        const std::unique_ptr<AppModel> model = ReporterReview::makeModel(folder.path(), f.telemetry);
        const ViewEnvironment environment { *model, SymbolIcons::shared(), f.motion.preference(), f.windows, f.panels };
        AudioPlayer* player = model->player();
        QCoro::Task<void> first = player->load(ReporterReview::sample());
        QVERIFY(player->loading());

        runTask(ReviewSnapshots::capture(*model, folder.filePath(u"fotos"_s), environment), 60000);
        QVERIFY2(player->error().isEmpty(), qPrintable(player->error()));
        QVERIFY(player->ready() && !player->isPlaying());
        QVERIFY2(player->time() > 6, qPrintable(QString::number(player->time())));
    }
};

QTEST_MAIN(ReviewSnapshotsTest)
#include "ReviewSnapshotsTest.moc"
