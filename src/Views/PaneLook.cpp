/*
 * Helpers for the panes' look: plainLabel makes a plain-text label with a colour, an optional font
 * and optional wrapping; setTextColour inks a widget; setPaperLook gives a widget the theme's
 * background, inks and Theme::text(13) font.
 */
#include "Views/PaneLook.h"

#include "Support/Theme.h"

#include <QLabel>

namespace Zozodadi {

QLabel* plainLabel(const QString& text, const QColor& colour, std::optional<QFont> font, bool wraps, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (font)
        label->setFont(*font);
    setTextColour(label, colour);
    if (wraps) {
        label->setWordWrap(true);
        // A wrapping label asks for height-for-width, so layouts give it the height its wrapped
        // lines need at the width they give it.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    widget->setPalette(colours);
}

void setPaperLook(QWidget* widget)
{
    // Without auto-fill the Window colour set below would never be painted behind the widget.
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Theme::background);
    colours.setColor(QPalette::WindowText, Theme::ink);
    colours.setColor(QPalette::Text, Theme::ink);
    colours.setColor(QPalette::PlaceholderText, Theme::inkDim);
    widget->setPalette(colours);
    widget->setFont(Theme::text(13));
}

} // namespace Zozodadi
