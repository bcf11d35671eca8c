#pragma once

#include "Models/MissionRun.h"
#include "Views/Shared/ViewEnvironment.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace Zozodadi {

class ConnectionDot;
class MissionStatusButton;

// The line under the paper: the running mission (a key that opens the
// mission window) or else the latest notebook-file message, and at the right
// end the connection's dot. A file message takes two lines where one does
// not hold it; one longer than that (a failure naming a long path) is cut
// on the line and read whole in an alert over the window.
class PaperStatus : public QWidget {
    Q_OBJECT
public:
    // The line's size in the face's design units.
    static constexpr QSizeF designSize { 480, 30 };
    static constexpr qreal textSize = 12;
    static constexpr qreal dotSide = 6;
    static constexpr qreal minimumGap = 4;
    static constexpr qreal spacing = 8;
    static const QString missionWaiting;
    static const QString missionHelp;
    static const QString connectedHelp;
    static const QString disconnectedHelp;

    // What leads the line.
    struct Leading {
        enum class Kind { nothing, mission, fileMessage };
        Kind kind = Kind::nothing;
        QString text {};
        bool operator==(const Leading&) const = default;
    };
    // The mission while one runs (its last step, "Produção em andamento"
    // before the first), else the file message, else nothing.
    static Leading leading(const std::optional<MissionRun>& mission, const std::optional<QString>& fileMessage);

    explicit PaperStatus(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~PaperStatus() override;

    const Leading& shownLeading() const { return m_leading; }
    QAbstractButton* missionButton() const;
    QLabel* fileMessageLabel() const { return m_fileMessage; }
    QWidget* dot() const;
    // The alert that shows the file message whole, while it is open.
    QMessageBox* wholeMessage() const { return m_alert; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void place();
    static bool fitsTheLine(const QString& message);
    void showWhole(const QString& message);

    ViewEnvironment m_environment;
    MissionStatusButton* m_mission;
    QLabel* m_fileMessage;
    ConnectionDot* m_dot;
    Leading m_leading;
    // The file message last weighed for an alert: each is shown once.
    QString m_alerted;
    QPointer<QMessageBox> m_alert;
};

} // namespace Zozodadi
