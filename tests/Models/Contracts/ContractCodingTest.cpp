#include "Models/Contracts/Contracts.h"

#include <QTest>

class ContractCodingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void smoke()
    {
        const auto nb = ContractCoding::decoder().decode<Notebook>(QByteArrayLiteral(R"({"id":"n1","title":"T","external_processing":true,"created_at":"2024-05-01T12:34:56.123456+00:00","updated_at":"2024-05-01T12:34:56Z","x":1})"));
        QCOMPARE(nb.id, QStringLiteral("n1"));
        qDebug() << ContractCoding::encoder().encode(nb);
    }
};

QTEST_GUILESS_MAIN(ContractCodingTest)
#include "ContractCodingTest.moc"
