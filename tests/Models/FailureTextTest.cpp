/*
 * Checks what `failureText()` makes of whatever is being handled at the moment it is called. Each
 * row throws one kind of value: the project's own errors, the service's and the archive's give
 * their Portuguese description. A standard library exception gives "Erro inesperado." and its
 * English message is expected at info level. A thrown non-exception also gives "Erro inesperado."
 * and is not logged.
 */
#include "Models/FailureText.h"

#include "Services/LocalArchive.h"
#include "Services/ServiceError.h"
#include "Text/DescribedError.h"

#include <QTest>
#include <filesystem>
#include <functional>

using namespace Qt::StringLiterals;
using namespace Zozodadi;

// Lets a `std::function` be a data column's type.
Q_DECLARE_METATYPE(std::function<void()>)

// What the user reads of a failure: the project's own errors say it in
// Portuguese; whatever else is thrown speaks the system's language, which
// only the log gets.
class FailureTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureText_data()
    {
        QTest::addColumn<std::function<void()>>("failing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("ours") << std::function<void()>([] { throw DescribedError(u"O Radedavu não está mais instalado."_s); })
                              << u"O Radedavu não está mais instalado."_s << QString();
        QTest::newRow("the service's") << std::function<void()>([] { throw ServiceError::unauthorized(); })
                                       << ServiceError::unauthorized().description() << QString();
        QTest::newRow("the archive's")
            << std::function<void()>([] { throw ArchiveError(ArchiveError::Kind::Write, u"/x"_s, u"permissão negada"_s); })
            << u"Não foi possível gravar /x: permissão negada"_s << QString();
        QTest::newRow("the standard library's")
            << std::function<void()>([] {
                   throw std::filesystem::filesystem_error(
                       "cannot create directory", std::make_error_code(std::errc::no_such_file_or_directory));
               })
            << u"Erro inesperado."_s << u"cannot create directory"_s;
        QTest::newRow("not an exception") << std::function<void()>([] { throw 42; }) << u"Erro inesperado."_s
                                          << QString();
    }
    void failureText()
    {
        QFETCH(std::function<void()>, failing);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        // Registered before the throw so the expected info message is consumed. QTest then fails
        // the row if that message never comes. The escape matches the text literally.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QRegularExpression::escape(logged)));
        QString read;
        try {
            failing();
        } catch (...) {
            // Called inside the handler, where the thrown value is still the current exception it
            // takes no argument for.
            read = Zozodadi::failureText();
        }
        // If `failing` throws nothing, `read` stays empty and the comparison fails.
        QCOMPARE(read, text);
    }
};

QTEST_GUILESS_MAIN(FailureTextTest)
#include "FailureTextTest.moc"
