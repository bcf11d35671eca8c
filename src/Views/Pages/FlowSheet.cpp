#include "Views/Pages/FlowSheet.h"

#include "Look/SafeSvg.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Models/FailureText.h"
#include "Services/ServiceCancellation.h"
#include "Services/TransferError.h"
#include "Views/Shared/FocusLanding.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/QuietButtonStyle.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ScrollBarLook.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal sheetWidth = 1040;
constexpr qreal sheetHeight = 760;
constexpr qreal padding = 20;
constexpr qreal spacing = 12;
constexpr qreal titleSize = 26;
constexpr qreal keysWidth = 220;
constexpr qreal keySpacing = 5;

const QString kept = QStringLiteral(" Fica também no caderno salvo, em missoes/ e producoes/.");

void fill(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
}

} // namespace

// A diagram at its natural size. Drawing a large diagram takes long enough
// to freeze the window, so it is drawn into a picture off the GUI thread,
// once for each diagram and size it is shown at (a new scale, another
// screen's density); every paint copies the picture. Until a diagram's
// first picture arrives the area stays empty; while a new size is drawn the
// last picture is shown stretched.
class FlowSheet::Diagram : public QWidget {
public:
    explicit Diagram(QWidget* parent)
        : QWidget(parent)
    {
    }

    void display(std::shared_ptr<const SafeSvg::Document> document, qreal scale)
    {
        m_document = std::move(document);
        const QSizeF natural = m_document ? QSizeF(m_document->naturalSize) * scale : QSizeF();
        setFixedSize(natural.toSize());
        update();
    }

    QImage picture() const { return m_document ? m_drawn.value(m_document.get()).picture : QImage(); }
    int drawings() const { return m_drawings; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_document)
            return;
        Drawn& drawn = m_drawn[m_document.get()];
        const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
        if (pixels != drawn.pixels) {
            drawn.pixels = pixels;
            ++m_drawings;
            draw(this, m_document, pixels);
        }
        if (drawn.picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), drawn.picture);
    }

private:
    struct Drawn {
        QSize pixels; // of the picture drawn or being drawn
        QImage picture;
    };

    static QCoro::Task<> draw(QPointer<Diagram> self, std::shared_ptr<const SafeSvg::Document> document, QSize pixels)
    {
        // Named: g++ 12 can destroy a temporary built inside a co_await
        // expression twice.
        QFuture<QImage> drawing = QtConcurrent::run([document, pixels] { return SafeSvg::picture(*document, pixels); });
        QImage picture = co_await drawing;
        Diagram* diagram = self.data();
        if (!diagram)
            co_return;
        Drawn& drawn = diagram->m_drawn[document.get()];
        // A picture of a size no longer shown is dropped.
        if (drawn.pixels != pixels)
            co_return;
        drawn.picture = std::move(picture);
        if (document == diagram->m_document)
            diagram->update();
    }

    std::shared_ptr<const SafeSvg::Document> m_document;
    // By diagram: the sheet keeps every diagram it loaded while it is open.
    QHash<const SafeSvg::Document*, Drawn> m_drawn;
    int m_drawings = 0;
};

const QString FlowSheet::undrawable = QStringLiteral("Não foi possível desenhar o fluxo.");

QString FlowSheet::label(Kind kind)
{
    return kind == Kind::path ? QStringLiteral("Caminho") : QStringLiteral("Decisões");
}

QString FlowSheet::file(Kind kind)
{
    return kind == Kind::path ? QStringLiteral("path.svg") : QStringLiteral("flow.svg");
}

QString FlowSheet::explanation(Kind kind)
{
    if (kind == Kind::path)
        return QStringLiteral("Por onde a missão passou: cada agente, as voltas para correção (em salmão, com o "
                              "motivo) e a passagem para o capítulo seguinte (tracejado).");
    return QStringLiteral("O caminho da informação, das fontes ao episódio, e cada decisão com a regra que a tomou.");
}

QString FlowSheet::diagramName(Kind kind)
{
    return QStringLiteral("Diagrama: ") + label(kind);
}

std::optional<FlowSheet::Kind> FlowSheet::kind(const QString& text)
{
    for (Kind candidate : allKinds()) {
        if (label(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

FlowSheet::FlowSheet(const ViewEnvironment& environment, QString productionID, QWidget* parent)
    : QDialog(parent)
    , m_environment(environment)
    , m_productionID(std::move(productionID))
    , m_title(new QLabel(QStringLiteral("Fluxo da missão"), this))
    , m_reveal(new QPushButton(QStringLiteral("Mostrar caderno no gerenciador de arquivos"), this))
    , m_close(new QPushButton(QStringLiteral("Fechar"), this))
    , m_explanation(new QLabel(this))
    , m_area(new QScrollArea)
    , m_states(new QStackedLayout)
    , m_diagram(new Diagram(m_area))
    , m_errorText(new QLabel)
    , m_spinner(new Spinner(environment.icons, Spinner::Size::regular))
{
    setWindowTitle(QStringLiteral("Fluxo da missão"));
    setWindowModality(Qt::WindowModal);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::sidebar);
    colours.setColor(QPalette::WindowText, Theme::ink);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title);
    auto* keys = new QWidget(this);
    auto* keyRow = new QHBoxLayout(keys);
    keyRow->setContentsMargins(0, 0, 0, 0);
    for (Kind each : allKinds()) {
        auto* key = new QPushButton(label(each), keys);
        ReporterButtonStyle::apply(key);
        key->setAutoDefault(false);
        connect(key, &QPushButton::clicked, this, [this, each] { choose(each); });
        keyRow->addWidget(key, 1);
        m_keys.append(key);
    }
    header->addWidget(keys);
    header->addStretch(1);
    QuietButtonStyle::apply(m_reveal);
    m_reveal->setAutoDefault(false);
    header->addWidget(m_reveal);
    // The close key takes the key cap that every plain button of the main
    // window and its sheets wears.
    ReporterButtonStyle::apply(m_close);
    m_close->setAutoDefault(false);
    header->addWidget(m_close);
    column->addLayout(header);

    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    setTextColour(m_explanation, Theme::inkDim);
    column->addWidget(m_explanation);

    auto* areaFrame = new QWidget(this);
    fill(areaFrame, Theme::background);
    areaFrame->setLayout(m_states);
    // A stop of the keyboard only while the diagram is larger than the
    // area, for the arrows to scroll it, named by the diagram and showing
    // the focus edge; a diagram seen whole needs no stop.
    FocusLanding::markArea(m_area, diagramName(m_kind));
    m_area->setFocusPolicy(Qt::NoFocus);
    const auto scrollable = [this] {
        const bool scrolls = m_area->horizontalScrollBar()->maximum() > 0 || m_area->verticalScrollBar()->maximum() > 0;
        m_area->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    };
    connect(m_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this, scrollable);
    connect(m_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, scrollable);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setWidgetResizable(false);
    m_area->viewport()->setAutoFillBackground(false);
    // Where the two scroll bars meet: the sheet, not the style's square.
    m_area->setCornerWidget(new QWidget);
    m_area->setWidget(m_diagram);
    m_diagram->setAutoFillBackground(false);
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    setTextColour(m_errorText, Theme::failure);
    auto* waiting = new QWidget;
    auto* centred = new QVBoxLayout(waiting);
    centred->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_states->addWidget(m_area);
    m_states->addWidget(m_errorText);
    m_states->addWidget(waiting);
    column->addWidget(areaFrame, 1);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_reveal, &QPushButton::clicked, this, [this] { m_environment.model.revealNotebook(); });
    connect(&m_environment.model, &AppModel::selectedNotebookIDChanged, this, &FlowSheet::sync);
    connect(&m_environment.model, &AppModel::fileMessageChanged, this, &FlowSheet::sync);
    applyLook();
    sync();
}

FlowSheet::~FlowSheet() = default;

QPushButton* FlowSheet::key(Kind kind) const
{
    return m_keys.value(int(kind));
}

QWidget* FlowSheet::shownContent() const
{
    return m_states->currentWidget();
}

QImage FlowSheet::diagramPicture() const
{
    return m_diagram->picture();
}

int FlowSheet::diagramDrawings() const
{
    return m_diagram->drawings();
}

void FlowSheet::choose(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    // The request of the kind left is called off.
    m_request.reset();
    sync();
    loadChosen();
}

void FlowSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    applyLook();
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        loadChosen();
    }
}

void FlowSheet::loadChosen()
{
    if (m_diagrams.contains(int(m_kind)))
        return;
    const std::optional<ServiceClient> client = m_environment.model.serviceClient();
    if (!client)
        return;
    m_request = std::make_unique<ServiceCancellation>();
    load(m_kind);
}

QCoro::Task<> FlowSheet::load(Kind kind)
{
    QPointer<FlowSheet> self(this);
    const ServiceClient client = m_environment.model.serviceClient()->cancellable(*m_request);
    const QString id = m_productionID;
    std::optional<QString> failure;
    try {
        const QByteArray bytes = co_await client.flowSVG(id, file(kind));
        if (!self)
            co_return;
        // Reading a document of megabytes is work of its own: off the GUI
        // thread too.
        QFuture<std::optional<SafeSvg::Document>> checking = QtConcurrent::run(SafeSvg::check, bytes);
        std::optional<SafeSvg::Document> document = co_await checking;
        if (!self)
            co_return;
        if (document)
            m_diagrams.insert(int(kind), std::make_shared<const SafeSvg::Document>(std::move(*document)));
        else
            failure = undrawable;
    } catch (const TransferError& error) {
        // A diagram the client stopped reading at the cap is no more
        // drawable than one that arrived whole and too large.
        failure = error.kind() == TransferError::Kind::TooLarge ? undrawable : error.description();
    } catch (const ServiceError& error) {
        // A request called off because the user chose another key is no
        // failure of the diagram.
        if (!error.isCancellation())
            failure = error.description();
    } catch (...) {
        failure = failureText();
    }
    if (!self)
        co_return;
    if (failure)
        m_error = failure;
    sync();
}

void FlowSheet::sync()
{
    for (Kind each : allKinds()) {
        QPushButton* key = m_keys[int(each)];
        const bool chosen = each == m_kind;
        ReporterCapStyle::setLit(key, chosen);
        key->setAccessibleDescription(chosen ? QStringLiteral("Selecionado") : QString());
    }
    m_reveal->setVisible(m_environment.model.selectedNotebookURL().has_value());
    m_explanation->setText(explanation(m_kind) + kept);
    if (const QString name = diagramName(m_kind); m_area->accessibleName() != name)
        m_area->setAccessibleName(name);

    const std::shared_ptr<const SafeSvg::Document> diagram = m_diagrams.value(int(m_kind));
    if (diagram) {
        m_diagram->display(diagram, designScale(parentWidget()));
        m_states->setCurrentWidget(m_area);
    } else if (m_error) {
        m_errorText->setText(*m_error);
        m_states->setCurrentWidget(m_errorText);
    } else {
        m_states->setCurrentIndex(2);
    }
}

void FlowSheet::applyLook()
{
    const qreal s = designScale(parentWidget());
    setFont(Theme::text(bodyTextSize * s));
    setFixedSize(qRound(sheetWidth * s), qRound(sheetHeight * s));
    const int pad = qRound(padding * s);
    layout()->setContentsMargins(pad, pad, pad, pad);
    layout()->setSpacing(qRound(spacing * s));
    m_title->setFont(Theme::title(titleSize * s));
    m_keys.first()->parentWidget()->setFixedWidth(qRound(keysWidth * s));
    m_keys.first()->parentWidget()->layout()->setSpacing(qRound(keySpacing * s));
    static_cast<Spinner*>(m_spinner)->setScale(s);
    applyScrollBarLook(m_area->verticalScrollBar(), s);
    applyScrollBarLook(m_area->horizontalScrollBar(), s);
}

} // namespace Zozodadi
