// A disclosure as a screen reader on the desktop hears it turn, on a real
// accessibility bus: this Qt's bridge passes no change of the expanded
// state on, so the turn must reach the reader another way.

#include "Testing/AccessibilityBus.h"
#include "Testing/RealDesktop.h"
#include "Views/Pages/DisclosureGroup.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

class DisclosuresOnTheBusTest : public AccessibilityBus::ListeningTest {
    Q_OBJECT
private Q_SLOTS:
    // Each turn of a disclosure is heard: its description, told changed,
    // says the new state.
    void eachTurnIsHeard()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* group = new DisclosureGroup(u"Notas do apresentador"_s, new QLabel(u"Fale devagar."_s));
        layout->addWidget(group);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path = AccessibilityBus::Listener::pathOf(group->toggle());
        const QString accessible = u"org.a11y.atspi.Accessible"_s;
        QCOMPARE(listener().property(path, accessible, u"Description"_s).toString(), u"recolhido"_s);

        for (const QString& state : { u"expandido"_s, u"recolhido"_s }) {
            listener().clear();
            group->toggle()->click();
            // Told once; the reader then reads the new description.
            QTRY_COMPARE(descriptionChanges(path), 1);
            QCOMPARE(listener().property(path, accessible, u"Description"_s).toString(), state);
        }
    }

private:
    // How many changes of its description the bus told of the object at
    // `path`.
    int descriptionChanges(const QString& path) const
    {
        int told = 0;
        for (const AccessibilityBus::Event& event : listener().of(u"PropertyChange"_s, path))
            told += event.kind == u"accessible-description" ? 1 : 0;
        return told;
    }
};

ZOZODADI_REAL_DESKTOP_MAIN(DisclosuresOnTheBusTest)
#include "DisclosuresOnTheBusTest.moc"
