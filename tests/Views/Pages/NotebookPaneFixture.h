#pragma once

// What the tests of the notebook pane's pages share: a notebook on the fake
// service with its sources, productions and their details, a model
// connected to it, and the pane on a sheet of paper inside a recorder canvas
// at a given scale.

#include "Look/BundledFonts.h"
#include "Views/Pages/NotebookView.h"
#include "Views/Shared/PaperPage.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <memory>

namespace NotebookPaneFixture {

using namespace ViewFixture;

using PaneTesting::addScaleRows;
using PaneTesting::scaleName;
using PaneTesting::smallestScale;
using PaneTesting::type;

// The visible button of `parent`'s tree that reads `text`.
template <class Button = QAbstractButton> Button* buttonNamed(QWidget* parent, const QString& text)
{
    for (Button* button : parent->findChildren<Button*>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Chooses the entry `text` of an open menu by clicking it.
inline bool choose(QMenu* menu, const QString& text)
{
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

using PanePage = PaneTesting::PaperPage<NotebookView>;

// The notebook "nb-1" on the fake service with the sources, productions and
// details the test puts here before open().
struct Pane : ViewsFixture {
    Notebook book = notebook(notebookID, u"Caderno de campo"_s);
    QList<Source> sources;
    QList<Production> productions;
    QHash<QString, ProductionDetail> details;
    std::unique_ptr<PanePage> page;

    ~Pane()
    {
        page.reset();
        QCoreApplication::processEvents();
    }

    void routeNotebook()
    {
        service.route("GET", "/v1/notebooks/nb-1/sources", answer(sources));
        service.route("GET", "/v1/notebooks/nb-1/conversations", answer(QList<Conversation>()));
        service.route("GET", "/v1/notebooks/nb-1/productions", answer(productions));
        for (auto detail = details.cbegin(); detail != details.cend(); ++detail)
            service.route("GET", "/v1/productions/" + detail.key().toUtf8(), answer(detail.value()));
    }

    // Connects the model to the notebook; the requests so far are
    // forgotten.
    AppModel& open()
    {
        routeNotebook();
        connected({ book });
        settle();
        service.clearRequests();
        return *model;
    }

    // Shows the pane at `scale` (the model made first).
    NotebookView& show(qreal scale = 1, QSizeF design = QSizeF(760, 640))
    {
        page = std::make_unique<PanePage>(environment(), scale, design);
        page->show();
        settle();
        return *page->view;
    }

    NotebookSession& session() const { return *model->session(); }
    NotebookView& view() const { return *page->view; }
};

} // namespace NotebookPaneFixture
