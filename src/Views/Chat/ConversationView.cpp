#include "Views/Chat/ConversationView.h"

#include "Models/AppModel.h"
#include "Support/Theme.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Chat/Composer.h"
#include "Views/Chat/MessageList.h"
#include "Views/Chat/SessionLookups.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/ReporterTab.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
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

ConversationView::ConversationView(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_model(environment.model)
    , m_header(new Header(this))
    , m_scroll(new QScrollArea(this))
    , m_list(new MessageList(environment.icons))
    , m_composer(new Composer(environment.model, environment.icons, this))
    , m_scrolling(new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this))
{
    FocusEdge::markArea(m_scroll, ReporterTabs::rawValue(ReporterTab::sources));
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
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_list);

    m_scrolling->setDuration(scrollMs);
    m_scrolling->setEasingCurve(QEasingCurve::OutCubic);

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
    auto* watch = new DesignScaleWatch(this);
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
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QMetaObject::invokeMethod(this, &ConversationView::sync, Qt::QueuedConnection);
}

void ConversationView::sync()
{
    m_syncScheduled = false;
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
    m_shownCount = messages.size();
    if (!countChanged)
        return;
    const std::optional<QString> target = ChatRules::scrollTarget(sending, messages);
    if (!target)
        return;
    scrollTo(*target == ChatRules::thinkingID ? m_list->thinkingRect() : m_list->rowRect(m_list->count() - 1));
}

void ConversationView::scrollTo(const QRect& row)
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int target = std::clamp(row.bottom() + 1 - m_scroll->viewport()->height(), bar->minimum(), bar->maximum());
    m_scrolling->stop();
    m_scrolling->setStartValue(bar->value());
    m_scrolling->setEndValue(target);
    m_scrolling->start();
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
