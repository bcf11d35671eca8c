/*
 * Shows the session's current source as a header (title, removal button, description line) above
 * content chosen by the source's state: an empty state when the source is gone, a spinner while it
 * is processed, a lazily built column of PassageRows when ready, or the failure message. sync runs
 * on focus and source changes and compares the new source with the last one. A fresh copy of the
 * same ready source only remakes the header and refills the passages where the reader is
 * (refresh); anything else clears the column and builds it anew (rebuild). Before either one
 * remakes the header, it notes whether the heading or the button held the keyboard focus, and
 * lands the focus there again afterwards.
 */
#include "Views/Pages/SourceDetailView.h"

#include "Look/Theme.h"
#include "Models/NotebookSession.h"
#include "Views/Pages/PassageRow.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/LazyColumn.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Shared/SourceIcon.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/WrappedText.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal headerInsetX = 8;
constexpr qreal headerTop = 12;
constexpr qreal headerBottom = 16;
constexpr qreal headerSpacing = 6;
constexpr qreal titleSize = 30;
constexpr int titleLines = 2;
constexpr qreal titleGap = 8;
constexpr qreal progressSpacing = 10;
constexpr qreal passageSpacing = 18;
constexpr qreal passagesInsetX = 8;
constexpr qreal passagesBottom = 24;
// A passage row before it is built: three lines of text and its label.
constexpr qreal passageEstimate = 90;

// No current source in the session reads as removed.
SourceDetailView::State stateOf(const std::optional<Source>& source)
{
    if (!source)
        return SourceDetailView::State::removed;
    switch (source->status) {
    case SourceStatus::processing:
        return SourceDetailView::State::processing;
    case SourceStatus::ready:
        return SourceDetailView::State::ready;
    case SourceStatus::failed:
        // failed breaks out to the final return, which also answers for any status the switch does
        // not name.
        break;
    }
    return SourceDetailView::State::failed;
}

} // namespace

// The title, cut after its second line, with the removal on its last
// baseline, and the description line under them. The heading is where the
// keyboard's focus lands when the page opens (never the removal, which
// asks nothing): a screen reader reads the title, then the description.
class SourceDetailView::Header : public QWidget {
public:
    // The button and the label are children placed by hand in resizeEvent, not by a layout, so
    // they line up with the title that paintEvent draws.
    Header(const Source& source, qreal scale, QWidget* parent)
        : QWidget(parent)
        , m_title(source.title)
        , m_scale(scale)
        , remove(new QPushButton(QStringLiteral("Remover fonte"), this))
        , meta(new ElidedLabel(Qt::ElideMiddle, this))
    {
        FocusLanding::markHeading(this);
        setFocusPolicy(Qt::TabFocus);
        QuietButtonStyle::apply(remove);
        meta->setFullText(SourceDetailView::meta(source));
        setTextColour(meta, Theme::inkDim);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Height-for-width lets the parent layout ask heightForWidth, since the wrapping of the
        // title, and so the height, depends on the width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // A blank or whitespace-only title is read out as "Sem título".
        setAccessibleName(source.title.trimmed().isEmpty() ? QStringLiteral("Sem título") : source.title);
        setAccessibleDescription(meta->fullText());
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width).height; }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Uses the same arrange as paintEvent and heightForWidth, so the children, the drawn title
        // and the reported height always agree.
        const Arrangement a = arrange(width());
        remove->setGeometry(a.button);
        meta->setGeometry(a.meta);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        // Repaints so the focus edge appears or disappears.
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        const Arrangement a = arrange(width());
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(titleFont());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(titleFont());
        qreal baseline = a.titleTop + metrics.ascent();
        for (const QString& line : a.lines) {
            painter.drawText(QPointF(a.titleLeft, baseline), line);
            baseline += metrics.height();
        }
        // The edge goes round the title, the heading itself, leaving the
        // removal outside.
        if (FocusEdge::shows(this))
            FocusEdge::paint(painter, a.heading, m_scale);
    }

private:
    struct Arrangement {
        QStringList lines;
        qreal titleLeft = 0, titleTop = 0;
        QRect button, meta;
        QRectF heading;
        int height = 0;
    };

    QFont titleFont() const { return Theme::title(titleSize * m_scale); }

    Arrangement arrange(int width) const
    {
        const qreal s = m_scale;
        Arrangement a;
        const qreal inset = headerInsetX * s;
        const QSize buttonSize = remove->sizeHint();
        // Never below 1, so wrapping still gets a positive width when the header is narrower than
        // the insets, the gap and the button together.
        const qreal titleWidth = std::max(1.0, width - 2 * inset - titleGap * s - buttonSize.width());
        const QFontMetricsF title(titleFont());
        a.lines = WrappedText::lines(m_title, titleFont(), titleWidth, titleLines);
        // An empty title still counts as one blank line, so the baselines and heights below stay
        // defined.
        if (a.lines.isEmpty())
            a.lines.append(QString());
        // The button's label sits on the title's last baseline.
        const QFontMetricsF label(ReporterButtonStyle::labelFont(s));
        const qreal labelBaseline = (buttonSize.height() - label.height()) / 2 + label.ascent();
        const qreal lastBaseline = (a.lines.size() - 1) * title.height() + title.ascent();
        // Example: button hint 30 px tall, label 16 px tall with ascent 12, so labelBaseline = 7 +
        // 12 = 19. Two title lines with height 40 and ascent 32 give lastBaseline = 72, so
        // buttonTop = 53. At scale 1 that becomes 65 after titleTop (12) is added.
        qreal buttonTop = lastBaseline - labelBaseline;
        // A one-line title smaller than the button gives a negative top. The whole title is then
        // moved down by that much, so the button is never cut off at the top.
        const qreal lift = std::max(0.0, -buttonTop);
        a.titleLeft = inset;
        a.titleTop = headerTop * s + lift;
        buttonTop += a.titleTop;
        a.button = QRect(qRound(width - inset - buttonSize.width()), qRound(buttonTop), buttonSize.width(),
            buttonSize.height());
        // The row ends at whichever is lower, the last title line or the button.
        const qreal rowBottom = std::max(a.titleTop + a.lines.size() * title.height(), buttonTop + buttonSize.height());
        const int metaHeight = meta->sizeHint().height();
        a.meta = QRect(qRound(inset), qRound(rowBottom + headerSpacing * s), std::max(0, qRound(width - 2 * inset)),
            metaHeight);
        // QRect::bottom is top + height − 1, hence the + 1.
        a.height = int(std::ceil(a.meta.bottom() + 1 + headerBottom * s));
        // The focus edge's rectangle stops halfway into the gap before the button, and halfway
        // into the spacing above the description. This keeps the button outside it.
        a.heading = QRectF(0, 0, std::max<qreal>(0, a.button.left() - titleGap * s / 2),
            a.titleTop + a.lines.size() * title.height() + headerSpacing * s / 2);
        return a;
    }

    QString m_title;
    qreal m_scale;

public:
    // Public so that SourceDetailView can connect the button and keep pointers to both. The Header
    // owns them as children.
    QPushButton* remove;
    ElidedLabel* meta;
};

const QString SourceDetailView::passagesName = QStringLiteral("Trechos");

QString SourceDetailView::meta(const Source& source)
{
    QString text = SourceIcon::kindName(source.kind);
    // The count appears only when the source is ready, e.g. "… · 12 trechos".
    if (source.status == SourceStatus::ready)
        text += QStringLiteral(" · %1 trechos").arg(source.passageCount);
    // A conversation source shows no origin.
    if (source.kind != SourceKind::conversation)
        text += QStringLiteral(" · ") + source.origin;
    return text;
}

QString SourceDetailView::failureMessage(const Source& source)
{
    return source.error.value_or(QStringLiteral("A leitura falhou."));
}

SourceDetailView::SourceDetailView(
    const ViewEnvironment& environment, std::shared_ptr<NotebookSession> session, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_session(std::move(session))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    NotebookSession* observed = m_session.get();
    // Focus and source changes go through sync. Passage changes only refill the list that is
    // already built.
    connect(observed, &NotebookSession::focusChanged, this, &SourceDetailView::sync);
    connect(observed, &NotebookSession::sourcesChanged, this, &SourceDetailView::sync);
    connect(observed, &NotebookSession::passagesChanged, this, &SourceDetailView::fillPassages);
    auto* watch = new DesignScaleWatch(this);
    connect(watch, &DesignScaleWatch::scaleChanged, this, &SourceDetailView::applyScale);
    m_scale = watch->scale();
    // The first sync always builds, because m_built is still false.
    sync();
}

SourceDetailView::~SourceDetailView() = default;

void SourceDetailView::sync()
{
    const std::optional<Source> source = m_session->currentSource();
    // m_built makes the first call build even when both sources are empty and so compare equal.
    if (m_built && source == m_source)
        return;
    // A fresh copy of the source being read keeps its passages where the
    // reader is; only the header is made again.
    const bool sameReading = m_passages && source && m_source && source->id == m_source->id
        && stateOf(source) == State::ready;
    m_source = source;
    m_state = stateOf(source);
    // sameReading needs m_passages, which only the ready branch of rebuild sets. The previous
    // build must therefore also have shown this source's passages.
    if (sameReading)
        refresh();
    else
        rebuild();
}

SourceDetailView::HeaderFocus SourceDetailView::headerFocus() const
{
    const QWidget* held = window()->focusWidget();
    if (!held || !m_header)
        return HeaderFocus::elsewhere;
    // The button is tested first; anything other than it or the heading counts as elsewhere.
    if (held == m_remove)
        return HeaderFocus::remove;
    return held == m_header ? HeaderFocus::heading : HeaderFocus::elsewhere;
}

void SourceDetailView::restoreHeaderFocus(HeaderFocus held)
{
    // The header made again: the focus stays where the user had it.
    if (held == HeaderFocus::heading && m_header)
        FocusLanding::land(m_header);
    else if (held == HeaderFocus::remove && m_remove)
        FocusLanding::land(m_remove);
}

QWidget* SourceDetailView::heading() const
{
    return m_header;
}

void SourceDetailView::refresh()
{
    const qreal s = m_scale;
    // Read before the old header goes away. Once it is deleted the focus has moved and the place
    // is lost.
    const HeaderFocus held = headerFocus();
    auto* header = new Header(*m_source, s, this);
    // replaceWidget hands back the layout item that held the old header. The item is freed here,
    // and the old header itself on the next line.
    delete layout()->replaceWidget(m_header, header);
    delete m_header;
    m_header = header;
    m_remove = header->remove;
    m_meta = header->meta;
    // The new button needs its own connection; the old one went with the old header.
    connect(m_remove, &QPushButton::clicked, this, &SourceDetailView::remove);
    // Shown now, not on the layout's next turn: the focus may land on it.
    m_header->show();
    restoreHeaderFocus(held);
    // Refills the passages at the current scale from the reading place.
    fillPassages();
}

void SourceDetailView::rebuild()
{
    m_built = true;
    const qreal s = m_scale;
    const HeaderFocus held = headerFocus();
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Takes every item, stretches included. For a stretch, widget() is null and the delete does
    // nothing.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_header = nullptr;
    m_remove = nullptr;
    m_meta = nullptr;
    m_passages = nullptr;

    // A removed source gets no header, so m_header stays null and no focus is restored.
    if (m_state == State::removed) {
        m_content = new EmptyState(m_environment.icons, QStringLiteral("doc"), QStringLiteral("Fonte removida"),
            QStringLiteral("Volte à lista na aba Fontes e escolha outra fonte."), this);
        static_cast<EmptyState*>(m_content)->setScale(s);
        column->addStretch(1);
        column->addWidget(m_content);
        column->addStretch(1);
        return;
    }

    m_header = new Header(*m_source, s, this);
    m_remove = m_header->remove;
    m_meta = m_header->meta;
    connect(m_remove, &QPushButton::clicked, this, &SourceDetailView::remove);
    column->addWidget(m_header);
    m_header->show();
    restoreHeaderFocus(held);

    switch (m_state) {
    case State::processing: {
        m_content = new QWidget(this);
        auto* row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(qRound(progressSpacing * s));
        // The stretches on both sides center the spinner and its label across the row, and the
        // column's stretches center the row vertically.
        row->addStretch(1);
        auto* spinner = new Spinner(m_environment.icons, Spinner::Size::small, m_content);
        spinner->setScale(s);
        row->addWidget(spinner);
        row->addWidget(plainLabel(QStringLiteral("Lendo a fonte e dividindo em trechos…"), Theme::inkDim, font()));
        row->addStretch(1);
        column->addStretch(1);
        column->addWidget(m_content);
        column->addStretch(1);
        break;
    }
    case State::ready: {
        // The arrows walk the passages; Tab enters the current one's text.
        m_passages = LazyColumn::inItemArea(this, s, [](QWidget* entry) -> QList<QWidget*> {
            return { static_cast<PassageRow*>(entry)->textView() };
        });
        QScrollArea* area = m_passages->area();
        FocusLanding::markArea(area, passagesName);
        m_content = area;
        column->addWidget(area, 1);
        // Runs after m_passages is set, because fillPassages does nothing without it.
        fillPassages();
        break;
    }
    case State::failed: {
        auto* failure = new EmptyState(m_environment.icons, QStringLiteral("exclamationmark.triangle"),
            QStringLiteral("Não foi possível ler"), failureMessage(*m_source), this);
        failure->setScale(s);
        m_content = failure;
        column->addStretch(1);
        column->addWidget(failure);
        column->addStretch(1);
        break;
    }
    case State::removed:
        break;
    }
}

void SourceDetailView::fillPassages()
{
    if (!m_passages)
        return;
    // A copy, captured by value in the factory, so rows built later as they near the view read the
    // same list until the next passagesChanged refills it.
    const QList<Passage> passages = m_session->passages();
    const qreal s = m_scale;
    // Taken before anything moves: the old rows still stand as they were.
    const LazyColumn::Place place = m_passages->readingPlace();
    applyScrollBarLook(m_passages->area()->verticalScrollBar(), s);
    m_passages->setSpacing(qRound(passageSpacing * s));
    m_passages->setInsets(
        QMargins(qRound(passagesInsetX * s), 0, qRound(passagesInsetX * s), qRound(passagesBottom * s)));
    // Unbuilt rows are estimated at qRound(90 × s) px, e.g. 113 at scale 1.25. The place taken
    // above lets the column return to the reader's passage.
    m_passages->setEntries(
        passages.size(),
        [this, passages, s](qsizetype i) -> QWidget* { return new PassageRow(passages[i], s, m_passages); },
        [s](qsizetype) { return qRound(passageEstimate * s); }, place);
}

void SourceDetailView::remove()
{
    // Without a source there is nothing to remove, and the click is ignored.
    if (!m_source)
        return;
    // The session holds itself while its operation runs.
    m_session->remove(*m_source);
}

void SourceDetailView::applyScale(qreal scale)
{
    // With passages shown, a refresh keeps the reader's place. Any other state is built anew at
    // the new scale.
    m_scale = scale;
    // The passages are drawn again at the new scale where the reader is.
    if (m_passages)
        refresh();
    else
        rebuild();
}

} // namespace Zozodadi
