/*
 * The ElevenLabs key settings: a key field with its save button, a remove button, a status line,
 * an error line and a footnote. sync() sets every one of them again from the model and from
 * m_saving, and it runs on each edit and on each change in the model. save() marks a save in
 * progress and starts storeKey(). Both coroutines hold a QPointer, because the view may be gone by
 * the time the model answers.
 */
#include "Views/Settings/ElevenLabsSettings.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/SettingsRules.h"
#include "Views/Shared/SpokenDescription.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PressButton.h"
#include "Views/Styles/QuietButtonStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace Zozodadi {

using namespace SettingsForm;
using namespace SettingsRules;

ElevenLabsSettings::ElevenLabsSettings(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = stack(8, this);
    layout->addWidget(lineRule());
    layout->addSpacing(8);
    m_key = field(QString(), true);
    layout->addWidget(labelFor(m_key, QStringLiteral("Chave da ElevenLabs")));
    m_status = plainLabel(QString(), Theme::inkDim, Theme::text(12), true);
    layout->addWidget(m_status);

    auto* row = new QHBoxLayout;
    row->addWidget(m_key, 1, Qt::AlignVCenter);
    m_save = new QPushButton(saveKeyTitle(false));
    QuietButtonStyle::apply(m_save);
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    layout->addLayout(row);

    m_remove = new PressButton(QStringLiteral("Remover chave do serviço"), Theme::text(12), Theme::failure);
    layout->addWidget(m_remove, 0, Qt::AlignLeft);
    m_error = plainLabel(QString(), Theme::failure, Theme::text(12), true);
    layout->addWidget(m_error);
    auto* footnote = plainLabel(keyFootnote(), Theme::inkDim, Theme::text(11.5), true);
    layout->addWidget(footnote);

    // Each edit re-runs sync(), so the save button is enabled according to what is typed.
    connect(m_key, &QLineEdit::textChanged, this, &ElevenLabsSettings::sync);
    // Return in the key field saves the key, as its own button does.
    connect(m_key, &QLineEdit::returnPressed, this, &ElevenLabsSettings::save);
    connect(m_save, &QPushButton::clicked, this, &ElevenLabsSettings::save);
    connect(m_remove, &PressButton::clicked, this, [this] {
        holdFocus(m_remove);
        removeKey();
    });
    // A change to the key's status or to the action error from elsewhere updates the panel too.
    connect(&m_model, &AppModel::elevenLabsChanged, this, &ElevenLabsSettings::sync);
    connect(&m_model, &AppModel::actionErrorChanged, this, &ElevenLabsSettings::sync);
    // The panel starts out showing the model's present state.
    sync();
}

void ElevenLabsSettings::sync()
{
    const std::optional<ProviderStatus>& status = m_model.elevenLabs();
    m_status->setText(keyStatus(status));
    setTextColour(m_status, keyConfigured(status) ? Theme::success : Theme::inkDim);
    SpokenDescription::setPrompt(m_key, keyPrompt(status));
    m_save->setText(saveKeyTitle(m_saving));
    // The button stays disabled while a save is in progress, so the same key cannot be sent twice.
    m_save->setEnabled(canSaveKey(m_key->text(), m_saving));
    m_remove->setVisible(canRemoveKey(status));
    const std::optional<QString>& error = m_model.actionError();
    m_error->setText(error.value_or(QString()));
    // The error line takes no room when there is no error.
    m_error->setVisible(error.has_value());
}

void ElevenLabsSettings::save()
{
    // Return in the field reaches here even while the button is disabled, so the button's state is
    // checked here as well.
    if (!m_save->isEnabled())
        return;
    holdFocus(m_save);
    m_saving = true;
    // The button changes its title and is disabled before the model is asked.
    sync();
    // Its task is not awaited; the outcome is applied at the end of the coroutine itself.
    storeKey(m_key->text());
}

QCoro::Task<void> ElevenLabsSettings::storeKey(QString key)
{
    // Taken before the first co_await, since `this` cannot be used once the view may have been
    // destroyed.
    QPointer<ElevenLabsSettings> self(this);
    bool accepted = false;
    try {
        accepted = co_await m_model.setElevenLabsKey(std::move(key));
    } catch (const std::exception&) {
        // A failure leaves `accepted` false, so the typed key stays in the field for another try.
        logFailure(QStringLiteral("a chave da ElevenLabs não foi salva"));
    }
    if (ElevenLabsSettings* view = self.data()) {
        if (accepted)
            view->m_key->clear();
        // Reset whether or not the save succeeded, so the button becomes usable again.
        view->m_saving = false;
        view->sync();
        releaseFocus(view->m_save, view->m_key);
    }
}

QCoro::Task<void> ElevenLabsSettings::removeKey()
{
    QPointer<ElevenLabsSettings> self(this);
    try {
        // Only failures are handled here; the outcome is not checked.
        co_await m_model.clearElevenLabsKey();
    } catch (const std::exception&) {
        logFailure(QStringLiteral("a chave da ElevenLabs não foi removida"));
    }
    // The key gone, its button goes too: the field takes a new one.
    if (ElevenLabsSettings* view = self.data())
        releaseFocus(view->m_remove, view->m_key);
}

} // namespace Zozodadi
