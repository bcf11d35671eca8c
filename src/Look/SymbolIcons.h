#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace Zozodadi {

// The monochrome symbol icons of the resource bundle ("Icons/<name>.svg"),
// drawn in any colour: each symbol is drawn as a mask and filled with the
// colour asked for, so one file serves every tint and state. A symbol
// missing from the bundle is a packaging fault that stops the program.
class SymbolIcons {
public:
    static SymbolIcons& shared();

    explicit SymbolIcons(QString iconFolder);
    SymbolIcons(const SymbolIcons&) = delete;
    SymbolIcons& operator=(const SymbolIcons&) = delete;
    ~SymbolIcons();

    // The symbol rendered into an image of `pixelSize`, filled with `colour`;
    // with `turn`, transformed about the image's centre first (turned,
    // mirrored) as vectors, so it stays as sharp as upright.
    QImage image(const QString& name, const QSize& pixelSize, const QColor& colour, const QTransform& turn = {});

    // The symbol as a button's icon of `side` x `side` pixels, drawn for a
    // screen of `deviceRatio`.
    QIcon icon(const QString& name, qreal side, const QColor& colour, qreal deviceRatio = 1);

    // Draws the symbol into `target` (in the painter's coordinates), rendered
    // at the resolution the painter's transform and device call for.
    void paint(QPainter& painter, const QRectF& target, const QString& name, const QColor& colour);

private:
    QSvgRenderer& renderer(const QString& name);

    QString m_folder;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_renderers;
};

} // namespace Zozodadi
