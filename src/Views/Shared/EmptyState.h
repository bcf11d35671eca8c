#pragma once

#include <QMap>
#include <QStringList>
#include <QWidget>
#include <utility>

namespace Zozodadi {

class SymbolIcons;

// What an empty or failed pane shows: a symbol in the accent, a title in the
// title face and a dimmed message, centred one under the other 12 units
// apart. It takes the whole width it is given and the height of its
// content; the message wraps into centred lines at most 420 units wide. The
// title takes the surrounding text colour and the message the surrounding
// face. Texts are shown verbatim, never read as markup.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(SymbolIcons& icons, const QString& symbol, const QString& title, const QString& message,
        QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const QString& title() const { return m_title; }
    const QString& message() const { return m_message; }

    // Design units to pixels: 1 in a window of its own, the canvas scale
    // inside the recorder face.
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout;
    Layout layout(qreal width) const;

    SymbolIcons& m_icons;
    QString m_symbol, m_title, m_message;
    qreal m_scale = 1;
    // The balanced lines of title and message for each width asked lately:
    // layouts ask the height for a width several times in one pass, and
    // balancing tries many widths.
    mutable QMap<qreal, std::pair<QStringList, QStringList>> m_lines;
};

} // namespace Zozodadi
