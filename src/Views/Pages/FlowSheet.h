#pragma once

#include "Views/Shared/ViewEnvironment.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QImage;
class QScrollArea;
class QStackedLayout;

namespace Zozodadi {

class ServiceCancellation;

namespace SafeSvg {
struct Document;
}

// The sheet of a production's two mission diagrams, "Caminho" and
// "Decisões", drawn by the service as SVG. Each diagram is asked of the
// service the first time its key is chosen while the sheet is open and kept
// under the kind it was asked for; a kept one is shown again without a
// request. The area shows the chosen diagram at its natural size (scrolling
// both ways), else the sheet's one error text, else a spinner. A diagram
// that is not a drawable SVG within the size and work caps, or that names
// files outside itself, is not drawn: "Não foi possível desenhar o fluxo.".
// The document is checked, and drawn into a picture for each size it is
// shown at, off the GUI thread; painting only copies that picture.
// A diagram larger than the area is a stop of the keyboard, named after it,
// that shows the focus edge and whose arrows scroll it; one seen whole is
// none. Leaving a key calls off its request, which then sets no error. Without a
// service client nothing is asked and the spinner stays. "Fechar" and Escape
// close the sheet.
class FlowSheet : public QDialog {
    Q_OBJECT
public:
    enum class Kind { path, decisions };

    static QList<Kind> allKinds() { return { Kind::path, Kind::decisions }; }
    // The key's label: "Caminho", "Decisões".
    static QString label(Kind kind);
    // The file asked of the service: "path.svg", "flow.svg".
    static QString file(Kind kind);
    static QString explanation(Kind kind);
    // What a screen reader calls the area while it shows the diagram:
    // "Diagrama: Caminho".
    static QString diagramName(Kind kind);
    // The kind of a label, compared as a whole text; none for any other.
    static std::optional<Kind> kind(const QString& label);

    static const QString undrawable;

    FlowSheet(const ViewEnvironment& environment, QString productionID, QWidget* parent = nullptr);
    ~FlowSheet() override;

    Kind kind() const { return m_kind; }
    void choose(Kind kind);
    QPushButton* key(Kind kind) const;
    // "Mostrar caderno no gerenciador de arquivos", shown only while the notebook's package
    // file exists.
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* explanationText() const { return m_explanation; }
    const std::optional<QString>& error() const { return m_error; }
    bool hasDiagram(Kind kind) const { return m_diagrams.contains(int(kind)); }
    // What the area shows now: the diagram, the error or the spinner.
    QWidget* shownContent() const;
    QScrollArea* area() const { return m_area; }
    // The picture of the chosen diagram that the area paints (null until
    // one is drawn), and how many pictures have been drawn in all.
    QImage diagramPicture() const;
    int diagramDrawings() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Diagram;

    void sync();
    void loadChosen();
    QCoro::Task<> load(Kind kind);
    void applyLook();

    ViewEnvironment m_environment;
    const QString m_productionID;
    Kind m_kind = Kind::path;
    QHash<int, std::shared_ptr<const SafeSvg::Document>> m_diagrams;
    std::optional<QString> m_error;
    QList<QPushButton*> m_keys;
    QLabel* m_title;
    QPushButton* m_reveal;
    QPushButton* m_close;
    QLabel* m_explanation;
    QScrollArea* m_area;
    QStackedLayout* m_states;
    Diagram* m_diagram;
    QLabel* m_errorText;
    QWidget* m_spinner;
    // Calls off the request of the kind being loaded.
    std::unique_ptr<ServiceCancellation> m_request;
    bool m_loadedOnce = false;
};

} // namespace Zozodadi
