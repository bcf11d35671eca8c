#include "App/ReviewSnapshots.h"

#include "Models/Audio/AudioPlayer.h"
#include "Models/ReporterReview.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TaskRunner.h"
#include "Views/Shared/ViewFixture.h"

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

    // A snapshot is the window at the size asked, at one pixel per point; a
    // window that cannot take that size is a failure and writes nothing.
    void aSnapshotHasTheSizeAsked_data()
    {
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("written");
        QTest::newRow("fits") << QSize(0, 0) << true;
        QTest::newRow("a minimum above the size") << QSize(300, 200) << false;
    }
    void aSnapshotHasTheSizeAsked()
    {
        QFETCH(QSize, minimum);
        QFETCH(bool, written);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"foto.png"_s);
        auto* view = new QWidget;
        view->setMinimumSize(minimum);
        view->setStyleSheet(u"background: #204080"_s);
        view->setAttribute(Qt::WA_StyledBackground);
        if (written) {
            runTask(ReviewSnapshots::captureView(view, QSize(240, 160), path));
            const QImage image(path);
            QCOMPARE(image.size(), QSize(240, 160));
            QCOMPARE(image.pixelColor(120, 80), QColor(0x20, 0x40, 0x80));
        } else {
            QVERIFY_THROWS_EXCEPTION(
                ReviewSnapshots::SnapshotError, runTask(ReviewSnapshots::captureView(view, QSize(240, 160), path)));
            QVERIFY(!QFile::exists(path));
        }
    }
};

ZOZODADI_SOUND_TEST_MAIN(ReviewSnapshotsTest)
#include "ReviewSnapshotsTest.moc"
