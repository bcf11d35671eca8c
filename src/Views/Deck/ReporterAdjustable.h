#pragma once

#include <QAccessible>
#include <QWidget>
#include <optional>

namespace Zozodadi {

// What the deck's two adjustable controls (the volume knob and the position
// slider) share: they edit a number between 0 and 1 that their owner keeps.
// The control shows `value` as the owner last set it and never changes it
// itself: every change the user makes (a drag, an arrow key, an
// accessibility step) is handed to the owner as `edited`, already limited to
// 0...1, and the owner sets the value it then holds. An owner that only
// stores the number connects `edited` to setValue().
//
// To accessibility the control is one adjustable element: its label, its
// spoken value ("80 por cento", also as its description, each change of it
// told as a change of the description), Qt's value
// interface in whole per cent (0...100 in steps of 2), or in the units of
// the quantity the owner says the value stands for (see SpokenRange), and
// the increase and decrease actions.
class ReporterAdjustable : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
public:
    // One arrow press or accessibility step.
    static constexpr double step = 0.02;

    // What the value stands for, as a screen reader is given it: the value v
    // reads as lowest + v × (highest − lowest), rounded to a whole number,
    // halves away from zero, and moves in steps of `step` (the duration knob
    // reads 3 to 40 minutes, not 0 to 100 per cent). The default is the
    // per-cent figure, in steps of one arrow press.
    struct SpokenRange {
        double lowest = 0;
        double highest = 100;
        double step = 2;
    };

    double value() const { return m_value; }
    void setValue(double value);
    const QString& label() const { return m_label; }
    void setLabel(const QString& label);

    // The value as a whole per-cent figure, unlimited (1.5 gives 150).
    int perCent() const;
    // The units a screen reader is given the value in; none: whole per cent.
    const std::optional<SpokenRange>& spokenRange() const { return m_spokenRange; }
    void setSpokenRange(std::optional<SpokenRange> range);
    // The value as a screen reader is given it: whole per cent, or the whole
    // number of the spoken range (the value limited to 0...1 first).
    int spokenNumber() const;
    // The spoken number's bounds and step.
    SpokenRange spokenBounds() const;
    // Hands on the value that stands for `number` in the spoken range (per
    // cent without one), as accessibility sets it.
    bool requestSpoken(double number);
    // What a screen reader says for the value: "80 por cento".
    virtual QString spokenValue() const;
    virtual QAccessible::Role accessibleRole() const = 0;

    // Hands the value plus `amount`, limited to 0...1, to the owner; false
    // (and nothing handed on) while the control takes no input.
    bool adjust(double amount);
    // Hands `value`, limited to 0...1, to the owner, as accessibility sets
    // it; false while the control takes no input.
    bool request(double value);

Q_SIGNALS:
    void valueChanged(double value);
    void labelChanged(const QString& label);
    // The user's change, for the owner to apply.
    void edited(double value);

protected:
    ReporterAdjustable(const QString& label, QWidget* parent);

    // Whether keys and accessibility may change the value now.
    virtual bool takesInput() const { return true; }
    // Called after the shown value changed from `previous`.
    virtual void showValue(double previous);
    // Called when the focus comes or goes: both controls show the keyboard's
    // focus as the recorder's focus edge.
    virtual void showFocus() { update(); }
    // Hands `value` on as an edit, limited to 0...1.
    void write(double value);
    // Tells assistive technology that the spoken value (and so the
    // description it stands as) changed, when it did since last told.
    void tellSpokenValue();
    // Design units to pixels.
    qreal scale() const;

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double m_value = 0;
    QString m_label;
    std::optional<SpokenRange> m_spokenRange;
    QString m_toldValue;
};

} // namespace Zozodadi
