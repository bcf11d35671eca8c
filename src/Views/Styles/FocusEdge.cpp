#include "Views/Styles/FocusEdge.h"

#include "Views/Styles/ReporterCanvas.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace Zozodadi::FocusEdge {

namespace {

void stroke(QPainter& painter, const QRectF& rect, qreal scale, Ground ground, const auto& shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The glow lies inside the line, so nothing is drawn past the control.
    QColor soft = glow;
    soft.setAlphaF(0.45F);
    const qreal glowInset = glowWidth * scale / 2;
    painter.setPen(QPen(soft, glowWidth * scale));
    shape(rect.adjusted(glowInset, glowInset, -glowInset, -glowInset), glowInset);
    const qreal lineInset = lineWidth * scale / 2;
    painter.setPen(QPen(ground == Ground::lit ? litLine : line, lineWidth * scale));
    shape(rect.adjusted(lineInset, lineInset, -lineInset, -lineInset), lineInset);
    painter.restore();
}

// Return and Enter on a focused button: a click shown as a short press.
class ReturnPress : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled() || !button->hasFocus())
            return false;
        if (!key->isAutoRepeat())
            button->animateClick();
        return true;
    }
};

// The edge of a scroll area: a layer over the area that draws only the
// edge and takes no clicks, shown while the area holds the focus.
class AreaEdge : public QWidget {
public:
    explicit AreaEdge(QAbstractScrollArea* area)
        : QWidget(area)
        , m_area(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        area->installEventFilter(this);
        // The area lays its scroll bars out again, over what stands on it,
        // as their ranges change: the edge comes back on top after them.
        for (QScrollBar* bar : { area->horizontalScrollBar(), area->verticalScrollBar() })
            connect(bar, &QScrollBar::rangeChanged, this, &AreaEdge::keepOnTop, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_area)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            setVisible(shows(m_area));
            if (isVisible()) {
                setGeometry(m_area->rect());
                raise();
                // Over the scroll bars too, which the area may lay out
                // again as it takes the focus.
                QMetaObject::invokeMethod(this, &AreaEdge::keepOnTop, Qt::QueuedConnection);
            }
            break;
        case QEvent::Resize:
            setGeometry(m_area->rect());
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // A key pressed in the area puts the keyboard in use in its
            // window (KeyUse, which sees the key first): the edge shows.
            // So does Tab in a window whose one stop is the area, which
            // keeps the focus where it is.
            if (m_area->hasFocus() && !isVisible()) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                    m_area->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                if (shows(m_area)) {
                    setGeometry(m_area->rect());
                    raise();
                    show();
                }
            }
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paint(painter, QRectF(rect()), designScale(this));
    }

private:
    void keepOnTop()
    {
        if (isVisible())
            raise();
    }

    QAbstractScrollArea* m_area;
};

// Repaints the holder of a field as the field takes or loses the focus.
class HolderRepaint : public QObject {
public:
    HolderRepaint(QWidget* holder, QWidget* stop)
        : QObject(holder)
        , m_holder(holder)
    {
        stop->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_holder->update();
        return false;
    }

private:
    QWidget* m_holder;
};

// The keyboard in use: a key pressed in a window, any key (a shortcut's as
// well, which reaches the focus as a shortcut override first), marks the
// window as Tab does, as the desktop's own toolkit does; what holds its focus
// is drawn again with the edge. Before anything else sees the key.
class KeyUse : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window->testAttribute(Qt::WA_KeyboardFocusChange))
            return false;
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        // The focus and the holder that may draw its edge (a field's).
        if (QWidget* focused = window->focusWidget()) {
            focused->update();
            if (QWidget* holder = focused->parentWidget())
                holder->update();
        }
        return false;
    }
};

void watchKeyUse()
{
    static const bool installed = [] {
        qApp->installEventFilter(new KeyUse(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

ReturnPress* returnPress()
{
    static auto* filter = [] {
        auto* made = new ReturnPress;
        made->setParent(qApp);
        return made;
    }();
    return filter;
}

// A window opened while the keyboard was in use in the window in front:
// kept as a property, which the window's showing and activation leave as it
// is.
constexpr char keysMark[] = "zozodadiKeysInUse";

// Whether the keyboard is in use in `window`: Qt marks a window once the
// keyboard (Tab, a shortcut) has moved the focus in it, and so does KeyUse
// once a key is pressed there; until then the focus a window gives itself
// on opening shows nothing. A sheet shown over a
// window the keyboard is in use in (its parent's) takes the keys from it, so
// the focus it gives itself on opening shows at once.
bool keysInUse(const QWidget* window)
{
    for (const QWidget* each = window; each;
         each = each->parentWidget() ? each->parentWidget()->window() : nullptr) {
        if (each->testAttribute(Qt::WA_KeyboardFocusChange) || each->property(keysMark).toBool())
            return true;
    }
    return false;
}

} // namespace

bool shows(const QWidget* widget)
{
    watchKeyUse();
    return widget && widget->hasFocus() && keysInUse(widget->window());
}

void openFrom(QWidget* window, const QWidget* opener)
{
    watchKeyUse();
    if (window && opener && window != opener->window() && keysInUse(opener->window()))
        window->setProperty(keysMark, true);
}

void paint(QPainter& painter, const QRectF& rect, qreal scale, qreal cornerRadius, Ground ground)
{
    stroke(painter, rect, scale, ground, [&](const QRectF& inset, qreal by) {
        const qreal r = std::max<qreal>(0, cornerRadius * scale - by);
        painter.drawRoundedRect(inset, r, r);
    });
}

void paintRound(QPainter& painter, const QRectF& rect, qreal scale, Ground ground)
{
    stroke(painter, rect, scale, ground, [&](const QRectF& inset, qreal) { painter.drawEllipse(inset); });
}

void showOn(QAbstractScrollArea* area)
{
    new AreaEdge(area);
}

void repaintWith(QWidget* holder, QWidget* stop)
{
    new HolderRepaint(holder, stop);
}

void keyboardOnly(QAbstractButton* button)
{
    if (button->focusPolicy() == Qt::StrongFocus)
        button->setFocusPolicy(Qt::TabFocus);
}

void pressWithReturn(QAbstractButton* button)
{
    button->installEventFilter(returnPress());
}

} // namespace Zozodadi::FocusEdge
