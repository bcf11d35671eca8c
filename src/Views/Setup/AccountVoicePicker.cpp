/*
 * Builds the voice picker and keeps its rows in step with four pieces of state: the loaded voices,
 * the search text, the chosen id and the playing preview. The voices are loaded on the first show
 * only; each load or search edit makes showRows() delete every row and build new ones from
 * AccountVoiceSearch's filter. A click, or Space and Return on the list, goes through choose(),
 * which fills the id field and emits voiceIdEdited. Typing in the id field emits the same signal,
 * while setVoiceId() from the owner emits nothing. showMarks() and showCurrent() redraw the rows
 * from m_voiceId, m_playing and m_current.
 */
#include "Views/Setup/AccountVoicePicker.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/AccountVoiceSearch.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Models/VoicePreview.h"
#include "Views/Setup/AccountVoiceList.h"
#include "Views/Setup/AccountVoiceRow.h"
#include "Views/Setup/TabOrder.h"
#include "Views/Shared/ItemFocus.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PressButton.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterTextFieldStyle.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal stackSpacing = 6;
constexpr qreal idSize = 11.5;
constexpr qreal errorSize = 12;

} // namespace

const QString AccountVoicePicker::idFieldName = QStringLiteral("ID da voz na ElevenLabs");
const QString AccountVoicePicker::listName = QStringLiteral("Vozes da conta na ElevenLabs");
const QString AccountVoicePicker::idFieldHelp
    = QStringLiteral("O identificador da voz na ElevenLabs; escolher uma voz da lista o preenche");

AccountVoicePicker::AccountVoicePicker(AppModel& model, SymbolIcons& icons, QString voiceId, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_icons(icons)
    , m_voiceId(std::move(voiceId))
    , m_network(new QNetworkAccessManager(this))
{
    // Before the list and its rows are named, so none is read without it.
    static const bool accessible = [] {
        // The static's initialiser runs once per process, so the first picker built installs the
        // factory and later pickers never install it again.
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(accessible);
    // Each design-unit size below is multiplied by this scale: at a scale of 1.5, stackSpacing 6
    // gives qRound(9.0) = 9 pixels.
    const qreal s = designScale(parent);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(qRound(stackSpacing * s));
    stack->addWidget(new SectionLabel(QStringLiteral("Voz na ElevenLabs"), this));

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Buscar por nome, sotaque ou estilo"));
    m_search->setAccessibleName(m_search->placeholderText());
    ReporterTextFieldStyle::apply(m_search);
    fields->addWidget(m_search, 1);
    m_idField = new QLineEdit(m_voiceId, this);
    m_idField->setPlaceholderText(QStringLiteral("voice id"));
    m_idField->setAccessibleName(idFieldName);
    // Read in place of the prompt, which a screen reader would read as a
    // description otherwise.
    m_idField->setAccessibleDescription(idFieldHelp);
    m_idField->setFont(Theme::monospaced(idSize * s));
    ReporterTextFieldStyle::apply(m_idField);
    m_idField->setFixedWidth(qRound(idFieldWidth * s));
    // Level with the search field, whose face is larger.
    m_idField->setFixedHeight(m_search->sizeHint().height());
    fields->addWidget(m_idField);
    stack->addLayout(fields);

    // Hidden until a load fails; load() fills and shows it then.
    m_errorLabel = plainLabel({}, Theme::failure, Theme::text(errorSize * s), true, this);
    m_errorLabel->hide();
    stack->addWidget(m_errorLabel);

    m_list = new ListArea(this, icons);
    stack->addWidget(m_list, 1);

    // textEdited fires on the user's typing only, not on setText(), so every keystroke here
    // rebuilds all the rows from the stored voices.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_query = text;
        showRows();
    });
    // Since setText() never raises textEdited, the owner's setVoiceId() and choose() do not come
    // back through this handler, and only typing is announced as an edit.
    connect(m_idField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_voiceId = text;
        showMarks();
        followChosen();
        Q_EMIT voiceIdEdited(text);
    });
}

AccountVoicePicker::~AccountVoicePicker()
{
    // The rows' callbacks reach into the picker: none may run from here on.
    for (AccountVoiceRow* row : std::as_const(m_rows))
        row->onChosen = nullptr;
}

void AccountVoicePicker::setVoiceId(const QString& voiceId)
{
    if (m_voiceId == voiceId)
        return;
    m_voiceId = voiceId;
    // The field is rewritten only when it differs, because setText() moves the cursor to the end
    // and clears undo; an owner echoing back what the user just typed leaves the field untouched.
    if (m_idField->text() != voiceId)
        m_idField->setText(voiceId);
    showMarks();
    followChosen();
}

void AccountVoicePicker::followChosen()
{
    // The keys go on from the chosen voice's row, so Return picks what the
    // list reads; a voice not listed leaves the row where it was.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // When the chosen voice's row is already current, nothing is redrawn or told to a screen
        // reader again.
        if (m_rows[i]->voice().voiceId == m_voiceId && i != m_current) {
            m_current = i;
            showCurrent();
            return;
        }
    }
}

void AccountVoicePicker::setLoading(bool loading)
{
    // Guards keep loadingChanged to real changes; the spinner shows exactly while loading.
    if (m_loading == loading)
        return;
    m_loading = loading;
    m_list->spinner->setVisible(loading);
    Q_EMIT loadingChanged(loading);
}

void AccountVoicePicker::setPlaying(std::optional<QString> voiceID)
{
    if (m_playing == voiceID)
        return;
    m_playing = std::move(voiceID);
    showMarks();
    Q_EMIT playingChanged();
}

void AccountVoicePicker::showRows()
{
    // Each callback is cleared before its row goes, so a row being deleted cannot call back into
    // the picker.
    for (AccountVoiceRow* row : std::as_const(m_rows)) {
        row->onChosen = nullptr;
        delete row;
    }
    m_rows.clear();
    QWidget* content = m_list->scroll->widget();
    for (const AccountVoice& voice : AccountVoiceSearch::filtered(m_voices, m_query)) {
        auto* row = new AccountVoiceRow(voice, m_icons, content);
        // The row finds its index when clicked, since the list is rebuilt on every search edit.
        row->onChosen = [this, row] {
            m_current = m_rows.indexOf(row);
            showCurrent();
            choose(row->voice().voiceId);
        };
        // The lambda captures its own copy of the voice, so it does not depend on m_voices staying
        // unchanged.
        connect(row->previewKey(), &PressButton::clicked, this, [this, voice] { play(voice); });
        // Inserted before the layout's last item, so that item stays below every row.
        m_list->rows->insertWidget(m_list->rows->count() - 1, row);
        m_rows << row;
    }
    m_list->place();
    // The keys start again from the chosen voice's row, or the first.
    m_current = -1;
    // With rows a, b, c and the chosen id b, the current row is 1; with an id not listed it is 0;
    // with no rows it stays -1.
    for (qsizetype i = 0; i < m_rows.size() && m_current < 0; ++i)
        if (m_rows[i]->voice().voiceId == m_voiceId)
            m_current = i;
    if (m_current < 0 && !m_rows.isEmpty())
        m_current = 0;
    // An empty list is no stop.
    m_list->scroll->setFocusPolicy(m_rows.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    showMarks();
    showCurrent();
    // The rows joined the window's order at its end.
    TabOrder::chain(tabStops());
}

QList<QWidget*> AccountVoicePicker::tabStops() const
{
    // Every row's preview key is listed, but setCurrent() leaves only the current row's one with
    // Tab focus, so Tab passes over the rest.
    QList<QWidget*> stops { m_search, m_idField, m_list->scroll };
    for (AccountVoiceRow* row : m_rows)
        stops << row->previewKey();
    return stops;
}

QScrollArea* AccountVoicePicker::list() const
{
    return m_list->scroll;
}

void AccountVoicePicker::moveCurrent(int step)
{
    if (m_rows.isEmpty())
        return;
    // Clamped to the ends with no wrap: on three rows, Down from row 2 gives clamp(3, 0, 2) = 2,
    // and Up from row 0 stays 0.
    m_current = std::clamp<qsizetype>(m_current + step, 0, m_rows.size() - 1);
    showCurrent();
}

void AccountVoicePicker::chooseCurrent()
{
    // The check covers -1, which an empty list leaves.
    if (m_current >= 0 && m_current < m_rows.size())
        choose(m_rows[m_current]->voice().voiceId);
}

void AccountVoicePicker::showCurrent(bool focusArriving)
{
    VoiceList* list = m_list->scroll;
    const bool edge = FocusEdge::shows(list);
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setCurrent(i == m_current, edge);
    // The marks are redrawn in any case, but scrolling and telling a screen reader happen only
    // while the list holds the focus.
    if (m_current < 0 || !list->hasFocus())
        return;
    AccountVoiceRow* current = m_rows[m_current];
    list->ensureWidgetVisible(current, 0, 0);
    if (!focusArriving) {
        ItemFocus::tell(current);
        return;
    }
    // The lambda reads m_current when the telling happens, not now, and returns null if the rows
    // changed in between and the index no longer fits.
    ItemFocus::tellAfterFocusIn(list,
        [this]() -> QWidget* { return m_current >= 0 && m_current < m_rows.size() ? m_rows[m_current] : nullptr; });
}

void AccountVoicePicker::showMarks()
{
    for (AccountVoiceRow* row : std::as_const(m_rows)) {
        row->setChecked(row->voice().voiceId == m_voiceId);
        row->setPlaying(m_playing == row->voice().voiceId);
    }
}

void AccountVoicePicker::choose(const QString& voiceID)
{
    // Choosing the voice already chosen does nothing and emits no signal.
    if (m_voiceId == voiceID)
        return;
    m_voiceId = voiceID;
    m_idField->setText(voiceID);
    showMarks();
    Q_EMIT voiceIdEdited(voiceID);
}

SoundPlayer* AccountVoicePicker::preview() const
{
    // The QPointer reads null once the preview object is gone.
    VoicePreview* current = m_preview.data();
    return current ? current->player() : nullptr;
}

void AccountVoicePicker::play(const AccountVoice& voice)
{
    if (VoicePreview* current = m_preview.data())
        current->pause();
    if (m_playing == voice.voiceId) {
        setPlaying(std::nullopt);
        return;
    }
    // Without a usable address nothing new starts.
    const std::optional<QUrl> address = VoicePreview::address(voice.previewUrl);
    if (!address)
        return;
    // The old preview is deleted before its replacement is made; deleting a null pointer does
    // nothing.
    delete m_preview;
    // A fresh player each time, so the preview starts from its beginning. The
    // request goes out bare: no header of the service's, and so no token.
    auto* fresh = new VoicePreview(*m_network, *address, this);
    m_preview = fresh;
    setPlaying(voice.voiceId);
    fresh->play();
}

QCoro::Task<void> AccountVoicePicker::load()
{
    // Without a client the method returns before the spinner is shown.
    const std::optional<ServiceClient> plain = m_model.serviceClient();
    if (!plain)
        co_return;
    const ServiceClient client = plain->cancellable(m_requests);
    // The picker can be destroyed while the request is awaited; `self` turns null then, and
    // nothing below may touch the members.
    QPointer<AccountVoicePicker> self(this);
    setLoading(true);
    std::optional<QList<AccountVoice>> voices;
    std::optional<QString> failure;
    try {
        voices = co_await client.accountVoices();
    } catch (...) {
        // Any exception is a failure; failureText() supplies the message shown.
        failure = failureText();
    }
    // Voices or a failure alike are dropped when the picker is gone.
    if (!self)
        co_return;
    if (voices) {
        m_voices = std::move(*voices);
        showRows();
    } else {
        m_error = failure;
        m_errorLabel->setText(failure.value_or(QString()));
        m_errorLabel->setVisible(failure.has_value());
    }
    setLoading(false);
}

void AccountVoicePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows do not load again: m_loadStarted stays set for the picker's life.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // The returned task is not awaited; the coroutine finishes on its own when the reply comes.
    load();
}

void AccountVoicePicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only paused, not deleted, so preview() still returns the same player.
    if (VoicePreview* current = m_preview.data())
        current->pause();
}

} // namespace Zozodadi
