#pragma once

#include "Models/Contracts/Production.h"
#include "Views/Pages/FlowSheet.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;

namespace Zozodadi {

class ActionsButton;
class LazyColumn;
class NotebookSession;
class TextBlock;

// The page of a slide-deck production: the format's symbol and the title
// with the actions ("Ver fluxo", "Apagar produção"), the summary line, the
// hand-off "Abrir no Radedavu" with its failure under it, the warnings of
// the checks, and one card per slide, each built as it nears the view. A
// detail without a deck shows nothing at all.
//
// The hand-off writes the deck's editable copy once and opens it with
// Radedavu (Models/DeckFiles.h); the button is off while Radedavu is not
// installed, which is asked again each time the page is shown or its window
// comes forward. Each press clears the failure line first; a failure shows
// its text as it comes. Nothing is busy meanwhile: each press runs on its
// own.
class DeckProductionView : public QWidget {
    Q_OBJECT
public:
    // "Radedavu · N slides · M:SS estimados pelas notas".
    static QString summary(const ProductionDetail& detail);

    // `archiveRoot` holds the editable copies ("Apresentações/").
    DeckProductionView(const ViewEnvironment& environment, ProductionDetail detail,
        std::shared_ptr<NotebookSession> session, QWidget* parent = nullptr,
        QString archiveRoot = QString());

    const ProductionDetail& detail() const { return m_detail; }
    LazyColumn* slides() const { return m_column; }
    QPushButton* handOffButton() const { return m_handOff; }
    ActionsButton* actions() const { return m_actions; }
    // The failure line's text; none while it is hidden.
    std::optional<QString> error() const { return m_error; }
    TextBlock* errorLine() const { return m_errorLine; }
    FlowSheet* flowSheet() const { return m_flow; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeTop(qreal scale);
    void lookUpApplication();
    QCoro::Task<> handOff();
    void setError(std::optional<QString> error);
    void showFlow();
    void deleteProduction();

    ViewEnvironment m_environment;
    const ProductionDetail m_detail;
    std::shared_ptr<NotebookSession> m_session;
    const QString m_archiveRoot;
    QScrollArea* m_scroll = nullptr;
    LazyColumn* m_column = nullptr;
    QPushButton* m_handOff = nullptr;
    ActionsButton* m_actions = nullptr;
    TextBlock* m_errorLine = nullptr;
    std::optional<QString> m_error;
    QPointer<FlowSheet> m_flow;
    QPointer<QWidget> m_watchedWindow;
};

} // namespace Zozodadi
