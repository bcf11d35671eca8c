/*
 * Every heading text, the first and each later one, passes through setSectionText to be
 * upper-cased; the styling is set once here.
 */
#include "Views/Shared/SectionLabel.h"

#include "Look/Theme.h"

namespace Zozodadi {

SectionLabel::SectionLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    QFont font = Theme::label();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::inkDim);
    setPalette(colours);
    // Plain text, so a heading that looks like markup is shown verbatim.
    setTextFormat(Qt::PlainText);
    setSectionText(text);
}

void SectionLabel::setSectionText(const QString& text)
{
    setText(text.toUpper());
}

} // namespace Zozodadi
