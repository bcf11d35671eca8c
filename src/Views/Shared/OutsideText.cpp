#include "Views/Shared/OutsideText.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace Zozodadi::OutsideText {

namespace {

bool breaksLine(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        return false;
    }
}

// Rich text that reads exactly as `text`: the markup characters escaped,
// and blanks and line breaks kept as they stand.
QString escaped(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

QString toolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? escaped(text) : text;
}

QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (breaksLine(c))
            c = u' ';
    }
    return line;
}

QString spokenLine(const QString& text, qsizetype limit)
{
    QString line = oneLine(text);
    if (line.size() > limit) {
        qsizetype cut = limit;
        if (cut > 0 && line.at(cut - 1).isHighSurrogate())
            --cut;
        line = line.left(cut) + QStringLiteral("…");
    }
    return line;
}

QString menuEntry(const QString& text, const QFont& font)
{
    // Cut before the "&" are doubled, so no cut falls between a pair.
    const QString shown = QFontMetrics(font).elidedText(oneLine(text), Qt::ElideRight, menuEntryWidth);
    return QString(shown).replace(u'&', QStringLiteral("&&"));
}

QString windowTitle(const QString& text)
{
    return oneLine(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

void setButtonText(QAbstractButton* button, const QString& text)
{
    button->setText(text);
    button->setShortcut(QKeySequence());
}

void setAlertTexts(QMessageBox* alert, const QString& text, const QString& informative)
{
    alert->setTextFormat(Qt::PlainText);
    alert->setText(text);
    alert->setInformativeText(informative);
    // The alert's own setting reaches only its first text; the explanation
    // has a label of its own, made by the alert, which opens links.
    if (auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    } else if (!informative.isEmpty()) {
        alert->setInformativeText(escaped(informative));
    }
}

} // namespace Zozodadi::OutsideText
