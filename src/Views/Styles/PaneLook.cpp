#include "Views/Styles/PaneLook.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Styles/MenuLook.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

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

QPalette lightPalette()
{
    QPalette colours(Theme::background, Theme::background);
    colours.setColor(QPalette::WindowText, Theme::ink);
    colours.setColor(QPalette::Text, Theme::ink);
    colours.setColor(QPalette::ButtonText, Theme::ink);
    colours.setColor(QPalette::Base, Theme::onAccent);
    colours.setColor(QPalette::AlternateBase, Theme::card);
    colours.setColor(QPalette::ToolTipBase, Theme::onAccent);
    colours.setColor(QPalette::ToolTipText, Theme::ink);
    colours.setColor(QPalette::PlaceholderText, Theme::inkDim);
    colours.setColor(QPalette::Highlight, Theme::accent);
    colours.setColor(QPalette::HighlightedText, Theme::onAccent);
    colours.setColor(QPalette::Link, Theme::accent);
    // What cannot be used now reads faded, as a menu's disabled entries do.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        colours.setColor(QPalette::Disabled, role, Theme::line.darker(125));
    return colours;
}

void setPaperLook(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Theme::background);
    colours.setColor(QPalette::WindowText, Theme::ink);
    colours.setColor(QPalette::Text, Theme::ink);
    colours.setColor(QPalette::PlaceholderText, Theme::inkDim);
    widget->setPalette(colours);
    widget->setFont(Theme::text(13));
}

void setAlertLook(QMessageBox* alert, SymbolIcons& icons)
{
    constexpr int symbolSide = 40;
    constexpr int textWidth = 300;
    setPaperLook(alert);
    const qreal ratio = alert->devicePixelRatioF();
    QPixmap symbol(QSize(symbolSide, symbolSide) * ratio);
    symbol.setDevicePixelRatio(ratio);
    symbol.fill(Qt::transparent);
    {
        QPainter painter(&symbol);
        painter.setRenderHint(QPainter::Antialiasing);
        icons.paint(
            painter, QRectF(0, 0, symbolSide, symbolSide), QStringLiteral("exclamationmark.triangle"), Theme::accent);
    }
    alert->setIconPixmap(symbol);
    // The texts' column is never narrower than `textWidth`, and wider for a
    // longer line, which the alert then wraps at its own limit. Set on the
    // column, not on the labels: a label's own minimum width stands in for
    // the width of its text when the alert measures it, which then cuts
    // off the end of a longer question instead of wrapping it.
    auto* grid = qobject_cast<QGridLayout*>(alert->layout());
    auto* question = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (grid && question) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(grid->indexOf(question), &row, &column, &rows, &columns);
        grid->setColumnMinimumWidth(column, textWidth);
    }
    // The question or the failure leads; the explanation follows in the
    // plain face.
    if (auto* title = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        title->setFont(Theme::text(13, QFont::DemiBold));
}

QWidget* lineRule(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette colours = rule->palette();
    colours.setColor(QPalette::Window, Theme::line);
    rule->setPalette(colours);
    return rule;
}

QMenu* passingMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    makePassing(menu);
    return menu;
}

void makePassing(QMenu* menu)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MenuLook::apply(menu);
}

} // namespace Zozodadi
