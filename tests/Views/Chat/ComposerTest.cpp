#include "Views/Chat/ChatFixture.h"
#include "Views/Chat/PrivacyBanner.h"
#include "Views/Shared/TextBlock.h"

#include <QAccessible>
#include <QPushButton>

using namespace ChatFixture;
using ReviewGrab::distance;

namespace {

// The colour at the middle of the send button, as drawn on the input row.
QColor buttonFace(QAbstractButton* button)
{
    QWidget* row = button->parentWidget();
    const QImage image = row->grab().toImage();
    const QPoint middle = button->geometry().center();
    // Beside the arrow, inside the circle.
    return image.pixelColor(middle + QPoint(-button->width() / 4, button->height() / 4));
}

QPushButton* allowButton(const Composer* composer)
{
    for (QPushButton* button : composer->banner()->findChildren<QPushButton*>()) {
        if (button->text() == u"Permitir"_s)
            return button;
    }
    return nullptr;
}

void sendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

} // namespace

// The composer and the privacy banner at the foot of the chat, on a model
// connected to the fake service.
class ComposerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ReviewGrab::bundleFile(u"Icons/arrow.up.svg"_s)),
            "the build tree's bundle has no icons: build the target zozodadi_resources");
        BundledFonts::registerFonts();
    }

    // The button and Ctrl+Return agree: a question leaves by either only
    // while nothing holds it back, and the button is dimmed to 0.3 while
    // something does.
    void sendsOnlyWhenTheButtonWould_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("alreadySending");
        QTest::addColumn<bool>("sends");
        const QString question = u"Quem assina a ata?"_s;
        QTest::newRow("can send") << question << true << true << false << true;
        QTest::newRow("blank draft") << u"  \n  "_s << true << true << false << false;
        QTest::newRow("processing off") << question << false << true << false << false;
        QTest::newRow("not connected") << question << true << false << false << false;
        QTest::newRow("a question on its way") << question << true << true << true << false;
    }
    void sendsOnlyWhenTheButtonWould()
    {
        QFETCH(QString, draft);
        QFETCH(bool, permitted);
        QFETCH(bool, connected);
        QFETCH(bool, alreadySending);
        QFETCH(bool, sends);
        Chat f;
        f.book.externalProcessing = permitted;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        f.service.route("POST", "/v1/conversations/c-1/messages",
            FakeResponse::held(answer(exchange(conversation(u"c-1"_s, 4), u"q-2"_s, u"a-2"_s))));
        ConversationView& view = f.open();
        Composer* composer = view.composer();
        QAbstractButton* button = composer->sendButton();
        if (alreadySending) {
            f.ask(u"A primeira."_s);
            QTRY_COMPARE(f.service.heldCount(), 1);
            f.service.clearRequests();
        }
        if (!connected) {
            f.service.route("GET", "/v1/access", refusal(500));
            runTask(f.model->refresh());
            QVERIFY(!f.model->connection().isConnected());
            f.service.clearRequests();
        }
        type(f.field(), draft);
        QCOMPARE(f.session().draft(), draft);
        QTRY_COMPARE(button->isEnabled(), sends);
        const QColor face = buttonFace(button);
        const QColor expected = sends ? Theme::accent : ReviewGrab::blend(Theme::accent, Theme::card, 0.3);
        QVERIFY2(distance(face, expected) <= 6, qPrintable(face.name() + u' ' + expected.name()));

        QTest::keyClick(f.field(), Qt::Key_Return, Qt::ControlModifier);
        if (sends) {
            QTRY_COMPARE(posted(f), QStringList { u"POST /v1/conversations/c-1/messages"_s });
            return;
        }
        settle();
        QCOMPARE(posted(f), QStringList());
        // The key neither sent nor made a line.
        QCOMPARE(f.field()->toPlainText(), draft);
        QCOMPARE(f.session().draft(), draft);
        // Nor does a click on the dimmed button.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
        QCOMPARE(posted(f), QStringList());
    }

    // Ctrl+Return sends, with Shift or without, on either Return key; a
    // held key does not send again; Return alone, or with Shift, makes a new
    // line.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<bool>("newLine");
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << true << false;
        QTest::newRow("Ctrl+Shift+Return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << true << false;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false
                                    << true << false;
        QTest::newRow("Ctrl+Return repeated")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << false << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << false << true;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false << true;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, sends);
        QFETCH(bool, newLine);
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        f.service.route(
            "POST", "/v1/conversations/c-1/messages", answer(exchange(conversation(u"c-1"_s, 4), u"q-2"_s, u"a-2"_s)));
        f.open();
        type(f.field(), u"Qual é a pauta?"_s);
        sendKey(f.field(), key, Qt::KeyboardModifiers(modifiers), autoRepeat);
        if (sends) {
            QTRY_COMPARE(posted(f), QStringList { u"POST /v1/conversations/c-1/messages"_s });
            QTRY_COMPARE(f.field()->toPlainText(), QString());
            return;
        }
        settle();
        QCOMPARE(posted(f), QStringList());
        QCOMPARE(f.session().draft(), newLine ? u"Qual é a pauta?\n"_s : u"Qual é a pauta?"_s);
    }

    // The field takes the keyboard focus each time the composer is shown,
    // and the draft lives in the session, not in the field.
    void focusAndDraft()
    {
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        ConversationView& view = f.open();
        f.page->canvas.activateWindow();
        QTRY_VERIFY(f.field()->hasFocus());
        QCOMPARE(f.field()->placeholderText(), u"Pergunte sobre as fontes"_s);
        QAbstractButton* button = view.composer()->sendButton();
        QCOMPARE(button->toolTip(), u"Enviar (Ctrl+↩)"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), u"Enviar"_s);

        type(f.field(), u"Rascunho"_s);
        button->setFocus();
        view.hide();
        view.show();
        QTRY_VERIFY(f.field()->hasFocus());

        // Made anew, the chat shows the session's draft.
        f.page = std::make_unique<ChatPage>(f.environment(), 1, QSizeF(760, 720));
        f.page->show();
        QCOMPARE(f.field()->toPlainText(), u"Rascunho"_s);
        // And the session's changes reach the field.
        f.session().setDraft(u"Outro texto"_s);
        QCOMPARE(f.field()->toPlainText(), u"Outro texto"_s);
    }

    // From one line to six, then no taller; the button stays level with
    // the field's bottom edge.
    void fieldGrows_data() { addScaleRows(); }
    void fieldGrows()
    {
        QFETCH(qreal, scale);
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        f.answerCitedPassages();
        ConversationView& view = f.open(scale);
        QTextEdit* field = f.field();
        QAbstractButton* button = view.composer()->sendButton();
        const qreal line = QFontMetricsF(field->font()).height();
        QCOMPARE(field->font().pixelSize(), qRound(17 * f.page->scale()));
        const auto lines = [&] { return field->height() / line; };
        QVERIFY2(std::abs(lines() - 1) < 0.1, qPrintable(QString::number(lines())));
        type(field, u"um\ndois\ntrês"_s);
        // Lines are laid out on whole pixels: a little taller than the face.
        QTRY_VERIFY2(std::abs(lines() - 3) < 0.15, qPrintable(QString::number(lines())));
        QTRY_COMPARE(button->geometry().bottom(), field->geometry().bottom());
        ReviewGrab::grab(view.composer(), u"composer-three-lines-"_s + scaleName(scale));
        type(field, u"\nquatro\ncinco\nseis\nsete\noito\nnove"_s);
        QTRY_VERIFY2(std::abs(lines() - 6) < 0.15, qPrintable(QString::number(lines())));
        const int six = field->height();
        type(field, u"\ndez"_s);
        settle();
        QCOMPARE(field->height(), six);
        QTRY_COMPARE(button->geometry().bottom(), field->geometry().bottom());
        // A long line wraps into the same field.
        field->clear();
        type(field, u"palavra "_s.repeated(60));
        QTRY_VERIFY(lines() > 1.9);
    }

    // An error of several lines, or one long word, shows whole above the
    // field.
    void errorShowsInFull_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::newRow("several lines") << QByteArray("primeira linha\\nsegunda linha\\nterceira linha");
        QTest::newRow("one long word") << QByteArray("x").repeated(400);
    }
    void errorShowsInFull()
    {
        QFETCH(QByteArray, detail);
        Chat f;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        f.service.route("POST", "/v1/conversations/c-1/messages", refusal(503, detail));
        ConversationView& view = f.open();
        f.ask(u"Pergunta"_s);
        TextBlock* error = view.composer()->errorLine();
        QTRY_VERIFY(error->isVisible());
        const QString text = error->toPlainText();
        QVERIFY(text.startsWith(u"O serviço falhou ao atender o pedido (503): "_s));
        QVERIFY(text.endsWith(u"terceira linha"_s) || text.endsWith(u"xxx"_s));
        const qreal line = QFontMetricsF(Theme::text(12)).height();
        QVERIFY2(error->height() >= 3 * line - 1, qPrintable(QString::number(error->height())));
        QCOMPARE(error->height(), error->heightForWidth(error->width()));
        QVERIFY(error->width() <= view.composer()->width());
        QCOMPARE(error->document()->size().height(), qreal(error->height()));
    }

    // The banner names the role models' providers, and "Permitir" sends an
    // update that carries the permission alone; once the notebook comes
    // back permitted, the banner goes.
    void banner_data() { addScaleRows(); }
    void banner()
    {
        QFETCH(qreal, scale);
        Chat f;
        f.book.externalProcessing = false;
        f.hold(u"c-1"_s, Chat::exchanges(u"c-1"_s, 1));
        f.answerCitedPassages();
        ConversationView& view = f.open(scale);
        QList<RoleModel> models { roleModel(u"roteirista"_s), roleModel(u"narrador"_s), roleModel(u"revisor"_s) };
        models[0].provider = u"openai"_s;
        models[1].provider = u"elevenlabs"_s;
        models[2].provider = u"openai"_s;
        f.service.route("GET", "/v1/models", answer(models));
        runTask(f.model->refresh());
        Composer* composer = view.composer();
        PrivacyBanner* banner = composer->banner();
        QTRY_VERIFY(banner->isVisible());
        QStringList texts;
        for (const TextBlock* text : banner->findChildren<TextBlock*>())
            texts << text->toPlainText();
        // Each as tall as its lines at the width it has.
        for (const TextBlock* text : banner->findChildren<TextBlock*>())
            QCOMPARE(text->height(), text->heightForWidth(text->width()));
        QCOMPARE(texts,
            (QStringList { u"Para conversar, este caderno precisa enviar trechos das fontes a elevenlabs, openai."_s,
                u"Sem essa permissão, nada das fontes sai do serviço."_s }));
        // Above the error line and the field.
        QVERIFY(banner->geometry().bottom() < f.field()->mapTo(composer, QPoint(0, 0)).y());
        // The texts stand 12 units right of the 22-unit lock inside the
        // 12-unit inset; "Permitir" keeps at least 8 units and the row's
        // spacing on both sides of that gap from them.
        const qreal s = banner->scale();
        const TextBlock* line = banner->findChildren<TextBlock*>().constFirst();
        QCOMPARE(line->x(), qRound(12 * s) + qRound(22 * s) + qRound(12 * s));
        QVERIFY(allowButton(composer)->x() - (line->geometry().right() + 1) >= qRound(8 * s) + 2 * qRound(12 * s));
        ReviewGrab::grab(f.page->paper, u"chat-banner-"_s + scaleName(scale));

        // A refused permission leaves the banner.
        QPushButton* allow = allowButton(composer);
        QVERIFY(allow);
        f.service.clearRequests();
        f.service.route("PATCH", "/v1/notebooks/nb-1", refusal(422));
        QTest::mouseClick(allow, Qt::LeftButton, {}, allow->rect().center());
        QTRY_COMPARE(posted(f), QStringList { u"PATCH /v1/notebooks/nb-1"_s });
        settle();
        QVERIFY(banner->isVisible());

        Notebook permitted = f.book;
        permitted.externalProcessing = true;
        f.service.clearRequests();
        f.service.route("PATCH", "/v1/notebooks/nb-1", answer(permitted));
        QTest::mouseClick(allow, Qt::LeftButton, {}, allow->rect().center());
        QTRY_VERIFY(!banner->isVisible());
        QCOMPARE(posted(f), QStringList { u"PATCH /v1/notebooks/nb-1"_s });
        QCOMPARE(f.service.lastRequest().body, QByteArray(R"({"external_processing":true})"));
        // The input row is now the composer's first item.
        QTRY_COMPARE(f.field()->parentWidget()->geometry().top(), composer->contentsMargins().top());
    }
};

QTEST_MAIN(ComposerTest)
#include "ComposerTest.moc"
