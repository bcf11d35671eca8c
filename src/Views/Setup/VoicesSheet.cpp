#include "Views/Setup/VoicesSheet.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Text/Graphemes.h"
#include "Views/Setup/AccountVoicePicker.h"
#include "Views/Setup/GrowingTextField.h"
#include "Views/Setup/TabOrder.h"
#include "Views/Shared/EmptyState.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/SectionLabel.h"
#include "Views/Styles/AccentButtonStyle.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterTextFieldStyle.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units; the sheet is a window of its own, at one pixel per unit.
constexpr int sidePadding = 16;
constexpr int sideSpacing = 8;
constexpr int editorPadding = 20;
constexpr int editorSpacing = 12;
constexpr int fieldSpacing = 4;
constexpr qreal titleSize = 24;
constexpr qreal errorSize = 12;
constexpr int idRole = Qt::UserRole;

QPushButton* makeKey(const QString& title, void (*look)(QPushButton*), QWidget* parent)
{
    auto* key = new QPushButton(title, parent);
    look(key);
    // Return in a field must not press a key of the sheet.
    key->setAutoDefault(false);
    key->setDefault(false);
    return key;
}

void applyUnlitKey(QPushButton* key)
{
    ReporterButtonStyle::apply(key);
}

} // namespace

VoicesSheet::VoicesSheet(const ViewEnvironment& environment, QWidget* parent)
    : QDialog(parent)
    , m_environment(environment)
{
    setWindowTitle(QStringLiteral("Vozes"));
    setFixedSize(sheetWidth, sheetHeight);
    setPaperLook(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeSide());
    row->addWidget(makeEditor(), 1);

    AppModel& model = m_environment.model;
    connect(&model, &AppModel::voicesChanged, this, [this] {
        showList();
        showActions();
    });
    connect(&model, &AppModel::actionErrorChanged, this, &VoicesSheet::showError);
    showList();
    showState();
    TabOrder::returnFocusOnClose(this);
}

VoicesSheet::~VoicesSheet() = default;

AccountVoicePicker* VoicesSheet::picker() const
{
    return m_picker;
}

bool VoicesSheet::canSave(const VoiceCreate& draft, bool saving)
{
    return !saving && !draft.name.isEmpty() && Graphemes::count(draft.voiceId) >= 4;
}

QWidget* VoicesSheet::makeSide()
{
    auto* side = new QWidget(this);
    side->setFixedWidth(int(sideWidth));
    side->setAutoFillBackground(true);
    QPalette colours = side->palette();
    colours.setColor(QPalette::Window, Theme::sidebar);
    side->setPalette(colours);
    auto* stack = new QVBoxLayout(side);
    stack->setContentsMargins(sidePadding, sidePadding, sidePadding, sidePadding);
    stack->setSpacing(sideSpacing);

    stack->addWidget(plainLabel(QStringLiteral("Vozes"), Theme::ink, Theme::title(titleSize), false, side));

    m_list = new QListWidget(side);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyScrollBarLook(m_list->verticalScrollBar(), 1);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setFocusPolicy(Qt::StrongFocus);
    // The warm edge round the list while the keys are on it.
    FocusLanding::markArea(m_list, QStringLiteral("Vozes"));
    // The panel's colour shows through; a selected row is a soft rounded
    // band of the ink; the row the keys are on, not selected yet, a band of
    // the focus edge's amber.
    QColor current = FocusEdge::glow;
    current.setAlphaF(0.35F);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                                         "QListWidget::item { color: %1; padding: 5px 6px; border-radius: 5px; }"
                                         "QListWidget::item:selected { background: rgba(36, 37, 33, 26); color: %1; }"
                                         "QListWidget::item:focus:!selected { background: %2; }"
                                         "QListWidget::item:hover:!selected { background: rgba(36, 37, 33, 10); }")
                              .arg(Theme::ink.name(), current.name(QColor::HexArgb)));
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        if (!chosen.isEmpty())
            setSelection(chosen.first()->data(idRole).toString());
    });
    stack->addWidget(m_list, 1);

    QPushButton* create = makeKey(QStringLiteral("Nova voz"), QuietButtonStyle::apply, side);
    connect(create, &QPushButton::clicked, this, &VoicesSheet::startNew);
    stack->addWidget(create, 0, Qt::AlignLeft);
    return side;
}

QWidget* VoicesSheet::makeField(const QString& label, QWidget* field, QWidget* focused)
{
    auto* labelled = new QWidget(m_editor);
    auto* stack = new QVBoxLayout(labelled);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(fieldSpacing);
    auto* heading = new SectionLabel(label, labelled);
    stack->addWidget(heading);
    field->setParent(labelled);
    // The label names what takes the focus (the editor inside a growing
    // field), not the box round it.
    focused->setAccessibleName(label);
    heading->setBuddy(focused);
    stack->addWidget(field);
    return labelled;
}

QWidget* VoicesSheet::makeEditor()
{
    auto* side = new QWidget(this);
    auto* stack = new QVBoxLayout(side);
    // The bottom edge keeps the side panel's padding, so "Fechar" stands
    // level with "Nova voz".
    stack->setContentsMargins(editorPadding, editorPadding, editorPadding, sidePadding);
    stack->setSpacing(editorSpacing);

    m_editor = new QWidget(side);
    auto* editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(editorSpacing);

    m_name = new QLineEdit;
    ReporterTextFieldStyle::apply(m_name);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.name = text;
        showActions();
    });
    editor->addWidget(makeField(QStringLiteral("Nome"), m_name, m_name));
    m_about = new GrowingTextField(4, 7);
    connect(m_about, &GrowingTextField::textEdited, this, [this](const QString& text) { m_draft.about = text; });
    editor->addWidget(makeField(QStringLiteral("Quem é (vai para o roteirista)"), m_about, m_about->editor()));
    m_delivery = new GrowingTextField(3, 6);
    connect(m_delivery, &GrowingTextField::textEdited, this, [this](const QString& text) { m_draft.delivery = text; });
    editor->addWidget(
        makeField(QStringLiteral("Como soa (vira audio tags e ritmo)"), m_delivery, m_delivery->editor()));

    m_pickerSlot = new QVBoxLayout;
    m_pickerSlot->setContentsMargins(0, 0, 0, 0);
    editor->addLayout(m_pickerSlot, 1);

    m_error = plainLabel({}, Theme::failure, Theme::text(errorSize), true, m_editor);
    editor->addWidget(m_error);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    m_delete = makeKey(QStringLiteral("Apagar voz"), QuietButtonStyle::apply, m_editor);
    connect(m_delete, &QPushButton::clicked, this, &VoicesSheet::remove);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    m_save = makeKey(QStringLiteral("Salvar"), AccentButtonStyle::apply, m_editor);
    connect(m_save, &QPushButton::clicked, this, &VoicesSheet::save);
    actions->addWidget(m_save);
    editor->addLayout(actions);
    stack->addWidget(m_editor, 1);

    m_empty = new QWidget(side);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->addStretch(1);
    empty->addWidget(
        new EmptyState(m_environment.icons, QStringLiteral("person.wave.2"), QStringLiteral("Escolha uma voz"),
            QStringLiteral("Cada voz é uma persona com uma voz da ElevenLabs. O roteirista escreve no jeito dela."),
            m_empty));
    empty->addStretch(1);
    stack->addWidget(m_empty, 1);

    auto* closing = new QHBoxLayout;
    closing->setContentsMargins(0, 0, 0, 0);
    closing->addStretch(1);
    m_close = makeKey(QStringLiteral("Fechar"), applyUnlitKey, side);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    closing->addWidget(m_close);
    stack->addLayout(closing);
    return side;
}

std::optional<Voice> VoicesSheet::selectedVoice() const
{
    if (!m_selection)
        return std::nullopt;
    for (const Voice& voice : m_environment.model.voices())
        if (voice.id == *m_selection)
            return voice;
    return std::nullopt;
}

void VoicesSheet::setSelection(std::optional<QString> id)
{
    if (m_selection == id)
        return;
    m_selection = std::move(id);
    // Only a listed persona loads; another selection leaves the editor as
    // it is. Unsaved changes go without a question.
    if (const std::optional<Voice> voice = selectedVoice()) {
        m_creating = false;
        m_draft
            = VoiceCreate { voice->name, voice->about, voice->delivery, QStringLiteral("elevenlabs"), voice->voiceId };
    }
    showSelection();
    showState();
}

void VoicesSheet::startNew()
{
    // One change, so the editor (and its picker) stays on screen when it
    // was showing a persona.
    m_selection.reset();
    m_creating = true;
    m_draft = VoiceCreate {};
    showSelection();
    showState();
}

void VoicesSheet::save()
{
    if (!canSave(m_draft, m_saving))
        return;
    m_saving = true;
    showActions();
    saveDraft(m_creating ? std::nullopt : m_selection, m_draft);
}

QCoro::Task<void> VoicesSheet::saveDraft(std::optional<QString> id, VoiceCreate draft)
{
    QPointer<VoicesSheet> self(this);
    AppModel& model = m_environment.model;
    const bool saved = co_await model.saveVoice(std::move(id), std::move(draft));
    if (!self)
        co_return;
    if (saved) {
        m_creating = false;
        // A new persona is selected, and so loaded as the service returned it.
        if (!m_selection) {
            const QList<Voice>& voices = model.voices();
            setSelection(voices.isEmpty() ? std::nullopt : std::optional(voices.constLast().id));
        }
    }
    m_saving = false;
    showState();
}

void VoicesSheet::remove()
{
    if (const std::optional<Voice> voice = selectedVoice())
        removeVoice(*voice);
}

QCoro::Task<void> VoicesSheet::removeVoice(Voice voice)
{
    QPointer<VoicesSheet> self(this);
    co_await m_environment.model.deleteVoice(std::move(voice));
    if (!self)
        co_return;
    // Back to the empty state, whether the service deleted it or not.
    setSelection(std::nullopt);
    showState();
}

void VoicesSheet::showState()
{
    const bool editing = m_selection.has_value() || m_creating;
    // The editor going (its persona deleted) takes no focus with it down
    // the sheet: the list, which shows what is left, has it.
    QWidget* focused = QApplication::focusWidget();
    if (!editing && focused && (focused == m_editor || m_editor->isAncestorOf(focused)))
        m_list->setFocus(Qt::OtherFocusReason);
    m_editor->setVisible(editing);
    m_empty->setVisible(!editing);
    // The picker lives while the editor shows: each time the editor comes
    // back it starts afresh and loads the account's voices again.
    if (editing && !m_picker) {
        m_picker = new AccountVoicePicker(m_environment.model, m_environment.icons, m_draft.voiceId, m_editor);
        connect(m_picker, &AccountVoicePicker::voiceIdEdited, this, [this](const QString& voiceId) {
            m_draft.voiceId = voiceId;
            showActions();
        });
        m_pickerSlot->addWidget(m_picker);
        // The picker is made after the keys below it: Tab reaches it in its
        // place, after the descriptions.
        TabOrder::chain(QList<QWidget*> { m_delivery->editor() } + m_picker->tabStops()
            + QList<QWidget*> { m_delete, m_save, m_close });
    } else if (!editing && m_picker) {
        delete m_picker;
    }
    showDraft();
    showActions();
    showError();
}

void VoicesSheet::showList()
{
    const QSignalBlocker quiet(m_list);
    // Rows are kept, renamed and moved rather than made again: the row the
    // keys are on stays current, and what a screen reader holds of a row
    // stays true.
    const QList<Voice>& voices = m_environment.model.voices();
    for (int i = 0; i < voices.size(); ++i) {
        const Voice& voice = voices[i];
        int found = i;
        while (found < m_list->count() && m_list->item(found)->data(idRole).toString() != voice.id)
            ++found;
        QListWidgetItem* item = nullptr;
        if (found == m_list->count()) {
            item = new QListWidgetItem(voice.name);
            item->setData(idRole, voice.id);
            m_list->insertItem(i, item);
        } else if (found != i) {
            item = m_list->takeItem(found);
            m_list->insertItem(i, item);
        } else {
            item = m_list->item(i);
        }
        if (item->text() != voice.name)
            item->setText(voice.name);
    }
    while (m_list->count() > voices.size())
        delete m_list->takeItem(m_list->count() - 1);
    showSelection();
}

void VoicesSheet::showSelection()
{
    // Only the selection changes: the list is not made again, so the row
    // the keys are on stays current and a screen reader hears it.
    const QSignalBlocker quiet(m_list);
    bool chosen = false;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool selected = m_selection == item->data(idRole).toString();
        item->setSelected(selected);
        chosen = chosen || selected;
        if (selected && m_list->currentItem() != item)
            m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    // With no persona chosen no row is current either, so none wears the
    // band of the row the keys are on and looks chosen: the keys are in the
    // list (its edge says so) on no row, and the first arrow chooses the
    // first. Set through the view, this also keeps the list from making its
    // first row current on its own when the keys arrive.
    if (!chosen)
        m_list->setCurrentIndex(QModelIndex());
}

void VoicesSheet::showDraft()
{
    if (m_name->text() != m_draft.name)
        m_name->setText(m_draft.name);
    m_about->setText(m_draft.about);
    m_delivery->setText(m_draft.delivery);
    if (m_picker)
        m_picker->setVoiceId(m_draft.voiceId);
}

void VoicesSheet::showActions()
{
    m_delete->setVisible(selectedVoice().has_value());
    m_save->setText(m_saving ? QStringLiteral("Salvando…") : QStringLiteral("Salvar"));
    // While a save is under way the focus waits on the editor.
    TabOrder::setEnabledKeepingFocus(m_save, canSave(m_draft, m_saving), m_editor);
}

void VoicesSheet::showError()
{
    const std::optional<QString>& error = m_environment.model.actionError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace Zozodadi
