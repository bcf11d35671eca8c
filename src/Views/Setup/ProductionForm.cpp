/*
 * Builds the production form's sections from top to bottom and keeps them in step with its
 * ProductionDraft. The key and knob handlers change the draft and then repaint from it through the
 * matching show method. refresh recomputes the produce key's enabled state, the blocker text and
 * the session's mission error. It runs on each change of the model's connection and of the
 * session's sources, mission error and starting state. The voice keys mirror the model's persona
 * list and are reused or deleted by rebuildVoiceKeys, and showChoice gives each key its place and
 * role. The constructor builds every section before its first show and refresh calls, because
 * those read the widgets.
 */
#include "Views/Setup/ProductionForm.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/NotebookSession.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Setup/ChoiceKey.h"
#include "Views/Setup/GrowingTextField.h"
#include "Views/Setup/PaintedKey.h"
#include "Views/Setup/RadioKeys.h"
#include "Views/Setup/TabOrder.h"
#include "Views/Setup/VoiceChoice.h"
#include "Views/Setup/VoicesSheet.h"
#include "Views/Shared/EqualDigitsLine.h"
#include "Views/Styles/AccentButtonStyle.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PressButton.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterTextFieldStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal stackSpacing = 12;
constexpr qreal voicesSpacing = 6;
constexpr qreal variantSpacing = 6;
constexpr qreal durationSpacing = 14;
// Side of the square the duration knob is fixed to.
constexpr qreal knobFrame = 62;
constexpr qreal noteSize = 12;
constexpr qreal smallSize = 11.5;
constexpr qreal slideSymbolSide = 12;

// In the order of the variant keys. showChoice finds a key's variant by its index here, so this
// array and m_variantKeys must keep the same order.
constexpr std::array variants { PodcastVariant::conversa, PodcastVariant::entrevista, PodcastVariant::debate,
    PodcastVariant::mesaRedonda };

QString minutesText(int minutes)
{
    return QStringLiteral("%1 minutos").arg(minutes);
}

} // namespace

// The key of one voice persona: its chip on a cap lit while it is chosen.
class ProductionForm::VoiceKey : public PaintedKey {
public:
    explicit VoiceKey(QWidget* parent)
        : PaintedKey(parent)
    {
        // Checked tells assistive technologies the voice is chosen; the look
        // follows the choice only.
        ChoiceKey::make(this, false);
        // Each voice key fills the row's width, with its height fixed to the chip.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const VoiceChoice& choice() const { return m_choice; }
    // Called with no place while the keys are rebuilt, and again from showChoice with the place
    // and the role labels.
    void setChoice(VoiceChoice choice)
    {
        m_choice = std::move(choice);
        setChecked(m_choice.position.has_value());
        setLit(m_choice.position.has_value());
        setAccessibleName(m_choice.spokenText());
        // The size hint follows the choice, so the layout is told to ask for it again.
        updateGeometry();
        update();
    }

    // The extra pixel in each direction covers the rounding of the chip's fractional size.
    QSize sizeHint() const override { return m_choice.size(font(), scale()).toSize() + QSize(1, 1); }
    // The width may shrink to nothing in a narrow inspector, but the height never goes below the
    // hint.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintLabel(QPainter& painter, const QRectF& area) override
    {
        m_choice.paint(painter, area, font(), palette().color(QPalette::WindowText), scale());
    }

private:
    VoiceChoice m_choice;
};

const QString ProductionForm::variantGroup = QStringLiteral("Variante");

ProductionForm::ProductionForm(const ViewEnvironment& environment, FormatKind format,
    std::shared_ptr<NotebookSession> session, Notebook notebook, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_session(std::move(session))
    , m_notebook(std::move(notebook))
    , m_draft(format)
{
    const qreal s = designScale(parent);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(qRound(stackSpacing * s));

    // Sections are added in their drawn order, which tabStops repeats.
    stack->addWidget(makeVariantRow());
    stack->addWidget(makeSlides());
    stack->addWidget(makeVoices());

    m_focus = new GrowingTextField(1, 3, this);
    m_focus->setPlaceholderText(QStringLiteral("Foco (opcional): o ângulo da produção"));
    connect(m_focus, &GrowingTextField::textEdited, this, [this](const QString& text) { m_draft.focus = text; });
    stack->addWidget(m_focus);

    m_audience = new QLineEdit(this);
    m_audience->setPlaceholderText(QStringLiteral("Público (opcional)"));
    m_audience->setAccessibleName(QStringLiteral("Público (opcional)"));
    ReporterTextFieldStyle::apply(m_audience);
    // textEdited, unlike textChanged, is not emitted for a programmatic setText, so only the
    // user's typing reaches the draft.
    connect(m_audience, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft.audience = text; });
    stack->addWidget(m_audience);

    stack->addWidget(makeDuration());

    m_produce = new QPushButton(this);
    AccentButtonStyle::apply(m_produce);
    connect(m_produce, &QPushButton::clicked, this, &ProductionForm::produce);
    stack->addWidget(m_produce, 0, Qt::AlignLeft);

    // Empty and shown or hidden by refresh, along with the mission error below it.
    m_blocker = plainLabel({}, Theme::inkDim, Theme::text(noteSize * s), true, this);
    stack->addWidget(m_blocker);
    m_missionError = plainLabel({}, Theme::failure, Theme::text(noteSize * s), true, this);
    stack->addWidget(m_missionError);

    AppModel& model = m_environment.model;
    // keepOnly runs before the rebuild, so a deleted persona neither stays chosen nor keeps a
    // role. refresh then checks the voice count again.
    connect(&model, &AppModel::voicesChanged, this, [this] {
        m_draft.keepOnly(m_environment.model.voices());
        rebuildVoiceKeys();
        refresh();
    });
    connect(&model, &AppModel::connectionChanged, this, &ProductionForm::refresh);

    // The order matters: the session is followed and the keys are made before the sections are
    // shown, and refresh reads all of them last.
    followSession();
    rebuildVoiceKeys();
    showFormat();
    showDuration();
    showSlides();
    refresh();
}

ProductionForm::~ProductionForm()
{
    // The session is shared and may outlive the form, so its connections to refresh are dropped
    // here.
    for (const QMetaObject::Connection& connection : std::as_const(m_sessionConnections))
        disconnect(connection);
}

QWidget* ProductionForm::makeVariantRow()
{
    const qreal s = designScale(parentWidget());
    m_variantRow = RadioKeys::holder(variantGroup, this);
    auto* row = new QHBoxLayout(m_variantRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(variantSpacing * s));
    for (const PodcastVariant variant : variants) {
        auto* key = new QPushButton(m_variantRow);
        // Checked and exclusive tell assistive technologies which one of the
        // group is lit; the look follows the draft only.
        ChoiceKey::make(key, true);
        key->setText(label(variant));
        ReporterButtonStyle::apply(key);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        key->setMinimumWidth(0);
        // A press sets the variant, which may trim the chosen voices, then repaints the keys and
        // checks the blocker again.
        connect(key, &QPushButton::clicked, this, [this, variant] {
            m_draft.setVariant(variant);
            showChoice();
            refresh();
        });
        row->addWidget(key, 1);
        m_variantKeys << key;
    }
    RadioKeys::group({ m_variantKeys.cbegin(), m_variantKeys.cend() }, variantGroup, m_variantRow);
    return m_variantRow;
}

QWidget* ProductionForm::makeSlides()
{
    const qreal s = designScale(parentWidget());
    m_slides = new QWidget(this);
    auto* stack = new QVBoxLayout(m_slides);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(qRound(stackSpacing * s));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_slideCount = plainLabel({}, Theme::ink, std::nullopt, false, m_slides);
    row->addWidget(m_slideCount);
    row->addStretch(1);
    // Builds a minus or plus key. A press steps the count by `step`, which the draft clamps to
    // 4...40, and showSlides then disables the key at the end reached.
    const auto stepKey = [&](const QString& name, const QString& symbol, int step) {
        auto* key = new QPushButton(m_slides);
        key->setAccessibleName(name);
        key->setToolTip(name);
        key->setIcon(m_environment.icons.icon(symbol, slideSymbolSide * s, Theme::ink, devicePixelRatioF()));
        key->setIconSize(QSize(qRound(slideSymbolSide * s), qRound(slideSymbolSide * s)));
        ReporterButtonStyle::apply(key);
        connect(key, &QPushButton::clicked, this, [this, step] {
            m_draft.setSlideCount(m_draft.slideCount() + step);
            showSlides();
        });
        row->addWidget(key);
        return key;
    };
    m_fewerSlides = stepKey(QStringLiteral("Menos slides"), QStringLiteral("minus"), -1);
    m_moreSlides = stepKey(QStringLiteral("Mais slides"), QStringLiteral("plus"), +1);
    stack->addLayout(row);

    stack->addWidget(plainLabel(
        QStringLiteral("Slides com notas e citações. Imagens sugeridas podem ser geradas depois no Radedavu."),
        Theme::inkDim, Theme::text(noteSize * s), true, m_slides));
    return m_slides;
}

QWidget* ProductionForm::makeVoices()
{
    const qreal s = designScale(parentWidget());
    m_voices = new QWidget(this);
    auto* stack = new QVBoxLayout(m_voices);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(qRound(voicesSpacing * s));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(plainLabel(QStringLiteral("Vozes"), Theme::inkDim, std::nullopt, false, m_voices));
    // The range text, "2 a 4", is drawn slightly fainter than the "Vozes" title.
    QColor faded = Theme::inkDim;
    faded.setAlphaF(0.8f);
    m_rangeText = plainLabel({}, faded, Theme::text(smallSize * s), false, m_voices);
    header->addWidget(m_rangeText);
    header->addStretch(1);
    m_manage = new PressButton(
        QStringLiteral("Gerenciar"), Theme::text(smallSize * s, QFont::Medium), Theme::accent, m_voices);
    connect(m_manage, &PressButton::clicked, this, &ProductionForm::editVoices);
    header->addWidget(m_manage);
    stack->addLayout(header);

    // Holds one key per persona in a column. rebuildVoiceKeys fills its layout.
    m_voiceKeys = new QWidget(m_voices);
    auto* keys = new QVBoxLayout(m_voiceKeys);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(qRound(voicesSpacing * s));
    stack->addWidget(m_voiceKeys);

    // Shown in place of the keys while the model has no personas.
    m_noVoices = plainLabel(
        QStringLiteral("Cadastre vozes em Gerenciar."), Theme::inkDim, Theme::text(noteSize * s), true, m_voices);
    stack->addWidget(m_noVoices);
    // Shown only for the class format, by showFormat.
    m_classNote = plainLabel(QStringLiteral("A primeira voz é o professor. A segunda, opcional, é o aluno."),
        Theme::inkDim, Theme::text(noteSize * s), true, m_voices);
    stack->addWidget(m_classNote);
    return m_voices;
}

QWidget* ProductionForm::makeDuration()
{
    const qreal s = designScale(parentWidget());
    auto* duration = new QWidget(this);
    auto* row = new QHBoxLayout(duration);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(durationSpacing * s));
    row->addWidget(plainLabel(QStringLiteral("Duração"), Theme::inkDim, std::nullopt, false, duration));
    row->addStretch(1);
    m_minutes = new EqualDigitsLine(duration);
    row->addWidget(m_minutes);
    m_knob = new ReporterVolumeKnob(QStringLiteral("Duração"), minutesText(m_draft.minutes()), duration);
    m_knob->setFixedSize(QSize(qRound(knobFrame * s), qRound(knobFrame * s)));
    m_knob->setSpokenRange(
        ReporterAdjustable::SpokenRange { ProductionDraft::fewestMinutes, ProductionDraft::mostMinutes, 1 });
    // The knob's value goes through minutesAt, so the draft always holds a whole number in 3...40.
    // showDuration then sets the knob onto that minute's own position: 0.25 snaps back to 9/37.
    connect(m_knob, &ReporterVolumeKnob::edited, this, [this](double value) {
        m_draft.setMinutes(ProductionDraft::minutesAt(value));
        showDuration();
    });
    row->addWidget(m_knob);
    return duration;
}

QList<QWidget*> ProductionForm::tabStops() const
{
    QList<QWidget*> stops;
    // Every variant key is listed, but only the lit one takes Tab focus, as set in showChoice.
    for (QPushButton* key : m_variantKeys)
        stops << key;
    stops << m_fewerSlides << m_moreSlides << m_manage;
    for (VoiceKey* key : m_keys)
        stops << key;
    // The focus field is reached through its editor, the widget that takes the keyboard.
    stops << m_focus->editor() << m_audience << m_knob << m_produce;
    return stops;
}

void ProductionForm::setFormat(FormatKind format)
{
    // The same format returns early, so nothing is repainted.
    if (m_draft.format() == format)
        return;
    m_draft.setFormat(format);
    showFormat();
    refresh();
}

void ProductionForm::setNotebook(Notebook notebook)
{
    // A changed notebook may change the permission, the blocker's first reason, so refresh runs
    // again.
    if (m_notebook == notebook)
        return;
    m_notebook = std::move(notebook);
    refresh();
}

void ProductionForm::setSession(std::shared_ptr<NotebookSession> session)
{
    // Compares pointers: the same session does nothing, and another one, or none, is followed
    // instead.
    if (m_session == session)
        return;
    m_session = std::move(session);
    followSession();
    refresh();
}

void ProductionForm::followSession()
{
    // The old session's connections go first, so a previous session no longer calls refresh. With
    // no session, nothing is followed.
    for (const QMetaObject::Connection& connection : std::as_const(m_sessionConnections))
        disconnect(connection);
    m_sessionConnections.clear();
    if (!m_session)
        return;
    NotebookSession* session = m_session.get();
    // The three session changes that can change the blocker, the button or the failure text.
    for (const auto signal : { &NotebookSession::sourcesChanged, &NotebookSession::missionErrorChanged,
             &NotebookSession::startingMissionChanged })
        m_sessionConnections << connect(session, signal, this, &ProductionForm::refresh);
}

std::optional<QString> ProductionForm::blocker() const
{
    // Without a session there are no sources, so the blocker asks for a source unless the
    // permission comes first.
    return m_draft.blocker(m_notebook, m_session ? m_session->sources() : QList<Source> {});
}

bool ProductionForm::canProduce() const
{
    return m_draft.canProduce(m_notebook, m_session ? m_session->sources() : QList<Source> {},
        m_environment.model.connection().isConnected());
}

void ProductionForm::showFormat()
{
    const FormatKind format = m_draft.format();
    const bool deck = format == FormatKind::radedavu;
    m_variantRow->setVisible(format == FormatKind::podcast);
    m_slides->setVisible(deck);
    m_voices->setVisible(!deck);
    m_classNote->setVisible(format == FormatKind::aula);
    m_produce->setText(m_draft.produceTitle());
    showChoice();
}

void ProductionForm::rebuildVoiceKeys()
{
    const QList<Voice>& voices = m_environment.model.voices();
    auto* layout = static_cast<QVBoxLayout*>(m_voiceKeys->layout());
    // Keys are reused by index. The extra ones are deleted from the end, which also takes them out
    // of the layout, and the missing ones are appended.
    while (m_keys.size() > voices.size())
        delete m_keys.takeLast();
    const bool more = m_keys.size() < voices.size();
    while (m_keys.size() < voices.size()) {
        auto* key = new VoiceKey(m_voiceKeys);
        // The key is captured by pointer and reads its persona at press time, so a reused key
        // toggles the persona it shows now.
        connect(key, &QPushButton::clicked, this, [this, key] {
            m_draft.toggle(key->choice().voice.id);
            showChoice();
            refresh();
        });
        layout->addWidget(key);
        m_keys << key;
    }
    for (qsizetype i = 0; i < voices.size(); ++i)
        m_keys[i]->setChoice({ voices[i], std::nullopt, {} });
    m_voiceKeys->setVisible(!voices.isEmpty());
    m_noVoices->setVisible(voices.isEmpty());
    showChoice();
    // New keys join the window's order at its end.
    if (more)
        Q_EMIT tabStopsChanged();
}

void ProductionForm::showChoice()
{
    for (qsizetype i = 0; i < m_variantKeys.size(); ++i) {
        // Key i stands for variants[i]. Only the draft's variant is checked and lit.
        const bool lit = variants[std::size_t(i)] == m_draft.variant();
        m_variantKeys[i]->setChecked(lit);
        ReporterCapStyle::setLit(m_variantKeys[i], lit);
        // The group's one stop is its lit key.
        m_variantKeys[i]->setFocusPolicy(lit ? Qt::TabFocus : Qt::NoFocus);
    }
    const QStringList roles = m_draft.roleLabels();
    for (VoiceKey* key : std::as_const(m_keys)) {
        const Voice& voice = key->choice().voice;
        // Each key gets its place in the chosen order, or none, together with the role labels of
        // the whole choice.
        key->setChoice({ voice, m_draft.position(voice.id), roles });
    }
    m_rangeText->setText(m_draft.rangeText());
}

void ProductionForm::showDuration()
{
    // The label shows the draft's minutes, for example "12 min".
    m_minutes->setText(QStringLiteral("%1 min").arg(m_draft.minutes()));
    // The words first: the value's change is what a screen reader hears.
    m_knob->setValueText(minutesText(m_draft.minutes()));
    m_knob->setValue(ProductionDraft::knobValue(m_draft.minutes()));
}

void ProductionForm::showSlides()
{
    m_slideCount->setText(QStringLiteral("%1 slides").arg(m_draft.slideCount()));
    // At 4 slides the minus key is disabled, and at 40 the plus key.
    m_fewerSlides->setEnabled(m_draft.slideCount() > ProductionDraft::fewestSlides);
    m_moreSlides->setEnabled(m_draft.slideCount() < ProductionDraft::mostSlides);
}

void ProductionForm::refresh()
{
    const std::optional<QString> reason = blocker();
    // With no session, no start can be under way.
    const bool starting = m_session && m_session->startingMission();
    // While the start is under way the focus waits on the form, until the
    // key takes presses again or the inspector hands it to the mission card.
    TabOrder::setEnabledKeepingFocus(m_produce, canProduce() && !starting, this);
    // The tooltip is empty when nothing blocks.
    m_produce->setToolTip(reason.value_or(QString()));
    // A screen reader keeps the description it read (the tooltip, unless
    // one is set): set, its change is told.
    m_produce->setAccessibleDescription(reason.value_or(QString()));
    m_blocker->setText(reason.value_or(QString()));
    m_blocker->setVisible(reason.has_value());
    // The session's failure to start shows in the failure colour, hidden when there is none.
    const std::optional<QString> failure = m_session ? m_session->missionError() : std::nullopt;
    m_missionError->setText(failure.value_or(QString()));
    m_missionError->setVisible(failure.has_value());
}

void ProductionForm::produce()
{
    // Repeats the key's enabled checks. No start is sent without a session, while blocked or
    // disconnected, or while another is starting.
    if (!m_session || !canProduce() || m_session->startingMission())
        return;
    // The session follows the mission to its end; the task goes on by
    // itself, and the inspector hides this form once the run shows.
    m_session->startMission(m_draft.request());
}

void ProductionForm::editVoices()
{
    // m_sheet is a QPointer and goes null once the sheet closes and deletes itself. A second press
    // therefore raises the open sheet rather than making another.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    // The sheet's parent is the form's window, not the form.
    auto* sheet = new VoicesSheet(m_environment, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

} // namespace Zozodadi
