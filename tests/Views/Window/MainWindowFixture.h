#pragma once
// What the tests of the main window share: a notebook on the fake service
// with its sources, conversations, productions and their details, a model
// connected to it, and the root view shown as a window of a given size.
#include "Look/BundledFonts.h"
#include "Look/ReporterAssets.h"
#include "Testing/TestMedia.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Window/RecorderFace.h"
#include "Views/Window/RootView.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <memory>

namespace MainWindowFixture {

using namespace ViewFixture;

// The size the window is reviewed at, and the smallest window.
inline const QSize reviewSize { 1296, 864 };
inline const QSize smallestSize { 1120, 747 };

inline Production titled(const QString& id, const QString& title, const QString& format = u"podcast"_s)
{
    Production made = production(id, format);
    made.title = title;
    return made;
}

inline ProductionDetail detailOf(const Production& listed)
{
    ProductionDetail made = detail(listed.id, listed.title);
    made.format = listed.format;
    made.variant = listed.variant;
    return made;
}

// What the window tests set up once: the bundled fonts, Brazilian Portuguese
// as the default locale, and a 12 s audio piece in `media` for the service
// to send, read into `audio`. False when the audio could not be made.
inline bool setUpWindowTests(const QTemporaryDir& media, QByteArray& audio)
{
    BundledFonts::registerFonts();
    QLocale::setDefault(QLocale(u"pt_BR"_s));
    const QString path = media.filePath(u"p-1.m4a"_s);
    if (!TestMedia::makeAac(path, 12, 0.5))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    audio = file.readAll();
    return true;
}

// The id and title of the notebook at `index` of listOfNotebooks(): as
// short as they come, so that a list of a million stays under the list's
// cap.
inline QString listedID(qsizetype index)
{
    return QString::number(index, 36);
}
inline QString listedTitle(qsizetype index)
{
    return QString::number(index + 1);
}

// The service's answer listing `count` notebooks, written directly: a
// million records through the contract coding would take longer to write
// than the program to read.
inline QByteArray listOfNotebooks(qsizetype count)
{
    QByteArray json;
    json.reserve(count * 132 + 2);
    json += '[';
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            json += ',';
        json += "{\"id\":\"" + listedID(i).toUtf8() + "\",\"title\":\"" + listedTitle(i).toUtf8()
            + "\",\"external_processing\":false,\"created_at\":\"2024-05-01T12:00:00Z\","
              "\"updated_at\":\"2024-05-01T12:00:00Z\"}";
    }
    json += ']';
    return json;
}

// Routes `answering` for a window that connects with a list of one notebook
// and takes in `list` at the next connection check; whatever else the window
// asks for is empty. What follows the second check is the long list's
// arrival alone, not the window's first turn to the connected state.
inline void routeLongListLater(Zozodadi::Testing::FakeService& answering, const QByteArray& list)
{
    answering.route("GET", "/v1/access", answer(serviceInfo()));
    answering.route(
        "GET", "/v1/notebooks", QList { FakeResponse::json(200, listOfNotebooks(1)), FakeResponse::json(200, list) });
    answering.route("GET", "/v1/models", answer(QList<RoleModel> {}));
    answering.route("GET", "/v1/voices", answer(QList<Voice> {}));
    answering.route("GET", "/v1/settings/providers", answer(QList<ProviderStatus> {}));
    answering.setFallback([](const Zozodadi::Testing::RecordedRequest&) { return FakeResponse::json(200, "[]"); });
}

struct Window : ViewsFixture {
    Notebook book = notebook(notebookID, u"Caderno de campo"_s);
    QList<Notebook> others;
    QList<Voice> voices;
    QList<Source> sources;
    QList<Conversation> conversations;
    QList<Production> productions;
    QHash<QString, ProductionDetail> details;
    std::unique_ptr<RootView> root;

    ~Window()
    {
        // Sheets and alerts are the window's children: they go with it.
        root.reset();
        QCoreApplication::processEvents();
    }

    void routeNotebook()
    {
        service.route("GET", "/v1/notebooks/nb-1/sources", answer(sources));
        service.route("GET", "/v1/notebooks/nb-1/conversations", answer(conversations));
        service.route("GET", "/v1/notebooks/nb-1/productions", answer(productions));
        for (auto each = details.cbegin(); each != details.cend(); ++each)
            service.route("GET", "/v1/productions/" + each.key().toUtf8(), answer(each.value()));
    }

    // Another notebook, listed after the first, with nothing in it.
    void addEmptyNotebook(const Notebook& other)
    {
        others.append(other);
        const QByteArray lists = "/v1/notebooks/" + other.id.toUtf8();
        service.route("GET", lists + "/sources", answer(QList<Source>()));
        service.route("GET", lists + "/conversations", answer(QList<Conversation>()));
        service.route("GET", lists + "/productions", answer(QList<Production>()));
    }

    // A listed production with its detail on the service.
    void addProduction(const Production& listed, std::optional<ProductionDetail> withDetail = std::nullopt)
    {
        productions.append(listed);
        details.insert(listed.id, withDetail ? *withDetail : detailOf(listed));
    }

    // Connects the model to the notebooks; the requests so far are
    // forgotten.
    AppModel& open()
    {
        routeNotebook();
        return openRouted();
    }
    // As open(), with the notebook already on the service: a test that
    // times the opening leaves out the fake service's own making of its
    // answers.
    AppModel& openRouted()
    {
        connected(QList<Notebook> { book } + others, voices);
        settle();
        service.clearRequests();
        return *model;
    }

    // The root view as a window of `size` (the model made first).
    RootView& show(QSize size = reviewSize, ReporterTab tab = ReporterTab::script)
    {
        root = std::make_unique<RootView>(environment(), ReporterAssets::shared(), tab);
        root->resize(size);
        root->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(root.get())); }();
        settle();
        return *root;
    }

    NotebookSession& session() const { return *model->session(); }

    // A point of the design space in the window's pixels.
    QPoint at(QPointF design) const { return root->face()->pos() + (design * root->scale()).toPoint(); }
    QPoint centreOf(const QRectF& frame) const { return at(frame.center()); }

    // A click at a point of the window, delivered through the window system.
    void click(QPoint point)
    {
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
    }
    void click(QWidget* widget) { click(widget->mapTo(root.get(), widget->rect().center())); }
};

// The popup menu open now, once it shows.
inline QMenu* openMenu()
{
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    });
    return menu;
}

// The texts of a menu's entries, "-" for a separator, "(off)" after a
// disabled entry and "(✓)" after a checked one.
inline QStringList entriesOf(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            texts << u"-"_s;
            continue;
        }
        QString text = action->text();
        if (!action->isEnabled())
            text += u" (off)"_s;
        if (action->isIconVisibleInMenu() && !action->icon().isNull())
            text += u" (✓)"_s;
        texts << text;
    }
    return texts;
}

// Chooses the entry `text` of an open menu by clicking it.
inline bool choose(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

} // namespace MainWindowFixture
