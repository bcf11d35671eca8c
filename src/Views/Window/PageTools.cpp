/*
 * Draws and drives the tool row above the paper: two symbol buttons painted through
 * ReporterIconStyle, and an export button that opens a menu. The constructor lays out the row and
 * routes the buttons' clicks either to signals or to openExportMenu. It calls sync on every
 * session, selection or notebook-list change, so what is enabled follows the model. Each time the
 * menu opens it reads the session afresh: exportedProduction picks the production, exportItems
 * turns it into entries, and each action checks again, through a weak reference to the session,
 * before it exports. All painting is in design units, under a painter scaled by the design scale.
 */
#include "Views/Window/PageTools.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Styles/DesignScaleWatch.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QFileInfo>
#include <algorithm>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace Zozodadi {

namespace {

// The export menu's symbol stands as a glyph of the surrounding text.
constexpr qreal exportSymbolSize = 17;

// The widget's rectangle in design units is its pixel size divided by the design scale. For
// example, a 68 x 64 button at scale 2 gives a 34 x 32 cell, which matches a painter scaled by the
// same factor.
QRectF cellOf(const QWidget& widget)
{
    const qreal s = designScale(&widget);
    return QRectF(QPointF(0, 0), QSizeF(widget.size()) / s);
}

} // namespace

// ---- the icon style ---------------------------------------------------------

void ReporterIconStyle::paint(
    QPainter& painter, const QAbstractButton& button, SymbolIcons& icons, const QString& symbol)
{
    const bool pressed = button.isDown();
    QRectF cell = cellOf(button);
    if (pressed) {
        // The label and its backdrop move down together.
        cell.translate(0, 1);
        // The backdrop is the ink at the pressedBackdrop alpha, filled in a rounded rectangle over
        // the shifted cell.
        QColor backdrop = Theme::ink;
        backdrop.setAlphaF(float(pressedBackdrop));
        QPainterPath rounded;
        rounded.addRoundedRect(cell, cornerRadius, cornerRadius);
        painter.fillPath(rounded, backdrop);
    }
    // The symbol's square is centred on the cell after any shift, so a pressed symbol sits one
    // unit lower along with its backdrop. The opacity is set on the painter, so it applies to the
    // symbol drawn next.
    const qreal side = FormatSymbol::side(symbolSize);
    QRectF square(0, 0, side, side);
    square.moveCenter(cell.center());
    painter.setOpacity(button.isEnabled() ? enabledOpacity : disabledOpacity);
    icons.paint(painter, square, symbol, Theme::ink);
}

// Only Tab gives the button focus, so a click does not. The title becomes the accessible name but
// not a tooltip; PageTools adds tooltips where it wants them.
ToolIconButton::ToolIconButton(SymbolIcons& icons, const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(icons)
    , m_symbol(symbol)
{
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusEdge::pressWithReturn(this);
}

// The painter is scaled once here, so ReporterIconStyle and the focus edge both work in design
// units. The edge is painted first so that the symbol lands on top of it.
void ToolIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = designScale(this);
    painter.scale(s, s);
    // Under the symbol, which it never covers where the two meet.
    if (FocusEdge::shows(this))
        FocusEdge::paint(painter, cellOf(*this), 1, ReporterIconStyle::cornerRadius);
    ReporterIconStyle::paint(painter, *this, m_icons, m_symbol);
}

// ---- the export menu's button ---------------------------------------------

class PageTools::ExportButton : public QAbstractButton {
public:
    // The button carries one fixed text, "Exportar", as both its tooltip and its accessible name;
    // its pressed look comes from ReporterPressStyle rather than ReporterIconStyle.
    ExportButton(SymbolIcons& icons, QWidget* parent)
        : QAbstractButton(parent)
        , m_icons(icons)
    {
        setToolTip(QStringLiteral("Exportar"));
        setAccessibleName(QStringLiteral("Exportar"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        ReporterPressStyle::applyToLabel(this);
    }

protected:
    // Unlike ReporterIconStyle, this draws at full opacity while enabled, has no pressed backdrop,
    // and uses the 17-unit export symbol size instead of 18.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal s = designScale(this);
        painter.scale(s, s);
        const qreal side = FormatSymbol::side(exportSymbolSize);
        QRectF square(0, 0, side, side);
        square.moveCenter(cellOf(*this).center());
        if (!isEnabled())
            painter.setOpacity(ReporterIconStyle::disabledOpacity);
        m_icons.paint(painter, square, QStringLiteral("square.and.arrow.up"), Theme::ink);
    }

private:
    SymbolIcons& m_icons;
};

// ---- the row ----------------------------------------------------------------

QList<PageTools::ExportItem> PageTools::exportItems(
    const std::optional<ProductionDetail>& detail, bool audioFileExists, bool canSaveNotebook)
{
    using Kind = ExportItem::Kind;
    // A deck production gives only the deck entry. Any other production gives audio (enabled only
    // with its file) and script. No detail gives neither, so the menu then starts with the
    // separator. Every case ends with "Salvar caderno…", enabled by canSaveNotebook.
    QList<ExportItem> items;
    if (detail && detail->deck) {
        items.append({ Kind::deck, QStringLiteral("Apresentação Radedavu (.md)…") });
    } else if (detail) {
        items.append({ Kind::audio, QStringLiteral("Áudio (.m4a)…"), audioFileExists });
        items.append({ Kind::script, QStringLiteral("Roteiro com fontes (.md)…") });
    }
    items.append({ Kind::separator, {} });
    items.append({ Kind::saveNotebook, QStringLiteral("Salvar caderno…"), canSaveNotebook });
    return items;
}

std::optional<ProductionDetail> PageTools::exportedProduction(const NotebookSession& session)
{
    // Returns the detail only when a listed production has the same id; with an empty list it
    // always returns nothing.
    const std::optional<ProductionDetail>& detail = session.productionDetail();
    if (!detail)
        return std::nullopt;
    const QList<Production>& listed = session.productions();
    const bool stillListed = std::any_of(
        listed.cbegin(), listed.cend(), [&](const Production& production) { return production.id == detail->id; });
    return stillListed ? detail : std::nullopt;
}

PageTools::PageTools(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_back(new ToolIconButton(
          environment.icons, QStringLiteral("chevron.left"), QStringLiteral("Voltar às fontes"), this))
    , m_newProduction(new ToolIconButton(
          environment.icons, QStringLiteral("doc.badge.plus"), QStringLiteral("Nova produção"), this))
    , m_export(new ExportButton(environment.icons, this))
{
    // Back sits at the left; the stretch pushes new production and export to the right edge.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_newProduction, 0, Qt::AlignVCenter);
    row->addWidget(m_export, 0, Qt::AlignVCenter);

    m_newProduction->setToolTip(QStringLiteral("Nova produção"));
    // A disabled button takes no shortcut, so the keys do nothing without an
    // open notebook.
    m_newProduction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(m_back, &QAbstractButton::clicked, this, &PageTools::backRequested);
    connect(m_newProduction, &QAbstractButton::clicked, this, &PageTools::newProductionRequested);
    connect(m_export, &QAbstractButton::clicked, this, &PageTools::openExportMenu);

    // The three model signals all rerun sync, which re-reads the session and the selected
    // notebook.
    AppModel& model = m_environment.model;
    connect(&model, &AppModel::sessionChanged, this, &PageTools::sync);
    connect(&model, &AppModel::selectedNotebookIDChanged, this, &PageTools::sync);
    connect(&model, &AppModel::notebooksChanged, this, &PageTools::sync);
    auto* watch = new DesignScaleWatch(this);
    connect(watch, &DesignScaleWatch::scaleChanged, this, &PageTools::applyScale);
    // The current scale and state are applied once here, so the row is right before any change
    // signal arrives.
    applyScale(watch->scale());
    sync();
}

QAbstractButton* PageTools::exportButton() const
{
    return m_export;
}

// Stored only for sync: the back button shows on the sources tab with its detail open, and nowhere
// else.
void PageTools::setPage(ReporterTab tab, bool sourceDetail)
{
    m_tab = tab;
    m_sourceDetail = sourceDetail;
    sync();
}

void PageTools::sync()
{
    const AppModel& model = m_environment.model;
    m_back->setVisible(m_tab == ReporterTab::sources && m_sourceDetail);
    // New production needs an open session, but export only needs a selected notebook. Without a
    // session, the menu can still open, offering just "Salvar caderno…".
    m_newProduction->setEnabled(model.session() != nullptr);
    m_export->setEnabled(model.selectedNotebook().has_value());
}

void PageTools::applyScale(qreal s)
{
    // Design sizes times the scale, rounded. At scale 1.5 the spacing is 12 and each cell is 51 x
    // 48.
    layout()->setSpacing(qRound(spacing * s));
    const QSize cell(qRound(ReporterIconStyle::width * s), qRound(ReporterIconStyle::height * s));
    for (QWidget* button : std::initializer_list<QWidget*> { m_back, m_newProduction, m_export })
        button->setFixedSize(cell);
}

void PageTools::openExportMenu()
{
    // A menu still open is closed first, so m_menu tracks only the latest one.
    if (m_menu)
        m_menu->close();
    AppModel& model = m_environment.model;
    const std::shared_ptr<NotebookSession> session = model.session();
    const std::optional<ProductionDetail> detail = session ? exportedProduction(*session) : std::nullopt;
    const bool audioExists = detail && QFileInfo::exists(model.audioURL(detail->id).toLocalFile());
    const bool canSave = model.connection().isConnected() && model.selectedNotebook().has_value();

    QMenu* menu = passingMenu(this);
    for (const ExportItem& item : exportItems(detail, audioExists, canSave)) {
        if (item.kind == ExportItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setEnabled(item.enabled);
        // The action keeps its own copy of the detail but holds the session only weakly. Once that
        // session is gone, lock() yields null, stillOffered is false, and nothing is exported.
        // Saving the notebook does not use the session.
        connect(action, &QAction::triggered, this, [this, kind = item.kind, detail, owner = std::weak_ptr(session)] {
            // A production deleted while the menu was open has nothing left
            // to export.
            const auto stillOffered = [&] {
                const std::shared_ptr<NotebookSession> held = owner.lock();
                const std::optional<ProductionDetail> now = held ? exportedProduction(*held) : std::nullopt;
                // The detail is present for the audio, script and deck kinds, since exportItems
                // only creates them when a detail is given.
                return now && now->id == detail->id;
            };
            switch (kind) {
            case ExportItem::Kind::audio:
                if (stillOffered())
                    exportProduction(ProductionExport::Kind::audio, *detail);
                break;
            case ExportItem::Kind::script:
            // A deck exports through the same script kind as a script.
            case ExportItem::Kind::deck:
                if (stillOffered())
                    exportProduction(ProductionExport::Kind::script, *detail);
                break;
            case ExportItem::Kind::saveNotebook:
                m_environment.model.saveNotebook(true, m_environment.panels);
                break;
            case ExportItem::Kind::separator:
                break;
            }
        });
    }
    m_menu = menu;
    // popup() does not wait for a choice, so the model can change while the menu is open; this is
    // why each action checks stillOffered again.
    menu->popup(m_export->mapToGlobal(m_export->rect().bottomLeft()));
}

void PageTools::exportProduction(ProductionExport::Kind kind, const ProductionDetail& detail)
{
    // The audio path is worked out and passed for every kind, script included.
    const QString audioPath = m_environment.model.audioURL(detail.id).toLocalFile();
    try {
        // Done, it is said on the status line (and so to a screen reader).
        if (const std::optional<QString> written = ProductionExport::save(detail, kind, audioPath, m_environment.panels))
            m_environment.model.noteExported(*written, detail.id);
    } catch (const ExportError& error) {
        // Only ExportError is caught and turned into the signal; a save that returns no path tells
        // the model nothing.
        Q_EMIT exportFailed(error.description());
    }
}

} // namespace Zozodadi
