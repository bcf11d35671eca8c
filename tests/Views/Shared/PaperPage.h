#pragma once

// A pane view filling a sheet of paper placed on a recorder canvas, as the
// main window holds it, so that the view draws at the canvas's scale.

#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ViewEnvironment.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

namespace PaneTesting {

template <class View> struct PaperPage {
    Zozodadi::ReporterCanvas canvas;
    Paper* paper;
    View* view;

    PaperPage(const Zozodadi::ViewEnvironment& environment, qreal scale, QSizeF design)
    {
        canvas.resize(qCeil(1536 * scale), qCeil(1024 * scale));
        paper = new Paper(QSize(1, 1));
        paper->setParent(&canvas);
        Zozodadi::reporterFrame(paper, 0, 0, design.width(), design.height());
        auto* fill = new QVBoxLayout(paper);
        fill->setContentsMargins(0, 0, 0, 0);
        view = new View(environment, paper);
        fill->addWidget(view);
    }

    qreal scale() const { return canvas.scale(); }

    void show()
    {
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    }
};

} // namespace PaneTesting
