#pragma once

#include "Models/Contracts/Notebook.h"
#include "Views/Pages/NewNotebookSheet.h"
#include "Views/Shared/ViewEnvironment.h"
#include "Views/Window/NotebookMenu.h"

#include <QAbstractButton>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <optional>

namespace Zozodadi {

// The title plate of the recorder face: "CADERNO ·" and the selected
// notebook's title ("Escolher caderno" without one), cut to one line, with
// a chevron at the right end. A click anywhere on the plate opens the
// notebook menu, built from the model as it stands at that moment: one
// entry per listed notebook (the selected one checked; NotebookMenu shows
// as many as fit on the screen and scrolls through the rest), then "Novo
// caderno…", "Abrir caderno…", "Salvar caderno…", "Mostrar no gerenciador
// de arquivos" while the selected notebook's package file exists, and
// "Apagar caderno…" while a notebook is selected. What needs the service is
// disabled while not connected. A screen reader reads it as "Caderno · "
// and the title; it is reached with Tab and opened with Space or Return.
//
// "Apagar caderno…" asks first. The confirmation names the notebook that was
// selected when it opened, and it is that notebook that is deleted; when it
// is no longer listed by the time the user confirms, nothing happens.
class NotebookPicker : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal caption = 14, captionTracking = 2;
    static constexpr qreal titleSize = 20;
    static constexpr qreal chevronSize = 10, chevronStroke = 1.4;
    static constexpr qreal insetX = 10, insetY = 8, spacing = 8;
    static const QString captionText;
    static const QString placeholder;

    // One command of the menu, after its notebooks.
    struct Entry {
        enum class Kind { separator, notice, create, open, save, reveal, remove };
        Kind kind;
        QString text;
        bool enabled = true;
        bool operator==(const Entry&) const = default;
    };
    // What follows the notebooks in the menu, for whether the selected id
    // names a listed notebook, whether its package file exists, and the
    // connection. When the connection failed, why comes first, as a notice
    // that does nothing: the commands that need the service are greyed out,
    // and the notebooks listed are the ones kept from before.
    static QList<Entry> commands(bool notebookSelected, bool packageExists, bool connected,
                                 const std::optional<QString>& failure = std::nullopt);
    // "Apagar o caderno “<title>”?"
    static QString confirmationTitle(const QString& title);
    static const QString confirmationMessage;
    static const QString confirmAction;

    NotebookPicker(const ViewEnvironment& environment, QWidget* parent = nullptr);

    // The title shown on the plate.
    QString titleText() const;
    // What a screen reader calls the picker for a title shown on it: "Caderno
    // · " and the title on one line, cut after spokenTitleLimit characters.
    static constexpr qsizetype spokenTitleLimit = 160;
    static QString spokenName(const QString& title);
    // The menu while it is open, the new-notebook sheet and the delete
    // confirmation while they are shown.
    NotebookMenu* menu() const { return m_menu; }
    NewNotebookSheet* sheet() const { return m_sheet; }
    QMessageBox* confirmation() const { return m_confirmation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void paintChevrons(QPainter& painter, const QRectF& square, qreal ratio, qreal scale);
    void openMenu();
    void choose(const Entry& entry);
    void confirmDelete();
    // Reads the selected notebook's title when the list or the selection
    // changes, so that painting does not ask the model.
    void readTitle();

    ViewEnvironment m_environment;
    QString m_title;
    QPointer<NotebookMenu> m_menu;
    QPointer<NewNotebookSheet> m_sheet;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace Zozodadi
