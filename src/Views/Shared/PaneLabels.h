#pragma once

#include "Views/Shared/TextBlock.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace Zozodadi {

// Small texts of the notebook pane's pages, shown as written (never read as
// markup).

// A block of text with `look`, made selectable when asked.
TextBlock* textBlock(const QString& text, const TextBlock::Look& look, bool selectable = false,
    TextBlock::Kind kind = TextBlock::Kind::plain);

// One line that never wraps: a text wider than the label is shortened with
// an ellipsis where `mode` says (in the middle for an address, say), and its
// tabs and line breaks show as blanks. The whole text stays its tooltip and
// what a screen reader says.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    QString fullText() const { return m_text; }
    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_text;
};

} // namespace Zozodadi
