#include "Views/LoadingIndicator.h"

#include "Support/SymbolIcons.h"
#include "Support/Theme.h"
#include "Views/ReporterCanvas.h"

#include <QPainter>
#include <QWidget>

namespace Zozodadi {

namespace {

// PLACEHOLDER until the shared spinner widget joins the views: the spinner
// symbol, standing still, 20 units square. Replace the body of
// makeLoadingIndicator() with the shared spinner at its regular size and
// delete this class.
class StillSpinner : public QWidget {
public:
    explicit StillSpinner(QWidget* parent)
        : QWidget(parent)
    {
        const int side = qRound(20 * designScale(parent));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SymbolIcons::shared().paint(painter, QRectF(rect()), QStringLiteral("spinner"), Theme::inkDim);
    }
};

} // namespace

QWidget* makeLoadingIndicator(QWidget* parent)
{
    return new StillSpinner(parent);
}

} // namespace Zozodadi
