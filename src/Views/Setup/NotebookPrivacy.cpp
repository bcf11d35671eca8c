/*
 * A notebook's external-processing switch is shown here with a line of explanation, above a list
 * of role models with their provider and model. The switch mirrors the stored notebook and not the
 * press itself: a click asks the model for the change, and the switch moves only when setNotebook
 * brings a notebook with the new value. A change of connection enables or disables the switch, and
 * a change in role models rebuilds the list rows from scratch.
 */
#include "Views/Setup/NotebookPrivacy.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterToggleStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal sectionSpacing = 10;
constexpr qreal labelSpacing = 2;
constexpr qreal rowSpacing = 4;
constexpr qreal explanationSize = 12;
constexpr qreal roleSize = 11.5;

} // namespace

const QString NotebookPrivacy::allowedText
    = QStringLiteral("Trechos das fontes podem ir aos modelos abaixo e à ElevenLabs.");
const QString NotebookPrivacy::forbiddenText = QStringLiteral("Nada das fontes sai do serviço.");
const QString NotebookPrivacy::missingKeyText = QStringLiteral("Falta a chave deste provedor no serviço");

NotebookPrivacy::NotebookPrivacy(AppModel& model, Notebook notebook, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_notebook(std::move(notebook))
{
    // Spacings are scaled once here by the parent's design scale; showRoleModels later uses this
    // widget's own scale for its fonts.
    const qreal s = designScale(parent);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(qRound(sectionSpacing * s));

    // The switch's label is two lines; the key stands beside both.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* label = new QVBoxLayout;
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(qRound(labelSpacing * s));
    label->addWidget(plainLabel(QStringLiteral("Processamento externo"), Theme::ink, std::nullopt, false, this));
    m_explanation = plainLabel({}, Theme::inkDim, Theme::text(explanationSize * s), true, this);
    label->addWidget(m_explanation);
    row->addLayout(label, 1);
    m_toggle = new ReporterToggle(QString(), this);
    m_toggle->setAccessibleName(QStringLiteral("Processamento externo"));
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    stack->addLayout(row);

    m_roles = new QWidget(this);
    m_roleRows = new QVBoxLayout(m_roles);
    m_roleRows->setContentsMargins(0, 0, 0, 0);
    m_roleRows->setSpacing(qRound(rowSpacing * s));
    stack->addWidget(m_roles);

    // The clicked signal arrives after the toggle has already flipped itself, so the wanted value
    // is read from the notebook, the switch is reset to the stored state, and only then is the
    // model asked to change it.
    connect(m_toggle, &ReporterToggle::clicked, this, [this] {
        // The key shows the listed notebook, not the press: the model's
        // answer decides.
        const bool wanted = !m_notebook.externalProcessing;
        showNotebook();
        m_model.setExternalProcessing(wanted);
    });
    connect(&m_model, &AppModel::connectionChanged, this, &NotebookPrivacy::showNotebook);
    connect(&m_model, &AppModel::roleModelsChanged, this, &NotebookPrivacy::showRoleModels);
    showNotebook();
    showRoleModels();
}

void NotebookPrivacy::setNotebook(Notebook notebook)
{
    // An unchanged notebook skips the redraw.
    if (m_notebook == notebook)
        return;
    m_notebook = std::move(notebook);
    showNotebook();
}

void NotebookPrivacy::showNotebook()
{
    const bool allowed = m_notebook.externalProcessing;
    {
        // The toggle's signals are blocked while its state is set from the notebook, so nothing
        // listening mistakes it for the user's change.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(allowed);
    }
    // The switch can be used only while the model reports a live connection.
    m_toggle->setEnabled(m_model.connection().isConnected());
    m_explanation->setText(allowed ? allowedText : forbiddenText);
    // A screen reader hears the same explanation that is shown under the label.
    m_toggle->setAccessibleDescription(m_explanation->text());
}

void NotebookPrivacy::showRoleModels()
{
    // Each old row is taken out and deleted together with its widget before the rows are rebuilt;
    // an empty layout ends the loop at once.
    while (QLayoutItem* item = m_roleRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qreal s = designScale(this);
    const QFont font = Theme::text(roleSize * s);
    for (const RoleModel& role : m_model.roleModels()) {
        auto* row = new QWidget(m_roles);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(plainLabel(role.label, Theme::inkDim, font, false, row));
        line->addStretch(1);
        // A role whose provider is unavailable shows in the failure colour, with a tooltip saying
        // that the key is missing.
        QLabel* model = plainLabel(role.provider + QStringLiteral(" · ") + role.model,
            role.available ? Theme::ink : Theme::failure, font, false, row);
        model->setToolTip(role.available ? QString() : missingKeyText);
        line->addWidget(model);
        m_roleRows->addWidget(row);
    }
    // With no roles the container is hidden, so the layout gives it no space and no spacing.
    m_roles->setVisible(!m_model.roleModels().isEmpty());
}

} // namespace Zozodadi
