/*
 * Builds one passage row from a copy of the Passage and a scale fixed when the row is made. A
 * fixed-width ordinal column sits beside a stretching column that holds the location label, a
 * marker when the passage is derived, and the selectable text. Every size is a design unit times
 * the scale, rounded.
 */
#include "Views/Pages/PassageRow.h"

#include "Look/Theme.h"
#include "Views/Shared/EqualDigitsLine.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Shared/PaneLabels.h"
#include "Views/Shared/PassageLabel.h"
#include "Views/Styles/PaneLook.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal rowSpacing = 16;
constexpr qreal ordinalWidth = 28;
constexpr qreal lineSpacing = 6;
constexpr qreal labelSpacing = 8;
constexpr qreal textWidthLimit = 680;
constexpr qreal textLineSpacing = 3;
// Characters of the text a screen reader is given with the name.
constexpr qsizetype spokenLength = 280;

} // namespace

PassageRow::PassageRow(const Passage& passage, qreal scale, QWidget* parent)
    : QWidget(parent)
    , m_passage(passage)
{
    const qreal s = scale;
    // What a screen reader says as the arrows reach the passage.
    setAccessibleName(QStringLiteral("Trecho ") + QString::number(passage.ordinal));
    // The description carries the passage text, cut to spokenLength characters by spokenLine, so a
    // long passage is not read out whole along with the name.
    setAccessibleDescription(OutsideText::spokenLine(passage.text, spokenLength));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(rowSpacing * s));

    auto* ordinal = new EqualDigitsLine;
    ordinal->setText(QString::number(passage.ordinal));
    ordinal->setAlignment(Qt::AlignRight);
    ordinal->setFont(Theme::text(11 * s));
    setTextColour(ordinal, Theme::inkDim);
    // The fixed width keeps the text column's left edge the same from row to row, whatever the
    // number of digits. At scale 1.5 it is qRound(42) = 42 px.
    ordinal->setFixedWidth(qRound(ordinalWidth * s));
    row->addWidget(ordinal, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(qRound(lineSpacing * s));
    auto* labels = new QHBoxLayout;
    labels->setSpacing(qRound(labelSpacing * s));
    labels->addWidget(
        plainLabel(PassageLabel::location(passage.locator), Theme::accent, Theme::text(11.5 * s, QFont::Medium)));
    if (passage.derived)
        labels->addWidget(plainLabel(
            QStringLiteral("síntese da IA, sem fonte original"), Theme::returned, Theme::text(11 * s, QFont::Medium)));
    // The stretch packs the labels against the leading edge.
    labels->addStretch(1);
    column->addLayout(labels);

    m_text = textBlock(passage.text, { Theme::text(13 * s), Theme::ink, textLineSpacing * s, s }, true);
    // This must come after setAccessibleName above, since it copies the row's name to the text.
    m_text->setAccessibleName(accessibleName());
    // Caps the text's width. At scale 1.5 that is 1020 px, and a wider row leaves the rest empty
    // on the right.
    m_text->setMaximumWidth(qRound(textWidthLimit * s));
    column->addWidget(m_text);
    // Stretch 1 gives the column every pixel the ordinal and the spacing leave.
    row->addLayout(column, 1);
}

} // namespace Zozodadi
