#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <mutex>

namespace Zozodadi {

// The bitmaps of the recorder face. Each is loaded (and cut) once, on first
// use, and kept; a missing or unusable bitmap is a packaging fault that stops
// the program. Images carry a device pixel ratio so that their
// deviceIndependentSize() is their size in design units, whatever the
// resolution of the artwork.
class ReporterAssets {
public:
    // The assets of the resource bundle's "Reporter" folder.
    static ReporterAssets& shared();

    explicit ReporterAssets(QString reporterFolder);
    ReporterAssets(const ReporterAssets&) = delete;
    ReporterAssets& operator=(const ReporterAssets&) = delete;

    // The whole recorder face.
    const QImage& chassis();
    // One tape reel, drawn whole.
    const QImage& reel();
    // The knob face, 141 x 141.
    const QImage& selector();
    // The unlit key cap, cut from the chassis, 76 x 64.
    const QImage& key();
    // The position slider's thumb, cut from the reference face, 25 x 33.
    const QImage& sliderThumb();

    // Cuts `designRect` (design units) out of a picture of the whole face
    // whose pixel width spans the design width.
    static QImage crop(const QImage& source, const QRectF& designRect);
    // Cuts the knob face out of the knob bitmap, whose pixel width stands for
    // 1280 units.
    static QImage knobFace(const QImage& source);

private:
    QImage load(const QString& name) const;

    QString m_folder;
    std::once_flag m_chassisOnce, m_reelOnce, m_selectorOnce, m_keyOnce, m_thumbOnce;
    QImage m_chassis, m_reel, m_selector, m_key, m_sliderThumb;
};

} // namespace Zozodadi
