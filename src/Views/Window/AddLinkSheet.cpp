/*
 * A dialog that adds a link to the notebook of the session it holds. Typing drives syncButton,
 * which enables "Adicionar" only for a valid address while no add runs. Return and the default key
 * both call add(), which sets the adding flag and starts the send coroutine. That coroutine awaits
 * the session's addURL, clears the flag, and accepts the dialog only on success. Errors come from
 * the session's actionErrorChanged through syncError, which also refits the height. applyScale
 * sets every size from the scale, then fixes the width and fits the height.
 */
#include "Views/Window/AddLinkSheet.h"

#include "Look/Theme.h"
#include "Models/NotebookSession.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterTextFieldStyle.h"
#include "Views/Window/ListRules.h"
#include "Views/Window/ListSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zozodadi {

const QString AddLinkSheet::title = QStringLiteral("Adicionar link");
const QString AddLinkSheet::explanation
    = QStringLiteral("Uma página com texto (artigo, post) ou um vídeo do YouTube com legendas.");
const QString AddLinkSheet::placeholder = QStringLiteral("https://");
const QString AddLinkSheet::fieldName = QStringLiteral("Endereço do link");
const QString AddLinkSheet::cancelLabel = QStringLiteral("Cancelar");
const QString AddLinkSheet::addLabel = QStringLiteral("Adicionar");

namespace {

// Design units.
constexpr qreal titleSize = 26;
constexpr qreal errorSize = 12;
constexpr qreal buttonSpacing = 8;

} // namespace

AddLinkSheet::AddLinkSheet(std::shared_ptr<NotebookSession> session, QWidget* parent)
    : QDialog(parent)
    , m_session(std::move(session))
    , m_layout(new QVBoxLayout(this))
    , m_title(wrappingLabel(title, Theme::ink, this))
    , m_explanation(wrappingLabel(explanation, Theme::inkDim, this))
    , m_field(new QLineEdit(this))
    , m_error(wrappingLabel(QString(), Theme::failure, this))
    , m_cancel(new QPushButton(cancelLabel, this))
    , m_add(new QPushButton(addLabel, this))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, which is why send checks a guarded pointer after its
    // await.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::background);
    colours.setColor(QPalette::WindowText, Theme::ink);
    setPalette(colours);

    m_title->setWordWrap(false);
    m_field->setPlaceholderText(placeholder);
    // The placeholder shows what is typed; a screen reader is told what the
    // field is for.
    m_field->setAccessibleName(fieldName);
    m_field->setAccessibleDescription(explanation);
    QPalette fieldColours = m_field->palette();
    fieldColours.setColor(QPalette::Text, Theme::ink);
    fieldColours.setColor(QPalette::PlaceholderText, Theme::inkDim);
    m_field->setPalette(fieldColours);
    ReporterTextFieldStyle::apply(m_field);
    ReporterButtonStyle::apply(m_cancel);
    ReporterButtonStyle::apply(m_add);
    // With auto-default off on both keys and Add as the default, Return triggers Add even when
    // Cancel has the focus.
    m_cancel->setAutoDefault(false);
    m_add->setAutoDefault(false);
    m_add->setDefault(true);

    m_layout->addWidget(m_title);
    m_layout->addWidget(m_explanation);
    m_layout->addWidget(m_field);
    m_layout->addWidget(m_error);
    auto* keys = new QHBoxLayout;
    keys->addStretch(1);
    keys->addWidget(m_cancel);
    keys->addWidget(m_add);
    m_layout->addLayout(keys);

    // Return in the field and the default key both ask for an add; the
    // first one sets `adding`, so a single press sends a single add.
    connect(m_field, &QLineEdit::returnPressed, this, &AddLinkSheet::add);
    connect(m_add, &QPushButton::clicked, this, &AddLinkSheet::add);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_field, &QLineEdit::textChanged, this, &AddLinkSheet::syncButton);
    // The session must exist: syncError, called a few lines below, dereferences it.
    Q_ASSERT(m_session);
    connect(m_session.get(), &NotebookSession::actionErrorChanged, this, &AddLinkSheet::syncError);

    // applyScale fixes the width first, so the height fitted by syncError is measured at the final
    // width.
    applyScale();
    syncError();
    syncButton();
    m_field->setFocus();
}

AddLinkSheet::~AddLinkSheet() = default;

bool AddLinkSheet::isValid() const
{
    return ListRules::isValidLink(m_field->text());
}

void AddLinkSheet::add()
{
    // Guards both callers: an invalid address or an add under way makes the call do nothing.
    if (!isValid() || m_adding)
        return;
    setAdding(true);
    // Validity is checked on the raw text, but the link sent is trimmed by ListRules.
    send(ListRules::trimmedLink(m_field->text()));
}

QCoro::Task<void> AddLinkSheet::send(QString link)
{
    // The guarded pointer turns null if the sheet is deleted, for instance closed, while the add
    // is awaited.
    QPointer<AddLinkSheet> self(this);
    // The add holds the session until the service has answered.
    const std::shared_ptr<NotebookSession> session = m_session;
    const bool added = co_await session->addURL(std::move(link));
    // Once the sheet is gone nothing of it is touched, not even the adding flag.
    if (!self)
        co_return;
    setAdding(false);
    // On failure the sheet stays open as typed; the error text arrives separately through
    // actionErrorChanged.
    if (added)
        accept();
}

void AddLinkSheet::setAdding(bool adding)
{
    m_adding = adding;
    syncButton();
}

void AddLinkSheet::syncButton()
{
    m_add->setEnabled(isValid() && !m_adding);
}

void AddLinkSheet::syncError()
{
    const std::optional<QString> error = m_session->actionError();
    m_error->setText(error.value_or(QString()));
    // With no error the label is hidden, so the layout gives it no height.
    m_error->setVisible(error.has_value());
    fitHeight();
}

void AddLinkSheet::setScale(qreal scale)
{
    // Non-positive scales and scales fuzzily equal to the current one are ignored.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyScale();
}

void AddLinkSheet::applyScale()
{
    const qreal s = m_scale;
    const int inset = qRound(padding * s);
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(qRound(spacing * s));
    // The last layout item is the keys row, because the constructor adds it last; this line
    // depends on that order.
    m_layout->itemAt(m_layout->count() - 1)->layout()->setSpacing(qRound(buttonSpacing * s));
    setFont(Theme::text(bodyTextSize * s));
    m_title->setFont(Theme::title(titleSize * s));
    m_error->setFont(Theme::text(errorSize * s));
    // Both keys recompute their size hints after the dialog font changes.
    for (QPushButton* key : { m_cancel, m_add })
        key->updateGeometry();
    setFixedWidth(qRound(sheetWidth * s));
    fitHeight();
}

void AddLinkSheet::fitHeight()
{
    // The layout is activated first so that wrapped labels report their heights at the fixed
    // width. The dialog is then fixed to the total height: at scale 2 that is the height the
    // content needs at 880 pixels.
    m_layout->activate();
    setFixedHeight(m_layout->totalHeightForWidth(width()));
}

} // namespace Zozodadi
