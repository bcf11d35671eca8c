/*
 * Builds the inspector's service-test section from the shared AppModel: an explaining label, a
 * quiet run key, a timeline of the run's steps and an error label, stacked top to bottom. Clicking
 * the key asks the model to run a probe. Connection and notebook changes redo only the sentence
 * and the key, while probe changes redraw the timeline and the error and then do the same.
 * explanation and canRun depend only on their arguments, and refresh reads every input they need
 * from the model each time.
 */
#include "Views/Setup/ServiceProbe.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/Step.h"
#include "Views/Missions/Timeline.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal stackSpacing = 12;
constexpr qreal errorSize = 12;

} // namespace

const QString ServiceProbe::runTitle = QStringLiteral("Testar serviço");
const QString ServiceProbe::runningTitle = QStringLiteral("Testando…");

ServiceProbe::ServiceProbe(AppModel& model, MotionPreference& motion, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    // Sizes below are design units times this scale: at 1.5 the stack spacing of 12 becomes
    // qRound(18) = 18 pixels.
    const qreal s = designScale(parent);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(qRound(stackSpacing * s));

    m_explanation = plainLabel({}, Theme::inkDim, std::nullopt, true, this);
    stack->addWidget(m_explanation);
    m_button = new QPushButton(runTitle, this);
    QuietButtonStyle::apply(m_button);
    stack->addWidget(m_button, 0, Qt::AlignLeft);
    m_timeline = new Timeline(motion, this);
    m_timeline->setScale(s);
    stack->addWidget(m_timeline);
    m_error = plainLabel({}, Theme::failure, Theme::text(errorSize * s), true, this);
    stack->addWidget(m_error);

    // The key only starts the run; whether it may be pressed is decided in refresh through canRun.
    connect(m_button, &QPushButton::clicked, this, [this] { m_model.runProbe(); });
    for (const auto signal :
        { &AppModel::connectionChanged, &AppModel::notebooksChanged, &AppModel::selectedNotebookIDChanged })
        connect(&m_model, signal, this, &ServiceProbe::refresh);
    // showRun ends in refresh, so a probe change also updates the key's text and enabled state.
    connect(&m_model, &AppModel::probeChanged, this, &ServiceProbe::showRun);
    // Shows any run the model already holds when the section is built.
    showRun();
}

QString ServiceProbe::explanation(const ConnectionState& connection, bool notebookSelected)
{
    switch (connection.kind()) {
    case ConnectionState::Kind::connected:
        return notebookSelected ? QStringLiteral("Confere banco e pasta de dados do serviço com uma missão de teste.")
                                : QStringLiteral("Crie um caderno para testar uma missão de ponta a ponta.");
    case ConnectionState::Kind::failed:
        // A failure with no message leaves the sentence empty.
        return connection.message().value_or(QString());
    case ConnectionState::Kind::notConfigured:
        return QStringLiteral("Informe o endereço e o token do serviço nos Ajustes (Ctrl+,).");
    // Checking falls out of the switch to the shared "Conectando…" text below.
    case ConnectionState::Kind::checking:
        break;
    }
    return QStringLiteral("Conectando…");
}

bool ServiceProbe::canRun(
    const ConnectionState& connection, bool notebookSelected, const std::optional<ProbeRun>& probe)
{
    // Connected with a notebook and no probe yet gives true; the same with a probe still running
    // gives false.
    return connection.isConnected() && notebookSelected && !(probe && probe->isRunning());
}

void ServiceProbe::refresh()
{
    const bool selected = m_model.selectedNotebook().has_value();
    m_explanation->setText(explanation(m_model.connection(), selected));
    m_button->setEnabled(canRun(m_model.connection(), selected, m_model.probe()));
    m_button->setText(m_model.probe() && m_model.probe()->isRunning() ? runningTitle : runTitle);
}

void ServiceProbe::showRun()
{
    const std::optional<ProbeRun>& probe = m_model.probe();
    // At most shownSteps of the newest steps; with no probe the timeline is cleared.
    m_timeline->setSteps(probe ? probe->summary.newestSteps(shownSteps) : QList<Step> {});
    // An empty timeline takes no room, not even the spacing before it.
    m_timeline->setVisible(m_timeline->count() > 0);
    // The error comes only from the probe, so no probe hides the label.
    const std::optional<QString> error = probe ? probe->error : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    refresh();
}

} // namespace Zozodadi
