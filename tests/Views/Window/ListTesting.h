#pragma once

// What the tests of the paper's lists share: the paper placed on a canvas of
// a window's size as the page places a list (8 units in from the paper's
// sides, 16 from its top), a notebook's lists as the fake service answers
// them, and right clicks and menu choices made through the window system.

#include "Look/ReporterLayout.h"
#include "Views/Shared/ViewFixture.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Window/Row.h"

#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

namespace ListTesting {

using namespace ViewFixture;

// The two window sizes the lists are looked at in.
inline const QSize largeWindow { 1296, 864 };
inline const QSize smallWindow { 1120, 747 };

inline const QByteArray sourcesPath = "/v1/notebooks/nb-1/sources";
inline const QByteArray conversationsPath = "/v1/notebooks/nb-1/conversations";
inline const QByteArray productionsPath = "/v1/notebooks/nb-1/productions";

// The face of a window of `window` pixels with its paper, holding the lists
// placed on it one under the other, 32 units apart.
class Page {
public:
    ReporterCanvas canvas;
    PaneTesting::Paper* paper;

    explicit Page(QSize window = largeWindow)
    {
        canvas.setAutoFillBackground(true);
        QPalette colours = canvas.palette();
        colours.setColor(QPalette::Window, QColor(0x27, 0x28, 0x26));
        canvas.setPalette(colours);
        canvas.resize(window);
        paper = new PaneTesting::Paper(QSize());
        paper->setParent(&canvas);
        paper->setFont(Theme::text(17 * scale()));
        const QRectF area = ReporterLayout::paper;
        reporterFrame(paper, area.x(), area.y(), area.width(), area.height());
        m_column = new QVBoxLayout(paper);
        const int side = qRound(8 * scale());
        const int top = qRound(16 * scale());
        m_column->setContentsMargins(side, top, side, top);
        m_column->setSpacing(qRound(32 * scale()));
        m_column->addStretch(1);
    }

    qreal scale() const { return canvas.scale(); }

    template <class Section> Section* place(Section* section)
    {
        m_column->insertWidget(m_column->count() - 1, section);
        section->setScale(scale());
        return section;
    }

    void show()
    {
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    }

    // The paper as drawn, written as `name`.png for review.
    QImage grab(const QString& name) { return ReviewGrab::grab(paper, name); }

private:
    QVBoxLayout* m_column;
};

// A section of type `Section` on a page, counting the times it opens what
// was chosen.
template <class Section> struct ShownSection {
    Page page;
    int opened = 0;
    Section* section;

    explicit ShownSection(ViewsFixture& f, QSize window = largeWindow)
        : page(window)
        , section(page.place(new Section(f.environment(), [this] { ++opened; })))
    {
        page.show();
    }

    QList<Row*> rows() const
    {
        const auto shown = section->rows();
        return QList<Row*>(shown.cbegin(), shown.cend());
    }
};

// The window sizes, as the rows of a test's table.
inline void windowSizes()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("large") << largeWindow;
    QTest::newRow("small") << smallWindow;
}

// The file name of the window size, for grab names.
inline QString sizeName(QSize window)
{
    return QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
}

// A fixture whose notebook "nb-1" lists these sources, conversations and
// productions, and whose model has connected; the requests of the check and
// of the first load are forgotten.
inline AppModel& connectedWith(ViewsFixture& f, const QList<Source>& sources, const QList<Conversation>& conversations,
    const QList<Production>& productions = {})
{
    f.service.route("GET", sourcesPath, answer(sources));
    f.service.route("GET", conversationsPath, answer(conversations));
    f.service.route("GET", productionsPath, answer(productions));
    return f.connected({ notebook(notebookID) });
}

inline QStringList titlesOf(const QList<Row*>& rows)
{
    QStringList titles;
    for (const Row* row : rows)
        titles << row->content().title;
    return titles;
}

inline QStringList detailsOf(const QList<Row*>& rows)
{
    QStringList details;
    for (const Row* row : rows)
        details << row->content().detail.value_or(QStringLiteral("—"));
    return details;
}

// Which rows are drawn selected, as 0 and 1.
inline QList<int> selectionOf(const QList<Row*>& rows)
{
    QList<int> selected;
    for (const Row* row : rows)
        selected << (row->content().selected ? 1 : 0);
    return selected;
}

// A right click in the middle of `target`, as the mouse gives it.
inline void rightClick(QWidget* target)
{
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, target->mapTo(window, target->rect().center()));
    QCoreApplication::processEvents();
}

// The menu open now, if any.
inline QMenu* openMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

inline QStringList itemsOf(QMenu* menu)
{
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->text();
    return items;
}

// Clicks the item `text` of the open menu; false when no menu is open or it
// has no such item.
inline bool choose(const QString& text)
{
    QMenu* menu = openMenu();
    if (!menu)
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            PaneTesting::click(menu, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

} // namespace ListTesting
