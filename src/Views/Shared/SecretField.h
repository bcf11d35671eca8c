#pragma once

#include <QLineEdit>

namespace Zozodadi {

// A field for a secret (the access code, a provider's key): it shows a mask
// for each character it holds, and no character of it leaves through
// accessibility. Qt tells assistive technology of a password field as of
// any other, every character typed, pasted or removed in the text of its
// text events, and its desktop bridge puts those on the accessibility bus,
// where any program of the session reads them and a screen reader may say
// them. Each text event of a secret field is told with the field's mask
// character in place of each character instead, as a native password entry
// tells it: a screen reader hears how many characters came or went, never
// which. The field's text interface is Qt's own for a password field, which
// gives the count and no character.
//
// Every field of the program that holds a secret is one of these: the first
// one made puts the masking in place for the whole process, before anything
// can be typed into it.
class SecretField : public QLineEdit {
    Q_OBJECT
public:
    explicit SecretField(QWidget* parent = nullptr);

    // The character the field shows for each one it holds, and tells in its
    // place.
    QChar mask() const;
};

} // namespace Zozodadi
