#include "Views/Settings/SettingsView.h"

#include "DazizivTelemetry/TelemetrySettingsSection.h"
#include "DazizivUpdater/UpdateSettingsSection.h"
#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Services/TokenStore.h"
#include "Views/Placement/WindowFit.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Shared/Announcer.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Shared/SpokenDescription.h"
#include "Views/Shared/Wordmark.h"
#include "Views/Shared/WrappedText.h"
#include "Views/Styles/AccentButtonStyle.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PressButton.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterPressStyle.h"
#include "Views/Styles/ReporterTextFieldStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>
#include <utility>

namespace Zozodadi {

using namespace SettingsForm;
using namespace SettingsRules;

namespace {

constexpr int padding = 24;

} // namespace

// A text cut to a few lines at the width it is given, the last one ending in
// an ellipsis when the text goes on.
class SettingsView::StatusText : public QWidget {
public:
    StatusText()
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFont(Theme::text(12));
    }

    void setText(const QString& text)
    {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QStringList lines(int width) const { return WrappedText::lines(m_text, font(), width, statusLines); }
    QStringList shownLines() const { return lines(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(lines(width).size()) * fontMetrics().lineSpacing(); }
    QSize sizeHint() const override { return { 120, heightForWidth(200) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::failure);
        const int step = fontMetrics().lineSpacing();
        int y = 0;
        for (const QString& line : shownLines()) {
            painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += step;
        }
    }

private:
    QString m_text;
};

// Gives the feedback sheet of the section it watches the settings' look as
// the sheet is first shown: light paper, key caps for its buttons, and the
// recorder's focus edge round its message, which the base look shows no
// focus on.
class SettingsView::SheetLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ChildPolished)
            return false;
        auto* sheet = qobject_cast<DazizivTelemetry::TelemetryFeedbackView*>(static_cast<QChildEvent*>(event)->child());
        if (!sheet)
            return false;
        setPaperLook(sheet);
        sheet->setPalette(lightPalette());
        ReporterButtonStyle::applyWhereUnstyled(sheet);
        for (QPlainTextEdit* field : sheet->findChildren<QPlainTextEdit*>())
            FocusEdge::showOn(field);
        return false;
    }
};

const QString SettingsView::windowID = QStringLiteral("ajustes");

SettingsView::SettingsView(const ViewEnvironment& environment, TokenStore& tokens,
    DazizivTelemetry::Telemetry& telemetry, DazizivUpdater::AppUpdater& updater, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_model(environment.model)
    , m_tokens(tokens)
    , m_announcer(new Announcer(this))
{
    AppWindows::exposeAsWindow(this);
    setWindowTitle(QStringLiteral("Ajustes"));
    setPaperLook(this);
    // Light whatever the desktop uses, the sections' checkboxes included.
    setPalette(lightPalette());

    auto* content = new QWidget(this);
    auto* outer = stack(0, content);
    // Parented at once: the sections take their caption colours from the
    // window's palette while they are built.
    auto* column = new QWidget(content);
    column->setFixedWidth(columnWidth);
    column->setFont(Theme::text());
    auto* main = stack(18, column);
    main->setContentsMargins(padding, padding, padding, padding);

    main->addWidget(new Wordmark(22));
    main->addWidget(plainLabel(explanation(), Theme::inkDim, std::nullopt, true));

    auto* address = stack(6);
    m_url = field(AppModel::defaultURL(), false);
    address->addWidget(labelFor(m_url, QStringLiteral("Endereço do serviço")));
    address->addWidget(m_url);
    main->addLayout(address);

    auto* code = stack(6);
    m_token = field(tokenPrompt(m_model.hasToken()), true);
    code->addWidget(labelFor(m_token, QStringLiteral("Código de acesso")));
    code->addWidget(m_token);
    m_keyringNote = plainLabel(tokenForThisRunOnly(), Theme::inkDim, Theme::text(12), true);
    code->addWidget(m_keyringNote);
    main->addLayout(code);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_connect = new QPushButton(connectTitle(false));
    AccentButtonStyle::apply(m_connect);
    actions->addWidget(m_connect, 0, Qt::AlignVCenter);

    m_connected = new QWidget;
    auto* connectedRow = new QHBoxLayout(m_connected);
    connectedRow->setContentsMargins(0, 0, 0, 0);
    connectedRow->setSpacing(5);
    auto* check = new QLabel;
    // Drawn for the screen's pixels, so that the mark stays sharp on a dense one.
    const qreal ratio = devicePixelRatioF();
    check->setPixmap(environment.icons.icon(QStringLiteral("checkmark.circle.fill"), 14, Theme::success, ratio)
                         .pixmap(QSize(14, 14), ratio));
    connectedRow->addWidget(check);
    m_connectedText = plainLabel(QString(), Theme::success);
    connectedRow->addWidget(m_connectedText);
    connectedRow->addStretch();
    actions->addWidget(m_connected, 1, Qt::AlignVCenter);
    m_spinner = new Spinner(environment.icons, Spinner::Size::small);
    actions->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_failure = new StatusText;
    actions->addWidget(m_failure, 1, Qt::AlignVCenter);
    actions->addStretch();
    main->addLayout(actions);

    main->addWidget(lineRule());
    main->addWidget(new DazizivUpdater::UpdateSettingsSection(&updater, column));
    main->addWidget(lineRule());
    auto* telemetrySection
        = new DazizivTelemetry::TelemetrySettingsSection(&telemetry, QStringLiteral("Zozodadi"), neverSent(), column);
    // The feedback sheet the section opens over the window takes the
    // window's look, and with it the focus edge on its field and keys.
    telemetrySection->installEventFilter(new SheetLook(telemetrySection));
    main->addWidget(telemetrySection);
    outer->addWidget(column);

    auto* foot = new QWidget;
    foot->setFixedWidth(columnWidth);
    m_footLayout = stack(0, foot);
    outer->addWidget(foot);
    // The window is as tall as what it holds, the foot included, where the
    // screen is tall enough; on a shorter one what it holds scrolls.
    auto* frame = stack(0, this);
    m_scroll = new FittedScroll(content);
    frame->addWidget(m_scroll);
    frame->setSizeConstraint(QLayout::SetFixedSize);

    ReporterButtonStyle::applyWhereUnstyled(this);
    // The window shows no focus ring: its check boxes neither.
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (box->style() == QApplication::style())
            box->setStyle(ReporterPressStyle::withoutFocusRing());
    }

    connect(m_url, &QLineEdit::textChanged, this, &SettingsView::syncButton);
    connect(m_url, &QLineEdit::textEdited, this, [this] {
        if (std::exchange(m_refusal, std::nullopt))
            syncStatus();
    });
    connect(m_token, &QLineEdit::textChanged, this, &SettingsView::syncButton);
    connect(m_connect, &QPushButton::clicked, this, &SettingsView::save);
    // The window closes as a sheet does.
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) })
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { window()->close(); });
    // Return in a field is the window's default action; a focused button
    // takes Return itself.
    takeReturnIn(m_url);
    takeReturnIn(m_token);
    connect(&m_model, &AppModel::connectionChanged, this, [this] {
        syncStatus();
        syncFoot();
        syncButton();
        // The status line stands away from the focus: what it now says of
        // the connection is told.
        if (const std::optional<QString> news = connectionNews(m_heard, m_model.connection()))
            m_announcer->announce(*news);
        m_heard = m_model.connection();
    });
    m_heard = m_model.connection();

    m_url->setText(m_model.serviceURL());
    syncButton();
    syncStatus();
    syncFoot();
}

SettingsView::~SettingsView() = default;

void SettingsView::declare(
    const ViewEnvironment& environment, TokenStore& tokens, DazizivTelemetry::Telemetry& telemetry, DazizivUpdater::AppUpdater& updater)
{
    environment.windows.registerWindow(windowID, [environment, &tokens, &telemetry, &updater] {
        return new SettingsView(environment, tokens, telemetry, updater);
    });
}

QWidget* SettingsView::connectedStatus() const
{
    return m_connected->isVisibleTo(this) ? m_connectedText : nullptr;
}

QWidget* SettingsView::failureStatus() const
{
    return m_failure->isVisibleTo(this) ? m_failure : nullptr;
}

void SettingsView::showEvent(QShowEvent* event)
{
    // Edits of the address that were not saved give way to the stored one,
    // and the window opens at its top, wherever it was scrolled to before.
    if (!event->spontaneous()) {
        m_url->setText(m_model.serviceURL());
        m_scroll->verticalScrollBar()->setValue(0);
    }
    syncButton();
    QWidget::showEvent(event);
}

void SettingsView::takeReturnIn(QLineEdit* edit)
{
    // Pressed only while it can be.
    connect(edit, &QLineEdit::returnPressed, this, [this] {
        if (m_connect->isEnabled())
            m_connect->click();
    });
}

void SettingsView::syncButton()
{
    const bool hasToken = m_model.hasToken();
    SpokenDescription::setPrompt(m_token, tokenPrompt(hasToken));
    m_keyringNote->setVisible(m_tokens.keptForThisRunOnly());
    m_connect->setText(connectTitle(m_saving));
    m_connect->setEnabled(canConnect(m_url->text(), m_token->text(), hasToken, m_saving));
}

void SettingsView::syncStatus()
{
    const ConnectionState& connection = m_model.connection();
    m_connectedText->setText(connectedText(connection));
    m_connected->setVisible(!m_refusal && connection.isConnected());
    m_spinner->setVisible(!m_refusal && connection.kind() == ConnectionState::Kind::checking);
    m_failure->setText(m_refusal.value_or(connection.message().value_or(QString())));
    // A failure, or why no check is made at all.
    m_failure->setVisible(m_refusal || connection.kind() == ConnectionState::Kind::failed
        || (connection.kind() == ConnectionState::Kind::notConfigured && connection.message()));
}

void SettingsView::syncFoot()
{
    const Foot wanted = foot(m_model.connection(), m_model.isHosted());
    if (wanted == m_footShown)
        return;
    m_footShown = wanted;
    // The foot changes with the connection, which can change inside a key
    // event of one of its own fields: what it showed goes once that event is
    // over, never in the middle of it.
    m_keySection = nullptr;
    m_hostedNote = nullptr;
    while (QLayoutItem* item = m_footLayout->takeAt(0)) {
        if (QWidget* shown = item->widget()) {
            shown->hide();
            shown->deleteLater();
        }
        delete item;
    }
    switch (wanted) {
    case Foot::keySection: {
        auto* keySection = new ElevenLabsSettings(m_model);
        m_keySection = keySection;
        m_footLayout->setContentsMargins(padding, 0, padding, padding);
        m_footLayout->addWidget(keySection);
        ReporterButtonStyle::applyWhereUnstyled(keySection);
        break;
    }
    case Foot::hostedNote:
        m_hostedNote = plainLabel(SettingsRules::hostedNote(), Theme::inkDim, Theme::text(12), true);
        m_footLayout->setContentsMargins(padding, padding, padding, padding);
        m_footLayout->addWidget(m_hostedNote);
        break;
    case Foot::nothing:
        m_footLayout->setContentsMargins(0, 0, 0, 0);
        break;
    }
}

void SettingsView::save()
{
    if (!m_connect->isEnabled())
        return;
    // An address that cannot be saved changes nothing: the connection goes
    // on as it was, and this window says why.
    m_refusal = AppModel::addressRefusal(m_url->text());
    syncStatus();
    if (m_refusal) {
        m_announcer->announce(*m_refusal);
        return;
    }
    holdFocus(m_connect);
    m_saving = true;
    syncButton();
    // The code to send: the one typed, else the stored one again; when the
    // store cannot be read, none, so that the stored code is left alone
    // instead of being replaced by an empty one, which would remove it.
    // None too while the store has not answered yet: the window never waits
    // for it here, and the model keeps the code the store then gives.
    std::optional<QString> code = m_token->text();
    if (code->isEmpty()) {
        const std::optional<TokenLookup> stored = m_tokens.known();
        code = !stored || stored->outcome == TokenLookup::Outcome::unreadable ? std::nullopt
                                                                              : std::optional(stored->token);
    }
    connectWith(m_url->text(), std::move(code));
}

QCoro::Task<void> SettingsView::connectWith(QString url, std::optional<QString> code)
{
    QPointer<SettingsView> self(this);
    try {
        co_await m_model.saveConnection(std::move(url), std::move(code));
    } catch (const std::exception&) {
        logFailure(QStringLiteral("a conexão não foi salva"));
    }
    if (SettingsView* view = self.data()) {
        view->m_token->clear();
        view->m_saving = false;
        view->syncButton();
        // Without a code to send again the code field is what needs doing.
        releaseFocus(view->m_connect, view->m_token);
    }
}

} // namespace Zozodadi
