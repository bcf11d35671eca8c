/*
 * Shows one empty-state panel with one button, both chosen by the connection. sync() rebuilds the
 * panel only when the message for the current connection differs from the one shown. act() sends
 * the user either to the settings window or to a single new-notebook sheet. applyScale() keeps the
 * spacing and the panel in step with the design scale.
 */
#include "Views/Pages/NoNotebookState.h"

#include "Models/AppModel.h"
#include "Views/Pages/NewNotebookSheet.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Styles/AccentButtonStyle.h"
#include "Views/Styles/DesignScaleWatch.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal spacing = 18;

} // namespace

NoNotebookState::NoNotebookState(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_action(new QPushButton(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The two stretches stay at the ends. sync() places the panel and the button between them,
    // which keeps both centred vertically.
    column->addStretch(1);
    column->addStretch(1);
    AccentButtonStyle::apply(m_action);
    connect(m_action, &QPushButton::clicked, this, &NoNotebookState::act);
    connect(&m_environment.model, &AppModel::connectionChanged, this, &NoNotebookState::sync);
    auto* watch = new DesignScaleWatch(this);
    connect(watch, &DesignScaleWatch::scaleChanged, this, &NoNotebookState::applyScale);
    applyScale(watch->scale());
    sync();
}

QString NoNotebookState::message(const ConnectionState& connection)
{
    if (connection.isConnected())
        return QStringLiteral(
            "Um caderno reúne as fontes de um tema. Dele saem podcasts, aulas, sermões e os outros formatos.");
    // A failure that carries no message falls through to the settings hint.
    if (connection.kind() == ConnectionState::Kind::failed && connection.message())
        return *connection.message();
    return QStringLiteral("Conecte o app ao serviço do Zozodadi nos Ajustes para criar cadernos.");
}

void NoNotebookState::sync()
{
    const ConnectionState& connection = m_environment.model.connection();
    const QString text = message(connection);
    // The message starts unset, so the first call always builds the panel. Unchanged text rebuilds
    // nothing.
    if (m_shownMessage == text)
        return;
    m_shownMessage = text;
    const bool connected = connection.isConnected();
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The panel is recreated rather than updated because its text is given only at construction.
    // On the first call the pointer is null and the delete does nothing.
    delete m_empty;
    m_empty = new EmptyState(m_environment.icons, QStringLiteral("waveform"), QStringLiteral("Seu primeiro caderno"),
        text, this);
    m_empty->setScale(m_scale);
    // Index 1 is the slot just after the first stretch.
    column->insertWidget(1, m_empty);
    column->insertWidget(2, m_action, 0, Qt::AlignHCenter);
    m_action->setText(connected ? QStringLiteral("Novo caderno") : QStringLiteral("Abrir Ajustes"));
}

void NoNotebookState::act()
{
    if (!m_environment.model.connection().isConnected()) {
        m_environment.windows.open(SettingsView::windowID);
        return;
    }
    // Only one sheet at a time. The QPointer turns null when the sheet deletes itself on close, so
    // the next click opens a new one.
    if (m_sheet)
        return;
    auto* sheet = new NewNotebookSheet(m_environment, this);
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void NoNotebookState::applyScale(qreal scale)
{
    m_scale = scale;
    layout()->setSpacing(qRound(spacing * scale));
    // On the constructor's call there is no panel yet. sync() then passes m_scale to the panel it
    // creates.
    if (m_empty)
        m_empty->setScale(scale);
    m_action->updateGeometry();
}

} // namespace Zozodadi
