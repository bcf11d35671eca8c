#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace DazizivUpdater {

class AppUpdater;

// The settings section of the updater: the automatic-check switch, enabled
// while the updater is available, and a caption that says what to expect.
class UpdateSettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit UpdateSettingsSection(AppUpdater* updater, QWidget* parent = nullptr);

    static QString availableExplanation();
    static QString unavailableExplanation();

private:
    void sync();

    QPointer<AppUpdater> m_updater;
    QCheckBox* m_automaticChecks;
    QLabel* m_explanation;
};

} // namespace DazizivUpdater
