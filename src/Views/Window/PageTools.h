#pragma once

#include "Models/Contracts/Production.h"
#include "Services/ProductionExport.h"
#include "Views/Shared/ReporterTab.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QAbstractButton>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <optional>

namespace Zozodadi {

class NotebookSession;
class SymbolIcons;

// The look of the tool row's icon buttons: the symbol as a glyph of the
// system font at 18 would stand, in the ink at 0.75 (0.3 when disabled),
// centred in a 34 x 32 cell; pressed, a faint rounded backdrop (ink at 0.1,
// radius 4) and the whole cell one unit lower. No focus ring, but the
// recorder's focus edge round the cell, under the symbol, while it holds the
// keyboard focus; the whole cell takes clicks.
struct ReporterIconStyle {
    static constexpr qreal width = 34, height = 32;
    static constexpr qreal symbolSize = 18;
    static constexpr qreal enabledOpacity = 0.75, disabledOpacity = 0.3;
    static constexpr qreal pressedBackdrop = 0.1;
    static constexpr qreal cornerRadius = 4;

    // Draws `symbol` for `button` in the cell, in design units under a
    // painter scaled to the face.
    static void paint(QPainter& painter, const QAbstractButton& button, SymbolIcons& icons, const QString& symbol);
};

// A button of the tool row: one symbol in ReporterIconStyle, its title kept
// as what a screen reader says.
class ToolIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolIconButton(SymbolIcons& icons, const QString& symbol, const QString& title, QWidget* parent = nullptr);
    const QString& symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolIcons& m_icons;
    QString m_symbol;
};

// The strip of icon controls over the paper: "Voltar às fontes" at the left
// while FONTES shows the notebook pane; at the right "Nova produção"
// (Ctrl+Shift+N, off without an open notebook) and the export menu (off
// without a selected notebook). The menu is built each time it opens, from
// the production shown last (while still listed) and the local audio file as
// they are then; a failed export is handed to whoever shows the alert, and
// one done is told by the model's file message (the status line).
class PageTools : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal spacing = 8;

    struct ExportItem {
        enum class Kind { audio, script, deck, separator, saveNotebook };
        Kind kind;
        QString text;
        bool enabled = true;
        bool operator==(const ExportItem&) const = default;
    };
    // The export menu for the production shown last (none: no production
    // yet), whether its audio file is in the local archive, and whether the
    // notebook can be saved (connected, a notebook selected).
    static QList<ExportItem> exportItems(
        const std::optional<ProductionDetail>& detail, bool audioFileExists, bool canSaveNotebook);
    // The production the menu offers: the detail the session shows last,
    // while that production is still listed. A deleted production's detail
    // stays in the session, but there is nothing left to export.
    static std::optional<ProductionDetail> exportedProduction(const NotebookSession& session);

    explicit PageTools(const ViewEnvironment& environment, QWidget* parent = nullptr);

    // The page shown, for the back key.
    void setPage(ReporterTab tab, bool sourceDetail);

    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* newProductionButton() const { return m_newProduction; }
    QAbstractButton* exportButton() const;
    // The export menu while it is open.
    QMenu* exportMenu() const { return m_menu; }

Q_SIGNALS:
    void backRequested();
    void newProductionRequested();
    // An export failed with this description.
    void exportFailed(const QString& message);

private:
    class ExportButton;

    void sync();
    void openExportMenu();
    void exportProduction(ProductionExport::Kind kind, const ProductionDetail& detail);
    void applyScale(qreal scale);

    ViewEnvironment m_environment;
    ToolIconButton* m_back;
    ToolIconButton* m_newProduction;
    ExportButton* m_export;
    QPointer<QMenu> m_menu;
    ReporterTab m_tab = ReporterTab::script;
    bool m_sourceDetail = false;
};

} // namespace Zozodadi
