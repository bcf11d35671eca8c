/*
 * The dialog is built as a column: a header row with the heading and a close button, a rule, and
 * then an InspectorView that takes the rest of the height. Its width is fixed, its height may
 * range from smallestHeight up to the sheet's height, and the close button rejects the dialog as
 * Escape does.
 */
#include "Views/Setup/NewProductionSheet.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Setup/InspectorView.h"
#include "Views/Setup/ProductionForm.h"
#include "Views/Setup/TabOrder.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/PaneLook.h"
#include "Views/Styles/ReporterButtonStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zozodadi {

namespace {

constexpr qreal closeSymbol = 13;

} // namespace

const QString NewProductionSheet::title = QStringLiteral("Nova produção");

NewProductionSheet::NewProductionSheet(const ViewEnvironment& environment, QWidget* parent)
    : QDialog(parent)
    , m_heading(plainLabel(title, Theme::ink, Theme::title(titleSize)))
    , m_close(new QPushButton)
    , m_inspector(new InspectorView(environment))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // The width never changes; the height starts at 750 and may shrink to 360 on a short screen,
    // with the inspector scrolling.
    setFixedWidth(sheetSize.width());
    setMinimumHeight(smallestHeight);
    setMaximumHeight(sheetSize.height());
    resize(sheetSize);
    setPaperLook(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(padding, padding, padding, padding);
    header->addWidget(m_heading, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_close->setAccessibleName(QStringLiteral("Fechar"));
    m_close->setToolTip(QStringLiteral("Fechar"));
    // One rounded side is used both to render the icon and as its icon size, so the pixmap is not
    // rescaled.
    const int side = qRound(FormatSymbol::side(closeSymbol));
    m_close->setIcon(environment.icons.icon(QStringLiteral("xmark"), side, Theme::ink, devicePixelRatioF()));
    m_close->setIconSize(QSize(side, side));
    ReporterButtonStyle::apply(m_close);
    // Without this, Enter pressed in the inspector's fields could press the close button as the
    // dialog's default.
    m_close->setAutoDefault(false);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(lineRule(this));
    // A stretch of 1 gives the inspector all the height left after the header and the rule.
    column->addWidget(m_inspector, 1);
    // QDialog closes on Escape by itself (reject()).
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    TabOrder::returnFocusOnClose(this);
}

} // namespace Zozodadi
