#pragma once

#include "Views/Setup/NewProductionSheet.h"
#include "Views/Shared/OncePerTurn.h"
#include "Views/Shared/ReporterTab.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

namespace Zozodadi {

class Announcer;
class FaceWordmark;
class NotebookPicker;
class PageKey;
class PageTools;
class PaperPages;
class PaperStatus;
class RecorderFace;
class ReporterAssets;
class ReporterPlayerBar;
class ReporterTransport;
class SettingsGear;

// The whole content of the main window: the recorder face laid out once in
// its 1536 x 1024 design space, scaled uniformly into the window and
// centred in it; a window that is not 3:2 (maximised on a wide screen, or
// while the user resizes it) shows a band of the face's dark surround, as
// wide on one side as on the other. Sheets and alerts over the window open
// centred over the face (WindowFit::centreOver()). It holds the window's presentation state (the
// page, whether FONTES shows the notebook pane, the new-production sheet,
// the export alert) and keeps the page in step with the open notebook:
// a production focus shows ROTEIRO, any other focus the notebook pane on
// FONTES, and choosing another notebook (or none) returns to ROTEIRO and
// empties the player. A notebook change wins over a focus change that
// comes in the same turn of the event loop.
//
// The keyboard goes round the face as it reads: the picker (where the focus
// starts), the page keys, the tool row, the paper, the status line, the
// deck, the player bar and last the gear, whatever the pages and the deck
// hold at the moment of each Tab.
//
// A focus whose holder goes away (hidden, disabled or deleted by a page
// change, a rebuilt page, the back key hiding itself) does not drift on to
// whatever comes next: it lands on the page now shown, on the stop marked
// for it (FocusLanding), on the list and row of the open item when the
// lists come back, or on the page's key when the page has no stop. So does
// a window that becomes active again with nothing able to take its focus
// (a sheet closed over a page that changed meanwhile).
//
// The gear opens the window "ajustes" and the status line the window
// "missao" through the environment's window registry; whoever declares the
// windows registers them there. The window that hosts the view should be
// given a ReporterWindowGeometry.
class RootView : public QWidget {
    Q_OBJECT
public:
    // Where the face's elements lie, in design units.
    static constexpr QRectF wordmarkFrame { 650, 8, 236, 30 };
    static constexpr QRectF gearFrame { 1467, 8, 36, 30 };
    static constexpr QRectF pickerFrame { 107, 49, 652, 49 };
    static constexpr qreal pageKeyLeft = 960, pageKeyPitch = 183;
    static constexpr QRectF pageKeyFrame { pageKeyLeft, 80, 179, 47 };
    static constexpr QRectF toolsFrame { 981, 135, 485, 36 };
    static constexpr QRectF statusFrame { 991, 846, 480, 30 };
    static constexpr QRectF playerBarFrame { 55, 924, 1428, 52 };
    static const QString exportAlertTitle;

    RootView(const ViewEnvironment& environment, ReporterAssets& assets, ReporterTab initialTab = ReporterTab::script,
        QWidget* parent = nullptr);
    ~RootView() override;

    // Presentation state, read only from outside.
    ReporterTab tab() const { return m_tab; }
    bool sourceDetail() const { return m_sourceDetail; }
    // The scale of the face: window pixels per design unit.
    qreal scale() const;
    // Where the face stands in a view of `size`: as large as the view holds
    // at 3:2, in its middle.
    static QRect faceRect(QSize size);

    // The face's elements.
    RecorderFace* face() const { return m_face; }
    FaceWordmark* wordmark() const { return m_wordmark; }
    SettingsGear* gear() const { return m_gear; }
    NotebookPicker* picker() const { return m_picker; }
    ReporterTransport* transport() const { return m_transport; }
    const QList<PageKey*>& pageKeys() const { return m_pageKeys; }
    PageTools* tools() const { return m_tools; }
    PaperPages* paper() const { return m_paper; }
    PaperStatus* status() const { return m_status; }
    ReporterPlayerBar* playerBar() const { return m_playerBar; }
    // What tells a screen reader of the changes away from the focus.
    Announcer* announcer() const { return m_announcer; }
    // The new-production sheet and the export alert while they are shown.
    NewProductionSheet* newProductionSheet() const { return m_newProduction; }
    QMessageBox* exportAlert() const { return m_exportAlert; }

    // The widgets Tab reaches now, in the order it reaches them.
    QList<QWidget*> tabStops() const;

    // Where the focus lands on the page shown now.
    QWidget* focusLanding() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void select(ReporterTab tab);
    void setPage(ReporterTab tab, bool sourceDetail);
    void focusChanged();
    void notebookChanged();
    void buildDeck();
    void showNewProduction();
    void showExportError(const QString& message);
    void applyLook();
    // Lands the focus, in the next turn of the event loop, if nothing in the
    // window holds it then.
    void settleFocusLater();
    void settleFocus();
    // Every widget of the face's parts in the keyboard's order, each with
    // whether Tab stops at it.
    QList<std::pair<QWidget*, bool>> keyboardOrder() const;

    ViewEnvironment m_environment;
    ReporterAssets& m_assets;
    ReporterTab m_tab;
    bool m_sourceDetail = false;

    RecorderFace* m_face;
    FaceWordmark* m_wordmark;
    SettingsGear* m_gear;
    NotebookPicker* m_picker;
    ReporterTransport* m_transport = nullptr;
    QList<PageKey*> m_pageKeys;
    PageTools* m_tools;
    PaperPages* m_paper;
    PaperStatus* m_status;
    ReporterPlayerBar* m_playerBar = nullptr;
    Announcer* m_announcer;
    QPointer<NewProductionSheet> m_newProduction;
    QPointer<QMessageBox> m_exportAlert;

    // Set from a change of notebook until the event loop turns: a focus
    // change meanwhile is the old or new notebook's, not the user's.
    bool m_notebookChanging = false;
    qreal m_lookScale = 0;
    OncePerTurn m_settle { this, [this] { settleFocus(); } };
    bool m_wasActive = false;
};

} // namespace Zozodadi
