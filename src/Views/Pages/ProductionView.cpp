#include "Views/Pages/ProductionView.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/Audio/AudioPlayer.h"
#include "Models/NotebookSession.h"
#include "Views/Chat/SessionLookups.h"
#include "Views/Pages/ActionsButton.h"
#include "Views/Pages/ChapterHeader.h"
#include "Views/Pages/DeckProductionView.h"
#include "Views/Pages/DisclosureGroup.h"
#include "Views/Pages/FlowSheet.h"
#include "Views/Pages/TurnRow.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/LazyColumn.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Shared/ReporterTab.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal scriptInsetX = 4;
constexpr qreal scriptBottom = 32;
constexpr qreal headerSpacing = 14;
constexpr qreal headerBelow = 28;
constexpr qreal titleSize = 39;
constexpr qreal titleGap = 8;
constexpr qreal actionsSide = 25;
constexpr qreal warningSize = 12;
constexpr qreal warningSpacing = 4;
constexpr qreal warningsTop = 4;
constexpr qreal chapterAbove = 28;
constexpr qreal chapterBelow = 10;
// Heights of entries not built yet: a title on one line with its rule, a
// chapter heading, a line of two lines.
constexpr qreal headerEstimate = 100;
constexpr qreal chapterEstimate = 60;
constexpr qreal lineEstimate = 90;

constexpr std::chrono::milliseconds followDuration { 300 };

QWidget* withMargins(QWidget* content, const QMargins& margins)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(margins);
    column->addWidget(content);
    return holder;
}

} // namespace

struct ProductionView::Entry {
    enum class Kind { header, chapter, line } kind = Kind::header;
    qsizetype chapter = 0;
    qsizetype turn = 0;
    qsizetype flat = 0;
};

qsizetype ProductionView::flatIndex(const ProductionDetail& detail, qsizetype chapter, qsizetype turn)
{
    qsizetype before = 0;
    for (qsizetype c = 0; c < chapter && c < detail.chapters.size(); ++c)
        before += detail.chapters[c].turns.size();
    return before + turn;
}

QString ProductionView::warningsTitle(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" avisos das checagens");
}

ProductionView::ProductionView(
    const ViewEnvironment& environment, std::shared_ptr<NotebookSession> session, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_session(std::move(session))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(m_session.get(), &NotebookSession::productionDetailChanged, this, &ProductionView::sync);
    connect(&m_environment.model, &AppModel::playerChanged, this, [this] {
        followPlayer();
        load();
    });
    // The page builds all it shows anew for a scale: a window being resized
    // gets it once, where it stops.
    auto* watch = new DesignScaleWatch(this, DesignScaleWatch::When::atRest);
    connect(watch, &DesignScaleWatch::scaleChanged, this, &ProductionView::applyScale);
    m_scale = watch->scale();
    followPlayer();
    sync();
}

ProductionView::~ProductionView() = default;

void ProductionView::followPlayer()
{
    delete m_playerLink;
    m_playerLink = new QObject(this);
    AudioPlayer* player = m_environment.model.player();
    if (!player)
        return;
    connect(player, &AudioPlayer::currentTurnChanged, m_playerLink, [this] {
        mark();
        follow();
    });
    connect(player, &AudioPlayer::productionChanged, m_playerLink, [this] { mark(); });
    m_watchedTurn = player->currentTurn() ? std::optional(player->currentTurn()->index) : std::nullopt;
    mark();
}

void ProductionView::sync()
{
    const std::optional<ProductionDetail>& detail = m_session->productionDetail();
    if (detail == m_detail && (m_content || m_stale))
        return;
    const bool otherProduction = !m_detail || !detail || m_detail->id != detail->id;
    m_detail = detail;
    refresh();
    if (otherProduction)
        load();
}

void ProductionView::refresh()
{
    // Built when it shows, once, at the scale it shows at: a page made
    // before its window has its size, or thrown away unseen, costs nothing.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    // The script shown, in a fresh copy or a new look, is shown again where
    // the reader is.
    if (m_shown == Shown::script && m_column && m_detail && !m_detail->deck && m_builtID == m_detail->id)
        fillScript();
    else
        rebuild();
}

void ProductionView::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (m_content) {
        column->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_scroll = nullptr;
    m_column = nullptr;
    m_actions = nullptr;
    m_deck = nullptr;
    m_entries.clear();
    m_lineEntries.clear();
    m_marked = -1;
    m_keyLine = 0;
    m_builtID = m_detail ? std::optional(m_detail->id) : std::nullopt;

    if (!m_detail) {
        m_shown = Shown::waiting;
        m_content = new QWidget(this);
        auto* centred = new QVBoxLayout(m_content);
        auto* spinner = new Spinner(m_environment.icons, Spinner::Size::regular, m_content);
        spinner->setScale(m_scale);
        centred->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (m_detail->deck) {
        m_shown = Shown::deck;
        m_deck = new DeckProductionView(m_environment, *m_detail, m_session, this);
        m_content = m_deck;
    } else {
        m_shown = Shown::script;
        buildScript();
    }
    column->addWidget(m_content);
    // The content takes the page's size before it shows: shown at the size
    // a new widget has, its layouts would lay its texts out there first (the
    // deck's title a letter to a line), then again at the page's.
    if (isVisible())
        m_content->setGeometry(contentsRect().marginsRemoved(column->contentsMargins()));
    m_content->show();
    // Laid out now, not on the layout's next pass: the window may paint
    // before that pass (a page built as it shows is built while its window
    // is being exposed), and would show the page's content at the size a
    // widget has before any layout.
    if (isVisible())
        column->activate();
    mark();
}

void ProductionView::buildScript()
{
    m_column = LazyColumn::inScrollArea(this, m_scale);
    m_scroll = m_column->area();
    FocusLanding::markArea(m_scroll, ReporterTabs::rawValue(ReporterTab::script));
    m_content = m_scroll;
    fillScript();
}

void ProductionView::fillScript()
{
    const qreal s = m_scale;
    // Taken before anything moves: the old entries still stand as they were.
    const LazyColumn::Place place = m_column->readingPlace();
    applyScrollBarLook(m_scroll->verticalScrollBar(), s);
    m_column->setInsets(QMargins(qRound(scriptInsetX * s), 0, qRound(scriptInsetX * s), qRound(scriptBottom * s)));

    // The header goes with the entries it stands among.
    m_actions = nullptr;
    m_entries.clear();
    m_lineEntries.clear();
    m_entries.append({ Entry::Kind::header, 0, 0, 0 });
    qsizetype flat = 0;
    for (qsizetype c = 0; c < m_detail->chapters.size(); ++c) {
        m_entries.append({ Entry::Kind::chapter, c, 0, 0 });
        for (qsizetype t = 0; t < m_detail->chapters[c].turns.size(); ++t) {
            m_lineEntries.append(m_entries.size());
            m_entries.append({ Entry::Kind::line, c, t, flat++ });
        }
    }
    m_column->setEntries(
        m_entries.size(), [this](qsizetype i) { return makeEntry(i); },
        [this, s](qsizetype i) {
            switch (m_entries[i].kind) {
            case Entry::Kind::header:
                return qRound(headerEstimate * s);
            case Entry::Kind::chapter:
                return qRound(chapterEstimate * s);
            case Entry::Kind::line:
                break;
            }
            return qRound(lineEstimate * s);
        },
        place);
    mark();
}

QWidget* ProductionView::makeEntry(qsizetype index)
{
    const Entry& entry = m_entries[index];
    const qreal s = m_scale;
    switch (entry.kind) {
    case Entry::Kind::header:
        return makeHeader();
    case Entry::Kind::chapter: {
        auto* heading = new ChapterHeader(int(entry.chapter + 1), m_detail->chapters[entry.chapter], s);
        const int above = entry.chapter == 0 ? 0 : qRound(chapterAbove * s);
        return withMargins(heading, QMargins(0, above, 0, qRound(chapterBelow * s)));
    }
    case Entry::Kind::line:
        break;
    }
    const ProductionTurn& turn = m_detail->chapters[entry.chapter].turns[entry.turn];
    // Its place is counted as the row is made, from the chapters before it.
    const qsizetype flat = flatIndex(*m_detail, entry.chapter, entry.turn);
    auto* row = new TurnRow(turn, TurnRow::speaker(turn, *m_detail), sessionPassages(m_session), flat == m_marked, s);
    const double start = turn.start;
    connect(row, &TurnRow::tapped, this, [this, start] { play(start); });
    if (flat == m_keyLine)
        row->setFocusPolicy(Qt::TabFocus);
    connect(row, &TurnRow::stepRequested, this, [this, flat](int by) { focusLine(flat + by); });
    return row;
}

QWidget* ProductionView::makeHeader()
{
    const qreal s = m_scale;
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, qRound(headerBelow * s));
    column->setSpacing(qRound(headerSpacing * s));

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(qRound(titleGap * s));
    const QFont titleFont = Theme::serif(titleSize * s, QFont::Bold);
    auto* title = textBlock(m_detail->title, { titleFont, Theme::ink });
    titleRow->addWidget(title, 1, Qt::AlignTop);
    m_actions = new ActionsButton(m_environment.icons, actionsSide, QStringLiteral("Ações da produção"));
    m_actions->setScale(s);
    m_actions->setToolTip(QStringLiteral("Ações da produção"));
    m_actions->menu()->addAction(QStringLiteral("Ver fluxo da missão"), this, &ProductionView::showFlow);
    m_actions->menu()->addAction(QStringLiteral("Apagar produção"), this, &ProductionView::deleteProduction);
    // Centred on the title's first line, however many lines follow.
    auto* actionsHolder = new QVBoxLayout;
    actionsHolder->setContentsMargins(
        0, std::max(0, qRound((QFontMetricsF(titleFont).height() - m_actions->sizeHint().height()) / 2)), 0, 0);
    actionsHolder->addWidget(m_actions);
    actionsHolder->addStretch(1);
    titleRow->addLayout(actionsHolder);
    column->addLayout(titleRow);

    column->addWidget(lineRule());

    if (!m_detail->warnings.isEmpty()) {
        auto* lines = new QWidget;
        auto* list = new QVBoxLayout(lines);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(qRound(warningSpacing * s));
        for (const QString& warning : m_detail->warnings)
            list->addWidget(textBlock(QStringLiteral("· ") + warning, { Theme::text(warningSize * s), Theme::inkDim }));
        auto* group = new DisclosureGroup(warningsTitle(m_detail->warnings.size()), lines);
        group->setTitleLook(Theme::text(warningSize * s), Theme::returned, qRound(warningsTop * s));
        column->addWidget(group);
    }
    return header;
}

TurnRow* ProductionView::row(qsizetype flat)
{
    if (!m_column || flat < 0 || flat >= m_lineEntries.size())
        return nullptr;
    return static_cast<TurnRow*>(m_column->build(m_lineEntries[flat]));
}

void ProductionView::focusLine(qsizetype flat)
{
    if (!m_column || m_lineEntries.isEmpty())
        return;
    flat = std::clamp<qsizetype>(flat, 0, m_lineEntries.size() - 1);
    if (flat != m_keyLine) {
        if (QWidget* before = m_column->entry(m_lineEntries[m_keyLine]))
            before->setFocusPolicy(Qt::NoFocus);
        m_keyLine = flat;
    }
    TurnRow* line = row(flat);
    line->setFocusPolicy(Qt::TabFocus);
    line->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(line, 0, 0);
}

std::optional<qsizetype> ProductionView::markedLine() const
{
    return m_marked >= 0 ? std::optional(m_marked) : std::nullopt;
}

bool ProductionView::playing() const
{
    const AudioPlayer* player = m_environment.model.player();
    return m_detail && player && player->production() && player->production()->id == m_detail->id;
}

void ProductionView::play(double seconds)
{
    AudioPlayer* player = m_environment.model.player();
    if (!player)
        return;
    player->seek(seconds);
    if (!player->isPlaying())
        player->toggle();
}

void ProductionView::load()
{
    AudioPlayer* player = m_environment.model.player();
    // Only through the session the page shows: a page of an account just
    // left (the model hands out the new account's player before it drops
    // the old session) asks the new one for nothing, and fills none of its
    // folders.
    if (!m_detail || !player || !isVisible() || m_session->isCalledOff())
        return;
    m_loadedID = m_detail->id;
    // The deck page loads no audio: the player empties itself for a deck.
    const std::optional<ServiceClient> client = m_detail->deck ? std::nullopt : m_session->accountClient();
    player->load(*m_detail, client, std::nullopt);
}

void ProductionView::mark()
{
    const AudioPlayer* player = m_environment.model.player();
    qsizetype marked = -1;
    if (m_shown == Shown::script && playing()) {
        if (const std::optional<AudioPlayer::CurrentTurn> current = player->currentTurn())
            marked = current->index;
    }
    if (marked == m_marked)
        return;
    const auto setRow = [this](qsizetype flat, bool current) {
        if (flat < 0 || flat >= m_lineEntries.size() || !m_column)
            return;
        if (auto* row = static_cast<TurnRow*>(m_column->entry(m_lineEntries[flat])))
            row->setCurrent(current);
    };
    setRow(m_marked, false);
    m_marked = marked;
    setRow(m_marked, true);
}

void ProductionView::follow()
{
    const AudioPlayer* player = m_environment.model.player();
    const std::optional<qsizetype> turn
        = player && player->currentTurn() ? std::optional(player->currentTurn()->index) : std::nullopt;
    if (turn == m_watchedTurn)
        return;
    m_watchedTurn = turn;
    if (!turn || !playing() || !player->isPlaying() || !m_column || *turn >= m_lineEntries.size())
        return;
    m_column->centre(m_lineEntries[*turn], followDuration);
}

void ProductionView::showFlow()
{
    if (!m_detail || m_flow)
        return;
    auto* sheet = new FlowSheet(m_environment, m_detail->id, this);
    m_flow = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ProductionView::deleteProduction()
{
    if (!m_detail)
        return;
    const std::optional<Production> found = listedProduction(*m_session, m_detail->id);
    if (!found)
        return;
    if (AudioPlayer* player = m_environment.model.player())
        player->unload(found->id);
    // Not tied to the page: the session holds itself until it is done.
    m_session->remove(*found);
}

void ProductionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
    // Shown anew: the player is given the production again (it keeps one it
    // holds ready or loading).
    load();
}

void ProductionView::applyScale(qreal scale)
{
    m_scale = scale;
    refresh();
}

} // namespace Zozodadi
