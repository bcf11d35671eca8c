#include "App/QtTranslations.h"

#include "Models/NotebookFiles.h"
#include "Support/BundledFonts.h"
#include "Views/Shared/DialogFilePanels.h"
#include "Views/Window/ConversationsSection.h"
#include "Views/Window/ListTesting.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <memory>

using namespace ListTesting;
using namespace PaneTesting;

namespace {

QDateTime secondsAgo(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - seconds, Qt::UTC);
}

Conversation dated(const QString& id, qint64 age)
{
    Conversation made = conversation(id);
    made.title = u"Conversa "_s + id;
    made.updatedAt = secondsAgo(age);
    return made;
}

// A button's or a menu item's words, without the mark of its shortcut key.
QString words(QString text)
{
    return text.remove(u'&');
}

// What the open panel showed, read while it was open.
struct PanelWords {
    QString accept;
    QString cancel;
    QString lookIn;
    QString fileType;
};

} // namespace

// The application as a user whose desktop speaks Brazilian Portuguese sees
// it: the test runs under LANG=pt_BR.UTF-8 (see tests/App/CMakeLists.txt),
// and Qt's own texts are loaded as the application loads them at start.
class UserLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        // The user's locale, not one the test chose.
        QCOMPARE(QLocale().name(), u"pt_BR"_s);
        QVERIFY(Zozodadi::QtTranslations::install(*QCoreApplication::instance(), QLocale()));
    }

    // The panel that opens notebooks is Qt's own dialog: its buttons and
    // labels are Portuguese.
    void theOpenPanelSpeaksPortuguese()
    {
        std::optional<PanelWords> seen;
        // Read once the panel runs its own loop, then closed as a user would.
        auto* reader = new QTimer(this);
        connect(reader, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            reader->stop();
            PanelWords read;
            for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
                const QDialogButtonBox::ButtonRole role = dialog->findChild<QDialogButtonBox*>()->buttonRole(button);
                (role == QDialogButtonBox::AcceptRole ? read.accept : read.cancel) = words(button->text());
            }
            read.lookIn = dialog->findChild<QLabel*>(u"lookInLabel"_s)->text();
            read.fileType = dialog->findChild<QLabel*>(u"fileTypeLabel"_s)->text();
            seen = read;
            dialog->reject();
        });
        reader->start(20);

        Zozodadi::DialogFilePanels panels;
        const QStringList chosen = panels.open({ .title = {},
            .contentTypes = { NotebookFiles::contentType },
            .allowsMultipleSelection = true,
            .packagesAsFiles = true });
        delete reader;
        QVERIFY(chosen.isEmpty());
        QVERIFY(seen);
        QCOMPARE(seen->cancel, u"Cancelar"_s);
        QVERIFY2((QStringList { u"Abrir"_s, u"Escolher"_s, u"Selecionar"_s }.contains(seen->accept)),
            qPrintable(seen->accept));
        QCOMPARE(seen->lookIn, u"Procurar em:"_s);
        QCOMPARE(seen->fileType, u"Arquivos do tipo:"_s);
    }

    // The conversations list dates its rows in the words of the user's
    // locale, and its search field's menu is Portuguese.
    void theConversationsListSpeaksPortuguese()
    {
        ViewsFixture f;
        connectedWith(f, {}, { dated(u"c-1"_s, 8 * 60), dated(u"c-2"_s, 30 * 3600) });
        ShownSection<ConversationsSection> shown(f);
        QCOMPARE(detailsOf(shown.section->rows()), (QStringList { u"há 8 minutos"_s, u"ontem"_s }));

        const std::unique_ptr<QMenu> menu(shown.section->searchField()->createStandardContextMenu());
        QStringList items;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items << words(action->text()).section(u'\t', 0, 0);
        }
        QVERIFY2(items.contains(u"Copiar"_s) && items.contains(u"Colar"_s) && items.contains(u"Recortar"_s),
            qPrintable(items.join(u", "_s)));
    }
};

QTEST_MAIN(UserLanguageTest)
#include "UserLanguageTest.moc"
