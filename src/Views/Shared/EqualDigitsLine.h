#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

namespace Zozodadi {

// One line of text whose digits all take the same width (EqualDigits), so a
// count that grows does not make the line jitter. It is drawn in the
// widget's font and WindowText colour, against its leading edge or, when
// aligned right, its trailing one, and cut at its end with an ellipsis when
// the width it is given is too small. The text is shown verbatim, never
// read as markup.
class EqualDigitsLine : public QWidget {
    Q_OBJECT
public:
    explicit EqualDigitsLine(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    void setAlignment(Qt::Alignment alignment);

    // `text` as it fits in `width` pixels set in `font`: whole, or its longest
    // beginning followed by "…".
    static QString fitted(const QString& text, const QFont& font, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace Zozodadi
