#include "Views/Window/PaperStatus.h"

#include "Models/AppModel.h"
#include "Support/Theme.h"
#include "Views/Missions/MissionLogWindow.h"
#include "Views/Shared/AppWindows.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/SessionFollow.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Window/ConnectionDot.h"
#include "Views/Window/MissionStatusButton.h"

#include <QFontMetricsF>
#include <QLabel>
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
    m_fileMessage->setToolTip(
        OutsideText::toolTip(m_leading.kind == Leading::Kind::fileMessage ? m_leading.text : QString()));
    m_dot->setConnected(model.connection().isConnected());
    place();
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
        m_fileMessage->setText(
            QFontMetricsF(font).elidedText(OutsideText::oneLine(m_leading.text), Qt::ElideRight, room));
        m_fileMessage->setGeometry(0, 0, room, height());
    }
    m_mission->update();
}

} // namespace Zozodadi
