#include "Views/Chat/ConversationView.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Chat/CitationChip.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/MessageList.h"
#include "Views/Shared/ItemArea.h"
#include "Views/Chat/SessionLookups.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal headerInsetX = 8;
constexpr qreal headerInsetY = 12;
constexpr qreal headerSpacing = 16;
constexpr qreal conversationTitleSize = 28;
constexpr qreal notebookTitleSize = 34;
constexpr qreal composerInsetX = 8;
constexpr qreal composerTop = 8;
constexpr qreal composerBottom = 18;
constexpr int scrollMs = 200;

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// The title of the conversation with the offer to send it to the sources,
// or the notebook's title with "nova conversa"; one line, the title cut
// short at its end, the two items standing on one baseline.
class ConversationView::Header : public QWidget {
public:
    QLabel* title;
    QPushButton* action;
    QLabel* newConversation;

    explicit Header(QWidget* parent)
        : QWidget(parent)
        , title(plainLabel(this))
        , action(new QPushButton(this))
        , newConversation(plainLabel(this))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QuietButtonStyle::apply(action);
        newConversation->setText(QStringLiteral("nova conversa"));
        QPalette dimmed = newConversation->palette();
        dimmed.setColor(QPalette::WindowText, Theme::inkDim);
        newConversation->setPalette(dimmed);
        action->hide();
    }

    void showConversation(const Conversation& conversation)
    {
        m_title = conversation.title;
        m_conversation = true;
        const ChatRules::HeaderAction offer = ChatRules::sendToSources(conversation);
        action->setText(offer.label);
        action->setToolTip(offer.toolTip);
        action->show();
        newConversation->hide();
        applyLook();
    }

    void showNotebook(const QString& notebookTitle)
    {
        m_title = notebookTitle;
        m_conversation = false;
        action->hide();
        newConversation->show();
        applyLook();
    }

    void setScale(qreal scale)
    {
        m_scale = scale;
        applyLook();
    }

    QSize sizeHint() const override
    {
        const Metrics m = metrics();
        return QSize(m.trailingWidth + 2 * qRound(headerInsetX * m_scale), m.height);
    }
    QSize minimumSizeHint() const override { return QSize(0, metrics().height); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    struct Metrics {
        QFont titleFont;
        int titleTop = 0, titleHeight = 0;
        int trailingTop = 0, trailingWidth = 0, trailingHeight = 0;
        int height = 0;
    };

    // Both items stand on the baseline of the lower-reaching ascent.
    Metrics metrics() const
    {
        const qreal s = m_scale;
        Metrics m;
        m.titleFont = Theme::title((m_conversation ? conversationTitleSize : notebookTitleSize) * s);
        const QFontMetricsF titleMetrics(m.titleFont);
        qreal trailingBaseline = 0;
        QSizeF trailing;
        if (m_conversation) {
            trailing = QSizeF(action->sizeHint());
            const QFontMetricsF label(ReporterButtonStyle::labelFont(s));
            trailingBaseline = (trailing.height() - label.height()) / 2 + label.ascent();
        } else {
            const QFontMetricsF label(newConversation->font());
            trailing = QSizeF(label.horizontalAdvance(newConversation->text()), label.height());
            trailingBaseline = label.ascent();
        }
        const qreal baseline = std::max(titleMetrics.ascent(), trailingBaseline);
        const qreal top = headerInsetY * s;
        m.titleTop = qRound(top + baseline - titleMetrics.ascent());
        m.titleHeight = int(std::ceil(titleMetrics.height()));
        m.trailingTop = qRound(top + baseline - trailingBaseline);
        m.trailingWidth = int(std::ceil(trailing.width()));
        m.trailingHeight = int(std::ceil(trailing.height()));
        const int bottom = std::max(m.titleTop + m.titleHeight, m.trailingTop + m.trailingHeight);
        m.height = bottom + qRound(headerInsetY * s);
        return m;
    }

    void applyLook()
    {
        title->setFont(metrics().titleFont);
        title->setAccessibleName(m_title);
        newConversation->setFont(Theme::text(bodyTextSize * m_scale));
        action->updateGeometry();
        updateGeometry();
        place();
    }

    void place()
    {
        const Metrics m = metrics();
        const int inset = qRound(headerInsetX * m_scale);
        const int right = width() - inset;
        const QRect trailing(right - m.trailingWidth, m.trailingTop, m.trailingWidth, m.trailingHeight);
        (m_conversation ? static_cast<QWidget*>(action) : newConversation)->setGeometry(trailing);
        const int titleWidth = std::max(0, trailing.left() - qRound(headerSpacing * m_scale) - inset);
        title->setText(
            QFontMetricsF(m.titleFont).elidedText(OutsideText::oneLine(m_title), Qt::ElideRight, titleWidth));
        title->setGeometry(inset, m.titleTop, titleWidth, m.titleHeight);
    }

    QString m_title;
    bool m_conversation = false;
    qreal m_scale = 1;
};

const QString ConversationView::messagesName = QStringLiteral("Mensagens");

ConversationView::ConversationView(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_model(environment.model)
    , m_header(new Header(this))
    , m_scroll(new ItemArea(this))
    , m_list(new MessageList(environment.icons))
    , m_composer(new Composer(environment.model, environment.icons, this))
    , m_scrolling(new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this))
{
    FocusLanding::markArea(m_scroll, messagesName);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::ink);
    setPalette(colours);

    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);
    pane->addWidget(m_header);
    pane->addWidget(m_scroll, 1);
    pane->addWidget(m_composer);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setColumn(m_list, m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);

    m_scrolling->setDuration(scrollMs);
    m_scrolling->setEasingCurve(QEasingCurve::OutCubic);
    // The chips the list passes on its way are shown for a frame each;
    // those it stops on ask for their passages when it stops. As the view
    // is taken down, its viewport may go before the animation.
    connect(m_scrolling, &QAbstractAnimation::stateChanged, this,
        [viewport = QPointer<QWidget>(m_scroll->viewport())](QAbstractAnimation::State state) {
            if (viewport)
                CitationChip::holdAsks(viewport, state == QAbstractAnimation::Running);
        });
    // The list grows and shrinks as its rows settle: a long answer's text
    // is measured in full only as it is laid out, a few paragraphs a turn,
    // and its chips widen as their passages come. The followed row is kept
    // at the bottom through it. Any other move of the list (the bar, the
    // wheel, the keys, a chip reached with Tab brought into sight) is the
    // user's and lets go of it.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ConversationView::keepFollowing);
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        const bool scrolling = m_scrolling->state() == QAbstractAnimation::Running;
        if (!m_keeping && !(scrolling && m_scrolling->currentValue().toInt() == value))
            stopFollowing();
    });

    connect(m_header->action, &QPushButton::clicked, this, &ConversationView::sendToSources);
    connect(m_list, &MessageList::retryRequested, this, &ConversationView::retry);
    auto* follow = new SessionFollow(m_model, this);
    follow->on({ &NotebookSession::messagesChanged, &NotebookSession::messagesErrorChanged,
                   &NotebookSession::sendingChanged, &NotebookSession::sourcesChanged, &NotebookSession::focusChanged,
                   &NotebookSession::conversationsChanged },
        [this] { scheduleSync(); });
    connect(follow, &SessionFollow::replaced, this, &ConversationView::followSession);
    connect(&m_model, &AppModel::notebooksChanged, this, &ConversationView::scheduleSync);
    connect(&m_model, &AppModel::selectedNotebookIDChanged, this, &ConversationView::scheduleSync);
    // Its answers are laid out at the widths they are given: they take a
    // new look before the pane's layout gives them a new width.
    auto* watch = new DesignScaleWatch(this, DesignScaleWatch::When::beforeSizes);
    connect(watch, &DesignScaleWatch::scaleChanged, this, &ConversationView::applyLook);
    applyLook(watch->scale());
    followSession();
}

ConversationView::~ConversationView() = default;

void ConversationView::followSession()
{
    // The rows of the old session hold chips that ask the old session.
    m_list->setMessages({}, {});
    scheduleSync();
}

void ConversationView::scheduleSync()
{
    m_sync.request();
}

void ConversationView::sync()
{
    const std::shared_ptr<NotebookSession> session = m_model.session();
    const QList<Message> messages = session ? session->messages() : QList<Message>();
    const bool sending = session && session->sending();

    const std::optional<Conversation> conversation = session ? session->currentConversation() : std::nullopt;
    if (conversation) {
        m_header->showConversation(*conversation);
    } else {
        const std::optional<Notebook> notebook = m_model.selectedNotebook();
        m_header->showNotebook(notebook ? notebook->title : QString());
    }

    // A conversation whose messages could not be read is not an empty one:
    // it says so where the invitation to ask would stand.
    std::optional<ChatRules::Introduction> introduction;
    std::optional<QString> failure;
    if (messages.isEmpty() && !sending) {
        failure = session ? session->messagesError() : std::nullopt;
        if (!failure)
            introduction = ChatRules::introduction(session && !session->sources().isEmpty());
    }
    m_list->setIntroduction(introduction);
    m_list->setLoadFailure(failure);
    m_list->setMessages(messages, sessionPassages(session));
    m_list->setThinking(sending);

    const bool countChanged = m_shownCount && *m_shownCount != messages.size();
    const QString shownConversation = conversation ? conversation->id : QString();
    const bool conversationChanged = m_shownCount && m_shownConversation != shownConversation;
    m_shownCount = messages.size();
    m_shownConversation = shownConversation;
    // The keys walk another conversation from where the reader is.
    if (conversationChanged)
        m_scroll->setCurrent(-1);
    if (!countChanged) {
        // Another conversation as long as the last one is not scrolled.
        if (conversationChanged)
            stopFollowing();
        return;
    }
    const std::optional<QString> target = ChatRules::scrollTarget(sending, messages);
    if (!target) {
        stopFollowing();
        return;
    }
    follow(*target);
}

void ConversationView::follow(const QString& target)
{
    m_following = target;
    m_scrolling->stop();
    const std::optional<int> value = followedValue();
    if (!value) {
        m_following.reset();
        return;
    }
    m_scrolling->setStartValue(m_scroll->verticalScrollBar()->value());
    m_scrolling->setEndValue(*value);
    m_scrolling->start();
}

std::optional<int> ConversationView::followedValue() const
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // A progress row gone without a message more (an exchange that brought
    // no answer) leaves the last message where it stood, at the bottom.
    QRect row = *m_following == ChatRules::thinkingID ? m_list->thinkingRect() : QRect();
    if (row.isEmpty() && m_list->count() > 0)
        row = m_list->rowRect(m_list->count() - 1);
    if (row.isEmpty())
        return std::nullopt;
    return std::clamp(row.bottom() + 1 - m_scroll->viewport()->height(), bar->minimum(), bar->maximum());
}

void ConversationView::keepFollowing()
{
    if (!m_following)
        return;
    const std::optional<int> value = followedValue();
    if (!value) {
        stopFollowing();
        return;
    }
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const QScopedValueRollback keeping(m_keeping, true);
    if (m_scrolling->state() == QAbstractAnimation::Running) {
        m_scrolling->setEndValue(*value);
        // A list grown shorter than where the scrolling stands would pull
        // the bar in after this: it is pulled in here, as part of it.
        if (bar->value() > bar->maximum())
            bar->setValue(bar->maximum());
    } else {
        bar->setValue(*value);
    }
}

void ConversationView::stopFollowing()
{
    if (!m_following)
        return;
    m_following.reset();
    m_scrolling->stop();
}

void ConversationView::retry(const Message& message)
{
    if (const std::shared_ptr<NotebookSession> session = m_model.session())
        session->retry(message);
}

void ConversationView::sendToSources()
{
    if (const std::shared_ptr<NotebookSession> session = m_model.session())
        session->sendToSources();
}

void ConversationView::applyLook(qreal s)
{
    setFont(Theme::text(bodyTextSize * s));
    m_header->setScale(s);
    m_list->setScale(s);
    applyScrollBarLook(m_scroll->verticalScrollBar(), s);
    m_composer->setContentsMargins(
        qRound(composerInsetX * s), qRound(composerTop * s), qRound(composerInsetX * s), qRound(composerBottom * s));
    m_composer->setScale(s);
}

} // namespace Zozodadi
