/*
 * Shows the chat's waiting line: a small spinner and the dim text side by side, held left by a
 * trailing stretch and named for a screen reader by that text. setScale rescales the spinner, the
 * font and the gap together through applyLook.
 */
#include "Views/Chat/Thinking.h"

#include "Look/Theme.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/PaneLook.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal spacing = 8;
constexpr qreal textSize = 17;

} // namespace

const QString Thinking::text = QStringLiteral("Consultando as fontes…");

Thinking::Thinking(SymbolIcons& icons, QWidget* parent)
    : QWidget(parent)
    , m_spinner(new Spinner(icons, Spinner::Size::small, this))
    , m_label(plainLabel(text, Theme::inkDim, std::nullopt, false, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch();
    setAccessibleName(text);
    applyLook();
}

void Thinking::setScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyLook();
}

void Thinking::applyLook()
{
    m_spinner->setScale(m_scale);
    m_label->setFont(Theme::text(textSize * m_scale));
    // layout() is the row made in the constructor, which calls applyLook only after making it.
    layout()->setSpacing(qRound(spacing * m_scale));
}

} // namespace Zozodadi
