/*
 * Builds the new-notebook dialog and runs one creation at a time. Clicking "Criar" or pressing
 * Return in the field calls create(). create() sets the saving flag and starts createNamed(),
 * which awaits the model and closes the sheet on success. sync() recomputes the button and the
 * error line from three inputs: the saving flag, the field's text and the model's action error. It
 * runs whenever any of the three changes. applyLook() sizes everything from the parent's design
 * scale, both at construction and at each show.
 */
#include "Views/Pages/NewNotebookSheet.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Text/Blanks.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterTextFieldStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal sheetWidth = 380;
constexpr qreal padding = 24;
constexpr qreal spacing = 16;
constexpr qreal headingSize = 26;
constexpr qreal errorSize = 12;

} // namespace

NewNotebookSheet::NewNotebookSheet(const ViewEnvironment& environment, QWidget* parent)
    : QDialog(parent)
    , m_model(environment.model)
    , m_heading(new QLabel(QStringLiteral("Novo caderno"), this))
    , m_name(new QLineEdit(this))
    , m_error(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_create(new QPushButton(QStringLiteral("Criar"), this))
{
    setWindowTitle(QStringLiteral("Novo caderno"));
    setWindowModality(Qt::WindowModal);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::background);
    colours.setColor(QPalette::WindowText, Theme::ink);
    colours.setColor(QPalette::Highlight, Theme::accent);
    colours.setColor(QPalette::HighlightedText, Theme::onAccent);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    // With a fixed-size constraint the dialog takes the layout's size hint. The widths set in
    // applyLook therefore decide how wide the sheet is.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(m_heading);
    column->addWidget(m_name);
    column->addWidget(m_error);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_create);
    column->addLayout(actions);

    m_heading->setTextFormat(Qt::PlainText);
    m_name->setPlaceholderText(QStringLiteral("Nome do caderno"));
    m_name->setAccessibleName(QStringLiteral("Nome do caderno"));
    ReporterTextFieldStyle::apply(m_name);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    setTextColour(m_error, Theme::failure);
    // Sheets of the main window take its key caps for their plain buttons.
    ReporterButtonStyle::apply(m_cancel);
    ReporterButtonStyle::apply(m_create);
    // Only "Criar" is the default button, so Return anywhere in the dialog presses it and never
    // "Cancelar".
    m_cancel->setAutoDefault(false);
    m_create->setAutoDefault(false);
    m_create->setDefault(true);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewNotebookSheet::create);
    // Return in the field creates too; the guard keeps a Return that also
    // reaches the default button from creating twice.
    connect(m_name, &QLineEdit::returnPressed, this, &NewNotebookSheet::create);
    connect(m_name, &QLineEdit::textChanged, this, &NewNotebookSheet::sync);
    connect(&m_model, &AppModel::actionErrorChanged, this, &NewNotebookSheet::sync);
    applyLook();
    sync();
}

QString NewNotebookSheet::trimmedName(const QString& name)
{
    return Blanks::trimmed(name);
}

void NewNotebookSheet::create()
{
    const QString name = trimmedName(m_name->text());
    // The saving check drops the second of two Returns: one reaches the field and the other
    // reaches the default button.
    if (name.isEmpty() || m_saving)
        return;
    setSaving(true);
    // The returned task is not awaited. create() returns while the request runs, and createNamed
    // clears the flag itself.
    createNamed(name);
}

QCoro::Task<> NewNotebookSheet::createNamed(QString name)
{
    // A sheet opened with WA_DeleteOnClose is deleted once "Cancelar" or Escape closes it. This
    // pointer goes null if that happens during the await.
    QPointer<NewNotebookSheet> self(this);
    AppModel& model = m_model;
    const bool created = co_await model.createNotebook(name);
    // The sheet is gone, so no member may be touched. The creation itself has still completed on
    // the model.
    if (!self)
        co_return;
    // The flag is cleared on a refusal too. "Criar" comes back on with the name kept, and the
    // model's error arrives through actionErrorChanged.
    setSaving(false);
    if (created)
        accept();
}

void NewNotebookSheet::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    sync();
}

void NewNotebookSheet::sync()
{
    // A field holding only "  \t" trims to empty, so the button stays off.
    m_create->setEnabled(!m_saving && !trimmedName(m_name->text()).isEmpty());
    const std::optional<QString>& error = m_model.actionError();
    m_error->setText(error.value_or(QString()));
    // The line is hidden while there is no error. Under the fixed-size layout the sheet then
    // shrinks by its height.
    m_error->setVisible(error.has_value());
}

void NewNotebookSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The scale is read again from the parent at each show, so a sheet built earlier takes the
    // current one.
    applyLook();
    m_name->setFocus();
}

void NewNotebookSheet::applyLook()
{
    const qreal s = designScale(parentWidget());
    m_scale = s;
    setFont(Theme::text(bodyTextSize * s));
    const int pad = qRound(padding * s);
    layout()->setContentsMargins(pad, pad, pad, pad);
    layout()->setSpacing(qRound(spacing * s));
    // At scale 1, pad is 24 and inner is 380 − 48 = 332. At scale 1.5, pad is 36 and inner is 570
    // − 72 = 498.
    const int inner = qRound(sheetWidth * s) - 2 * pad;
    for (QWidget* widget : { static_cast<QWidget*>(m_heading), static_cast<QWidget*>(m_name),
             static_cast<QWidget*>(m_error) })
        widget->setFixedWidth(inner);
    m_heading->setFont(Theme::title(headingSize * s));
    m_error->setFont(Theme::text(errorSize * s));
}

} // namespace Zozodadi
