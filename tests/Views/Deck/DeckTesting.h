#pragma once

// Shared by the deck's tests and its benchmark: the recorder face as the
// main window will lay it out (the chassis, the transport over it at the
// same origin and size, the player bar in its strip), a production on disk
// for the player, and design points turned into the face's pixels.

#include "Look/ReporterAssets.h"
#include "Look/ReporterLayout.h"
#include "Look/SymbolIcons.h"
#include "Models/Audio/AudioPlayer.h"
#include "Testing/TestMedia.h"
#include "Views/Deck/ReporterPlayerBar.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Window/RecorderFace.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

namespace DeckTesting {

using namespace Zozodadi;

// The recorder's body as the main window draws it, at a size of its own.
class Chassis : public Zozodadi::RecorderFace {
public:
    explicit Chassis(QSize size)
        : RecorderFace(Zozodadi::ReporterAssets::shared())
    {
        resize(size);
    }
};

// A bitmap of the deck drawn whole over the widget, smoothly scaled to the
// widget's device pixels, as the deck draws its reels.
class Picture : public QWidget {
public:
    explicit Picture(const QImage& image)
        : m_image(image)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize();
        QImage scaled = m_image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(devicePixelRatioF());
        painter.drawImage(QPointF(0, 0), scaled);
    }

private:
    QImage m_image;
};

// The deck and the bar on one player, over the chassis.
class Face {
public:
    static constexpr QRectF barFrame { 55, 924, 1428, 52 };

    Face(Zozodadi::AudioPlayer& player, Zozodadi::MotionPreference& motion, QSize size)
        : chassis(size)
        , transport(new Zozodadi::ReporterTransport(
              player, motion, Zozodadi::ReporterAssets::shared(), Zozodadi::SymbolIcons::shared(), &chassis))
        , bar(new Zozodadi::ReporterPlayerBar(
              player, Zozodadi::ReporterAssets::shared(), Zozodadi::SymbolIcons::shared(), &chassis))
    {
        Zozodadi::reporterFrame(transport, 0, 0, 1536, 1024);
        Zozodadi::reporterFrame(bar, barFrame.x(), barFrame.y(), barFrame.width(), barFrame.height());
    }

    // The pixel of the face that holds a point of the design space.
    QPoint at(qreal x, qreal y) const
    {
        const qreal s = chassis.scale();
        return QPoint(int(std::floor(x * s)), int(std::floor(y * s)));
    }
    QPoint centreOf(const QRectF& frame) const { return at(frame.center().x(), frame.center().y()); }
    // A rectangle of the design space in the face's pixels.
    QRect area(const QRectF& frame) const
    {
        const qreal s = chassis.scale();
        return QRectF(frame.topLeft() * s, frame.size() * s).toAlignedRect();
    }

    Chassis chassis;
    Zozodadi::ReporterTransport* transport;
    Zozodadi::ReporterPlayerBar* bar;
};

// A production whose audio lies in a folder of its own: `seconds` of a loud
// tone (a sine of half the full scale, -9 dBFS), for a real player to play
// and a scripted one to find.
class Production {
public:
    explicit Production(double seconds, bool aac = false)
    {
        detail.id = QStringLiteral("prod_deck");
        detail.format = QStringLiteral("podcast");
        detail.duration = seconds;
        const QString path = audioPath();
        m_written = aac ? TestMedia::makeAac(path, seconds, 0.5)
                        : TestMedia::writeWav(path, 8000, { TestMedia::sine(8000, 440, 0.5, qint64(seconds * 8000)) });
    }

    bool written() const { return m_written; }
    QString directory() const { return m_folder.path(); }
    QString audioPath() const { return m_folder.filePath(detail.id + QStringLiteral(".m4a")); }

    ProductionDetail detail;

private:
    QTemporaryDir m_folder;
    bool m_written = false;
};

} // namespace DeckTesting
