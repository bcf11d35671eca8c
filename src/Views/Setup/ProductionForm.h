#pragma once

#include "Models/Contracts/Contracts.h"
#include "Views/Setup/ProductionDraft.h"
#include "Views/Setup/VoicesSheet.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Zozodadi {

class EqualDigitsLine;
class GrowingTextField;
class NotebookSession;
class PressButton;
class ReporterVolumeKnob;

// The form that sets up one production of the format picked in the
// inspector and starts it: the podcast's variant keys, the voice keys in
// role order (or, for the slide deck, the number of slides), focus,
// audience, the duration knob, and "Produzir …" with the first reason it
// cannot start under it. Its inputs are its own (a ProductionDraft) and
// carry over when the format changes; the voices, the connection, the
// sources and the start's failure are read from the model and the session as
// they change. "Gerenciar" opens the voice-persona sheet over the window.
//
// A persona deleted while chosen leaves the choice. While the session waits
// for the service to create the mission the button is disabled, so one press
// starts one mission; the focus it held waits on the form meanwhile and goes
// back to it when it takes presses again (a refused start), rather than on
// down the sheet. The variant keys are a radio group: one stop, the arrows
// choosing. To a screen reader the knob's value is in minutes.
class ProductionForm : public QWidget {
    Q_OBJECT
public:
    // What a screen reader hears of a variant key's group after its name.
    static const QString variantGroup;

    ProductionForm(const ViewEnvironment& environment, FormatKind format, std::shared_ptr<NotebookSession> session,
        Notebook notebook, QWidget* parent = nullptr);
    ~ProductionForm() override;

    const ProductionDraft& draft() const { return m_draft; }
    // Another format keeps every input, the chosen voices cut to its most.
    void setFormat(FormatKind format);
    // The selected notebook as the model lists it now.
    void setNotebook(Notebook notebook);
    // Another open session: its sources and its start are followed instead.
    void setSession(std::shared_ptr<NotebookSession> session);

    std::optional<QString> blocker() const;
    bool canProduce() const;
    // The voice-persona sheet while it is open.
    VoicesSheet* voicesSheet() const { return m_sheet; }
    // The controls Tab reaches, as drawn: the variant keys (one stop, the
    // chosen one), the slide count's keys, "Gerenciar", the voice keys, focus,
    // audience, the duration knob and "Produzir"; those the format hides are
    // in their places too.
    QList<QWidget*> tabStops() const;

Q_SIGNALS:
    // The voice keys were made anew: the stops are to be ordered again.
    void tabStopsChanged();

private:
    class VoiceKey;

    QWidget* makeVariantRow();
    QWidget* makeSlides();
    QWidget* makeVoices();
    QWidget* makeDuration();

    void followSession();
    // Shows the sections of the format.
    void showFormat();
    void rebuildVoiceKeys();
    void showChoice();
    void showDuration();
    void showSlides();
    void refresh();
    void produce();
    void editVoices();

    const ViewEnvironment m_environment;
    std::shared_ptr<NotebookSession> m_session;
    QList<QMetaObject::Connection> m_sessionConnections;
    Notebook m_notebook;
    ProductionDraft m_draft;

    QWidget* m_variantRow = nullptr;
    QList<QPushButton*> m_variantKeys;
    QWidget* m_slides = nullptr;
    QLabel* m_slideCount = nullptr;
    QPushButton* m_fewerSlides = nullptr;
    QPushButton* m_moreSlides = nullptr;
    QWidget* m_voices = nullptr;
    QLabel* m_rangeText = nullptr;
    QWidget* m_voiceKeys = nullptr;
    QList<VoiceKey*> m_keys;
    QLabel* m_noVoices = nullptr;
    QLabel* m_classNote = nullptr;
    GrowingTextField* m_focus = nullptr;
    QLineEdit* m_audience = nullptr;
    EqualDigitsLine* m_minutes = nullptr;
    ReporterVolumeKnob* m_knob = nullptr;
    QPushButton* m_produce = nullptr;
    PressButton* m_manage = nullptr;
    QLabel* m_blocker = nullptr;
    QLabel* m_missionError = nullptr;
    QPointer<VoicesSheet> m_sheet;
};

} // namespace Zozodadi
