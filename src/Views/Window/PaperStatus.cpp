#include "Views/Window/PaperStatus.h"

#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Shared/SpokenDescription.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Window/ConnectionDot.h"
#include "Views/Window/MissionStatusButton.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <cmath>

namespace Zozodadi {

const QString PaperStatus::missionWaiting = QStringLiteral("Produção em andamento");
const QString PaperStatus::missionHelp = QStringLiteral("Acompanhar a missão");
const QString PaperStatus::connectedHelp = QStringLiteral("Serviço conectado");
const QString PaperStatus::disconnectedHelp = QStringLiteral("Modo local · serviço desconectado");

namespace {

QFont statusFont(qreal scale)
{
    return Theme::text(PaperStatus::textSize * scale);
}

// `text` as the line shows it in `font` within `width` by `height`: wrapped
// onto as many lines as the height holds, at blanks or, for a long path or
// name, anywhere; the last line cut with an ellipsis when the text goes on.
struct Lines {
    QString text;
    bool whole = true;
};

Lines linesOf(const QString& text, const QFont& font, qreal width, qreal height)
{
    const QFontMetricsF metrics(font);
    const int most = std::max(1, int(std::floor(height / metrics.lineSpacing())));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    Lines lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (shown.size() == most - 1 && line.textStart() + line.textLength() < text.size()) {
            // Past the last line that fits: what is left, cut.
            shown << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            lines.whole = false;
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    lines.text = shown.join(u'\n');
    return lines;
}

} // namespace

PaperStatus::Leading PaperStatus::leading(
    const std::optional<MissionRun>& mission, const std::optional<QString>& fileMessage)
{
    if (mission && !mission->finished())
        return { Leading::Kind::mission, mission->events.isEmpty() ? missionWaiting : mission->events.last().summary };
    if (fileMessage)
        return { Leading::Kind::fileMessage, *fileMessage };
    return {};
}

PaperStatus::PaperStatus(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_mission(new MissionStatusButton(environment.icons, textSize, missionHelp, this))
    , m_fileMessage(plainLabel(QString(), Theme::inkDim, std::nullopt, false, this))
    , m_dot(new ConnectionDot(connectedHelp, disconnectedHelp, this))
{
    connect(
        m_mission, &QAbstractButton::clicked, this, [this] { m_environment.windows.open(MissionLogWindow::windowID); });
    AppModel& model = m_environment.model;
    auto* follow = new SessionFollow(model, this);
    follow->on({ &NotebookSession::missionChanged }, [this] { sync(); });
    connect(follow, &SessionFollow::replaced, this, &PaperStatus::sync);
    connect(&model, &AppModel::fileMessageChanged, this, &PaperStatus::sync);
    connect(&model, &AppModel::connectionChanged, this, &PaperStatus::sync);
    sync();
}

PaperStatus::~PaperStatus() = default;

QAbstractButton* PaperStatus::missionButton() const
{
    return m_mission;
}

QWidget* PaperStatus::dot() const
{
    return m_dot;
}

void PaperStatus::sync()
{
    const AppModel& model = m_environment.model;
    const std::shared_ptr<NotebookSession> session = model.session();
    m_leading = leading(session ? session->mission() : std::nullopt, model.fileMessage());
    m_mission->setVisible(m_leading.kind == Leading::Kind::mission);
    OutsideText::setButtonText(m_mission, m_leading.kind == Leading::Kind::mission ? m_leading.text : QString());
    m_mission->setAccessibleName(m_mission->text());
    m_fileMessage->setVisible(m_leading.kind == Leading::Kind::fileMessage);
    SpokenDescription::setToolTip(
        m_fileMessage, OutsideText::toolTip(m_leading.kind == Leading::Kind::fileMessage ? m_leading.text : QString()));
    m_dot->setConnected(
        model.connection().isConnected(), model.connection().kind() != ConnectionState::Kind::checking);
    place();
    const QString message = m_leading.kind == Leading::Kind::fileMessage ? m_leading.text : QString();
    if (message != m_alerted) {
        m_alerted = message;
        if (!message.isEmpty() && !fitsTheLine(message))
            showWhole(message);
    }
}

bool PaperStatus::fitsTheLine(const QString& message)
{
    // Measured in the design's units, so whether a message is read in the
    // line or in an alert does not hang on the window's size; with room to
    // spare, as the face's text is drawn at whole pixel sizes, a little
    // larger than the design at some scales.
    constexpr qreal spare = 0.94;
    return linesOf(OutsideText::oneLine(message), statusFont(1), (designSize.width() - dotSide - minimumGap) * spare,
        designSize.height())
        .whole;
}

void PaperStatus::showWhole(const QString& message)
{
    // A message longer than the line holds (a failure that names a long
    // path) is read whole in an alert, as the export's failures are.
    if (m_alert)
        m_alert->close();
    auto* alert = new QMessageBox(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(QGuiApplication::applicationDisplayName());
    OutsideText::setAlertTexts(alert, message, QString());
    setAlertLook(alert, m_environment.icons);
    QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ReporterButtonStyle::apply(ok);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    m_alert = alert;
    alert->open();
}

void PaperStatus::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PaperStatus::place()
{
    const qreal s = designScale(this);
    const int dot = qRound(dotSide * s);
    m_dot->setGeometry(width() - dot, (height() - dot) / 2, dot, dot);
    // The leading element takes what the dot and the gap before it leave.
    const int room = std::max(0, width() - dot - qRound(minimumGap * s));
    const QFont font = statusFont(s);
    if (m_leading.kind == Leading::Kind::mission) {
        m_mission->setGeometry(0, 0, std::min(room, int(std::ceil(m_mission->naturalWidth(s)))), height());
    } else if (m_leading.kind == Leading::Kind::fileMessage) {
        m_fileMessage->setFont(font);
        m_fileMessage->setText(linesOf(OutsideText::oneLine(m_leading.text), font, room, height()).text);
        m_fileMessage->setGeometry(0, 0, room, height());
    }
    m_mission->update();
}

} // namespace Zozodadi
