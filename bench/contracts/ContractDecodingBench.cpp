// Times ContractCoding::decoder().decode<ProductionDetail>() of a generated
// production detail of about 10 MB against QJsonDocument::fromJson() of the
// same bytes, and prints the ratio (goal: at most 1.5).

#include "Models/Contracts/Contracts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace Zozodadi;

namespace {

// Builds the same text from the same seed on every run, so the encoded bytes never vary between
// runs; word i is vocabulary[(seed * 7 + i * 13) % 12], e.g. seed 0 gives "caderno fonte trecho …"
// (indices 0, 1, 2).
QString words(int seed, int count)
{
    static const QStringList vocabulary = { QStringLiteral("caderno"), QStringLiteral("fonte"),
        QStringLiteral("trecho"), QStringLiteral("produção"), QStringLiteral("citação"), QStringLiteral("voz"),
        QStringLiteral("capítulo"), QStringLiteral("missão"), QStringLiteral("[risos]"), QStringLiteral("análise"),
        QStringLiteral("ouvinte"), QStringLiteral("história") };
    QStringList picked;
    for (int i = 0; i < count; ++i)
        picked.append(vocabulary.at((seed * 7 + i * 13) % vocabulary.size()));
    return picked.join(u' ');
}

// 340 chapters of 70 turns make 23,800 turns of 40 words each; the clock gains 7.25 s per turn, so
// the duration comes to 172,550 s.
ProductionDetail generatedDetail()
{
    ProductionDetail detail;
    detail.id = QStringLiteral("prod-0001");
    detail.notebookId = QStringLiteral("nb-0001");
    detail.missionId = QStringLiteral("mission-0001");
    detail.format = QStringLiteral("podcast");
    detail.variant = QStringLiteral("mesa_redonda");
    detail.title = QStringLiteral("Uma produção grande");
    detail.createdAt = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::UTC);
    for (int v = 0; v < 4; ++v)
        detail.voices.append({ QStringLiteral("role%1").arg(v), QStringLiteral("papel %1").arg(v),
            QStringLiteral("Voz %1").arg(v), QStringLiteral("voice-%1").arg(v) });
    double clock = 0;
    for (int c = 0; c < 340; ++c) {
        // The chapter starts at the running clock; its end of 0 is replaced once its turns have
        // advanced the clock.
        ProductionChapter chapter { QStringLiteral("unit-%1").arg(c), words(c, 5), clock, 0, {} };
        for (int t = 0; t < 70; ++t) {
            // n numbers the turns across the whole production, so role n % 4 cycles through the
            // four voices above.
            const int n = c * 70 + t;
            QList<QString> passages;
            // Turn n gets n % 4 passages, so the lists cycle through 0, 1, 2 and 3 entries.
            for (int p = 0; p < n % 4; ++p)
                passages.append(QStringLiteral("passage-%1-%2").arg(n).arg(p));
            chapter.turns.append({ QStringLiteral("role%1").arg(n % 4), QStringLiteral("fala"), words(n, 40), clock,
                clock + 7.25, passages });
            clock += 7.25;
        }
        chapter.end = clock;
        detail.chapters.append(std::move(chapter));
    }
    detail.duration = clock;
    detail.warnings = { QStringLiteral("Trecho sem fonte no capítulo 3") };
    return detail;
}

// The result of each run outlives its timing: freeing it is not decoding.
template <class Work> qint64 medianNanoseconds(int runs, Work work)
{
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto result = work();
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    // Takes the middle of the sorted times; with 15 runs that is index 7. runs must be at least 1.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    const QByteArray json = ContractCoding::encoder().encode(generatedDetail());
    // Decodes once outside the timing so the printed turn count shows that the typed round trip
    // works on these bytes.
    const qsizetype turnCount = ContractCoding::decoder().decode<ProductionDetail>(json).turns().size();
    out << "JSON: " << json.size() / (1024.0 * 1024.0) << " MB, " << turnCount << " turns\n";

    const int runs = 15;
    const qint64 raw = medianNanoseconds(runs, [&] { return QJsonDocument::fromJson(json); });
    const qint64 decoded
        = medianNanoseconds(runs, [&] { return ContractCoding::decoder().decode<ProductionDetail>(json); });

    out << "QJsonDocument::fromJson:           " << raw / 1e6 << " ms\n";
    out << "decode<ProductionDetail>:          " << decoded / 1e6 << " ms\n";
    out << "ratio (decode / raw parse, goal <= 1.5): " << double(decoded) / double(raw) << "\n";
    // Exits 0 whatever the ratio; the goal is only printed.
    return 0;
}
