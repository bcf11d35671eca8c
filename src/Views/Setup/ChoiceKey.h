#pragma once

class QAbstractButton;

// A key that stands for a choice (a format, a variant, a voice): checked
// while what it stands for is chosen, which its owner decides when the user
// presses the key. To a screen reader it is a radio button (one of its
// group) or a check box, checked while chosen, whose one action, "Toggle",
// presses it as Space does, so that its owner makes the choice. Qt's own
// toggle action flips the check mark and nothing else: the key would say
// "checked" while the form kept its old choice.
namespace Zozodadi::ChoiceKey {

// Makes `key` such a key, one of a group of which one is chosen when
// `exclusive`. Before anything names the key: an interface asked for
// earlier would be Qt's own, kept for the key's life.
void make(QAbstractButton* key, bool exclusive);

} // namespace Zozodadi::ChoiceKey
