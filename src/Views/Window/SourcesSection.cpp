/*
 * Shows a notebook's sources as lazily made rows, with an add menu, an empty note and an error
 * line. `sync` copies the session's sources, focus and action error, then resets the list to that
 * count. The row callback fills each `SourceRow` from `m_shown` by index and marks it selected
 * when it is the focus. `SourceRow` adds a kind badge, a failure-coloured detail, and a spinner
 * that is shown and given room only while its source is processing. Files picked in the panel are
 * uploaded one at a time by a detached task; links go through a sheet bound to the session current
 * when it opened.
 */
#include "Views/Window/SourcesSection.h"

#include "Desktop/FilePanels.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/NotebookSession.h"
#include "Views/Shared/SourceIcon.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Window/AddLinkSheet.h"
#include "Views/Window/ListRules.h"
#include "Views/Window/SectionHeader.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace Zozodadi {

const QString SourcesSection::title = QStringLiteral("Fontes");
const QString SourcesSection::addHelp = QStringLiteral("Adicionar fonte");
const QString SourcesSection::fileItem = QStringLiteral("Arquivo (PDF, Markdown, texto)…");
const QString SourcesSection::linkItem = QStringLiteral("Link ou vídeo do YouTube…");
const QString SourcesSection::emptyText
    = QStringLiteral("Adicione PDFs, textos, links ou vídeos para conversar sobre eles.");
const QString SourcesSection::removeItem = QStringLiteral("Remover fonte");

namespace {

// Design units.
constexpr qreal noteTextSize = 12;

// Uploads the files one after another, in order. It holds the session, so a
// batch started goes on when the notebook on screen changes.
QCoro::Task<void> addEach(std::shared_ptr<NotebookSession> session, QStringList paths)
{
    // Each upload is awaited before the next starts. The copied `shared_ptr` keeps the session
    // alive for the whole batch.
    for (const QString& path : paths)
        co_await session->addFile(path);
}

} // namespace

// ---- a source's row -------------------------------------------------------

SourceRow::SourceRow(SymbolIcons& icons, QWidget* parent)
    : Row(icons, parent)
    , m_spinner(new Spinner(icons, Spinner::Size::mini, this))
{
    // Clicks over the spinner pass through to the row, so the whole row stays clickable.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
}

void SourceRow::setSource(const Source& source, bool selected)
{
    // The status is compared before `m_source` is overwritten.
    const bool statusChanged = source.status != m_source.status;
    m_source = source;
    setContent({ .title = source.title,
        .detail = ListRules::statusLine(source),
        .selected = selected,
        .symbol = std::nullopt });
    const QString spoken = SourceIcon::kindName(source.kind) + QStringLiteral(", ") + ListRules::statusLine(source);
    // The description is set only when it differs, so refilling a row with the same source leaves
    // it alone.
    if (accessibleDescription() != spoken)
        setAccessibleDescription(spoken);
    m_spinner->setVisible(source.status == SourceStatus::processing);
    // Only the status changes `trailingWidth` and `detailColour`, which are not part of `Content`.
    // A change therefore redoes the size hint, the spinner's place and the painting.
    if (statusChanged) {
        updateGeometry();
        layoutChanged();
        update();
    }
}

std::optional<QSizeF> SourceRow::leadingSize() const
{
    return QSizeF(SourceIcon::side, SourceIcon::side);
}

void SourceRow::paintLeading(QPainter& painter, const QRectF& box) const
{
    SourceIcon::paint(painter, box.topLeft(), m_source.kind, scale());
}

QColor SourceRow::detailColour() const
{
    // Only a failed source paints its status line in the failure colour; every other status keeps
    // Row's colour.
    return m_source.status == SourceStatus::failed ? Theme::failure : Row::detailColour();
}

qreal SourceRow::trailingWidth() const
{
    // Room for the mini spinner is kept only while processing, matching when `setSource` shows it.
    return m_source.status == SourceStatus::processing ? Spinner::side(Spinner::Size::mini) : 0;
}

void SourceRow::layoutChanged()
{
    // The scale is set first, because `trailingRect` needs the spinner's scaled size hint.
    m_spinner->setScale(scale());
    m_spinner->setGeometry(trailingRect(m_spinner->sizeHint()));
}

// ---- the section ----------------------------------------------------------

QStringList SourcesSection::importable()
{
    // Computed once per process. When the system knows no specific type for ".md", plain text
    // stands in, so the list can hold plain text twice.
    static const QStringList types = [] {
        const QString markdown = FilePanels::contentType(QStringLiteral("md"));
        const QString plain = QStringLiteral("text/plain");
        return QStringList { QStringLiteral("application/pdf"), plain,
            markdown == QLatin1String("application/octet-stream") ? plain : markdown };
    }();
    return types;
}

SourcesSection::SourcesSection(const ViewEnvironment& environment, OpenAction onOpen, QWidget* parent)
    : ListSection(environment, std::move(onOpen), parent)
    , m_header(new SectionHeader(title, new HeaderButton(environment.icons, QStringLiteral("plus"), addHelp), this))
    , m_addButton(m_header->trailing())
    , m_empty(wrappingLabel(emptyText, Theme::inkDim, this))
    , m_list(makeRows(
          title, removeItem, [icons = &environment.icons](QWidget* owner) { return new SourceRow(*icons, owner); },
          [this](Row* row, qsizetype index) {
              const Source& source = m_shown.at(index);
              // Reads `m_shown` and `m_focus`, so `sync` assigns both before resetting the list.
              static_cast<SourceRow*>(row)->setSource(source, m_focus == NotebookFocus::source(source.id));
          },
          this))
    , m_error(wrappingLabel(QString(), Theme::failure, this))
{
    column()->addWidget(m_header);
    column()->addWidget(m_empty);
    column()->addWidget(m_list);
    column()->addWidget(m_error);

    connect(m_addButton, &QAbstractButton::clicked, this, &SourcesSection::showAddMenu);

    applyScale();
    followSession();
}

SourcesSection::~SourcesSection() = default;

QList<ListSection::Change> SourcesSection::changes() const
{
    return { &NotebookSession::sourcesChanged, &NotebookSession::focusChanged, &NotebookSession::actionErrorChanged };
}

void SourcesSection::sync()
{
    const std::shared_ptr<NotebookSession> current = session();
    // Without a session, the section shows an empty list, a default focus and no error.
    m_shown = current ? current->sources() : QList<Source>();
    m_focus = current ? current->focus() : NotebookFocus();
    const std::optional<QString> error = current ? current->actionError() : std::nullopt;

    // Resets the list only after `m_shown` is replaced, so the fill callback's indexes stay in
    // range.
    m_list->reset(m_shown.size());
    m_empty->setVisible(m_shown.isEmpty());
    m_list->setVisible(!m_shown.isEmpty());
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void SourcesSection::showAddMenu()
{
    QMenu* menu = passingMenu(this);
    menu->setAccessibleName(addHelp);
    connect(menu->addAction(fileItem), &QAction::triggered, this, &SourcesSection::importFiles);
    connect(menu->addAction(linkItem), &QAction::triggered, this, &SourcesSection::openLinkSheet);
    // Opens just below the add button's bottom-left corner.
    menu->popup(m_addButton->mapToGlobal(QPoint(0, m_addButton->height())));
}

void SourcesSection::importFiles()
{
    OpenPanelOptions options;
    options.contentTypes = importable();
    options.allowsMultipleSelection = true;
    const QStringList paths = environment().panels.open(options);
    // The panel may have run an event loop: the session is read afterwards.
    const std::shared_ptr<NotebookSession> current = session();
    if (paths.isEmpty() || !current)
        return;
    // The task is not awaited: the uploads go on after this returns.
    addEach(current, paths);
}

void SourcesSection::openLinkSheet()
{
    // `m_sheet` is a `QPointer`, so once the sheet is destroyed it reads null and a new sheet can
    // open. While one is open, it is brought forward instead.
    if (AddLinkSheet* open = m_sheet) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Bound to the notebook shown now: a selection made while the sheet is
    // open does not send the link elsewhere.
    const std::shared_ptr<NotebookSession> current = session();
    if (!current)
        return;
    auto* sheet = new AddLinkSheet(current, this);
    m_sheet = sheet;
    // The scale is given before the sheet opens; `applyScale` keeps it current afterwards.
    sheet->setScale(scale());
    sheet->open();
}

QList<SourceRow*> SourcesSection::rows() const
{
    QList<SourceRow*> made;
    for (Row* row : m_list->rows())
        made.append(static_cast<SourceRow*>(row));
    return made;
}

std::optional<NotebookFocus> SourcesSection::focusOf(qsizetype index) const
{
    if (index < 0 || index >= m_shown.size())
        return std::nullopt;
    return NotebookFocus::source(m_shown.at(index).id);
}

std::optional<ListSection::RowAction> SourcesSection::menuAction(qsizetype index) const
{
    if (index < 0 || index >= m_shown.size())
        return std::nullopt;
    // The source is copied into the action, so the action still works after `m_shown` is replaced.
    const Source source = m_shown.at(index);
    return [source](NotebookSession& owner) { owner.remove(source); };
}

void SourcesSection::applyScale()
{
    const qreal s = scale();
    m_header->setScale(s);
    m_list->setScale(s);
    m_list->setSpacing(pixels(rowSpacing));
    m_empty->setFont(Theme::text(noteTextSize * s));
    m_error->setFont(Theme::text(noteTextSize * s));
    if (AddLinkSheet* sheet = m_sheet)
        sheet->setScale(s);
}

} // namespace Zozodadi
