/*
 * Builds the chat's foot as a vertical stack of the privacy banner, the error line and a card row
 * holding the draft field and the round send button. Session signals from the follower and the
 * model's signals all lead to sync, which reads the current session and the selected notebook and
 * pushes the draft, the error, the banner's visibility and the button's enabled state into the
 * widgets. Edits travel back through the field's textChanged into the session's draft. Sizes are
 * design units times m_scale, handed out by applyLook through each part's setScale, while the
 * field fixes its own height from its document. The button calls send directly; the keys pass
 * through sendFromKeys, which may announce a notice instead of sending.
 */
#include "Views/Chat/Composer.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Chat/PrivacyBanner.h"
#include "Views/Shared/Announcer.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Shared/TextEditor.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal stackSpacing = 8;
constexpr qreal errorSize = 12;
constexpr qreal fieldTextSize = 17;
// Line counts, not design units: fit clamps the field's height between this many lines of its
// font.
constexpr int fewestLines = 1;
constexpr int mostLines = 6;
constexpr qreal rowSpacing = 10;
constexpr qreal rowLeading = 14;
constexpr qreal rowTrailing = 8;
constexpr qreal rowVertical = 8;
constexpr qreal rowRadius = 12;
constexpr qreal buttonSide = 28;
constexpr qreal arrowSide = 16;
// The send button's opacity while disabled, not a design unit.
constexpr qreal dimmedOpacity = 0.3;

} // namespace

const QString Composer::placeholder = QStringLiteral("Pergunte sobre as fontes");

// The draft: plain text, one to six lines tall, scrolling past that.
// Ctrl+Return asks for a send instead of making a line.
class Composer::DraftField : public TextEditor {
public:
    // Run on an unrepeated Ctrl+Return; the composer points it at sendFromKeys.
    std::function<void()> onSend;

    explicit DraftField(QWidget* parent)
        : TextEditor(parent)
    {
        TextBlock::bare(this);
        // Tab moves the focus on instead of typing a tab, so the keyboard can leave the field.
        setTabChangesFocus(true);
        setPlaceholderText(Composer::placeholder);
        QPalette colours = palette();
        colours.setColor(QPalette::Text, Theme::ink);
        colours.setColor(QPalette::PlaceholderText, Theme::inkDim);
        setPalette(colours);
        // Vertically fixed: fit sets the height and the layout only follows it.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(Composer::placeholder);
        // The document's size changes with each edit or rewrap, so the field refits as lines come
        // and go.
        connect(
            document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    }

    void setLook(const QFont& face)
    {
        setFont(face);
        document()->setDefaultFont(face);
        // Runs after both fonts are set, so it measures lines in the new face.
        fit();
    }

    // The height is whatever fit last fixed; only the width comes from the editor.
    QSize sizeHint() const override { return QSize(TextEditor::sizeHint().width(), height()); }
    // A width of 1 lets the row squeeze the field while it keeps its fitted height.
    QSize minimumSizeHint() const override { return QSize(1, height()); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Only the Control bit is tested, so Shift may be held too; plain Return goes to the
        // editor and makes a line.
        if (isReturn && (event->modifiers() & Qt::ControlModifier)) {
            // Accepted even when repeated or when onSend is empty, so a held Ctrl+Return never
            // inserts lines.
            event->accept();
            if (!event->isAutoRepeat() && onSend)
                onSend();
            return;
        }
        TextEditor::keyPressEvent(event);
    }

private:
    // As tall as its lines, from one to six.
    void fit()
    {
        const qreal line = QFontMetricsF(font()).height();
        const qreal lines = std::clamp(document()->size().height(), fewestLines * line, mostLines * line);
        const int height = int(std::ceil(lines));
        // Also tests minimumHeight, since setFixedHeight sets both and the first fit must fix the
        // height even when the current one already matches.
        if (height != this->height() || minimumHeight() != height) {
            setFixedHeight(height);
            updateGeometry();
        }
    }
};

// The accent circle with the arrow; dimmed while no question may leave.
class Composer::SendButton : public QAbstractButton {
public:
    SendButton(SymbolIcons& icons, QWidget* parent)
        : QAbstractButton(parent)
        , m_icons(icons)
    {
        setToolTip(QStringLiteral("Enviar (Ctrl+↩)"));
        setAccessibleName(QStringLiteral("Enviar"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ReporterPressStyle::apply(this);
    }

    void setScale(qreal scale)
    {
        m_scale = scale;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Rounded from design units: at scale 1.5 the 28-unit side gives 42 px.
        const int side = qRound(buttonSide * m_scale);
        return QSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Dimmed rather than hidden, so the button keeps its place while no question may leave.
        painter.setOpacity(isEnabled() ? 1.0 : dimmedOpacity);
        const QRectF circle(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent);
        painter.drawEllipse(circle);
        const qreal side = arrowSide * m_scale;
        // The 16-unit arrow is centred on the circle.
        m_icons.paint(painter, QRectF(circle.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
            QStringLiteral("arrow.up"), Theme::onAccent);
    }

    bool hitButton(const QPoint& position) const override
    {
        // Measured from the pixel's centre, so only the circle inscribed in the square counts: at
        // width 28 the corner pixel lies about 19 px from the centre, past the 14 px radius, and
        // misses.
        const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - QRectF(rect()).center();
        const qreal radius = width() / 2.0;
        return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
    }

private:
    SymbolIcons& m_icons;
    qreal m_scale = 1;
};

// The field and the button on a card, level at their bottom edges so the
// button stays beside the last line as the field grows.
class Composer::InputRow : public QWidget {
public:
    DraftField* field;
    SendButton* button;

    InputRow(SymbolIcons& icons, QWidget* parent)
        : QWidget(parent)
        , field(new DraftField(this))
        , button(new SendButton(icons, this))
        , m_row(new QHBoxLayout(this))
    {
        // Only the field stretches; the button keeps its fixed square.
        m_row->addWidget(field, 1, Qt::AlignBottom);
        m_row->addWidget(button, 0, Qt::AlignBottom);
        // The card is the field as the user sees it: it shows the field's
        // focus, round the field and its button, clear of both.
        FocusEdge::repaintWith(this, field);
    }

    void setScale(qreal scale)
    {
        m_scale = scale;
        // At scale 2 the margins are 28 px before, 16 px after, and 16 px above and below.
        m_row->setContentsMargins(qRound(rowLeading * scale), qRound(rowVertical * scale), qRound(rowTrailing * scale),
            qRound(rowVertical * scale));
        m_row->setSpacing(qRound(rowSpacing * scale));
        field->setLook(Theme::text(fieldTextSize * scale));
        button->setScale(scale);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::card);
        // The card and the focus edge take the same design radius, so the edge follows the card's
        // corners.
        painter.drawRoundedRect(QRectF(rect()), rowRadius * m_scale, rowRadius * m_scale);
        if (FocusEdge::shows(field))
            FocusEdge::paint(painter, QRectF(rect()), m_scale, rowRadius);
    }

private:
    QHBoxLayout* m_row;
    qreal m_scale = 1;
};

Composer::Composer(AppModel& model, SymbolIcons& icons, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_stack(new QVBoxLayout(this))
    , m_banner(new PrivacyBanner(model, icons, this))
    , m_error(new TextBlock(TextBlock::Kind::plain, this))
    , m_input(new InputRow(icons, this))
    , m_announcer(new Announcer(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_banner);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_input);
    m_error->setSelectable(true);
    m_error->setObjectName(QStringLiteral("sendError"));

    // A disabled button emits no click, so only the keys need the path that can announce why
    // nothing left.
    m_input->field->onSend = [this] { sendFromKeys(); };
    connect(m_input->button, &QAbstractButton::clicked, this, &Composer::send);
    // sync writes the draft back only when it differs and with the field's signals blocked, so the
    // two never feed each other in a loop.
    connect(m_input->field, &QTextEdit::textChanged, this, [this] {
        if (const std::shared_ptr<NotebookSession> session = m_model.session())
            session->setDraft(m_input->field->toPlainText());
    });
    auto* follow = new SessionFollow(m_model, this);
    follow->on({ &NotebookSession::draftChanged, &NotebookSession::sendingChanged, &NotebookSession::sendErrorChanged },
        [this] { sync(); });
    connect(follow, &SessionFollow::replaced, this, &Composer::sync);
    connect(&m_model, &AppModel::connectionChanged, this, &Composer::sync);
    connect(&m_model, &AppModel::notebooksChanged, this, &Composer::sync);
    connect(&m_model, &AppModel::selectedNotebookIDChanged, this, &Composer::sync);
    // Run once here so the composer starts sized and filled before any signal arrives.
    applyLook();
    sync();
}

Composer::~Composer() = default;

QTextEdit* Composer::field() const
{
    return m_input->field;
}

QAbstractButton* Composer::sendButton() const
{
    return m_input->button;
}

void Composer::setScale(qreal scale)
{
    // Non-positive scales are ignored, and so is one fuzzily equal to the current scale, sparing a
    // relayout.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyLook();
}

void Composer::applyLook()
{
    const qreal s = m_scale;
    m_stack->setSpacing(qRound(stackSpacing * s));
    m_banner->setScale(s);
    m_error->setLook({ Theme::text(errorSize * s), Theme::failure, 0, s });
    m_input->setScale(s);
}

bool Composer::canSend() const
{
    // With no session nothing may leave; a notebook that is not selected counts as not permitting
    // external processing.
    const std::shared_ptr<NotebookSession> session = m_model.session();
    if (!session)
        return false;
    const std::optional<Notebook> notebook = m_model.selectedNotebook();
    return ChatRules::canSend(
        session->sending(), notebook && notebook->externalProcessing, m_model.connection(), session->draft());
}

void Composer::sync()
{
    const std::shared_ptr<NotebookSession> session = m_model.session();
    const std::optional<Notebook> notebook = m_model.selectedNotebook();
    // True while no notebook is selected or the selected one lacks externalProcessing: the banner
    // then shows.
    const bool asking = !(notebook && notebook->externalProcessing);
    // The permission given from the banner's key: the question is what
    // comes next, so the focus goes on to the field rather than to wherever
    // the page would land it once the key is gone.
    if (const QWidget* focused = QApplication::focusWidget();
        !asking && m_banner->isVisible() && focused && m_banner->isAncestorOf(focused))
        FocusLanding::land(m_input->field);
    // The focus test above must run first, while the banner is still visible and still holds the
    // focus.
    m_banner->setVisible(asking);

    // No session means no error, and an empty optional hides the line.
    const std::optional<QString> error = session ? session->sendError() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());

    DraftField* field = m_input->field;
    field->setEnabled(bool(session));
    const QString draft = session ? session->draft() : QString();
    // Skipped when equal, so an edit echoed back by the session does not move the cursor; the
    // blocker keeps this write from being sent back as a new draft.
    if (field->toPlainText() != draft) {
        const QSignalBlocker quiet(field);
        field->setPlainText(draft);
        // Typing continues after the restored draft.
        field->moveCursor(QTextCursor::End);
    }
    // The button follows the same rule that send checks.
    m_input->button->setEnabled(canSend());
}

void Composer::send()
{
    // The key sends only when the button would.
    if (!canSend())
        return;
    if (const std::shared_ptr<NotebookSession> session = m_model.session())
        session->send();
}

void Composer::sendFromKeys()
{
    // The button shows why it does not send by being dimmed; the keys would
    // say nothing, so a question the permission holds back is told.
    const std::shared_ptr<NotebookSession> session = m_model.session();
    if (session) {
        const std::optional<Notebook> notebook = m_model.selectedNotebook();
        // The same four inputs as canSend; a block with a notice is announced and nothing is sent,
        // any other case is left to send's own check.
        const ChatRules::SendBlock block = ChatRules::sendBlock(
            session->sending(), notebook && notebook->externalProcessing, m_model.connection(), session->draft());
        if (const std::optional<QString> notice = ChatRules::heldBackNotice(block)) {
            m_announcer->announce(*notice);
            return;
        }
    }
    // With no session this reaches send, which refuses.
    send();
}

void Composer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show, not only the first, puts the focus in the field.
    m_input->field->setFocus();
}

} // namespace Zozodadi
