#pragma once

#include "Models/Contracts/Source.h"
#include "Views/Window/ListSection.h"
#include "Views/Window/Row.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QLabel;
class QMenu;

namespace Zozodadi {

class AddLinkSheet;
class HeaderButton;
class SectionHeader;
class Spinner;

// One source of the list: its kind's badge, its title on one line and its
// status line ("lendo…", "12 trechos", "não foi possível ler" in the
// failure colour), and a mini spinner at the right end while the service
// reads it; padded 8 by 5 units, otherwise drawn as a Row. Screen readers
// hear the title, then the kind and the status line ("PDF, 12 trechos").
class SourceRow : public Row {
    Q_OBJECT
public:
    static constexpr qreal sourcePaddingX = 8, sourcePaddingY = 5;

    explicit SourceRow(SymbolIcons& icons, QWidget* parent = nullptr);

    const Source& source() const { return m_source; }
    void setSource(const Source& source, bool selected);
    Spinner* spinner() const { return m_spinner; }

protected:
    qreal padX() const override { return sourcePaddingX; }
    qreal padY() const override { return sourcePaddingY; }
    std::optional<QSizeF> leadingSize() const override;
    void paintLeading(QPainter& painter, const QRectF& box) const override;
    QColor detailColour() const override;
    qreal trailingWidth() const override;
    void layoutChanged() override;

private:
    Source m_source;
    Spinner* m_spinner;
};

// The open notebook's sources on the FONTES page, where the user gathers
// them: the header "Fontes" with the add menu (a file, or a link through the
// add-link sheet), an invitation while there are none, one row per source in
// the session's order (added ones at the bottom), and under them the
// session's action error, whichever action left it.
//
// Files chosen together are uploaded one after another in the order the
// panel gave them, each awaited before the next starts; every upload that
// succeeds makes its source the focus, so the last good one ends as the
// focus. A failed upload leaves its error for the line under the list and
// the batch goes on. The batch and removals run to their end even if the
// section goes away meanwhile.
//
// A click on a row focuses that source and then calls `onOpen`, also when it
// already was the focus; its context menu removes the source at once,
// without asking.
class SourcesSection : public ListSection {
    Q_OBJECT
public:
    static const QString title;
    static const QString addHelp;
    static const QString fileItem;
    static const QString linkItem;
    static const QString emptyText;
    static const QString removeItem;

    // What the file panel offers, as MIME types: PDF, plain text and the
    // type the system gives ".md" (plain text again when it knows none).
    static QStringList importable();

    explicit SourcesSection(const ViewEnvironment& environment, OpenAction onOpen = {}, QWidget* parent = nullptr);
    ~SourcesSection() override;

    SectionHeader* header() const { return m_header; }
    HeaderButton* addButton() const { return m_addButton; }
    // The rows made now (those near the page's view), top first.
    QList<SourceRow*> rows() const;
    // All the rows, as one stop of the keyboard's focus.
    LazyRows* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* errorLabel() const { return m_error; }
    // The add-link sheet while it is open.
    AddLinkSheet* linkSheet() const { return m_sheet; }

protected:
    QList<Change> changes() const override;
    void sync() override;
    void applyScale() override;
    std::optional<NotebookFocus> focusOf(qsizetype index) const override;
    std::optional<RowAction> menuAction(qsizetype index) const override;

private:
    void showAddMenu();
    void importFiles();
    void openLinkSheet();

    SectionHeader* m_header;
    HeaderButton* m_addButton;
    QLabel* m_empty;
    LazyRows* m_list;
    QLabel* m_error;
    // The sources the rows show, in their order, and the focus they show.
    QList<Source> m_shown;
    NotebookFocus m_focus;
    QPointer<AddLinkSheet> m_sheet;
};

} // namespace Zozodadi
