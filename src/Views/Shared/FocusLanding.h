#pragma once

class QAbstractScrollArea;
class QString;
class QWidget;

namespace Zozodadi {

// Where the keyboard's focus goes when what held it goes away: a page that
// comes forward in place of the one that held the focus, a button hidden or
// deleted under it, a sheet that closed over a page that changed meanwhile.
// The focus then lands on the page itself, never on what happens to come
// first in it (a destructive button, say): its marked stop, the scroll area
// that holds the page or its heading.
namespace FocusLanding {

// Marks `stop` as where the focus lands in its page.
void mark(QWidget* stop);
// Marks `heading`, a stop that names its page, as where the focus lands in
// it, and tells assistive technology it is a heading. Before anything asks
// what it is: in its constructor.
void markHeading(QWidget* heading);
bool isMarked(const QWidget* stop);
// Marks `area` (a page of the paper, a stop of the keyboard) as where the
// focus lands in its page, names it `name` for a screen reader, and has it
// show the focus edge round its visible part while it holds the focus, over
// what it shows. Assistive technology is told a pane (a region it names
// as the focus enters it), never the filler Qt tells of a plain scroll
// area, which a screen reader passes over as a piece of layout. Before
// anything asks what it is: as it is made.
void markArea(QAbstractScrollArea* area, const QString& name);

// Where the focus lands in `page`, among the page itself and the stops in
// it that can take the focus now: its heading, else the page when it is a
// marked stop, else its first marked stop, else its first stop, else none.
QWidget* in(QWidget* page);

// Gives `target` the focus, from the keyboard when the keyboard has moved
// the focus in its window before (so it shows there as the keyboard's).
void land(QWidget* target);

} // namespace FocusLanding

} // namespace Zozodadi
