#include "Views/Setup/InspectorView.h"

#include "Views/Styles/ScrollBarLook.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/NotebookSession.h"
#include "Views/Missions/CompactMissionPanel.h"
#include "Views/Setup/FormatTile.h"
#include "Views/Setup/NotebookPrivacy.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/RadioKeys.h"
#include "Views/Setup/ServiceProbe.h"
#include "Views/Setup/TabOrder.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace Zozodadi {

const QString InspectorView::formatGroup = QStringLiteral("Formato");

qsizetype InspectorView::gridStep(qsizetype index, int key, qsizetype count, int columns)
{
    if (count <= 0 || columns <= 0 || index < 0 || index >= count)
        return index;
    switch (key) {
    case Qt::Key_Right:
        return (index + 1) % count;
    case Qt::Key_Left:
        return (index + count - 1) % count;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const qsizetype column = index % columns;
        // The rows that hold a tile in this column.
        const qsizetype rows = (count - 1 - column) / columns + 1;
        const qsizetype row = index / columns;
        const qsizetype next = key == Qt::Key_Down ? (row + 1) % rows : (row + rows - 1) % rows;
        return next * columns + column;
    }
    default:
        return index;
    }
}

InspectorView::InspectorView(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setPaperLook(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Where the sheet is cut (a short screen), a bar says that the rest lies
    // below: this desktop has no scroll indicators that show only while
    // scrolling.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    applyScrollBarLook(m_scroll->verticalScrollBar(), 1);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A stop of its own, as the paper's pages are, from which the keys
    // scroll what takes no focus (the service test's steps, say). Only the
    // keys stop there: a click on what takes no focus (a format's key that
    // is not the picked one) leaves the focus where it was, rather than
    // putting it, and its edge, round the whole form.
    FocusLanding::markArea(m_scroll, QStringLiteral("Nova produção"));
    m_scroll->setFocusPolicy(Qt::TabFocus);
    outer->addWidget(m_scroll);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    m_stack = stack;
    stack->setContentsMargins(paddingX, paddingTop, paddingX, paddingBottom);
    // The bar, where it shows, stands in the right padding: the grid keeps
    // its width and its right edge.
    m_scroll->verticalScrollBar()->installEventFilter(this);
    stack->setSpacing(spacing);

    stack->addWidget(new SectionLabel(QStringLiteral("Nova produção"), content));

    // The tiles stand in a group of their own, named for assistive
    // technology.
    QWidget* tiles = RadioKeys::holder(formatGroup, content);
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(gridSpacing);
    grid->setVerticalSpacing(gridSpacing);
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
    const QList<FormatKind>& formats = FormatKind::allCases();
    QList<QAbstractButton*> keys;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const FormatKind format = formats[i];
        auto* tile = new FormatTile(format, m_environment.icons, tiles);
        keys << tile;
        tile->setSelected(format == m_selectedFormat);
        tile->installEventFilter(this);
        connect(tile, &FormatTile::clicked, this, [this, format] { pick(format); });
        grid->addWidget(tile, int(i) / columns, int(i) % columns);
        m_tiles << tile;
    }
    RadioKeys::group(keys, formatGroup, this);
    stack->addWidget(tiles);

    m_notebookPart = new QWidget(content);
    m_notebookStack = new QVBoxLayout(m_notebookPart);
    m_notebookStack->setContentsMargins(0, 0, 0, 0);
    m_notebookStack->setSpacing(spacing);
    m_card = new CompactMissionPanel(m_environment, m_notebookPart);
    m_notebookStack->addWidget(m_card);
    m_notebookStack->addWidget(new SectionLabel(QStringLiteral("Caderno"), m_notebookPart));
    m_privacy = new NotebookPrivacy(m_environment.model, Notebook {}, m_notebookPart);
    m_notebookStack->addWidget(m_privacy);
    stack->addWidget(m_notebookPart);

    stack->addWidget(new SectionLabel(QStringLiteral("Serviço"), content));
    m_probe = new ServiceProbe(m_environment.model, m_environment.motion, content);
    stack->addWidget(m_probe);
    stack->addStretch(1);
    m_scroll->setWidget(content);

    AppModel& model = m_environment.model;
    connect(&model, &AppModel::sessionChanged, this, [this] {
        followSession();
        refresh();
    });
    connect(&model, &AppModel::notebooksChanged, this, &InspectorView::refresh);
    // Once the section has taken in the change: the key that was pressed is
    // disabled meanwhile, and the focus leaving it scrolls to the top.
    connect(&model, &AppModel::probeChanged, this, &InspectorView::revealProbe, Qt::QueuedConnection);
    connect(&model, &AppModel::selectedNotebookIDChanged, this, &InspectorView::refresh);
    followSession();
    refresh();
}

InspectorView::~InspectorView()
{
    disconnect(m_missionConnection);
}

QWidget* InspectorView::missionCard() const
{
    return m_card->isVisibleTo(this) ? m_card : nullptr;
}

NotebookPrivacy* InspectorView::privacy() const
{
    return m_notebookPart->isVisibleTo(this) ? m_privacy : nullptr;
}

void InspectorView::pick(FormatKind format)
{
    // The picked key stays lit however often it is pressed.
    for (FormatTile* tile : std::as_const(m_tiles))
        tile->setSelected(tile->format() == format);
    if (m_selectedFormat == format)
        return;
    m_selectedFormat = format;
    if (m_form)
        m_form->setFormat(format);
}

bool InspectorView::eventFilter(QObject* watched, QEvent* event)
{
    if (QScrollBar* bar = m_scroll->verticalScrollBar();
        watched == bar && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const int right = paddingX - (event->type() == QEvent::Show ? bar->sizeHint().width() : 0);
        m_stack->setContentsMargins(paddingX, paddingTop, std::max(0, right), paddingBottom);
        return QWidget::eventFilter(watched, event);
    }
    auto* tile = qobject_cast<FormatTile*>(watched);
    if (!tile || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    const bool arrow = key == Qt::Key_Right || key == Qt::Key_Left || key == Qt::Key_Down || key == Qt::Key_Up;
    if (!arrow || (press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    // Qt's own walk of a radio group goes by the keys' places in a line; the
    // grid is walked here instead, and the key reached is picked as the
    // group's arrows pick.
    const qsizetype next = gridStep(m_tiles.indexOf(tile), key, m_tiles.size(), columns);
    if (next >= 0 && next < m_tiles.size()) {
        FormatTile* reached = m_tiles[next];
        reached->click();
        reached->setFocus(key == Qt::Key_Left || key == Qt::Key_Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
    return true;
}

void InspectorView::revealProbe()
{
    // The section's new height, and the content's, before measuring.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_scroll->ensureWidgetVisible(m_probe, 0, 0);
    const QPoint top = m_probe->mapTo(m_scroll->widget(), QPoint(0, 0));
    m_scroll->ensureVisible(top.x(), top.y() + m_probe->height() - 1, 0, 0);
}

void InspectorView::followSession()
{
    disconnect(m_missionConnection);
    m_session = m_environment.model.session();
    if (m_session)
        m_missionConnection = connect(m_session.get(), &NotebookSession::missionChanged, this, &InspectorView::refresh);
}

void InspectorView::dropForm()
{
    if (!m_form)
        return;
    // Its state goes with it: the form shown next starts afresh.
    m_form->hide();
    m_form->deleteLater();
    m_form = nullptr;
}

void InspectorView::refresh()
{
    const std::optional<Notebook> notebook = m_environment.model.selectedNotebook();
    const bool open = m_session && notebook;
    m_notebookPart->setVisible(open);
    if (!open) {
        m_card->setRun(std::nullopt);
        dropForm();
        return;
    }
    m_privacy->setNotebook(*notebook);

    // The card shows itself while it has a run.
    const std::optional<MissionRun>& mission = m_session->mission();
    m_card->setRun(mission, m_session->missionSummary());
    if (mission && !mission->finished()) {
        // The focus that was on the form (on "Produzir" as it started the
        // mission) goes to the card that shows the mission, not on down the
        // sheet.
        QWidget* focused = QApplication::focusWidget();
        if (m_form && focused && (focused == m_form || m_form->isAncestorOf(focused))) {
            const QList<QWidget*> cardStops = TabOrder::within(m_card);
            if (!cardStops.isEmpty())
                cardStops.first()->setFocus(Qt::OtherFocusReason);
        }
        dropForm();
        return;
    }
    if (m_form) {
        m_form->setSession(m_session);
        m_form->setNotebook(*notebook);
        return;
    }
    m_form = new ProductionForm(m_environment, m_selectedFormat, m_session, *notebook, m_notebookPart);
    m_notebookStack->insertWidget(1, m_form);
    connect(m_form, &ProductionForm::tabStopsChanged, this, &InspectorView::orderTabs);
    orderTabs();
}

void InspectorView::orderTabs()
{
    QList<QWidget*> stops;
    for (FormatTile* tile : std::as_const(m_tiles))
        stops << tile;
    stops << TabOrder::within(m_card);
    if (m_form)
        stops << m_form->tabStops();
    stops << TabOrder::within(m_privacy) << TabOrder::within(m_probe);
    TabOrder::chain(stops);
}

} // namespace Zozodadi
