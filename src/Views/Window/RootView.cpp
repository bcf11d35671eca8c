#include "Views/Window/RootView.h"

#include "Look/ReporterLayout.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Deck/ReporterPlayerBar.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Pages/NoNotebookState.h"
#include "Views/Placement/WindowFit.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Setup/NewProductionSheet.h"
#include "Views/Shared/Announcer.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Window/Announcements.h"
#include "Views/Window/NotebookPicker.h"
#include "Views/Window/PageTools.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/PaperStatus.h"
#include "Views/Window/RecorderFace.h"

#include <QApplication>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace Zozodadi {

static_assert(RootView::statusFrame.width() == PaperStatus::designSize.width()
    && RootView::statusFrame.height() == PaperStatus::designSize.height());

const QString RootView::exportAlertTitle = QStringLiteral("Não foi possível exportar");

RootView::RootView(const ViewEnvironment& environment, ReporterAssets& assets, ReporterTab initialTab, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_assets(assets)
    , m_tab(initialTab)
    , m_face(new RecorderFace(assets, this))
    , m_wordmark(new FaceWordmark(m_face))
    , m_gear(new SettingsGear(environment.icons, m_face))
    , m_picker(new NotebookPicker(environment, m_face))
    , m_tools(nullptr)
    , m_paper(nullptr)
    , m_status(nullptr)
    , m_announcer(new Announcer(m_face))
{
    setMinimumSize(ReporterLayout::minimum.toSize());
    // Sheets and alerts, and the windows opened from this one, stand over
    // the face, wherever it stands in the window.
    WindowFit::centreOver(m_face);
    reporterFrame(m_wordmark, wordmarkFrame.x(), wordmarkFrame.y(), wordmarkFrame.width(), wordmarkFrame.height());
    reporterFrame(m_gear, gearFrame.x(), gearFrame.y(), gearFrame.width(), gearFrame.height());
    reporterFrame(m_picker, pickerFrame.x(), pickerFrame.y(), pickerFrame.width(), pickerFrame.height());
    connect(m_gear, &QAbstractButton::clicked, this, [this] { m_environment.windows.open(SettingsView::windowID); });

    // The layers above the transport are made after it, so they lie over it.
    buildDeck();
    for (qsizetype i = 0; i < qsizetype(ReporterTabs::all.size()); ++i) {
        const ReporterTab page = ReporterTabs::all[std::size_t(i)];
        auto* key = new PageKey(page, m_face);
        reporterFrame(
            key, pageKeyLeft + pageKeyPitch * qreal(i), pageKeyFrame.y(), pageKeyFrame.width(), pageKeyFrame.height());
        connect(key, &QAbstractButton::clicked, this, [this, page] { select(page); });
        m_pageKeys.append(key);
    }
    m_tools = new PageTools(environment, m_face);
    reporterFrame(m_tools, toolsFrame.x(), toolsFrame.y(), toolsFrame.width(), toolsFrame.height());
    m_paper = new PaperPages(environment, m_face);
    const QRectF paper = ReporterLayout::paper;
    reporterFrame(m_paper, paper.x(), paper.y(), paper.width(), paper.height());
    m_status = new PaperStatus(environment, m_face);
    reporterFrame(m_status, statusFrame.x(), statusFrame.y(), statusFrame.width(), statusFrame.height());
    if (m_playerBar)
        m_playerBar->raise();

    connect(m_tools, &PageTools::backRequested, this, [this] { setPage(m_tab, false); });
    connect(m_tools, &PageTools::newProductionRequested, this, &RootView::showNewProduction);
    connect(m_tools, &PageTools::exportFailed, this, &RootView::showExportError);
    connect(m_paper, &PaperPages::itemOpened, this, [this] { setPage(m_tab, true); });
    connect(m_paper, &PaperPages::productionOpened, this, [this] { setPage(ReporterTab::script, m_sourceDetail); });

    AppModel& model = m_environment.model;
    connect(&model, &AppModel::selectedNotebookIDChanged, this, &RootView::notebookChanged);
    // A new session is no change of focus: the notebook handler has the say.
    auto* follow = new SessionFollow(model, this);
    follow->on({ &NotebookSession::focusChanged }, [this] { focusChanged(); });
    connect(&model, &AppModel::playerChanged, this, &RootView::buildDeck);
    new Announcements(m_environment, m_announcer, this);
    // A focus lost in the window (its holder deleted) lands on the page.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now && old && isAncestorOf(old))
            settleFocusLater();
    });
    setPage(m_tab, m_sourceDetail);
    applyLook();
    // Given when the window first becomes active; a window that takes the
    // view in later gives it again then (see event()).
    m_picker->setFocus(Qt::OtherFocusReason);
}

RootView::~RootView()
{
    // The children about to go must not land a focus on a view in teardown.
    disconnect(qApp, nullptr, this, nullptr);
}

qreal RootView::scale() const
{
    return m_face->scale();
}

QRect RootView::faceRect(QSize size)
{
    // Rounded to whole pixels: the side the view fills is filled exactly,
    // and the other side's scale differs from it by less than half a pixel.
    const QSize face = (ReporterLayout::size * ReporterLayout::scale(QSizeF(size))).toSize().boundedTo(size);
    return { QPoint((size.width() - face.width()) / 2, (size.height() - face.height()) / 2), face };
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_face->setGeometry(faceRect(size()));
    const qreal shownAt = m_lookScale;
    applyLook();
    // A new scale changes every text's size, and each layout it moves asks
    // to be laid out again on a later turn. For a window on screen they are
    // laid out now: the frame at the new size (drawn as the resize ends)
    // shows them where they stay, instead of a frame of the old places and
    // at once another that has to wait for the display to take the first.
    // The first size, as the window shows, is laid out with the rest of
    // what it shows.
    if (shownAt > 0 && m_lookScale != shownAt && isVisible())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void RootView::paintEvent(QPaintEvent* event)
{
    // The band round the face, in the face's own surround colour.
    const QRegion band = event->region() - m_face->geometry();
    if (band.isEmpty())
        return;
    QPainter painter(this);
    for (const QRect& rect : band)
        painter.fillRect(rect, RecorderFace::strip);
}

QList<std::pair<QWidget*, bool>> RootView::keyboardOrder() const
{
    // The parts of the face in the order the keyboard takes them; within a
    // part, its widgets in the window's focus chain (their own order).
    QList<QWidget*> parts { m_picker };
    for (PageKey* key : m_pageKeys)
        parts.append(key);
    parts << m_tools << m_paper << m_status << m_transport << m_playerBar << m_gear;
    QList<QList<QWidget*>> inPart(parts.size());
    const auto partOf = [&](QWidget* widget) -> qsizetype {
        for (QWidget* step = widget; step && step != m_face; step = step->parentWidget()) {
            const qsizetype found = parts.indexOf(step);
            if (found >= 0)
                return found;
        }
        return -1;
    };
    QWidget* top = window();
    for (QWidget* widget = top->nextInFocusChain(); widget && widget != top; widget = widget->nextInFocusChain()) {
        const qsizetype part = partOf(widget);
        if (part >= 0 && parts[part])
            inPart[part].append(widget);
    }
    QList<std::pair<QWidget*, bool>> order;
    for (const QList<QWidget*>& widgets : std::as_const(inPart)) {
        for (QWidget* widget : widgets) {
            const bool stop = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled()
                && widget->isVisibleTo(this) && !widget->focusProxy();
            order.append({ widget, stop });
        }
    }
    return order;
}

QList<QWidget*> RootView::tabStops() const
{
    QList<QWidget*> stops;
    for (const auto& [widget, stop] : keyboardOrder()) {
        if (stop)
            stops.append(widget);
    }
    return stops;
}

bool RootView::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Sent before Qt gives the window its focus back: what it would give
        // back must still be there to take it. The first time, nothing held
        // it yet: the picker, where the face starts.
        const bool first = !m_wasActive;
        m_wasActive = true;
        QWidget* held = window()->focusWidget();
        if (!held || !held->isVisible() || !held->isEnabled())
            FocusLanding::land(first ? m_picker : focusLanding());
    }
    return QWidget::event(event);
}

QWidget* RootView::focusLanding() const
{
    if (QWidget* landing = m_paper->focusLanding())
        return landing;
    return m_pageKeys[qsizetype(m_tab)];
}

void RootView::settleFocusLater()
{
    m_settle.request();
}

void RootView::settleFocus()
{
    // An inactive window lands its focus when it becomes active again.
    if (!isActiveWindow())
        return;
    QWidget* held = QApplication::focusWidget();
    if (held && held->isVisible() && held->isEnabled())
        return;
    FocusLanding::land(focusLanding());
}

bool RootView::focusNextPrevChild(bool next)
{
    const QList<std::pair<QWidget*, bool>> order = keyboardOrder();
    const qsizetype count = order.size();
    QWidget* focused = QApplication::focusWidget();
    if (focused && !focused->isVisible() && isAncestorOf(focused)) {
        // Not a Tab: Qt moves the focus off a widget being hidden. It waits
        // for the change under way to end, then lands on the page.
        focused->clearFocus();
        return true;
    }
    // Where the focus stands in the order: its own place, or that of the
    // part of a widget that holds it (a viewport, a field's inside).
    qsizetype at = -1;
    for (qsizetype i = 0; i < count && at < 0; ++i) {
        if (order[i].first == focused)
            at = i;
    }
    for (qsizetype i = count - 1; i >= 0 && at < 0 && focused; --i) {
        if (order[i].first->isAncestorOf(focused))
            at = i;
    }
    if (at < 0)
        at = next ? count - 1 : 0;
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = ((at + (next ? step : -step)) % count + count) % count;
        if (order[i].second) {
            order[i].first->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void RootView::applyLook()
{
    const qreal s = ReporterLayout::scale(QSizeF(size()));
    if (s <= 0 || qFuzzyCompare(s, m_lookScale))
        return;
    m_lookScale = s;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::ink);
    colours.setColor(QPalette::Text, Theme::ink);
    colours.setColor(QPalette::ButtonText, Theme::ink);
    colours.setColor(QPalette::Highlight, Theme::accent);
    colours.setColor(QPalette::Link, Theme::accent);
    colours.setColor(QPalette::Base, Theme::background);
    colours.setColor(QPalette::Window, Theme::background);
    setPalette(colours);
    setFont(Theme::text(bodyTextSize * s));
}

void RootView::buildDeck()
{
    AudioPlayer* player = m_environment.model.player();
    // A new account brings a new player: the deck and the bar are made anew
    // on it, in the old ones' places among the layers.
    QWidget* above = m_pageKeys.isEmpty() ? nullptr : m_pageKeys.first();
    delete m_transport;
    delete m_playerBar;
    m_transport = nullptr;
    m_playerBar = nullptr;
    if (!player)
        return;
    m_transport = new ReporterTransport(*player, m_environment.motion, m_assets, m_environment.icons, m_face);
    reporterFrame(m_transport, 0, 0, ReporterLayout::size.width(), ReporterLayout::size.height());
    m_playerBar = new ReporterPlayerBar(*player, m_assets, m_environment.icons, m_face, m_transport->frames());
    reporterFrame(m_playerBar, playerBarFrame.x(), playerBarFrame.y(), playerBarFrame.width(), playerBarFrame.height());
    if (above)
        m_transport->stackUnder(above);
    m_transport->show();
    m_playerBar->show();
}

void RootView::setPage(ReporterTab tab, bool sourceDetail)
{
    m_tab = tab;
    m_sourceDetail = sourceDetail;
    for (PageKey* key : std::as_const(m_pageKeys))
        key->setShown(key->page() == tab);
    m_tools->setPage(tab, sourceDetail);
    m_paper->setPage(tab, sourceDetail);
}

void RootView::select(ReporterTab tab)
{
    setPage(tab, false);
    if (tab != ReporterTab::script)
        return;
    const std::shared_ptr<NotebookSession> session = m_environment.model.session();
    if (!session)
        return;
    // The production shown last, while it is still listed: the session keeps
    // a deleted production's detail, and that one must not come back. Else
    // the first listed production.
    const QList<Production>& listed = session->productions();
    std::optional<QString> id;
    if (const std::optional<ProductionDetail>& detail = session->productionDetail()) {
        for (const Production& production : listed) {
            if (production.id == detail->id)
                id = production.id;
        }
    }
    if (!id && !listed.isEmpty())
        id = listed.first().id;
    if (id)
        session->setFocus(NotebookFocus::production(*id));
}

void RootView::focusChanged()
{
    const std::shared_ptr<NotebookSession> session = m_environment.model.session();
    if (!session || m_notebookChanging)
        return;
    if (session->focus().kind() == NotebookFocus::Kind::production)
        setPage(ReporterTab::script, false);
    else
        setPage(ReporterTab::sources, true);
}

void RootView::notebookChanged()
{
    m_notebookChanging = true;
    QTimer::singleShot(0, this, [this] { m_notebookChanging = false; });
    setPage(ReporterTab::script, false);
    if (AudioPlayer* player = m_environment.model.player())
        player->stop();
}

void RootView::showNewProduction()
{
    if (m_newProduction || !m_environment.model.session())
        return;
    auto* sheet = new NewProductionSheet(m_environment, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_newProduction = sheet;
    sheet->open();
}

void RootView::showExportError(const QString& message)
{
    if (m_exportAlert)
        m_exportAlert->close();
    auto* alert = new QMessageBox(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(exportAlertTitle);
    OutsideText::setAlertTexts(alert, exportAlertTitle, message);
    setAlertLook(alert, m_environment.icons);
    QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ReporterButtonStyle::apply(ok);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    m_exportAlert = alert;
    alert->open();
}

} // namespace Zozodadi
