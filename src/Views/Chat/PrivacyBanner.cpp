/*
 * Builds and paints the privacy banner as one row: a fixed slot where the lock is painted, a
 * column of two text blocks, an expanding gap and the accent "Permitir" button on the top edge.
 * The constructor ties the first line and the button's accessible description to the model's role
 * models, and the button turns external processing on in the model. applyLook turns design units
 * into pixels at the current scale and resizes the spacers. paintEvent then reads the lock slot's
 * placed geometry to draw the tinted background and the lock.
 */
#include "Views/Chat/PrivacyBanner.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Models/AppModel.h"
#include "Views/Chat/ChatRules.h"
#include "Views/Shared/TextBlock.h"
#include "Views/Styles/AccentButtonStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

// Design units.
constexpr qreal inset = 12;
constexpr qreal spacing = 12;
constexpr qreal textSpacing = 4;
constexpr qreal leastGap = 8;
constexpr qreal radius = 10;
constexpr qreal lockSide = 22;
constexpr qreal lockDrop = 2;
constexpr qreal lineSize = 17;
constexpr qreal noteSize = 12;
// The whole banner is washed in the accent colour at 7% opacity, with the lock in full accent over
// it.
constexpr qreal washOpacity = 0.07;

} // namespace

const QString PrivacyBanner::reassurance = QStringLiteral("Sem essa permissão, nada das fontes sai do serviço.");

PrivacyBanner::PrivacyBanner(AppModel& model, SymbolIcons& icons, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_icons(icons)
    , m_row(new QHBoxLayout(this))
    , m_texts(new QVBoxLayout)
    , m_lockSlot(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed))
    , m_gap(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum))
    , m_line(new TextBlock(TextBlock::Kind::plain, this))
    , m_note(new TextBlock(TextBlock::Kind::plain, this))
    , m_allow(new QPushButton(QStringLiteral("Permitir"), this))
{
    // Items stand on the top edge: the lock's slot and the texts by their
    // own sizes, the button by its alignment.
    m_row->addItem(m_lockSlot);
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->addWidget(m_line);
    m_texts->addWidget(m_note);
    m_row->addLayout(m_texts, 1);
    m_row->addItem(m_gap);
    m_row->addWidget(m_allow, 0, Qt::AlignTop);
    m_note->setText(reassurance);
    AccentButtonStyle::apply(m_allow);
    // Both the line and the description come from the role models: run once now and again on each
    // roleModelsChanged, they always name the current providers.
    const auto name = [this] {
        m_line->setText(ChatRules::bannerLine(m_model.roleModels()));
        m_allow->setAccessibleDescription(ChatRules::allowDescription(m_model.roleModels()));
    };
    name();
    connect(&m_model, &AppModel::roleModelsChanged, this, name);
    // Nothing to hold back: a second press sends the same update again.
    connect(m_allow, &QPushButton::clicked, this, [this] { m_model.setExternalProcessing(true); });
    applyLook();
}

void PrivacyBanner::setScale(qreal scale)
{
    // A zero or negative scale is ignored, and one equal to the current scale skips the relayout.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyLook();
}

void PrivacyBanner::applyLook()
{
    const qreal s = m_scale;
    const int margin = qRound(inset * s);
    m_row->setContentsMargins(margin, margin, margin, margin);
    m_row->setSpacing(qRound(spacing * s));
    m_texts->setSpacing(qRound(textSpacing * s));
    // A box layout puts no spacing beside a spacer: the lock's slot and
    // the gap keep the row's spacing themselves.
    const int lock = qRound(lockSide * s);
    // At scale 1.5 the spacing is 18 and the lock 33, so the slot is 51 by 36: the extra height is
    // the lock's drop of 3.
    m_lockSlot->changeSize(
        lock + m_row->spacing(), lock + qRound(lockDrop * s), QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The gap pushes the button to the right edge but never narrows below the least gap plus the
    // spacing, 20 pixels at scale 1.
    m_gap->changeSize(qRound(leastGap * s) + m_row->spacing(), 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_line->setLook({ Theme::text(lineSize * s), Theme::ink, 0, s });
    m_note->setLook({ Theme::text(noteSize * s), Theme::inkDim, 0, s });
    m_allow->updateGeometry();
    // changeSize does not relayout by itself; invalidating the row makes it take the spacers' new
    // sizes.
    m_row->invalidate();
    update();
}

void PrivacyBanner::paintEvent(QPaintEvent*)
{
    const qreal s = m_scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = Theme::accent;
    wash.setAlphaF(float(washOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(QRectF(rect()), radius * s, radius * s);
    // The lock sits at the slot's left edge, lowered by the drop; the slot's extra width stays
    // empty as the spacing.
    const QRect slot = m_lockSlot->geometry();
    const qreal side = lockSide * s;
    m_icons.paint(
        painter, QRectF(slot.left(), slot.top() + lockDrop * s, side, side), QStringLiteral("lock"), Theme::accent);
}

} // namespace Zozodadi
