#include "Views/Setup/AccountVoicePicker.h"

#include "Models/AccountVoiceSearch.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Models/VoicePreview.h"
#include "Support/SymbolIcons.h"
#include "Support/Theme.h"
#include "Views/Setup/TabOrder.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PressButton.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterTextFieldStyle.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal stackSpacing = 6;
constexpr qreal idSize = 11.5;
constexpr qreal errorSize = 12;
constexpr qreal summarySize = 11;
constexpr qreal previewSize = 16;
constexpr qreal markSize = 13;
constexpr qreal rowSpacing = 10;
constexpr qreal rowInsetX = 8, rowInsetY = 5;
constexpr qreal lineGap = 1;

} // namespace

const QString AccountVoicePicker::idFieldName = QStringLiteral("ID da voz na ElevenLabs");
const QString AccountVoicePicker::listName = QStringLiteral("Vozes da conta na ElevenLabs");
const QString AccountVoicePicker::idFieldHelp
    = QStringLiteral("O identificador da voz na ElevenLabs; escolher uma voz da lista o preenche");

// One voice: its preview key, its name over its summary, and the check mark
// while it is the chosen one. A click anywhere but on the preview key
// chooses it.
class AccountVoicePicker::Row : public QWidget {
public:
    Row(const AccountVoice& voice, SymbolIcons& icons, QWidget* parent)
        : QWidget(parent)
        , m_voice(voice)
        , m_icons(icons)
    {
        const qreal s = designScale(parent);
        setAccessibleName(voice.name);
        setAccessibleDescription(voice.summary());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_preview = new PressButton(icons, QStringLiteral("play.circle"), previewSize * s, Theme::ink,
            QStringLiteral("Prévia de ") + voice.name, this);
        m_preview->setEnabled(voice.previewUrl.has_value());
    }

    const AccountVoice& voice() const { return m_voice; }
    PressButton* previewKey() const { return m_preview; }
    bool isChecked() const { return m_checked; }
    bool isPlaying() const { return m_preview->symbol() == QStringLiteral("stop.circle"); }

    void setChecked(bool checked)
    {
        if (m_checked == checked)
            return;
        m_checked = checked;
        update();
        // The chosen voice is the list's selected item.
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    // The row the keys act on, its edge shown while the keyboard is on the
    // list.
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current, bool edge)
    {
        m_current = current;
        // Its preview key is the one of the list that Tab reaches.
        m_preview->setFocusPolicy(current ? Qt::TabFocus : Qt::NoFocus);
        if (m_edge == (current && edge))
            return;
        m_edge = current && edge;
        update();
    }
    void setPlaying(bool playing)
    {
        m_preview->setSymbol(playing ? QStringLiteral("stop.circle") : QStringLiteral("play.circle"));
    }

    std::function<void()> onChosen;

    QSize sizeHint() const override
    {
        const qreal s = designScale(this);
        const qreal lines = QFontMetricsF(font()).height() + lineGap * s + QFontMetricsF(summaryFont()).height();
        const qreal height = std::max(lines, FormatSymbol::side(previewSize * s)) + 2 * rowInsetY * s;
        return QSize(int(std::ceil(200 * s)), int(std::ceil(height)));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const qreal s = designScale(this);
        const QSize key = m_preview->sizeHint();
        m_preview->setGeometry(QRect(QPoint(qRound(rowInsetX * s), (height() - key.height()) / 2), key));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChosen)
            onChosen();
    }

    void paintEvent(QPaintEvent*) override
    {
        const qreal s = designScale(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_edge)
            FocusEdge::paint(painter, QRectF(rect()), s);
        const qreal left = m_preview->geometry().right() + 1 + rowSpacing * s;
        qreal right = width() - rowInsetX * s;
        if (m_checked) {
            const qreal side = FormatSymbol::side(markSize * s);
            const QRectF mark(right - side, (height() - side) / 2, side, side);
            m_icons.paint(painter, mark, QStringLiteral("checkmark"), Theme::accent);
            right = mark.left() - rowSpacing * s;
        }
        const qreal room = std::max<qreal>(0, right - left);
        const QFontMetricsF name(font()), summary(summaryFont());
        const qreal stack = name.height() + lineGap * s + summary.height();
        const qreal top = (height() - stack) / 2;
        painter.setFont(font());
        painter.setPen(Theme::ink);
        painter.drawText(QRectF(left, top, room, name.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            name.elidedText(m_voice.name, Qt::ElideRight, room));
        painter.setFont(summaryFont());
        painter.setPen(Theme::inkDim);
        painter.drawText(QRectF(left, top + name.height() + lineGap * s, room, summary.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            summary.elidedText(m_voice.summary(), Qt::ElideRight, room));
    }

private:
    QFont summaryFont() const { return Theme::text(summarySize * designScale(this)); }

    AccountVoice m_voice;
    SymbolIcons& m_icons;
    PressButton* m_preview;
    bool m_checked = false;
    bool m_current = false;
    bool m_edge = false;
};

// The rows' window, one stop of the keyboard: Up and Down move the current
// row (the chosen voice's row, else the first, when the keys arrive), Space
// and Return choose it as a click does.
class AccountVoicePicker::VoiceList : public QScrollArea {
public:
    VoiceList(AccountVoicePicker* picker, QWidget* parent)
        : QScrollArea(parent)
        , m_picker(picker)
    {
        setAccessibleName(AccountVoicePicker::listName);
        setFocusPolicy(Qt::NoFocus);
    }

    AccountVoicePicker* picker() const { return m_picker; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
        switch (plain ? event->key() : Qt::Key_unknown) {
        case Qt::Key_Up:
            m_picker->moveCurrent(-1);
            return;
        case Qt::Key_Down:
            m_picker->moveCurrent(1);
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!event->isAutoRepeat())
                m_picker->chooseCurrent();
            return;
        default:
            QScrollArea::keyPressEvent(event);
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QScrollArea::focusInEvent(event);
        m_picker->showCurrent();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QScrollArea::focusOutEvent(event);
        m_picker->showCurrent();
    }

private:
    AccountVoicePicker* m_picker;
};

// To a screen reader the list is a list of its rows, the current one its
// focused child while the keys are on it.
class AccountVoicePicker::ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(VoiceList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    int childCount() const override { return int(rows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < rows().size() ? QAccessible::queryAccessibleInterface(rows()[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(rows().indexOf(dynamic_cast<Row*>(child->object()))) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        const AccountVoicePicker* picker = list()->picker();
        if (!widget()->hasFocus() || picker->m_current < 0)
            return nullptr;
        return child(int(picker->m_current));
    }

private:
    VoiceList* list() const { return static_cast<VoiceList*>(widget()); }
    const QList<Row*>& rows() const { return list()->picker()->m_rows; }
};

// A row is an item of the list, selected while its voice is the chosen one,
// whose press chooses it.
class AccountVoicePicker::RowAccessible : public QAccessibleWidget {
public:
    RowAccessible(Row* row, VoiceList* list)
        : QAccessibleWidget(row, QAccessible::ListItem)
        , m_list(list)
    {
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isChecked();
        state.focused = m_list && m_list->hasFocus() && row()->isCurrent();
        return state;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && row()->onChosen)
            row()->onChosen();
    }

private:
    Row* row() const { return static_cast<Row*>(widget()); }
    QPointer<VoiceList> m_list;
};

QAccessibleInterface* AccountVoicePicker::accessibleFor(const QString&, QObject* object)
{
    if (auto* list = dynamic_cast<VoiceList*>(object))
        return new ListAccessible(list);
    if (auto* row = dynamic_cast<Row*>(object)) {
        for (QObject* up = row->parent(); up; up = up->parent()) {
            if (auto* list = dynamic_cast<VoiceList*>(up))
                return new RowAccessible(row, list);
        }
    }
    return nullptr;
}

// The rows in the fields' recess, scrolling, with the busy indicator over its
// centre while the voices load.
class AccountVoicePicker::ListArea : public QWidget {
public:
    ListArea(AccountVoicePicker* picker, SymbolIcons& icons)
        : QWidget(picker)
    {
        const qreal s = designScale(picker);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(qRound(fewestListHeight * s));
        scroll = new VoiceList(picker, this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        applyScrollBarLook(scroll->verticalScrollBar(), s);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        auto* content = new QWidget;
        rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        rows->addStretch(1);
        scroll->setWidget(content);
        // The recess shows through (setWidget() makes the content opaque).
        content->setAutoFillBackground(false);
        spinner = new Spinner(icons, Spinner::Size::regular, this);
        spinner->setScale(s);
        spinner->hide();
    }

    VoiceList* scroll;
    QVBoxLayout* rows;
    Spinner* spinner;

    // The rows' window holds whole rows only: its height is the most rows
    // that fit, and what is left pads the recess above and below, so no
    // row stands cut in half at rest.
    void place()
    {
        const QLayoutItem* first = rows->count() > 1 ? rows->itemAt(0) : nullptr;
        const int row = first && first->widget() ? first->widget()->sizeHint().height() : 0;
        const int shown = row > 0 && height() >= row ? height() / row * row : height();
        scroll->setGeometry(0, (height() - shown) / 2, width(), shown);
        if (row > 0)
            scroll->verticalScrollBar()->setSingleStep(row);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        place();
        const QSize side = spinner->sizeHint();
        spinner->setGeometry(QRect(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ReporterTextFieldStyle::paintRecess(painter, QRectF(rect()), designScale(this));
    }
};

AccountVoicePicker::AccountVoicePicker(AppModel& model, SymbolIcons& icons, QString voiceId, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_icons(icons)
    , m_voiceId(std::move(voiceId))
    , m_network(new QNetworkAccessManager(this))
{
    // Before the list and its rows are named, so none is read without it.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(accessible);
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

    m_errorLabel = plainLabel({}, Theme::failure, Theme::text(errorSize * s), true, this);
    m_errorLabel->hide();
    stack->addWidget(m_errorLabel);

    m_list = new ListArea(this, icons);
    stack->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_query = text;
        showRows();
    });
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
    for (Row* row : std::as_const(m_rows))
        row->onChosen = nullptr;
}

void AccountVoicePicker::setVoiceId(const QString& voiceId)
{
    if (m_voiceId == voiceId)
        return;
    m_voiceId = voiceId;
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
        if (m_rows[i]->voice().voiceId == m_voiceId && i != m_current) {
            m_current = i;
            showCurrent();
            return;
        }
    }
}

void AccountVoicePicker::setLoading(bool loading)
{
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
    for (Row* row : std::as_const(m_rows)) {
        row->onChosen = nullptr;
        delete row;
    }
    m_rows.clear();
    QWidget* content = m_list->scroll->widget();
    for (const AccountVoice& voice : AccountVoiceSearch::filtered(m_voices, m_query)) {
        auto* row = new Row(voice, m_icons, content);
        row->onChosen = [this, row] {
            m_current = m_rows.indexOf(row);
            showCurrent();
            choose(row->voice().voiceId);
        };
        connect(row->previewKey(), &PressButton::clicked, this, [this, voice] { play(voice); });
        m_list->rows->insertWidget(m_list->rows->count() - 1, row);
        m_rows << row;
    }
    m_list->place();
    // The keys start again from the chosen voice's row, or the first.
    m_current = -1;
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
    QList<QWidget*> stops { m_search, m_idField, m_list->scroll };
    for (Row* row : m_rows)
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
    m_current = std::clamp<qsizetype>(m_current + step, 0, m_rows.size() - 1);
    showCurrent();
}

void AccountVoicePicker::chooseCurrent()
{
    if (m_current >= 0 && m_current < m_rows.size())
        choose(m_rows[m_current]->voice().voiceId);
}

void AccountVoicePicker::showCurrent()
{
    VoiceList* list = m_list->scroll;
    const bool edge = FocusEdge::shows(list);
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setCurrent(i == m_current, edge);
    if (m_current < 0 || !list->hasFocus())
        return;
    Row* current = m_rows[m_current];
    list->ensureWidgetVisible(current, 0, 0);
    QAccessibleEvent event(current, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void AccountVoicePicker::showMarks()
{
    for (Row* row : std::as_const(m_rows)) {
        row->setChecked(row->voice().voiceId == m_voiceId);
        row->setPlaying(m_playing == row->voice().voiceId);
    }
}

void AccountVoicePicker::choose(const QString& voiceID)
{
    if (m_voiceId == voiceID)
        return;
    m_voiceId = voiceID;
    m_idField->setText(voiceID);
    showMarks();
    Q_EMIT voiceIdEdited(voiceID);
}

PlatformPlayer* AccountVoicePicker::preview() const
{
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
    const std::optional<QUrl> address = VoicePreview::address(voice.previewUrl);
    if (!address)
        return;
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
    const std::optional<ServiceClient> plain = m_model.serviceClient();
    if (!plain)
        co_return;
    const ServiceClient client = plain->cancellable(m_requests);
    QPointer<AccountVoicePicker> self(this);
    setLoading(true);
    std::optional<QList<AccountVoice>> voices;
    std::optional<QString> failure;
    try {
        voices = co_await client.accountVoices();
    } catch (...) {
        failure = failureText();
    }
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
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    load();
}

void AccountVoicePicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (VoicePreview* current = m_preview.data())
        current->pause();
}

} // namespace Zozodadi
