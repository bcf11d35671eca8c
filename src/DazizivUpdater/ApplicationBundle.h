#pragma once

#include <QString>
#include <QVariantMap>

namespace DazizivUpdater {

// The application folder the executable runs from: "<name>.app/bin/<exe>",
// with the bundle information keys in "<name>.app/Info.json".
class ApplicationBundle {
public:
    // The bundle around an executable that lies in `executableDirectory`.
    explicit ApplicationBundle(const QString& executableDirectory);
    // The bundle of the running process.
    static ApplicationBundle main();

    // The bundle folder; for an executable outside any bundle, its own folder.
    QString location() const { return m_location; }
    // The executable lies in "bin/" inside a folder with the extension "app".
    bool isApplicationBundle() const { return m_isApplicationBundle; }
    // The information keys; empty when Info.json is missing, unreadable or
    // not a JSON object.
    QVariantMap info() const;

private:
    QString m_location;
    bool m_isApplicationBundle = false;
};

} // namespace DazizivUpdater
