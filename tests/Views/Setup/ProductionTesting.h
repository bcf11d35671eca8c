#pragma once

// What the production-setup view tests share: a notebook "nb-1" on the fake
// service with a ready source, three voice personas and two role models; the
// model connected to it; the inspector shown in a window of the sheet's size;
// and small ways to press, type and find things as a user would.

#include "Look/BundledFonts.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Shared/ReviewGrab.h"
#include "Views/Shared/ViewFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace ProductionTesting {

using namespace ViewFixture;

// Clicks the middle of a widget, or `at` within it.
inline void click(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    QVERIFY(widget);
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.value_or(widget->rect().center()));
}

// Types `text` key by key into `widget`, as a keyboard does (QTest::keyClicks
// takes only ASCII).
inline void type(QWidget* widget, const QString& text)
{
    widget->setFocus();
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// The visible button under `root` whose text or spoken name is `name`.
template <class Button = QAbstractButton> Button* button(const QWidget* root, const QString& name)
{
    for (Button* found : root->findChildren<Button*>()) {
        if (found->isVisibleTo(root->window()) && (found->text() == name || found->accessibleName() == name))
            return found;
    }
    return nullptr;
}

// Whether a visible label under `root` reads `text`.
inline bool showsText(const QWidget* root, const QString& text)
{
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root->window()) && label->text() == text)
            return true;
    }
    return false;
}

// A grab for review once what the last changes asked for is laid out and
// drawn, the mission card's rows moved in.
inline QImage grabSettled(QWidget* widget, const QString& name)
{
    settle(400);
    return ReviewGrab::grab(widget, name);
}

inline QJsonObject bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The last request with this method and path.
inline std::optional<RecordedRequest> lastTo(
    const FakeService& service, const QByteArray& method, const QByteArray& path)
{
    const QList<RecordedRequest> all = service.requests();
    for (auto request = all.crbegin(); request != all.crend(); ++request) {
        if (request->method == method && request->path() == path)
            return *request;
    }
    return std::nullopt;
}

struct Setup : ViewsFixture {
    Notebook book = notebook(notebookID, u"Caderno de campo"_s);
    QList<Source> sources { source(u"s-1"_s, SourceStatus::ready) };
    QList<Voice> voices { voice(u"v-1"_s, u"Ana Luiza"_s), voice(u"v-2"_s, u"Bruno"_s), voice(u"v-3"_s, u"Clara"_s) };
    QList<RoleModel> roles;
    std::unique_ptr<PaneTesting::Paper> window;
    InspectorView* view = nullptr;

    Setup()
    {
        BundledFonts::registerFonts();
        book.externalProcessing = true;
        RoleModel writer = roleModel(u"roteirista"_s);
        writer.label = u"Roteiro"_s;
        writer.model = u"gpt-4.1"_s;
        RoleModel speech = roleModel(u"voz"_s);
        speech.label = u"Vozes"_s;
        speech.provider = u"elevenlabs"_s;
        speech.model = u"eleven_v3"_s;
        speech.available = false;
        roles = { writer, speech };
    }
    ~Setup()
    {
        window.reset();
        QCoreApplication::processEvents();
    }

    // Connects the model to the service with `notebooks` (the notebook of
    // the fixture unless told otherwise) and waits for the session's
    // sources. The requests so far are forgotten.
    AppModel& connectService(std::optional<QList<Notebook>> notebooks = std::nullopt)
    {
        service.route("GET", "/v1/notebooks/nb-1/sources", answer(sources));
        service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList<Conversation>()));
        service.route("GET", "/v1/notebooks/nb-1/productions", answer(QList<Production>()));
        routeCheck(notebooks.value_or(QList { book }), voices);
        service.route("GET", "/v1/models", answer(roles));
        AppModel& made = make();
        runTask(made.refresh());
        if (made.session())
            [&] { QTRY_COMPARE(made.session()->sources().size(), sources.size()); }();
        settle();
        service.clearRequests();
        return made;
    }

    // The inspector in a window the size of the new-production sheet's
    // content.
    InspectorView& show(QSize size = QSize(540, 750))
    {
        window = std::make_unique<PaneTesting::Paper>(size);
        auto* fill = new QVBoxLayout(window.get());
        fill->setContentsMargins(0, 0, 0, 0);
        view = new InspectorView(environment(), window.get());
        fill->addWidget(view);
        window->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window.get())); }();
        return *view;
    }

    NotebookSession& session() const { return *model->session(); }
};

} // namespace ProductionTesting
