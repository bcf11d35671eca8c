#include "Views/Setup/AccountVoicePicker.h"

#include "Models/AccountVoiceSearch.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Models/VoicePreview.h"
#include "Support/SymbolIcons.h"
#include "Support/Theme.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/PressButton.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterTextFieldStyle.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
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
};

// The rows in the fields' recess, scrolling, with the busy indicator over its
// centre while the voices load.
class AccountVoicePicker::ListArea : public QWidget {
public:
    ListArea(SymbolIcons& icons, QWidget* parent)
        : QWidget(parent)
    {
        const qreal s = designScale(parent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(qRound(fewestListHeight * s));
        scroll = new QScrollArea(this);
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

    QScrollArea* scroll;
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
    m_idField->setAccessibleName(QStringLiteral("voice id"));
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

    m_list = new ListArea(icons, this);
    stack->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_query = text;
        showRows();
    });
    connect(m_idField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_voiceId = text;
        showMarks();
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
        row->onChosen = [this, id = voice.voiceId] { choose(id); };
        connect(row->previewKey(), &PressButton::clicked, this, [this, voice] { play(voice); });
        m_list->rows->insertWidget(m_list->rows->count() - 1, row);
        m_rows << row;
    }
    m_list->place();
    showMarks();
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

QMediaPlayer* AccountVoicePicker::preview() const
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
